/*
 * Drives the startup screen's form: a coloured caption, a loading group that can be hidden, and
 * two bars, one for the stage out of nine and one for steps within it.
 */
#include "StartupPage.h"

#include "AccessibleNames.h"
#include "ui_StartupPage.h"

StartupPage::StartupPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::StartupPage>())
{
    ui->setupUi(this);
}

StartupPage::~StartupPage() = default;

void StartupPage::setCaption(const QString& label, const QColor& colour)
{
    ui->Label1->setText(label);
    ui->Label1->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void StartupPage::setLoadingVisible(bool visible)
{
    ui->GroupBox1->setVisible(visible);
}

void StartupPage::setStage(int stage, const QString& what)
{
    accessible::relabel(ui->et_akcja, QStringLiteral("Akcja: Ładowanie danych [%1] z [9]").arg(stage));
    accessible::relabel(ui->et_akcja2, what);
    // Each new stage restarts the step bar at zero.
    ui->Pasek2->setValue(0);
    ui->Pasek->setValue(stage);
    // repaint draws the labels at once rather than waiting for the event loop.
    ui->et_akcja->repaint();
    ui->et_akcja2->repaint();
}

QProgressBar* StartupPage::stageBar() const
{
    return ui->Pasek;
}

QProgressBar* StartupPage::stepBar() const
{
    return ui->Pasek2;
}
