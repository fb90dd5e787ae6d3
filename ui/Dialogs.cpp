/*
 * Routes every message window, message box, input box and file dialog of the program through one
 * place. With recording off each call shows the real Qt dialog, with Polish button texts. With
 * recording on it shows nothing: it appends a Shown entry to g_shown and takes its answer from the
 * front of g_answers. At static initialisation it hands core's notices its message and print
 * callbacks. Printing runs in Imprimo's own process when imprimo::exists() says so, else in this
 * process through the imprimo library.
 */
#include "Dialogs.h"

#include "Db.h"
#include "Format.h"
#include "Imprimo.h"
#include "ImprimoCore.h"
#include "MessageWindow.h"
#include "Notices.h"
#include "Pace.h"
#include "Paper.h"
#include "Printers.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace Dialogs {
namespace {

// Set only by setRecording; each public dialog function checks it before it shows anything.
bool g_recording = false;
// Grows by one entry per recorded call until clearShown empties it.
QList<Shown> g_shown;
// Consumed front first, one answer per recorded call.
QList<QVariant> g_answers;

QVariant nextAnswer()
{
    // An empty queue gives an invalid QVariant, which each caller turns into its own "no" or
    // cancel result.
    return g_answers.isEmpty() ? QVariant() : g_answers.takeFirst();
}

QWidget* activeParent(QWidget* parent)
{
    // The fallback may itself be null when no window of the program is active.
    return parent ? parent : QApplication::activeWindow();
}

QString recordFileDialog(Kind kind, const QString& caption)
{
    // A file dialog records only its kind and caption: no text, windowKind -1, no buttons.
    g_shown.append({kind, caption, {}, -1, QMessageBox::NoIcon, {}, QMessageBox::NoButton});
    const QVariant a = nextAnswer();
    // Only a QString answer counts as a chosen file; an int or an empty queue gives an empty name,
    // as a cancel does.
    return a.typeId() == QMetaType::QString ? a.toString() : QString();
}

QMessageBox::StandardButton openingButton(QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton chosen)
{
    // The asked-for button counts only when the box offers it: with Yes|No and chosen Ok, Ok is
    // ignored and the search below gives Yes.
    if (chosen != QMessageBox::NoButton && buttons.testFlag(chosen))
        return chosen;
    // Searched in this order: Ok|Cancel opens on Ok, No|Cancel on No, and a set with none of the
    // four gives NoButton.
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No, QMessageBox::Cancel}) {
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon boxIcon(notices::Icon icon)
{
    // Critical, and any value outside the cases, maps to QMessageBox::Critical.
    switch (icon) {
    case notices::Icon::Information:
        return QMessageBox::Information;
    case notices::Icon::Warning:
        return QMessageBox::Warning;
    case notices::Icon::Critical:
        break;
    }
    return QMessageBox::Critical;
}

// A print the program waits for in Imprimo's own process: the windows go on while Imprimo lays the
// document out and prints it, a progress window shows it working, and its "Anuluj" ends Imprimo.
// A cancelled print prints nothing and is no failure: nothing is said. Imprimo's message of a
// failure is shown to the user.
bool printInImprimo(const QString& path, const QString& pdfStandIn)
{
    QStringList codes = imprimo::PrintNow;
    if (!pdfStandIn.isEmpty()) {
        codes << QStringLiteral("--pdf") << pdfStandIn;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // Without a default printer Imprimo opens its preview, from which the user picks a printer;
        // that window is the user's, nothing waits for it.
        return imprimo::start(path, imprimo::PreviewPortrait);
    }
    QTemporaryDir spool; // the printing system's files of the job, gone also when it is cancelled
    QProcess imprimo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When the directory could not be made, Imprimo keeps the inherited TMPDIR.
    if (spool.isValid())
        env.insert(QStringLiteral("TMPDIR"), spool.path());
    imprimo.setProcessEnvironment(env);
    // Separate channels keep Imprimo's standard error apart, so the reason read after a failure is
    // its error text alone.
    imprimo.setProcessChannelMode(QProcess::SeparateChannels);

    // A range of 0 to 0 shows a busy indicator, as the length of the job is not known.
    QProgressDialog progress(QStringLiteral("Drukowanie: ") + QFileInfo(path).fileName(),
                             QStringLiteral("Anuluj"), 0, 0, QApplication::activeWindow());
    progress.setObjectName(QStringLiteral("Drukowanie"));
    progress.setWindowTitle(QStringLiteral("Drukowanie..."));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);

    QEventLoop loop;
    bool cancelled = false;
    // Only FailedToStart ends the loop from errorOccurred, because a process that never started
    // emits no finished signal.
    QObject::connect(&imprimo, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&imprimo, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        // Set before the process ends, so the result below reads as a cancel and not as a failure.
        cancelled = true;
        imprimo.terminate();
        // What does not end at once is ended.
        QTimer::singleShot(pace::ms(2000), &imprimo, [&imprimo] { imprimo.kill(); });
    });
    imprimo.start(imprimo::programPath(), imprimo::arguments(path, codes));
    progress.show();
    // A start that already failed leaves the process NotRunning; entering the loop then would wait
    // for a signal that never comes.
    if (imprimo.state() != QProcess::NotRunning)
        loop.exec();
    progress.close();
    if (cancelled) {
        // Waits for the terminate, or the kill two seconds later, to end the process before the
        // QProcess object is destroyed.
        if (imprimo.state() != QProcess::NotRunning)
            imprimo.waitForFinished();
        return false;
    }
    // Success needs all three: a start, a normal exit and exit code 0; a crash or a non-zero code
    // falls through to the error box.
    if (imprimo.error() != QProcess::FailedToStart && imprimo.exitStatus() == QProcess::NormalExit &&
        imprimo.exitCode() == 0)
        return true;
    QString reason = QString::fromLocal8Bit(imprimo.readAllStandardError()).trimmed();
    // When Imprimo wrote nothing to standard error, QProcess's own error text is shown instead.
    if (reason.isEmpty())
        reason = QStringLiteral("Drukowanie nie powiodło się: ") + imprimo.errorString();
    messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Błąd..."), reason);
    return false;
}

// A document of the program printed as Imprimo prints it (on the page its content needs), on the
// default printer or the PDF file that stands in for it in tests: in Imprimo's own process where the
// program folder has it, else here. A document that cannot be read or printed is not dropped in
// silence: the user is told why.
bool printOnDefaultPrinter(const QString& path)
{
    QPrinter standIn(QPrinter::HighResolution);
    printers::prepare(standIn);
    const QString pdf = standIn.outputFormat() == QPrinter::PdfFormat ? standIn.outputFileName() : QString();
    if (imprimo::exists())
        return printInImprimo(path, pdf);

    imprimo::Document doc;
    QString error;
    // `printed` carries the chain: loading first, then printing; `error` holds the text of
    // whichever step failed.
    bool printed = imprimo::loadDocument(doc, path, &error);
    if (printed) {
        imprimo::Paper paper(doc);
        const bool landscape = paper.needsLandscape();
        if (!pdf.isEmpty())
            printed = imprimo::printToPdf(paper, pdf, landscape, &error);
        else
            printed = imprimo::printNow(paper, landscape, &error, [](const QString& text) {
                messageBox(nullptr, QMessageBox::Information, QStringLiteral("Komunikat..."), text);
            });
    }
    // A single error box covers both a failed load and a failed print.
    if (!printed)
        messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Błąd..."), error);
    return printed;
}

// The services of core show their messages and print through here. Whatever uses the windows links
// this file, so the services' messages reach the screen (or the recording) wherever windows exist.
const bool g_installed = [] {
    notices::install({[](const QString& caption, const QString& text, int kind, OpensOn opensOn) {
                          return Dialogs::Okno_Komunikatu(caption, text, kind, opensOn);
                      },
                      [](notices::Icon icon, const QString& caption, const QString& text) {
                          messageBox(nullptr, boxIcon(icon), caption, text);
                      },
                      printOnDefaultPrinter});
    return true;
}();

} // namespace

int Okno_Komunikatu(const QString& caption, const QString& text, int kind, OpensOn opensOn)
{
    if (g_recording) {
        const bool question = MessageWindow::isQuestion(kind);
        // A question records Yes|No, opening on Yes or No as opensOn says; any other kind records
        // Ok opening on Ok.
        g_shown.append({Kind::MessageWindow, caption, text, kind, QMessageBox::NoIcon,
                        question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                        !question                 ? QMessageBox::Ok
                        : opensOn == OpensOn::Yes ? QMessageBox::Yes
                                                  : QMessageBox::No});
        const QVariant a = nextAnswer();
        // A queued int is returned unchanged; an empty queue answers 0, not "yes".
        return a.isValid() ? a.toInt() : 0;
    }
    MessageWindow w(caption, text, kind, opensOn, QApplication::activeWindow());
    // Any result of the window other than 1 is reported as 0.
    return w.exec() == 1 ? 1 : 0;
}

void unexpectedError(const QString& detail, const QString& caption)
{
    // Kind 2 is the error window; CRLF puts the detail on a line of its own.
    Okno_Komunikatu(caption, QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + detail, 2);
}

void showDbError(const DbError& error)
{
    unexpectedError(describeDbError(error));
}

QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                       const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    // Worked out before the recording branch, so the recorded default is the one the real box
    // would open on.
    const QMessageBox::StandardButton opening = openingButton(buttons, defaultButton);
    if (g_recording) {
        g_shown.append({Kind::MessageBox, caption, text, -1, icon, buttons, opening});
        const QVariant a = nextAnswer();
        if (a.isValid())
            return static_cast<QMessageBox::StandardButton>(a.toInt());
        // With no queued answer: No if offered, else Cancel, else Ok. For example, Yes|No gives No
        // and Ok|Cancel gives Cancel.
        if (buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        if (buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        return QMessageBox::Ok;
    }
    // Texts are built with CRLF line ends; the box gets plain newlines.
    QMessageBox box(icon, caption, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    buttons, activeParent(parent));
    // Only Yes, No and Cancel get Polish labels; a button the box lacks is null and skipped.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Tak"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Nie"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Anuluj"));
    if (opening != QMessageBox::NoButton)
        box.setDefaultButton(opening);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool inputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value, bool password)
{
    if (g_recording) {
        // The prompt is recorded in the text field.
        g_shown.append({Kind::InputBox, caption, prompt, -1, QMessageBox::NoIcon, {}, QMessageBox::NoButton});
        const QVariant a = nextAnswer();
        // A non-string or missing answer counts as a cancel and leaves `value` as it was.
        if (a.typeId() != QMetaType::QString)
            return false;
        value = a.toString();
        return true;
    }
    QInputDialog dlg(activeParent(parent));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // The dialog's line edit, found as its child, is masked only for a password.
    if (QLineEdit* field = dlg.findChild<QLineEdit*>(); field && password)
        maskWithHashes(field);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Anuluj"));
    // On a cancel `value` keeps the text it came in with.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (g_recording)
        return recordFileDialog(Kind::OpenFile, caption);
    return QFileDialog::getOpenFileName(activeParent(parent), caption, dir, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (g_recording)
        return recordFileDialog(Kind::SaveFile, caption);
    return QFileDialog::getSaveFileName(activeParent(parent), caption, dir, filter);
}

void setRecording(bool on)
{
    // Switching does not clear g_shown or g_answers; clearShown and clearAnswers do that.
    g_recording = on;
}

bool recording()
{
    return g_recording;
}

const QList<Shown>& shown()
{
    // A reference to the live list, so later recorded calls show up in it.
    return g_shown;
}

void clearShown()
{
    g_shown.clear();
}

void queueAnswer(const QVariant& answer)
{
    g_answers.append(answer);
}

void clearAnswers()
{
    g_answers.clear();
}

} // namespace Dialogs
