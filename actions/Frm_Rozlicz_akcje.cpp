/*
 * Builds the settlement of an action. A modal window over the action editor takes a snapshot of
 * the editor's action and participant rows, lets the user choose which participants are settled,
 * with an optional rate, and hands an equivalent::Request to the document code for a printout or a
 * word processor. The list rows are made in the order of m_rows, and buildRequest and the tick
 * commands pair them by index. The rate and print options are read from settlement storage at
 * construction and written back when the window is closed with Anuluj.
 */
#include "Frm_Rozlicz_akcje.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Nowa_Akcja.h"
#include "Page.h"
#include "SettlementStore.h"
#include "UnsavedTyping.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Rozlicz_akcje.h"

#include <QKeyEvent>
#include <QMenu>

#include <stdexcept>

namespace {

// Prefix of the window title and of Panel1; the kind or the record number follows it.
const QString Caption = QStringLiteral("Rozliczenie akcji: ");
// Background of the rate field while it has the focus; eventFilter puts it on and takes it off.
const QColor FocusColour(255, 255, 204);

// Columns of Lista.
enum Column { Tick = 0, Name = 1, Born = 2 };

} // namespace

// All editor data is read once here, and later edits in the editor are not seen; this holds
// because the editor is blocked behind this modal window.
TF_Rozlicz_akcje::TF_Rozlicz_akcje(TF_Nowa_Akcja* editor)
    : QDialog(editor), ui(std::make_unique<Ui::TF_Rozlicz_akcje>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    m_filling = true;

    // The context menu of Lista, opened at the clicked point by the customContextMenuRequested
    // connection below.
    m_listMenu = new QMenu(this);
    zaz_all = m_listMenu->addAction(QStringLiteral("Zaznacz wszystkie"));
    zaz_all->setObjectName(QStringLiteral("zaz_all"));
    odz_wsz = m_listMenu->addAction(QStringLiteral("Odznacz wszystkie"));
    odz_wsz->setObjectName(QStringLiteral("odz_wsz"));

    Page::setColumnWidths(ui->Lista, {20, 185, 90});
    ui->Lista->headerItem()->setTextAlignment(Born, Qt::AlignCenter);

    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Rozlicz_akcje::DrukujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Rozlicz_akcje::AnulujClick);
    connect(ui->r_wsz, &QRadioButton::clicked, this, &TF_Rozlicz_akcje::r_wszClick);
    connect(ui->r_wyb, &QRadioButton::clicked, this, &TF_Rozlicz_akcje::r_wybClick);
    connect(zaz_all, &QAction::triggered, this, &TF_Rozlicz_akcje::zaz_allClick);
    connect(odz_wsz, &QAction::triggered, this, &TF_Rozlicz_akcje::odz_wszClick);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { ListaDblClick(row); });
    // Every tick change, by mouse, double click or the menu commands, repaints the row bold or
    // plain through itemChanged.
    connect(ui->Lista, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { paintRow(row); });
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_listMenu->popup(ui->Lista->viewport()->mapToGlobal(pos)); });
    // Called before the toggled connection so the rate field's visibility matches the box's
    // starting state; after that, toggled keeps it in step.
    ch_kasaClick(); // the rate edit shows only while "Dodaj ekwiwalent" is ticked
    connect(ui->ch_kasa, &QCheckBox::toggled, this, &TF_Rozlicz_akcje::ch_kasaClick);
    for (QCheckBox* box : {ui->ch1, ui->ch_rozszerzony, ui->ch_suma, ui->ch_klauzula})
        connect(box, &QCheckBox::clicked, this, &TF_Rozlicz_akcje::markChanged);
    connect(ui->kwota, &QLineEdit::textChanged, this, &TF_Rozlicz_akcje::markChanged);
    // Lets eventFilter colour the rate field on focus and turn dots into commas when it loses
    // focus.
    ui->kwota->installEventFilter(this);

    // The editor is blocked behind this window: what it shows now stays so while the window is open.
    if (editor) {
        const Akcja action = editor->fromWidgets();
        const ParticipantRow times = editor->actionTimes();
        // Row i of m_rows becomes row i of Lista; fillList, buildRequest and zaz_allClick rely on
        // that order.
        m_rows = action_rows::participants(editor->participantList());
        // Empty for a new action not yet saved, and m_actionId then stays empty.
        if (const std::optional<int> id = editor->actionId())
            m_actionId = QString::number(*id);
        m_recordNumber = action.Nr_ewidencyjny_akcji;
        m_kind = action.Rodzaj_akcji;
        m_town = editor->town();
        m_departure = times.departureDate;
        m_arrival = times.arrivalDate;
        godz = times.hours;
        Min = times.minutes;
    }
    // For kind "Pożar" and number " 17 " the title becomes "Rozliczenie akcji: Pożar - 17" and
    // Panel1 shows "Rozliczenie akcji: 17"; with no number both show the kind.
    const QString number = m_recordNumber.trimmed();
    setWindowTitle(number.isEmpty() ? Caption + m_kind : Caption + m_kind + QStringLiteral(" - ") + number);
    ui->Panel1->setText(Caption + (number.isEmpty() ? m_kind.trimmed() : number));
    fillList(true);

    ui->cmb_ex->setCurrentIndex(0);
    // Loads the stored rate and print options; a stored rate ticks "Dodaj ekwiwalent", which shows
    // the rate field through the toggled connection.
    Kwota_Odczyt();
    if (!ui->kwota->text().trimmed().isEmpty())
        ui->ch_kasa->setChecked(true);
    m_filling = false;
    // Setting the rate text above fired markChanged through textChanged, so the mark is cleared to
    // count only the user's own changes.
    m_changed = false;
}

TF_Rozlicz_akcje::~TF_Rozlicz_akcje() = default;

// Rebuilds Lista from m_rows; with editorTicks each row starts ticked as the editor's allowance
// mark says, without it every row starts unticked.
void TF_Rozlicz_akcje::fillList(bool editorTicks)
{
    // Blocks itemChanged while rows are built, so paintRow runs once per row from the loop and not
    // for each setter.
    const QSignalBlocker block(ui->Lista);
    ui->Lista->clear();
    for (const ParticipantRow& p : m_rows) {
        auto* row = new QTreeWidgetItem(ui->Lista);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The first column's caption is the stored row's id while the window follows the editor's
        // ticks; the list of chosen participants leaves it empty. Nothing reads it.
        row->setText(Tick, editorTicks ? p.id : QString());
        row->setText(Name, p.name);
        row->setText(Born, p.born);
        row->setTextAlignment(Born, Qt::AlignCenter);
        row->setCheckState(Tick, editorTicks && p.allowance ? Qt::Checked : Qt::Unchecked);
        paintRow(row);
    }
}

// Puts bold on every column of a ticked row and takes it off an unticked one.
void TF_Rozlicz_akcje::paintRow(QTreeWidgetItem* row)
{
    const bool ticked = row->checkState(Tick) == Qt::Checked;
    for (int c = 0; c < ui->Lista->columnCount(); ++c) {
        QFont f = row->font(c);
        // Only a real difference is set, and setFont runs with signals blocked, since it emits
        // itemChanged, which is connected back to this method.
        if (f.bold() != ticked) {
            f.setBold(ticked);
            const QSignalBlocker block(ui->Lista);
            row->setFont(c, f);
        }
    }
}

void TF_Rozlicz_akcje::markChanged()
{
    m_changed = true;
}

// Starts from the current widget values so settlement::read has defaults for what it does not
// find, then shows what it read; a non-empty error is shown after the fields are set.
void TF_Rozlicz_akcje::Kwota_Odczyt()
{
    settlement::Options o = options();
    const QString error = settlement::read(o, settlement::SettlementLines);
    ui->kwota->setText(o.rateText);
    ui->ch1->setChecked(o.unitHeader);
    ui->ch_rozszerzony->setChecked(o.extended);
    ui->ch_suma->setChecked(o.summary);
    ui->ch_klauzula->setChecked(o.clause);
    if (!error.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
}

// Stores the rate and print options; when the write changes the rate text, the field takes the
// written form.
void TF_Rozlicz_akcje::Kwota_Zapisz()
{
    settlement::Options o = options();
    settlement::write(o, settlement::SettlementLines);
    if (ui->kwota->text() != o.rateText)
        ui->kwota->setText(o.rateText);
}

// True when no row is ticked, also when the list is empty.
bool TF_Rozlicz_akcje::Nie_zaznaczono() const
{
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i)
        if (ui->Lista->topLevelItem(i)->checkState(Tick) == Qt::Checked)
            return false;
    return true;
}

settlement::Options TF_Rozlicz_akcje::options() const
{
    settlement::Options o;
    o.rateText = ui->kwota->text();
    o.unitHeader = ui->ch1->isChecked();
    o.extended = ui->ch_rozszerzony->isChecked();
    o.summary = ui->ch_suma->isChecked();
    o.clause = ui->ch_klauzula->isChecked();
    return o;
}

// rateGrosze is the checked rate from DrukujClick, zero when no amounts are asked for.
equivalent::Request TF_Rozlicz_akcje::buildRequest(qint64 rateGrosze) const
{
    const WorkingState& s = state();
    equivalent::Request r;
    r.variant = equivalent::Variant::Settlement;
    r.unitHeader = ui->ch1->isChecked();
    r.extended = ui->ch_rozszerzony->isChecked();
    r.summary = ui->ch_suma->isChecked();
    r.clause = ui->ch_klauzula->isChecked();
    r.amounts = ui->ch_kasa->isChecked();
    r.wholeHours = s.Ekwiwalent_Godz == 1;
    r.unitName = s.nazwa;
    r.unitAddress = s.adres;
    r.unitPostalCode = s.kod;
    r.unitTown = s.miasto;
    // r1 chooses a rescue, r2 a training; with neither ticked the kind is None.
    r.kind = ui->r1->isChecked()   ? equivalent::Kind::Rescue
             : ui->r2->isChecked() ? equivalent::Kind::Training
                                   : equivalent::Kind::None;
    r.recordNumber = m_recordNumber;
    r.actionKind = m_kind;
    r.town = m_town;
    r.departure = m_departure;
    r.arrival = m_arrival;

    // Both bounds are checked, so a list row without a matching m_rows entry is skipped.
    for (int i = 0; i < ui->Lista->topLevelItemCount() && i < m_rows.size(); ++i) {
        if (ui->Lista->topLevelItem(i)->checkState(Tick) != Qt::Checked)
            continue;
        const ParticipantRow& p = m_rows.at(i);
        // A stored participant is settled with the time stored for him; one added since the last
        // save has no stored row yet and is settled with the time his editor row shows.
        settlement_store::Time time{p.hours.trimmed().toInt(), p.minutes.trimmed().toInt()};
        // A stored participant with no stored time is settled with a default Time.
        if (p.isStored())
            time = settlement_store::participantTime(s.NIP_ID, m_actionId, p.id)
                       .value_or(settlement_store::Time{});
        const settlement_store::MemberData member = settlement_store::memberData(s.NIP_ID, p.memberId);

        equivalent::Row row;
        row.name = p.name;
        row.birthDate = p.born;
        row.fatherName = member.fatherName;
        row.account = member.account.trimmed();
        // With whole hours, started hours are settled and the amount follows from them; otherwise
        // the amount counts minutes, so 1 h 20 min gives 60 * 1 + 20 = 80 minutes.
        row.hours = r.wholeHours ? equivalent::startedHours(time.hours, time.minutes) : time.hours;
        row.minutes = time.minutes;
        // Each participant counts one callout for this action.
        row.callouts = 1;
        if (r.amounts)
            row.amount = r.wholeHours
                             ? equivalent::amountForHours(row.hours, rateGrosze)
                             : equivalent::amountForMinutes(60 * time.hours + time.minutes, rateGrosze);
        r.rows.append(row);
    }
    return r;
}

void TF_Rozlicz_akcje::DrukujClick()
{
    // Stays zero unless the amount box is ticked; a rate the user does not confirm cancels the
    // print and returns the focus to the field.
    qint64 rate = 0;
    if (ui->ch_kasa->isChecked()) {
        const settlement::RateCheck check = settlement::checkRate(ui->kwota->text());
        if (!settlement::confirmRate(check)) {
            ui->kwota->setFocus();
            return;
        }
        rate = check.grosze;
    }
    // Held in an optional so the hourglass can be dropped before each message box and otherwise
    // lasts until the method returns.
    std::optional<BusyCursor> busy(std::in_place);
    if (Nie_zaznaczono()) {
        busy.reset();
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zaznacz uczestników"),
            QStringLiteral("Nie zaznaczono żadengo uczestnika do wygenerowania rozliczenia akcji"));
        return;
    }
    // Index 1 of cmb_ex is the word processor; any other index prints.
    const equivalent::Output output =
        ui->cmb_ex->currentIndex() == 1 ? equivalent::Output::WordProcessor : equivalent::Output::Printout;
    if (output == equivalent::Output::WordProcessor && !equivalent::wordProcessorAvailable()) {
        busy.reset();
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Brak MS Word"),
            QStringLiteral("Nie można generować rozliczenia akcji do MS Word") + format::CRLF +
                QStringLiteral("Nie masz zainstalowanej aplikacji Microsoft Word z pakietu Office"));
        // Sets the choice back to the printout so the next try does not meet the same refusal.
        ui->cmb_ex->setCurrentIndex(0);
        return;
    }
    // The previous settlement document and the preview are cleared before a new one is built.
    equivalent::discard(equivalent::Variant::Settlement);
    ui->Memo1->clear();
    try {
        // buildRequest reads participant times and member data from the store and may throw
        // DbError; a file that cannot be written surfaces as runtime_error.
        const equivalent::Request request = buildRequest(rate);
        ui->Memo1->setPlainText(equivalent::documentLines(request, output).join(QLatin1Char('\n')));
        equivalent::produce(request, output);
    } catch (const DbError& e) {
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
    } catch (const std::runtime_error& e) {
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QString::fromStdString(e.what()));
    }
}

// Anuluj is the closing button: changed options are written to storage, unchanged ones are only
// kept for printing; done bypasses reject, so no question about the typing is asked.
void TF_Rozlicz_akcje::AnulujClick()
{
    {
        BusyCursor busy;
        if (m_changed)
            Kwota_Zapisz();
        else
            settlement::keepPrintOptions(options());
    }
    done(QDialog::Rejected);
}

// Escape and the window's close: with changes, the window stays open unless mayThrowAway agrees,
// and the options are not written.
void TF_Rozlicz_akcje::reject()
{
    if (m_changed && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

// "All" goes back to the editor's allowance ticks and hides the list, since the user picks nothing
// then.
void TF_Rozlicz_akcje::r_wszClick()
{
    setBold(ui->r_wsz, true);
    setBold(ui->r_wyb, false);
    fillList(true);
    ui->Lista->hide();
}

// "Chosen" starts from an unticked list and shows it so the user ticks participants.
void TF_Rozlicz_akcje::r_wybClick()
{
    setBold(ui->r_wyb, true);
    setBold(ui->r_wsz, false);
    fillList(false);
    ui->Lista->show();
}

// Ticks only participants with the allowance mark and unticks the rest, so it follows the editor's
// marks rather than ticking the whole list.
void TF_Rozlicz_akcje::zaz_allClick()
{
    for (int i = 0; i < ui->Lista->topLevelItemCount() && i < m_rows.size(); ++i)
        ui->Lista->topLevelItem(i)->setCheckState(Tick, m_rows.at(i).allowance ? Qt::Checked : Qt::Unchecked);
}

void TF_Rozlicz_akcje::odz_wszClick()
{
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i)
        ui->Lista->topLevelItem(i)->setCheckState(Tick, Qt::Unchecked);
}

// Toggles the tick; itemChanged then repaints the row.
void TF_Rozlicz_akcje::ListaDblClick(QTreeWidgetItem* row)
{
    if (row)
        row->setCheckState(Tick, row->checkState(Tick) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TF_Rozlicz_akcje::ch_kasaClick()
{
    ui->kwota->setVisible(ui->ch_kasa->isChecked());
}

// On leaving the rate field a dot becomes a comma, so "12.50" becomes "12,50"; the text is set
// only on a change, which then marks the window changed.
void TF_Rozlicz_akcje::kwotaExit()
{
    QString text = ui->kwota->text();
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text != ui->kwota->text())
        ui->kwota->setText(text);
}

bool TF_Rozlicz_akcje::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->kwota) {
        if (e->type() == QEvent::FocusIn) {
            QPalette p = ui->kwota->palette();
            p.setColor(QPalette::Base, FocusColour);
            ui->kwota->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            ui->kwota->setPalette(QPalette());
            kwotaExit();
        }
    }
    // The event always goes on to the base class; the filter only adds the colouring and the comma
    // fix.
    return QDialog::eventFilter(watched, e);
}

void TF_Rozlicz_akcje::keyPressEvent(QKeyEvent* e)
{
    // Esc closes without saving the options; Enter presses nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The window is modal and lives on the stack, so it is freed when exec returns.
void openSettlement(TF_Nowa_Akcja* editor)
{
    TF_Rozlicz_akcje window(editor);
    window.exec();
}
