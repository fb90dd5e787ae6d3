/*
 * A single non-modal tool window whose two scroll bars set the rotation and depth of whichever
 * chart Docelowy_wykres points at, doing nothing when that chart is gone. instance() makes it on
 * first use and again after it is deleted; each show resets the rotation caption and places the
 * window at the left edge of its screen.
 */
#include "Frm_Chart_opcje.h"

#include "BarChartView.h"
#include "Shell.h"
#include "ui_Frm_Chart_opcje.h"

#include <QScreen>

TF_Chart_opcje::TF_Chart_opcje(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TF_Chart_opcje>())
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->ScrollBar1, &QScrollBar::valueChanged, this, &TF_Chart_opcje::ScrollBar1Change);
    connect(ui->ScrollBar2, &QScrollBar::valueChanged, this, &TF_Chart_opcje::ScrollBar2Change);
    connect(ui->Zamknij, &QPushButton::clicked, this, &QDialog::close);
}

TF_Chart_opcje::~TF_Chart_opcje() = default;

TF_Chart_opcje* TF_Chart_opcje::instance()
{
    // The QPointer turns null once the window is deleted, so the next call makes a new one.
    static QPointer<TF_Chart_opcje> window;
    if (!window)
        window = new TF_Chart_opcje(Shell::parentWindow());
    return window;
}

void TF_Chart_opcje::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Chart_opcje::FormActivate()
{
    ui->Rotacja->setText(QStringLiteral("Rotacja..."));
    const QScreen* s = screen();
    const int screenHeight = s ? s->geometry().height() : 0;
    // Its bottom edge sits at mid-screen: a 1080-pixel screen and a 200-pixel window give y = 340;
    // with no screen the y is negative.
    move(1, screenHeight / 2 - height());
}

void TF_Chart_opcje::ScrollBar1Change(int position)
{
    if (!Docelowy_wykres)
        return;
    // Orthogonal mode is switched off before the rotation is applied.
    Docelowy_wykres->setOrthogonal(false);
    Docelowy_wykres->setRotation(position);
}

void TF_Chart_opcje::ScrollBar2Change(int position)
{
    if (Docelowy_wykres)
        Docelowy_wykres->setDepth(position);
}
