/*
 * Shows a message file from the program folder once. armTimer() checks that the file exists and
 * starts a single-shot timer parented to the current main window; its tick opens a modal
 * TF_Message over that window, which loads the file's text. OK deletes the file, so the message
 * does not come again. The timer is kept through a QPointer and is rebuilt when the main window
 * changes or is destroyed.
 */
#include "Frm_Message.h"

#include "Encoding.h"
#include "Pace.h"
#include "ProgramFolder.h"
#include "Shell.h"
#include "ui_Frm_Message.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int MessageDelay = 300;
const QString TimerName = QStringLiteral("Timer_Message");
// The timer of the main window it was made for; gone with that window.
QPointer<QTimer> g_timer;

} // namespace

TF_Message::TF_Message(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Message>())
{
    ui->setupUi(this);
    connect(ui->OK, &QPushButton::clicked, this, &TF_Message::OKClick);
}

TF_Message::~TF_Message() = default;

QString TF_Message::messageFile()
{
    return programPath(QStringLiteral("Message.dat"));
}

void TF_Message::loadMessage()
{
    QFile file(messageFile());
    QString text;
    // The producer writes the file in UTF-8 or, as it always did, in Windows-1250.
    if (file.open(QIODevice::ReadOnly))
        text = encoding::utf8OrWindows1250(file.readAll());
    // Lines are shown with plain newlines and one trailing newline is dropped, so "A\r\nB\r\n"
    // becomes "A\nB" and the memo ends on its last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    ui->Memo1->setPlainText(text);
}

void TF_Message::OKClick()
{
    QFile::remove(messageFile());
    accept();
}

void TF_Message::armTimer()
{
    QWidget* main = Shell::parentWindow();
    if (!main || !QFile::exists(messageFile()))
        return;
    QTimer* timer = g_timer;
    // A new timer is made when none is kept or the kept one belongs to a window other than the
    // current main window.
    if (!timer || timer->parent() != main) {
        timer = new QTimer(main);
        g_timer = timer;
        timer->setObjectName(TimerName);
        timer->setInterval(pace::ms(MessageDelay));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, main, [main] { Timer_MessageTimer(main); });
    }
    timer->start();
}

QTimer* TF_Message::messageTimer()
{
    return g_timer;
}

void TF_Message::Timer_MessageTimer(QWidget* owner)
{
    if (!QFile::exists(messageFile()))
        return;
    TF_Message form(owner);
    form.loadMessage();
    form.exec();
}
