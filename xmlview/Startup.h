#pragma once

namespace xmlview {

// Names the program and puts Qt's own texts of its windows (the file dialogs that open and save a
// document, the buttons of its messages) into Polish.
void setUpApplication();

} // namespace xmlview
