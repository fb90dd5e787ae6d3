#pragma once

#include <QString>

class QWidget;

// Screen readers call an input by its accessible name: every input that a label introduces (the
// label's buddy) is named by that label's visible text, without the mandatory mark "*", the closing
// ":" and the keyboard mnemonic.
namespace accessible {

QString nameOfLabel(const QString& labelText);

// Names the inputs of every label under `root` that has a buddy.
void nameInputs(QWidget* root);

// Keeps the names current in every window of the program: each window as it is shown, and an
// input again when it takes the focus (forms change their labels' texts after showing).
void followLabels();

} // namespace accessible
