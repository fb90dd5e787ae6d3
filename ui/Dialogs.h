#pragma once

#include "Notices.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbError;
class QWidget;

// Every message window, message box, input box and file dialog of the program goes through here.
// In recording mode (tests) nothing is shown: each call is recorded and answered from a queue.
namespace Dialogs {

enum class Kind { MessageWindow, MessageBox, InputBox, OpenFile, SaveFile };

struct Shown
{
    Kind kind;
    QString caption;
    QString text;
    int windowKind = -1; // Okno_Komunikatu kind 0-5
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // the one a box or question opens on
};

using notices::OpensOn;

// The styled message window: kinds 0 information, 1 missing program or page, 2 error or refusal,
// 3 the close question, 4 delete and log-out questions, 5 other questions. Returns 1 for "yes".
// A question opens on "Tak" unless `opensOn` says "Nie": a question whose "Tak" deletes, overwrites
// or throws away what was typed passes OpensOn::No.
int Okno_Komunikatu(const QString& caption, const QString& text, int kind, OpensOn opensOn = OpensOn::Yes);
// The error window (kind 2) of a failure the program did not expect: "Wystąpił niespodziewany
// błąd: " and, on a line of its own, `detail`.
void unexpectedError(const QString& detail, const QString& caption = QStringLiteral("Błąd zapytania..."));
// The same for a failed query, told in the words of describeDbError.
void showDbError(const DbError& error);

// A box opens on `defaultButton`, which Return answers; without one, on the first answer it offers
// ("Tak", "OK"). A question whose "Tak" deletes, overwrites or throws away what was typed passes
// QMessageBox::No.
QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Returns false when the user cancels; `password` masks the typed text.
bool inputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value,
              bool password = false);

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// --- test support ---
void setRecording(bool on);
bool recording();
const QList<Shown>& shown();
void clearShown();
// Answers for the next calls, in order: an int (window result or QMessageBox::StandardButton),
// or a QString (input box text / file name). An empty queue answers "no"/cancel.
void queueAnswer(const QVariant& answer);
void clearAnswers();

} // namespace Dialogs
