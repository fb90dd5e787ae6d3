#include "Dialogs.h"

#include "Db.h"
#include "Format.h"
#include "ImprimoCore.h"
#include "MessageWindow.h"
#include "Notices.h"
#include "Paper.h"
#include "Printers.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrinter>

namespace Dialogs {
namespace {

bool g_recording = false;
QList<Shown> g_shown;
QList<QVariant> g_answers;

QVariant nextAnswer()
{
    return g_answers.isEmpty() ? QVariant() : g_answers.takeFirst();
}

QWidget* activeParent(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

QString recordFileDialog(Kind kind, const QString& caption)
{
    g_shown.append({kind, caption, {}, -1, QMessageBox::NoIcon, {}});
    const QVariant a = nextAnswer();
    return a.typeId() == QMetaType::QString ? a.toString() : QString();
}

QMessageBox::Icon boxIcon(notices::Icon icon)
{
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

// A document of the program printed here as Imprimo prints it (on the page its content needs), on the
// default printer or the PDF file that stands in for it in tests. A document that cannot be read or
// printed is not dropped in silence: the user is told why.
bool printOnDefaultPrinter(const QString& path)
{
    imprimo::Document doc;
    QString error;
    bool printed = imprimo::loadDocument(doc, path, &error);
    if (printed) {
        imprimo::Paper paper(doc);
        const bool landscape = paper.needsLandscape();
        QPrinter standIn(QPrinter::HighResolution);
        printers::prepare(standIn);
        if (standIn.outputFormat() == QPrinter::PdfFormat)
            printed = imprimo::printToPdf(paper, standIn.outputFileName(), landscape, &error);
        else
            printed = imprimo::printToDefaultPrinter(doc, landscape, &error);
    }
    if (!printed)
        messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Błąd..."), error);
    return printed;
}

// The services of core show their messages and print through here. Whatever uses the windows links
// this file, so the services' messages reach the screen (or the recording) wherever windows exist.
const bool g_installed = [] {
    notices::install({[](const QString& caption, const QString& text, int kind) {
                          return Okno_Komunikatu(caption, text, kind);
                      },
                      [](notices::Icon icon, const QString& caption, const QString& text) {
                          messageBox(nullptr, boxIcon(icon), caption, text);
                      },
                      printOnDefaultPrinter});
    return true;
}();

} // namespace

int Okno_Komunikatu(const QString& caption, const QString& text, int kind)
{
    if (g_recording) {
        g_shown.append({Kind::MessageWindow, caption, text, kind, QMessageBox::NoIcon, {}});
        const QVariant a = nextAnswer();
        return a.isValid() ? a.toInt() : 0;
    }
    MessageWindow w(caption, text, kind, QApplication::activeWindow());
    return w.exec() == 1 ? 1 : 0;
}

void unexpectedError(const QString& detail, const QString& caption)
{
    Okno_Komunikatu(caption, QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + detail, 2);
}

void showDbError(const DbError& error)
{
    unexpectedError(describeDbError(error));
}

QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                       const QString& text, QMessageBox::StandardButtons buttons)
{
    if (g_recording) {
        g_shown.append({Kind::MessageBox, caption, text, -1, icon, buttons});
        const QVariant a = nextAnswer();
        if (a.isValid())
            return static_cast<QMessageBox::StandardButton>(a.toInt());
        if (buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        if (buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        return QMessageBox::Ok;
    }
    QMessageBox box(icon, caption, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    buttons, activeParent(parent));
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Tak"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Nie"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Anuluj"));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool inputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value, bool password)
{
    if (g_recording) {
        g_shown.append({Kind::InputBox, caption, prompt, -1, QMessageBox::NoIcon, {}});
        const QVariant a = nextAnswer();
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
    if (QLineEdit* field = dlg.findChild<QLineEdit*>(); field && password)
        maskWithHashes(field);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Anuluj"));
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
    g_recording = on;
}

bool recording()
{
    return g_recording;
}

const QList<Shown>& shown()
{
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
