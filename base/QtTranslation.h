#pragma once

// Qt's own texts (dialog buttons, the print, page set-up and file dialogs, the print preview's tool
// bar, the edit menu of text fields, the database drivers' messages) in Polish, from Qt's translations
// installed with the system (Debian's qt6-translations-l10n). Every program of the folder calls it
// once its application object exists. False when they are not there: the texts stay English.
bool translateQt();
