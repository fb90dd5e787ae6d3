#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class TF_Message;
}

// The message of the producer: the lines of Message.dat in the program folder, shown once.
class TF_Message : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Message(QWidget* parent = nullptr);
    ~TF_Message() override;

    // Fills the memo with the lines of the message file.
    void loadMessage();
    // Deletes the message file and closes the window.
    void OKClick();

    // The message file in the program folder.
    static QString messageFile();
    // When the message file exists, arms the one-shot timer Timer_Message (300 ms) that the main
    // window owns, whose tick shows the message.
    static void armTimer();
    // That timer, once armTimer() has made it for the main window of the moment; else null.
    static QTimer* messageTimer();
    // The timer's tick: the message window over `owner`, modal.
    static void Timer_MessageTimer(QWidget* owner);

private:
    std::unique_ptr<Ui::TF_Message> ui;
};
