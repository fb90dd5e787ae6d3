#pragma once

#include "Notices.h"

#include <QDialog>

// The program's styled message and question window. Kinds 0-2 inform (one "OK" button),
// kinds 3-5 ask (buttons "Tak" and "Nie") and open on the answer `opensOn` names; the result is 1
// for "Tak".
class MessageWindow : public QDialog
{
    Q_OBJECT
public:
    MessageWindow(const QString& caption, const QString& text, int kind,
                  notices::OpensOn opensOn = notices::OpensOn::Yes, QWidget* parent = nullptr);

    static bool isQuestion(int kind) { return kind >= 3 && kind <= 5; }
};
