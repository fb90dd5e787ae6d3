#include "Frm_Main.h"

#include "ui_Frm_Main.h"

#include <QKeyEvent>
#include <QMouseEvent>

void TForm1::polaczNawigacje()
{
    for (QWidget* clickable : std::initializer_list<QWidget*>{ui->et_lic, ui->Panel4, ui->Label4})
        clickable->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease &&
        (watched == ui->et_lic || watched == ui->Panel4 || watched == ui->Label4)) {
        Panel4Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::Panel4Click()
{
    Oprogramie1Click();
}

void TForm1::keyPressEvent(QKeyEvent* e)
{
    QMainWindow::keyPressEvent(e);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
}
