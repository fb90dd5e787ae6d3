/*
 * Shows a unit's actions as a list that can be filtered by kind and by either the working year or
 * a date range, or loaded by first letter. Loading reads the rows from the hosted database into
 * the list model and adds any new kinds to the kind filter. It then shares the page's width among
 * the columns and shows the totals. The page also deletes an action, and after an editor saves, it
 * refreshes that action's single row. A second list gathers selected actions, up to MapMaximum of
 * them, by their id and opens their addresses and towns on the map window.
 */
#include "ActionsPage.h"

#include "ActionList.h"
#include "BusyCursor.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "Format.h"
#include "Frm_Akcje_Animacja.h"
#include "Frm_Export.h"
#include "Frm_Mapa.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_SearchLV.h"
#include "Frm_Stat_materialy.h"
#include "ListKeys.h"
#include "ListView.h"
#include "MapPage.h"
#include "PageList.h"
#include "Records.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_ActionsPage.h"

#include <QCollator>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// The kind filter entry that stands for every kind: resetKindFilter puts it in the combo, and
// currentFilter turns it into an empty kind.
const QString AllKinds = QStringLiteral("WSZYSTKIE AKCJE");
const QString OnActionsStatus = QStringLiteral("Jesteś w Akcjach-wyjazdach");

// Caption put before the count by open and by task 5; a delete shows a different caption.
const QString AllActionsLabel = QStringLiteral("Wszystkich akcji: ");

// The list's columns as designed, before the texts they show share the page's width out.
const QList<int> DesignWidths{0, 245, 115, 115, 115, 120, 220, 200, 150, 90, 70, 65};

// The picker's day and month in `year`; 29 February becomes the 28th in a year without it.
QDate inYear(const QDate& date, int year)
{
    // A day the year lacks makes an invalid date: 29 February moved to 2023 gives an invalid date,
    // so the result is 2023-02-28.
    const QDate moved(year, date.month(), date.day());
    return moved.isValid() ? moved : QDate(year, date.month(), 28);
}

} // namespace

// Both pickers start on today. Each command has a menu item and a toolbar item, and both are
// connected to the same slot.
ActionsPage::ActionsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::ActionsPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->d_akcje_od->setDate(today);
    ui->d_akcje_do->setDate(today);
    PageList* list = ui->Lista_akcji;
    ActionList::setUp(list->listModel());
    list->setColumnWidths(DesignWidths);
    list->setSortState(&sortState());
    countRows(list->model(), countLabel(AllActionsLabel));
    // Five widths, one for each of the five texts that DodajakcjdomapyMax121Click writes per map
    // row: id, kind, place, town and address.
    layOutColumns(ui->Lista_Mapa, {0, 240, 200, 240, 250});

    connect(ui->nowa_akcja2, &QAction::triggered, this, &ActionsPage::nowa_akcja2Click);
    connect(ui->Nowy2, &QAction::triggered, this, &ActionsPage::nowa_akcja2Click);
    connect(ui->edytuj_akcja, &QAction::triggered, this, &ActionsPage::edytuj_akcjaClick);
    connect(ui->Edytuj2, &QAction::triggered, this, &ActionsPage::edytuj_akcjaClick);
    connect(ui->odswiez_akcja, &QAction::triggered, this, &ActionsPage::odswiez_akcjaClick);
    connect(ui->Odswiez_akcje3, &QAction::triggered, this, &ActionsPage::odswiez_akcjaClick);
    connect(ui->usun_akcja, &QAction::triggered, this, &ActionsPage::usun_akcjaClick);
    connect(ui->Usun2, &QAction::triggered, this, &ActionsPage::usun_akcjaClick);
    connect(ui->eksport_akcja, &QAction::triggered, this, [this] {
        TF_Export::exportList(window(), ListTable::of(ui->Lista_akcji),
                              QStringLiteral("Lista akcji - wyjazdów"));
    });
    connect(ui->szczegoly_akcji, &QAction::triggered, this,
            [] { openYearStatistics(Shell::parentWindow()); });
    connect(ui->Stat_mat, &QAction::triggered, this, &ActionsPage::Stat_matClick);

    connect(ui->Lista_typy_akcji, &QComboBox::activated, this, &ActionsPage::Lista_typy_akcjiChange);
    connect(ui->r_akcje_daty, &QRadioButton::clicked, this, &ActionsPage::r_akcje_datyClick);
    connect(ui->r_akcje_wsz, &QRadioButton::clicked, this, &ActionsPage::r_akcje_wszClick);
    // Watched by eventFilter, so Return or Enter in either picker reloads the list.
    ui->d_akcje_od->installEventFilter(this);
    ui->d_akcje_do->installEventFilter(this);
    connect(ui->Lista_alf_akcje, &QListWidget::itemClicked, this, &ActionsPage::Lista_alf_akcjeClick);
    connect(ui->Lista_alf_akcje, &QListWidget::itemActivated, this, &ActionsPage::Lista_alf_akcjeClick);

    // Type-to-jump looks for the kind; it takes the characters from "A" to "ż" in Windows-1250.
    new ListKeys(
        list, ActionList::Kind, ListKeys::inLetterRange, [this] { edytuj_akcjaClick(); },
        [this] { usun_akcjaClick(); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { enableButtons(); });
    enableButtons();
    // The popup menu's Edit and Delete are separate items from the toolbar's, so they are enabled
    // here from the selection at the moment the menu opens.
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool hasRow = ui->Lista_akcji->selectedRow() >= 0;
        ui->Edytuj2->setEnabled(hasRow);
        ui->Usun2->setEnabled(hasRow);
        ui->Menu_Akcje->popup(ui->Lista_akcji->viewport()->mapToGlobal(pos));
    });
    TF_SearchLV::attachQuickSearch(ui->znajdz_akcje, list, search_list::ListPage::Actions, this);

    connect(ui->Mapa, &QAction::triggered, this, &ActionsPage::MapaClick);
    connect(ui->multi, &QAction::triggered, this, &ActionsPage::multiClick);
    connect(ui->multi2, &QAction::triggered, this, &ActionsPage::multiClick);
    connect(ui->Listaakcji1, &QAction::triggered, this, &ActionsPage::Listaakcji1Click);
    connect(ui->Dodajakcjedomapy1, &QAction::triggered, this, &ActionsPage::DodajakcjdomapyMax121Click);
    for (QAction* show : {ui->Pokanamapie1, ui->Pokanamapie2})
        connect(show, &QAction::triggered, this, &ActionsPage::Pokanamapie1Click);
    connect(ui->mapa2, &QToolButton::clicked, this, &ActionsPage::Pokanamapie1Click);
    connect(ui->Zamknij_mapa, &QToolButton::clicked, this, &ActionsPage::Zamknij_mapaClick);
    connect(ui->Zamknij3, &QAction::triggered, this, &ActionsPage::Zamknij_mapaClick);
    connect(ui->UsuakcjDel1, &QAction::triggered, this, &ActionsPage::UsuakcjDel1Click);
    // Watched by eventFilter, so the Delete key removes the selected map rows.
    ui->Lista_Mapa->installEventFilter(this);
    ui->Lista_Mapa->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Lista_Mapa, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ui->Menu_Lista_Mapa->popup(ui->Lista_Mapa->viewport()->mapToGlobal(pos));
    });

    // The rows belong to the unit that was active; the group loads the new unit's actions.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] {
        // Cleared so that the next open reloads for the new unit, because the list is now empty.
        ui->Lista_akcji->listModel()->clear();
        m_loaded = false;
        clearList(ui->Lista_Mapa);
        enableButtons();
    });
}

ActionsPage::~ActionsPage() = default;

PageList* ActionsPage::list() const
{
    return ui->Lista_akcji;
}

// Reloads only when nothing was loaded for this unit or the list is empty; otherwise the rows and
// filters are kept as they were left.
void ActionsPage::open()
{
    Shell* shell = Shell::get();
    if (!m_loaded || ui->Lista_akcji->rowCount() == 0)
        Zaladuj_Akcje(shell->progressBar());
    shell->setStatus(1, OnActionsStatus);
    showCount(AllActionsLabel);
    shell->showPage(this);
}

// With r_akcje_wsz checked, the pickers are ignored and the year filter is used, which query pairs
// with the working year; otherwise the range runs from d_akcje_od to d_akcje_do.
ActionList::Filter ActionsPage::currentFilter() const
{
    // "WSZYSTKIE AKCJE", or no chosen entry of the kind filter, means every kind.
    const QComboBox* kinds = ui->Lista_typy_akcji;
    const QString kind =
        kinds->currentIndex() < 0 || kinds->currentText() == AllKinds ? QString() : kinds->currentText();
    if (ui->r_akcje_wsz->isChecked())
        return ActionList::Filter::year(kind);
    return ActionList::Filter::range(ui->d_akcje_od->date(), ui->d_akcje_do->date(), kind);
}

// A full reload in Loader style; filter.kind is passed on so the rows can be matched on the kind
// as well.
void ActionsPage::Zaladuj_Akcje(QProgressBar* bar)
{
    const ActionList::Filter filter = currentFilter();
    load(ActionList::query(state().NIP_ID, state().Rok_roboczy, filter), ActionList::Style::Loader, bar,
         filter.kind);
}

// Loader style is the full load, with the progress panel and new kinds added to the combo. Letters
// style comes from the letter list, runs without a bar and with an empty kind, so every row read
// is kept.
void ActionsPage::load(const ActionList::Query& z, ActionList::Style style, QProgressBar* bar,
                       const QString& kind)
{
    const bool full = style == ActionList::Style::Loader;
    Shell* shell = Shell::get();
    ListModel* model = ui->Lista_akcji->listModel();
    QString error;
    QStringList kinds;
    {
        // The inner block ends the busy cursor and the filler before the panel is hidden, so the
        // rows reach the list first.
        BusyCursor busy;
        if (bar)
            bar->setValue(0);
        // The list learns of the rows once, when the filler goes; a load that fails leaves the
        // last load's rows. Until then it shows those, unpainted.
        ListModel::Filler rows(model, ui->Lista_akcji);
        if (full && shell)
            shell->showProgressPanel(QStringLiteral("Ładowanie Akcji - wyjazdów. Proszę czekać..."));
        ActionList::Loader loader(rows, state().Lista_miast, style);
        try {
            Sql q = z.prepare(db::hosted());
            q.exec();
            rows.reserve(q.query().size());
            // size() is -1 when the driver cannot tell and 0 when there are no rows; a maximum of
            // at least 1 keeps the bar's range valid.
            if (bar)
                bar->setMaximum(std::max(q.query().size(), 1));
            // The bar repaints at once on every change: a few steps a second are enough.
            QElapsedTimer sinceRepaint;
            sinceRepaint.start();
            // count includes the rows the kind test skips, so the bar follows how far the
            // statement's rows have been read.
            for (int count = 1; q.next(); ++count) {
                // One kind: the statement also brings the longer kinds that begin with its words.
                if (!kind.isEmpty() &&
                    ActionList::kindAlone(q.value(QStringLiteral("Rodzaj_akcji")).toString())
                            .compare(kind, Qt::CaseInsensitive) != 0)
                    continue;
                loader.add(q);
                // The bar is set at most on every 256th row, and only when more than 100 ms have
                // passed: row 256 after 80 ms is skipped, and row 512 after 150 ms sets it.
                if (bar && (count & 0xFF) == 0 && sinceRepaint.elapsed() > 100) {
                    bar->setValue(count);
                    sinceRepaint.restart();
                }
            }
        } catch (const DbError& e) {
            rows.abandon();
            error = loadFailureText(e);
        }
        // Taken after a failure as well: the kinds of the rows read before it.
        kinds = loader.kinds();
    }
    // The panel goes first: a bar set on a shown panel repaints at once.
    if (full && shell)
        shell->hideProgressPanel();
    if (bar)
        bar->setValue(0);
    // Only a full load adds kinds; a letter load leaves the filter's entries as they are.
    if (full)
        addKinds(kinds);
    QComboBox* kindFilter = ui->Lista_typy_akcji;
    // With no entry chosen yet, the all-kinds entry is chosen, or the first entry when it is
    // absent (findText gives -1, which becomes 0).
    if (kindFilter->currentIndex() < 0 && kindFilter->count() > 0)
        kindFilter->setCurrentIndex(std::max(0, kindFilter->findText(AllKinds)));
    // Set after a failure too; open still reloads while the list has no rows.
    m_loaded = true;
    shareColumnWidths();
    enableButtons();
    // The totals follow a save or a delete too, read from the rows the list then shows.
    setLoaded(error.isEmpty());
    // The count is worked out from the model each time it is shown, not fixed at the time of this
    // load.
    showCount([model](int) { return ActionList::totalsOf(model).statusText(); });
    if (!error.isEmpty())
        showLoadError(Shell::parentWindow(), error);
}

// Keeps the combo in collator order by inserting each new kind before the first entry that sorts
// after it. For example, adding B to [A, C] stops at C and inserts at 1. The all-kinds entry is
// sorted like any other text.
void ActionsPage::addKinds(const QStringList& kinds)
{
    QComboBox* combo = ui->Lista_typy_akcji;
    const QCollator& collator = ListView::collator();
    for (const QString& kind : kinds) {
        // The database matches a kind whatever its letter case: one entry serves all its spellings.
        if (combo->findText(kind, Qt::MatchFixedString) >= 0)
            continue;
        int at = 0;
        // Using <= places the new kind after any entries that collate equal to it.
        while (at < combo->count() && collator.compare(combo->itemText(at), kind) <= 0)
            ++at;
        combo->insertItem(at, kind);
    }
}

void ActionsPage::odswiez_akcjaClick()
{
    Zaladuj_Akcje(Shell::get()->progressBar());
}

void ActionsPage::Lista_typy_akcjiChange()
{
    Zaladuj_Akcje(Shell::get()->progressBar());
}

// Both click and activation come here. A current item that is not selected is ignored. "All" loads
// every letter, and the kind filter does not apply to a letter load.
void ActionsPage::Lista_alf_akcjeClick()
{
    const QListWidgetItem* item = ui->Lista_alf_akcje->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString letter = item->text() == QLatin1String("All") ? QString() : item->text();
    load(ActionList::query(state().NIP_ID, state().Rok_roboczy, ActionList::Filter::byLetter(letter)),
         ActionList::Style::Letters, nullptr);
}

// When the working year is a number, each picker is moved into it with the same day and month:
// 2024-02-29 with working year 2023 becomes 2023-02-28. The list reloads only when the user asks.
void ActionsPage::r_akcje_datyClick()
{
    bool ok = false;
    const int year = state().Rok_roboczy.toInt(&ok);
    for (QDateEdit* picker : {ui->d_akcje_od, ui->d_akcje_do}) {
        if (ok && picker->date().year() != year)
            picker->setDate(inYear(picker->date(), year));
        picker->setEnabled(true);
    }
    ui->d_akcje_od->setFocus();
}

// No reload here: the year filter takes effect on the next refresh, kind change or Return in a
// picker.
void ActionsPage::r_akcje_wszClick()
{
    ui->d_akcje_od->setEnabled(false);
    ui->d_akcje_do->setEnabled(false);
}

bool ActionsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && watched == ui->Lista_Mapa &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        UsuakcjDel1Click();
        // Returning true consumes the key, so the tree or picker does not handle it as well.
        return true;
    }
    if (e->type() == QEvent::KeyPress && (watched == ui->d_akcje_od || watched == ui->d_akcje_do)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Zaladuj_Akcje(Shell::get()->progressBar());
            return true;
        }
    }
    return Page::eventFilter(watched, e);
}

void ActionsPage::nowa_akcja2Click()
{
    QWidget* owner = Shell::parentWindow();
    // The editor refuses a locked module, a read-only user and one without the right to add.
    if (!requireUnit(owner))
        return;
    openNewAction(owner);
}

void ActionsPage::edytuj_akcjaClick()
{
    const PageList* list = ui->Lista_akcji;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // The list's record id is narrowed to int, the type the editor takes.
    openAction(Shell::parentWindow(), int(list->rowId(row)), row);
}

// The order matters: there must be a selected row and the right to delete before the question is
// asked. Only the answer 1 goes on, and the row is removed from the list only after the delete
// succeeded.
void ActionsPage::usun_akcjaClick()
{
    PageList* list = ui->Lista_akcji;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    if (!ActionList::mayDelete())
        return;
    const qint64 id = list->rowId(row);
    // Built before the question, while row still points at the record being deleted.
    const QString description = ActionList::logText(list->text(row, ActionList::RegisterNumber).toString(),
                                                    list->text(row, ActionList::Kind).toString());
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy na pewno chcesz na stałe usunąć zaznaczoną akcję?"), 4,
                                 Dialogs::OpensOn::No) != 1)
        return;
    try {
        BusyCursor busy;
        ActionList::deleteAction(db::hosted(), state().NIP_ID, int(id));
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    // Logged only when logging is on (Pisz_logi 1), and only after a delete that succeeded.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Akcja"), QStringLiteral("DEL"), description);
    // The row is found by its record: the question ran the event loop.
    const int shown = list->rowOfId(id, row);
    if (shown >= 0)
        list->listModel()->removeRow(shown);
    enableButtons();
    showCount(QStringLiteral("Akcji - wyjazdów: "));
}

void ActionsPage::Stat_matClick()
{
    openMaterialStatistics(Shell::parentWindow());
}

// Called after an editor saved. It reads the one saved action back and adds it to the list or
// replaces its row. An existing action with no row index (item < 0) is left alone. typedAddress,
// when given, replaces the address cell with the text the user typed. A failed read shows a
// message and changes no row.
void ActionsPage::actionSaved(int item, int id, bool isNew, const std::optional<QString>& typedAddress)
{
    if (!isNew && item < 0)
        return;
    QStringList cells;
    RowLook look;
    try {
        Sql q = ActionList::byId(state().NIP_ID, id).prepare(db::hosted());
        q.exec();
        if (q.next())
            cells = ActionList::texts(q, &look);
        if (!cells.isEmpty() && typedAddress)
            cells[ActionList::Address] = *typedAddress;
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), e.text());
    }
    PageList* list = ui->Lista_akcji;
    if (!cells.isEmpty()) {
        if (isNew) {
            // A new action goes to the end of the list, not to its sorted place.
            list->listModel()->append(cells, look);
        } else {
            const int row = list->rowOfId(id, item);
            if (row >= 0)
                list->listModel()->setRow(row, cells, look);
        }
        enableButtons();
    }
    // The desktop statistics are refreshed for a new action even when reading it back failed.
    if (isNew) {
        if (auto* desktop = Shell::get()->page<DesktopPage>())
            desktop->Odwiestatystyk1Click();
    }
}

QLineEdit* ActionsPage::searchEdit() const
{
    return ui->znajdz_akcje;
}

void ActionsPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_akcje->clear();
}

// The width is remembered so later loads can share it too; the second argument is ignored.
void ActionsPage::fitColumns(int width, int)
{
    m_fitWidth = width;
    shareColumnWidths();
}

// Does nothing until fitColumns has given a width. Each visible column is sized to its contents,
// then shareWidths divides the width less 60 px using the design and needed widths. Updates are
// off so the list repaints only once.
void ActionsPage::shareColumnWidths()
{
    if (m_fitWidth <= 0)
        return;
    PageList* list = ui->Lista_akcji;
    // What each column's caption and the texts in view ask for; the id column stays hidden.
    QList<int> needed;
    list->setUpdatesEnabled(false);
    for (int c = 0; c < ActionList::ColumnCount; ++c) {
        if (DesignWidths.at(c) != 0)
            list->resizeColumnToContents(c);
        needed << (DesignWidths.at(c) == 0 ? 0 : list->columnWidth(c));
    }
    const QList<int> widths = ActionList::shareWidths(DesignWidths, needed, m_fitWidth - 60);
    for (int c = 0; c < ActionList::ColumnCount; ++c)
        list->setColumnWidth(c, widths.at(c));
    list->setUpdatesEnabled(true);
}

// Task 5 always reloads, unlike open, before showing the page; task 28 opens the map list on the
// map.
QList<tasks::Task> ActionsPage::taskRows()
{
    tasks::Task actionsList;
    actionsList.number = 5;
    actionsList.caption = QStringLiteral("Lista wyjazdów");
    actionsList.groups = {1};
    actionsList.needsConnection = true;
    actionsList.run = [] {
        Shell* shell = Shell::get();
        ActionsPage* page = shell->page<ActionsPage>();
        page->Zaladuj_Akcje(shell->progressBar());
        page->showCount(AllActionsLabel);
        shell->showPage(page);
    };
    // Task 28, which no menu offers: the map list on the map.
    tasks::Task map;
    map.number = 28;
    map.run = [] { Shell::get()->page<ActionsPage>()->Pokanamapie1Click(); };
    return {actionsList, map};
}

// Leaves only the all-kinds entry, chosen; the other kinds return with the next full load.
void ActionsPage::resetKindFilter()
{
    ui->Lista_typy_akcji->clear();
    ui->Lista_typy_akcji->addItem(AllKinds);
    ui->Lista_typy_akcji->setCurrentIndex(0);
}

// Edit and Delete in the toolbar need a selected row.
void ActionsPage::enableButtons()
{
    const bool hasRow = ui->Lista_akcji->selectedRow() >= 0;
    ui->edytuj_akcja->setEnabled(hasRow);
    ui->usun_akcja->setEnabled(hasRow);
}

// --- the map list ------------------------------------------------------------------------------------

bool ActionsPage::multiSelecting() const
{
    // Multi-selection is read from the list's selection mode; setMultiSelecting keeps both check
    // items in step with it.
    return ui->Lista_akcji->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void ActionsPage::setMultiSelecting(bool on)
{
    ui->Lista_akcji->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
    ui->multi->setChecked(on);
    ui->multi2->setChecked(on);
}

void ActionsPage::MapaClick()
{
    ui->Menu_mapa->popup(QCursor::pos());
}

void ActionsPage::multiClick()
{
    setMultiSelecting(!multiSelecting());
}

// Opens the map panel at a third of the page's height; when it is already visible, nothing
// changes.
void ActionsPage::Listaakcji1Click()
{
    if (ui->Panel_mapa->isVisible())
        return;
    ui->Panel_mapa->setFixedHeight(height() / 3);
    ui->Panel_mapa->show();
}

void ActionsPage::writeMapStatus()
{
    ui->StatusBar2->setText(QStringLiteral("Na mapie: Akcji - wyjazdów: [") +
                            QString::number(ui->Lista_Mapa->topLevelItemCount()) + QStringLiteral("]"));
}

// Adds selected actions to the map list, skipping ids already there. In multi-selection each
// selected row is added until the cap is reached; otherwise only the current row is added. A
// hidden panel opens at half the page's height less 20 px.
void ActionsPage::DodajakcjdomapyMax121Click()
{
    QTreeWidget* map = ui->Lista_Mapa;
    // Checked before anything else; the multi-selection loop also stops once the cap is reached.
    if (map->topLevelItemCount() >= MapMaximum) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Osiągnięto maksimum akcji"),
                            QStringLiteral("Nie można już dodać żadnej akcji. Osiągnięto maksimum czyli 12"));
        return;
    }
    const PageList* list = ui->Lista_akcji;
    const QList<int> selected = list->selectedRows();
    if (selected.isEmpty())
        return;
    BusyCursor busy;
    // Ids are compared as the text of column 0, which append fills with ActionList::Id.
    const auto onMap = [map](const QString& id) {
        for (int i = 0; i < map->topLevelItemCount(); ++i) {
            if (map->topLevelItem(i)->text(0) == id)
                return true;
        }
        return false;
    };
    const auto append = [map, list](int row) {
        QStringList texts;
        for (int column :
             {ActionList::Id, ActionList::Kind, ActionList::Place, ActionList::Town, ActionList::Address})
            texts << list->text(row, column).toString();
        new QTreeWidgetItem(map, texts);
    };
    if (multiSelecting()) {
        for (int row : selected) {
            if (map->topLevelItemCount() >= MapMaximum)
                break;
            if (!onMap(list->text(row, ActionList::Id).toString()))
                append(row);
        }
    } else {
        // selected is not empty here, so row is a valid row.
        const int row = list->selectedRow();
        if (onMap(list->text(row, ActionList::Id).toString()))
            return;
        append(row);
    }
    writeMapStatus();
    if (ui->Panel_mapa->isHidden()) {
        ui->Panel_mapa->setFixedHeight(height() / 2 - 20);
        ui->Panel_mapa->show();
    }
}

// Builds one line per map row from its address (column 4) and town (column 3), in the order append
// writes them: id, kind, place, town, address.
void ActionsPage::Pokanamapie1Click()
{
    const QTreeWidget* map = ui->Lista_Mapa;
    if (map->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak akcji..."),
                            QStringLiteral("Nie wybrano żadnych akcji do pokazania na mapie") + format::CRLF +
                                QStringLiteral("Najpierw dodaj akcje do mapy"));
        return;
    }
    QStringList lines;
    for (int i = 0; i < map->topLevelItemCount(); ++i)
        lines << map_page::actionLine(map->topLevelItem(i)->text(4), map->topLevelItem(i)->text(3));
    TF_Mapa::open(window(), lines);
}

void ActionsPage::UsuakcjDel1Click()
{
    // Deleting a tree item removes it from the tree, so the count in the status line drops to
    // match.
    qDeleteAll(ui->Lista_Mapa->selectedItems());
    writeMapStatus();
}

// Closing also turns multi-selection off and empties the map list, so the next use starts with a
// fresh selection.
void ActionsPage::Zamknij_mapaClick()
{
    BusyCursor busy;
    setMultiSelecting(false);
    ui->Lista_Mapa->clear();
    ui->Panel_mapa->hide();
}
