/*
 * Lists the active unit's competitions in Lista_zawody and opens the TF_Zawody editor for a new or
 * selected competition. Zaladuj_Zawody builds a competition::Query from the filter panel (the
 * period radio button, the working year and both dates) and fills the list through a
 * ListModel::Filler. While it loads it adds each new town to the shared Lista_miast. Edit, delete
 * and reload are reached from toolbar actions, context-menu actions, a double-click and keys
 * caught by eventFilter. A change of unit empties the list, so the next open() or openFromGroup()
 * loads it again.
 */
#include "CompetitionsPage.h"

#include "BusyCursor.h"
#include "CompetitionStore.h"
#include "Db.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Net_Error.h"
#include "Frm_SearchLV.h"
#include "Frm_Zawody.h"
#include "PageList.h"
#include "Records.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_CompetitionsPage.h"

#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// Prefix of the row count shown after construction, reloads and openFromGroup; a deletion shows
// the count with a different prefix.
const QString CountLabel = QStringLiteral("Wszystkich współzawodnictw: ");

} // namespace

CompetitionsPage::CompetitionsPage(QWidget* parent)
    : Page(parent), ui(std::make_unique<Ui::CompetitionsPage>())
{
    ui->setupUi(this);
    // Both ends of the period start at today's date.
    const QDate today = QDate::currentDate();
    ui->d_zawody_od->setDate(today);
    ui->d_zawody_do->setDate(today);
    PageList* list = ui->Lista_zawody;
    competition::setUp(list->listModel());
    // The first column gets width 0, so it takes no visible space.
    list->setColumnWidths({0, 90, 150, 150, 150, 120, 140, 70, 95, 150});
    list->setSortState(&sortState());
    countRows(list->model(), countLabel(CountLabel));

    // Each command has a toolbar action and a "1"-suffixed copy, which the context menu enables;
    // both copies reach the same slot.
    connect(ui->nowe_zawody, &QAction::triggered, this, &CompetitionsPage::nowe_zawodyClick);
    connect(ui->Nowe1, &QAction::triggered, this, &CompetitionsPage::nowe_zawodyClick);
    connect(ui->edytuj_zawody, &QAction::triggered, this, &CompetitionsPage::edytuj_zawodyClick);
    connect(ui->Edytuj_zawody1, &QAction::triggered, this, &CompetitionsPage::edytuj_zawodyClick);
    connect(list, &QAbstractItemView::doubleClicked, this, &CompetitionsPage::edytuj_zawodyClick);
    connect(ui->odswiez_zawody, &QAction::triggered, this, &CompetitionsPage::odswiez_zawodyClick);
    connect(ui->Odswiez_zawody1, &QAction::triggered, this, &CompetitionsPage::odswiez_zawodyClick);
    connect(ui->usun_zawody, &QAction::triggered, this, &CompetitionsPage::usun_zawodyClick);
    connect(ui->Usun_zawody1, &QAction::triggered, this, &CompetitionsPage::usun_zawodyClick);
    connect(ui->Drukuj_zawody, &QAction::triggered, this, [this] {
        TF_Export::exportList(window(), ListTable::of(ui->Lista_zawody),
                              QStringLiteral("Lista współzawodnictw"));
    });
    connect(ui->r_zawody_wsz, &QRadioButton::clicked, this, &CompetitionsPage::r_zawody_wszClick);
    connect(ui->r_zawody_wg_dat, &QRadioButton::clicked, this, &CompetitionsPage::r_zawody_wg_datClick);
    // Key presses on the list and both date edits reach eventFilter: Enter and Delete act on the
    // list, and Enter in a date edit reloads.
    for (QObject* watched : std::initializer_list<QObject*>{list, ui->d_zawody_od, ui->d_zawody_do})
        watched->installEventFilter(this);
    // Keeps the toolbar's edit and delete actions in step with the selection.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CompetitionsPage::enableButtons);
    // The context menu's copies are enabled here, when the menu opens, because enableButtons
    // covers only the toolbar actions.
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool hasRow = ui->Lista_zawody->selectedRow() >= 0;
        ui->Edytuj_zawody1->setEnabled(hasRow);
        ui->Usun_zawody1->setEnabled(hasRow);
        ui->Menu_zawody->popup(ui->Lista_zawody->viewport()->mapToGlobal(pos));
    });
    TF_SearchLV::attachQuickSearch(ui->znajdz_zawody, list, search_list::ListPage::Competitions, this);
    // Sets the initial state: with no selected row, edit and delete start disabled.
    enableButtons();
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this,
            [this] { ui->Lista_zawody->listModel()->clear(); });
}

CompetitionsPage::~CompetitionsPage() = default;

PageList* CompetitionsPage::list() const
{
    return ui->Lista_zawody;
}

void CompetitionsPage::enableButtons()
{
    const bool hasRow = ui->Lista_zawody->selectedRow() >= 0;
    ui->edytuj_zawody->setEnabled(hasRow);
    ui->usun_zawody->setEnabled(hasRow);
}

// The filter is read from the panel at call time, and state().NIP_ID picks the unit. The loading
// panel is shown only when `bar` is the shell's own progress bar; any other bar just counts rows.
void CompetitionsPage::Zaladuj_Zawody(QProgressBar* bar)
{
    competition::Filter filter;
    filter.period = ui->r_zawody_wg_dat->isChecked();
    filter.year = state().Rok_roboczy;
    filter.from = ui->d_zawody_od->date();
    filter.to = ui->d_zawody_do->date();
    const competition::Query query = competition::listQuery(state().NIP_ID, filter);
    Shell* shell = Shell::get();
    // With no shell, or with a different bar, panel stays false and the shell is not touched
    // again.
    const bool panel = shell && bar == shell->progressBar();
    QString error;
    {
        BusyCursor busy;
        bar->setValue(0);
        {
            // A load that fails leaves the last load's rows. Until the filler goes the list shows
            // those, unpainted.
            ListModel::Filler rows(ui->Lista_zawody->listModel(), ui->Lista_zawody);
            if (panel)
                shell->showProgressPanel(QStringLiteral("Ładowanie współzawodnictw. Proszę czekać..."));
            // A reference, so towns found here add directly to the shared state's list.
            QStringList& towns = state().Lista_miast;
            try {
                Sql q = query.prepare(db::hosted());
                q.exec();
                // QSqlQuery::size() returns -1 when the driver cannot tell and 0 when there are no
                // rows; std::max keeps the maximum at 1 or more.
                bar->setMaximum(std::max(q.query().size(), 1));
                // count starts at 1, so after the first row the bar already shows 1 of its
                // maximum.
                for (int count = 1; q.next(); ++count) {
                    const Zawody z = competition::fromListRow(q);
                    const QStringList cells = competition::rowTexts(z);
                    rows.addRow();
                    for (int c = 0; c < cells.size(); ++c)
                        rows.set(c, cells.at(c));
                    bar->setValue(count);
                    const QString town = z.Miasto_zawodow.trimmed();
                    // Empty names are skipped, and a town is added once; the comparison is exact
                    // and case-sensitive.
                    if (!town.isEmpty() && !towns.contains(town))
                        towns.append(town);
                }
            } catch (const DbError& e) {
                rows.abandon();
                // The message is kept and shown only after the filler and busy cursor are gone, so
                // no dialog opens during the load.
                error = loadFailureText(e);
            }
        }
        // The panel goes first: a bar set on a shown panel repaints at once.
        if (panel)
            shell->hideProgressPanel();
        bar->setValue(0);
    }
    enableButtons();
    // The page counts as loaded only when no database error occurred.
    setLoaded(error.isEmpty());
    if (!error.isEmpty())
        showLoadError(this, error);
}

void CompetitionsPage::odswiez_zawodyClick()
{
    Zaladuj_Zawody(Shell::get()->progressBar());
    showCount(CountLabel);
}

void CompetitionsPage::showPage(const QString& status)
{
    Shell::get()->showPage(this);
    Shell::get()->setStatus(1, status);
}

// Loads only while the list is empty, so returning to the page keeps the rows already shown.
void CompetitionsPage::openFromGroup()
{
    if (ui->Lista_zawody->rowCount() == 0)
        odswiez_zawodyClick();
    showPage(QStringLiteral("Jesteś w: Lista współzawodnictw"));
    showCount(CountLabel);
}

void CompetitionsPage::open()
{
    if (ui->Lista_zawody->rowCount() == 0)
        odswiez_zawodyClick();
    showPage(QStringLiteral("Jesteś w: Zawody - Współzawodnictwa"));
}

void CompetitionsPage::nowe_zawodyClick()
{
    // Without an active unit the editor does not open.
    if (!requireUnit(this))
        return;
    // The editor is modal and local; exec() blocks until it closes.
    TF_Zawody editor(Shell::parentWindow());
    editor.exec();
}

void CompetitionsPage::edytuj_zawodyClick()
{
    const int row = ui->Lista_zawody->selectedRow();
    if (row < 0)
        return;
    TF_Zawody editor(Shell::parentWindow());
    bool found = false;
    QString error;
    {
        BusyCursor busy;
        try {
            // The editor gets both the record id of the row and the row index.
            found = editor.loadCompetition(int(ui->Lista_zawody->rowId(row)), row);
        } catch (const DbError& e) {
            error = describeDbError(e);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
        return;
    }
    // A false result is treated as a record gone from the database; the user may choose to reload
    // the whole list.
    if (!found) {
        if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                                QStringLiteral("Wybrane zawody zostały usunięte z bazy") + format::CRLF +
                                    QStringLiteral("Czy mam ponownie załadować listę zawodów?"),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            odswiez_zawodyClick();
        return;
    }
    editor.exec();
}

void CompetitionsPage::usun_zawodyClick()
{
    PageList* list = ui->Lista_zawody;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    const qint64 id = list->rowId(row);
    // The Level and Group texts are taken before the question, for the log entry.
    const QString description = list->text(row, competition::Level).toString() + QStringLiteral(" - ") +
                                list->text(row, competition::Group).toString();
    // Only a result of 1 goes on to delete; any other answer leaves the record alone.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno czcesz na stałe usunąć współzawodnictwo?"), 4,
                                 Dialogs::OpensOn::No) != 1)
        return;
    try {
        BusyCursor busy;
        CompetitionStore().remove(state().NIP_ID, int(id));
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    // A log entry is written only when Pisz_logi is exactly 1.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Współzadnictwo"), QStringLiteral("DEL"), description);
    // Rows are found by their record: the question ran the event loop.
    const int shown = list->rowOfId(id, row);
    // A negative result means the row is no longer listed, for example after the list was cleared,
    // so nothing is removed.
    if (shown >= 0)
        list->listModel()->removeRow(shown);
    enableButtons();
    showCount(QStringLiteral("Zapisanych Współzawodnictw - Zawodów: "));
}

// Choosing all competitions makes both dates unusable; choosing the period re-enables them and
// moves focus to the start date.
void CompetitionsPage::r_zawody_wszClick()
{
    ui->d_zawody_od->setEnabled(false);
    ui->d_zawody_do->setEnabled(false);
}

void CompetitionsPage::r_zawody_wg_datClick()
{
    ui->d_zawody_od->setEnabled(true);
    ui->d_zawody_do->setEnabled(true);
    ui->d_zawody_od->setFocus();
}

// The row is looked up by the record id, starting from likelyRow; if the competition is no longer
// listed, nothing changes.
void CompetitionsPage::writeRow(int likelyRow, const Zawody& z)
{
    const int row = ui->Lista_zawody->rowOfId(z.id, likelyRow);
    if (row >= 0)
        ui->Lista_zawody->listModel()->setRow(row, competition::rowTexts(z), {});
}

// Only key presses are handled here; every other event, and every other key, goes to Page.
bool CompetitionsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return Page::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == ui->Lista_zawody) {
        if (enter) {
            edytuj_zawodyClick();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            usun_zawodyClick();
            return true;
        }
    } else if (enter) {
        // The other watched objects are the two date edits, where Enter reloads the list with the
        // current filter.
        odswiez_zawodyClick();
        return true;
    }
    return Page::eventFilter(watched, e);
}

QLineEdit* CompetitionsPage::searchEdit() const
{
    return ui->znajdz_zawody;
}

void CompetitionsPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_zawody->clear();
}

// Only option 21 has a caption and group 4; option 20 uses UnitRule::Ask. Both need a connection,
// and each run looks up the page when it is called.
QList<tasks::Task> CompetitionsPage::taskRows()
{
    tasks::Task newCompetition;
    newCompetition.number = 20;
    newCompetition.needsConnection = true;
    newCompetition.unit = tasks::UnitRule::Ask;
    newCompetition.run = [] { Shell::get()->page<CompetitionsPage>()->nowe_zawodyClick(); };
    tasks::Task list;
    list.number = 21;
    list.caption = QStringLiteral("Lista współzawodnictw");
    list.groups = {4};
    list.needsConnection = true;
    list.run = [] { Shell::get()->page<CompetitionsPage>()->open(); };
    return {newCompetition, list};
}
