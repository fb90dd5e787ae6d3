#pragma once

#include <QString>

#include <functional>

// The messages a service shows the user and the printing of a document on the default printer.
// Services have no windows: the interface library installs who shows and prints. With nothing
// installed, messages go to the log and printing fails.
namespace notices {

enum class Icon { Information, Warning, Critical };

// The answer a question window opens on, which Return gives: "Nie" only where "Tak" deletes,
// overwrites or throws away what was typed.
enum class OpensOn { Yes, No };

// The styled message window, kinds 0-5 (see Dialogs::Okno_Komunikatu). Returns 1 for "yes".
int Okno_Komunikatu(const QString& caption, const QString& text, int kind, OpensOn opensOn = OpensOn::Yes);
// A plain message box with an OK button.
void messageBox(Icon icon, const QString& caption, const QString& text);
// Prints an HTML document on the default printer; false when it could not.
bool printDocument(const QString& path);

struct Handlers
{
    std::function<int(const QString&, const QString&, int, OpensOn)> window;
    std::function<void(Icon, const QString&, const QString&)> box;
    std::function<bool(const QString&)> print;
};
void install(const Handlers& handlers);

} // namespace notices
