/*
 * Lets the user tick up to seven report sections and choose a printout or word-processor output,
 * then builds the general annual report for the chosen data year of the active unit. The
 * constructor fills the year list and wires the select-all and clear-all labels and the buttons.
 * GenerujClick packs the ticked boxes into a GeneralRequest in the order boxes() gives and feeds
 * the generator's step numbers into the progress bar. It writes the lines to a file, then prints
 * it or writes a Word document and opens that. Database and write failures end in a message and
 * leave the form usable.
 */
#include "Frm_Zestawienie_US.h"

#include "AnnualDocuments.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Launcher.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Zestawienie_US.h"

#include <QEvent>
#include <QStyle>

#include <optional>
#include <stdexcept>

namespace {

void underline(QWidget* label, bool bold)
{
    QFont font = label->font();
    font.setUnderline(true);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TF_Zestawienie_US::TF_Zestawienie_US(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Zestawienie_US>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ui->cmb->addItems(state().dataYearNames());
    const int current = ui->cmb->findText(state().Rok_roboczy);
    // Falls back to the first year when the working year is not in the list, and to no selection
    // (-1) when the list is empty.
    ui->cmb->setCurrentIndex(current >= 0 ? current : (ui->cmb->count() > 0 ? 0 : -1));
    ui->cmb_ex->setItemIcon(Printout, style()->standardIcon(QStyle::SP_FileIcon));
    ui->cmb_ex->setItemIcon(WordProcessor, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->cmb_ex->setCurrentIndex(Printout);
    ui->Memo->setVisible(false);
    // Steps reported by the generator fill this bar. GenerujClick sets it to 1 before the call and
    // back to 0 when the call ends.
    ui->Pasek_c->setRange(0, 8);
    ui->Pasek_c->setValue(0);

    for (QCheckBox* box : boxes()) {
        setBold(box, box->isChecked());
        // The lambda's context object is the box itself, so the connection lives as long as the
        // box. setBold gets the new check state on every toggle, as it got the initial state just
        // above.
        connect(box, &QCheckBox::toggled, box, [box](bool on) { setBold(box, on); });
    }
    for (QLabel* label : {ui->et_zaz, ui->Label3}) {
        underline(label, false);
        // The filter makes these two labels look like links: always underlined, and bold only
        // while the pointer is over them (see eventFilter).
        label->installEventFilter(this);
    }
    connect(ui->et_zaz, &ClickLabel::clicked, this, &TF_Zestawienie_US::et_zazClick);
    connect(ui->Label3, &ClickLabel::clicked, this, &TF_Zestawienie_US::Label3Click);
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Zestawienie_US::GenerujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Zestawienie_US::~TF_Zestawienie_US() = default;

void TF_Zestawienie_US::open(QWidget* owner)
{
    TF_Zestawienie_US form(owner);
    form.exec();
}

QList<QCheckBox*> TF_Zestawienie_US::boxes() const
{
    return {ui->ch_szkolenia, ui->ch_odznaczenia, ui->ch_zawody,     ui->ch_nowy_czlonek,
            ui->ch_akcje,     ui->ch_statystyki,  ui->ch_skierowania};
}

bool TF_Zestawienie_US::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == ui->et_zaz || watched == ui->Label3) &&
        (e->type() == QEvent::Enter || e->type() == QEvent::Leave))
        underline(static_cast<QWidget*>(watched), e->type() == QEvent::Enter);
    // The event is never swallowed here: after restyling, it goes on to the base class filter.
    return QDialog::eventFilter(watched, e);
}

void TF_Zestawienie_US::et_zazClick()
{
    // Each setChecked fires the box's toggled signal, so the bold styling follows the new state.
    for (QCheckBox* box : boxes())
        box->setChecked(true);
}

void TF_Zestawienie_US::Label3Click()
{
    for (QCheckBox* box : boxes())
        box->setChecked(false);
}

void TF_Zestawienie_US::GenerujClick()
{
    annual_documents::GeneralRequest request;
    bool any = false;
    const QList<QCheckBox*> chosen = boxes();
    for (int i = 0; i < chosen.size(); ++i) {
        // The request's slots follow the order of boxes(), so reordering that list changes which
        // section each slot asks for.
        request.chosen[size_t(i)] = chosen[i]->isChecked();
        any = any || chosen[i]->isChecked();
    }
    // With nothing ticked the form refuses before clearing anything, so the previous memo and
    // output files stay.
    if (!any) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Zaznacz opcję"),
                            QStringLiteral("Nie zaznaczono żadnego objektu do eksportu"));
        return;
    }
    const bool word = ui->cmb_ex->currentIndex() == WordProcessor;
    if (word && !annual_documents::wordProcessorAvailable()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak MS Office"),
                            QStringLiteral("Nie możesz eksportować raportu do MS Word, ponieważ nie masz "
                                           "zainstalowanej aplikacji Microsoft Office"));
        // Focus moves to the output choice so the user can switch to a printout.
        ui->cmb_ex->setFocus();
        return;
    }

    // Held in an optional so the error handlers can drop the busy cursor before their message box;
    // otherwise it ends with the function.
    std::optional<BusyCursor> busy(std::in_place);
    ui->Generuj->setEnabled(false);
    ui->Memo->clear();
    // Both earlier outputs are removed first, so a failed run leaves no stale report behind.
    Documents::removeFile(annual_documents::GeneralFile);
    Documents::removeFile(annual_documents::GeneralWordFile);
    request.unit = state().NIP_ID;
    request.year = ui->cmb->currentText();
    request.unitName = state().nazwa;
    ui->Pasek_c->setValue(1);
    try {
        const QStringList lines =
            annual_documents::generalLines(annual_documents::generalBody(request,
                                                                         [this](int step) {
                                                                             // repaint draws the bar at once, without waiting for
                                                                             // the event loop, which is not reached while the
                                                                             // generator runs.
                                                                             ui->Pasek_c->setValue(step);
                                                                             ui->Pasek_c->repaint();
                                                                         }),
                                           state().Stopka_wydruku);
        ui->Pasek_c->setValue(0);
        ui->Memo->setPlainText(lines.join(QLatin1Char('\n')));
        const QString path = annual_documents::write(annual_documents::GeneralFile, lines);
        if (word) {
            const QString document =
                annual_documents::writeWordDocument(annual_documents::GeneralWordFile, lines);
            // In this mode only the Word document is kept; the plain text file written just above
            // is removed.
            Documents::removeFile(annual_documents::GeneralFile);
            Launcher::openFile(document);
        } else {
            annual_documents::print(path);
        }
    } catch (const DbError& e) {
        ui->Pasek_c->setValue(0);
        // The busy cursor is dropped before the modal message, so the pointer shows normally over
        // it.
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
    } catch (const std::runtime_error& e) {
        ui->Pasek_c->setValue(0);
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QString::fromUtf8(e.what()));
    }
    // Reached after success and after either caught failure, so the button comes back in every one
    // of these cases.
    ui->Generuj->setEnabled(true);
}
