/*
 * Builds the annual activity summary for a chosen data year of the active unit. It then prints the
 * summary, opens it as a Word document, or opens the plain file. Four progress bars, one per
 * summary section, start navy before each run. Each turns full and green as the generator reports
 * its section finished, while a label counts the operations. The format combo is shown only with
 * the export radio button, and it keeps its choice across switches.
 */
#include "Frm_Zestawienie_roczne.h"

#include "AnnualDocuments.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "WorkingState.h"
#include "ui_Frm_Zestawienie_roczne.h"

#include <optional>
#include <stdexcept>

namespace {

const QString Navy = QStringLiteral("QProgressBar::chunk { background-color: navy; }");
const QString Green = QStringLiteral("QProgressBar::chunk { background-color: green; }");

QString stepText(int step)
{
    return QStringLiteral("Operacja: %1 z 4").arg(step);
}

} // namespace

TF_Zestawienie_roczne::TF_Zestawienie_roczne(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Zestawienie_roczne>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The data years with the working year chosen, or the first one.
    ui->cmb->addItems(state().dataYearNames());
    const int current = ui->cmb->findText(state().Rok_roboczy);
    ui->cmb->setCurrentIndex(current >= 0 ? current : (ui->cmb->count() > 0 ? 0 : -1));
    // No format is chosen until the first switch to export, which picks WordProcessor.
    ui->cmb_ex->setCurrentIndex(-1);
    ui->cmb_ex->setVisible(false);
    hideBars();
    ui->Memo1->setVisible(false);

    connect(ui->r_export, &QRadioButton::clicked, this, &TF_Zestawienie_roczne::r_exportClick);
    connect(ui->r_druk, &QRadioButton::clicked, this, &TF_Zestawienie_roczne::r_drukClick);
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Zestawienie_roczne::GenerujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Zestawienie_roczne::~TF_Zestawienie_roczne() = default;

void TF_Zestawienie_roczne::open(QWidget* owner)
{
    // The busy cursor covers only the construction. It is dropped before exec, so the modal window
    // runs with the normal pointer.
    std::optional<BusyCursor> busy(std::in_place);
    TF_Zestawienie_roczne form(owner);
    busy.reset();
    form.exec();
}

QList<QProgressBar*> TF_Zestawienie_roczne::bars() const
{
    return {ui->Pasek, ui->pasek2, ui->pasek3, ui->pasek4};
}

void TF_Zestawienie_roczne::hideBars()
{
    for (QProgressBar* bar : bars()) {
        // Values go back to 0 so the next run starts from empty bars.
        bar->setValue(0);
        bar->setVisible(false);
    }
}

void TF_Zestawienie_roczne::r_exportClick()
{
    if (ui->cmb_ex->currentIndex() < 0)
        ui->cmb_ex->setCurrentIndex(WordProcessor);
    ui->cmb_ex->setVisible(true);
}

void TF_Zestawienie_roczne::r_drukClick()
{
    // The chosen format stays chosen for the next export.
    ui->cmb_ex->setVisible(false);
}

void TF_Zestawienie_roczne::GenerujClick()
{
    // The format stays chosen while printing, so its check runs for a printout too.
    if (ui->cmb_ex->currentIndex() == WordProcessor && !annual_documents::wordProcessorAvailable()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Komunikat..."),
                            QStringLiteral("Nie możesz eksportować do MS Word, ponieważ nie masz "
                                           "zainstalowanej aplikacji Microsoft Word"));
        // The format moves to WebPage and the run stops; the next click generates and opens the
        // plain file.
        ui->cmb_ex->setCurrentIndex(WebPage);
        return;
    }

    std::optional<BusyCursor> busy(std::in_place);
    ui->Generuj->setEnabled(false);
    for (QProgressBar* bar : bars()) {
        // Every run restarts each bar navy at 0 of 1, undoing the green left by the previous run.
        bar->setStyleSheet(Navy);
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setVisible(true);
    }
    ui->et->setText(stepText(1));
    ui->Memo1->clear();

    annual_documents::SummaryRequest request;
    request.unit = state().NIP_ID;
    request.year = ui->cmb->currentText();
    request.unitName = state().nazwa;
    request.kinds = state().Lista_rodzajow_akcji;
    const auto progress = [this](annual_documents::SummarySection section, int done, int total) {
        // The section value indexes bars(), so the SummarySection order has to match the order
        // Pasek, pasek2, pasek3, pasek4.
        QProgressBar* bar = bars().at(section);
        // A positive total is progress within the section; a total of 0 marks the section
        // finished. For example, section 0 finishing sets the label to "Operacja: 2 z 4". Sections
        // from Competitions on leave the label unchanged.
        if (total > 0) {
            bar->setRange(0, total);
            bar->setValue(done);
        } else {
            bar->setRange(0, 1);
            bar->setValue(1);
            bar->setStyleSheet(Green);
            if (section < annual_documents::Competitions)
                ui->et->setText(stepText(section + 2));
        }
        // The step label and the bars are painted between the sections; the form takes no input
        // while it builds.
        bar->repaint();
        ui->et->repaint();
    };

    try {
        const QStringList lines = annual_documents::summaryLines(
            annual_documents::summaryBody(request, progress), state().Stopka_wydruku);
        hideBars();
        ui->et->setText(QStringLiteral("Operacja: Zakończono"));
        ui->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        const QString path = annual_documents::write(annual_documents::SummaryFile, lines);
        // Printing takes precedence over the combo, whose choice stays set while printing.
        // Otherwise WordProcessor writes and opens a Word document, and WebPage opens the plain
        // file itself.
        if (ui->r_druk->isChecked())
            annual_documents::print(path);
        else if (ui->cmb_ex->currentIndex() == WordProcessor)
            Launcher::openFile(annual_documents::writeWordDocument(annual_documents::SummaryWordFile, lines));
        else
            Launcher::openFile(path);
    } catch (const DbError& e) {
        // On failure the bars are hidden, but the step label keeps the last operation reached.
        hideBars();
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
    } catch (const std::runtime_error& e) {
        hideBars();
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QString::fromUtf8(e.what()));
    }
    ui->Generuj->setEnabled(true);
}
