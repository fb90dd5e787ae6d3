/*
 * The active unit's member list page: it loads members into lista_czlonek, filters them by
 * surname, service start dates, kind, sex or initial letter, and opens the member editor,
 * statistics, mail and deletion for the selected row. Refresh, search, letter choice and a change
 * of unit all go through Zaladuj_czlonkow. Refresh, search and letter choice then show the count
 * label and, except the letter, the status text. The toolbar's record buttons follow the selection
 * through enableButtons, while the context menu enables its own actions each time it opens.
 * cmb_filtr_czlonek decides which filter fields show, and Label3 hides or shows them all.
 */
#include "MembersPage.h"

#include "MemberStatistics.h"

#include "AccessibleNames.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_SearchLV.h"
#include "Launcher.h"
#include "ListKeys.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "MemberStatistics.h"
#include "PageList.h"
#include "Records.h"
#include "Rights.h"
#include "Shell.h"
#include "ShellEvents.h"
#include "WorkingState.h"
#include "ui_MembersPage.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace {

// Prefix of the count label, given to countLabel in the constructor and to showCount after each
// load and delete.
const QString MemberCountLabel = QStringLiteral("Zapisanych Członków: ");
const QString OnMembersListStatus = QStringLiteral("Jesteś w: Lista członków OSP");
// Label3's text is the only record of whether the filters show: Label3Click compares it with
// HideFilters, so these strings must match the label's text exactly.
const QString HideFilters = QStringLiteral("Ukryj filtry");
const QString ShowFilters = QStringLiteral("Pokaż filtry");

// Items of cmb_filtr_czlonek.
enum FilterItem { FilterAll, FilterSurname, FilterServiceStart, FilterKind, FilterSex };
// The last item of cmb_plec, "Wszyscy członkowie", lists the whole unit.
constexpr int AllMembersItem = 4;

// Whether a typed character looks for a surname: the letters, and whatever else lies between "A"
// and "ż" in Windows-1250 (the signs there simply find no surname). Digits and other signs are left
// to the list.
bool jumpsToSurname(QChar c)
{
    return c.isLetter() || ListKeys::inLetterRange(c);
}

// The record buttons of the toolbar need a selected row.
void enableButtons(Ui::MembersPage* ui)
{
    // selectedRow is negative with no selection. Only the toolbar actions are set here; the
    // context menu's copies are set when it opens.
    const bool hasRow = ui->lista_czlonek->selectedRow() >= 0;
    ui->Edytuj_czlonka->setEnabled(hasRow);
    ui->usun_czlonek->setEnabled(hasRow);
}

// The filter's fields show only for the filter chosen in cmb_filtr_czlonek.
void hideFilterFields(Ui::MembersPage* ui)
{
    // The shared label et_od_do_czlonek goes too. cmb_filtr_czlonekChange shows again only the
    // fields of the chosen filter.
    for (QWidget* field : std::initializer_list<QWidget*>{ui->et_od_do_czlonek, ui->et_do_czlonek,
                                                          ui->edt_szukaj_czlonek, ui->data_od_czlonek,
                                                          ui->data_do_czlonek, ui->cmb_rodzaj, ui->cmb_plec})
        field->hide();
}

// Surname and first name joined by one space: the name asked about before a delete, and the one
// matched against Lista_dowodcow afterwards.
QString fullName(const PageList* list, int row)
{
    return list->text(row, MemberRow::Surname).toString() + QLatin1Char(' ') +
           list->text(row, MemberRow::FirstName).toString();
}

} // namespace

// Both dates start at today, so the service-start filter first spans a single day. The first
// column gets width 0 and so does not show.
MembersPage::MembersPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::MembersPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->data_od_czlonek->setDate(today);
    ui->data_do_czlonek->setDate(today);
    // Index 0 is FilterAll, which needs no fields, so hiding all of them matches the combo.
    ui->cmb_filtr_czlonek->setCurrentIndex(0);
    hideFilterFields(ui.get());
    PageList* list = ui->lista_czlonek;
    MemberRow::setUp(list->listModel());
    list->setColumnWidths({0, 180, 110, 220, 150, 90, 90, 90, 200});
    list->setSortState(&sortState());
    countRows(list->model(), countLabel(MemberCountLabel));

    connect(ui->Odswiez_czlonek, &QAction::triggered, this, &MembersPage::Odswiez_czlonekClick);
    connect(ui->Odswiez1, &QAction::triggered, this, &MembersPage::Odswiez_czlonekClick);
    connect(ui->Szukaj_czlonek, &QPushButton::clicked, this, &MembersPage::Szukaj_czlonekClick);
    connect(ui->edt_szukaj_czlonek, &QLineEdit::returnPressed, this, &MembersPage::Szukaj_czlonekClick);
    connect(ui->cmb_filtr_czlonek, &QComboBox::activated, this, &MembersPage::cmb_filtr_czlonekChange);
    connect(ui->cmb_rodzaj, &QComboBox::activated, this, &MembersPage::cmb_rodzajChange);
    // An empty kind filter is filled from the working state's kinds on first use, the new one included.
    connect(&shellEvents(), &ShellEvents::memberKindAdded, this, [this](const QString& kind) {
        // Adding to an empty combo would block the one-time fill from Lista_rodzajow_czlonkow,
        // which runs only while the combo has no items.
        if (ui->cmb_rodzaj->count() > 0)
            ui->cmb_rodzaj->addItem(kind);
    });
    connect(ui->cmb_plec, &QComboBox::activated, this, &MembersPage::cmb_plecChange);
    connect(ui->Label3, &ClickLabel::clicked, this, &MembersPage::Label3Click);
    // A click or an activation (keyboard or double click) both load by letter; Lista_alfabetClick
    // ignores an item that is not selected.
    connect(ui->Lista_alfabet, &QListWidget::itemClicked, this, &MembersPage::Lista_alfabetClick);
    connect(ui->Lista_alfabet, &QListWidget::itemActivated, this, &MembersPage::Lista_alfabetClick);

    connect(ui->usun_czlonek, &QAction::triggered, this, &MembersPage::usun_czlonekClick);
    connect(ui->Usun1, &QAction::triggered, this, &MembersPage::usun_czlonekClick);
    connect(ui->wyslij_mail_czlonek, &QAction::triggered, this, &MembersPage::wyslij_mail_czlonekClick);
    connect(ui->stat_czlonek, &QAction::triggered, this, &MembersPage::stat_czlonekClick);
    // The toolbar's "new member" forwards to Nowyczonek1, so both reach Nowyczonek1Click through
    // the connection made further down.
    connect(ui->Nowy_czlonek, &QAction::triggered, ui->Nowyczonek1, &QAction::trigger);
    connect(ui->Edytuj_czlonka, &QAction::triggered, this, &MembersPage::Edytuj_czlonkaClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &MembersPage::Edytuj_czlonkaClick);
    connect(ui->drukuj_czlonkow, &QAction::triggered, this, [this, list] {
        TF_Export::exportList(window(), ListTable::of(list), QStringLiteral("Lista członków"));
    });
    connect(ui->Skierowania_czlonek, &QAction::triggered, this, [] { Shell::get()->runTask(33); });

    // ListKeys gets the surname column and jumpsToSurname for typed characters, plus this page's
    // edit and delete handlers to run from the keyboard.
    new ListKeys(
        list, MemberRow::Surname, jumpsToSurname, [this] { Edytuj_czlonkaClick(); },
        [this] { usun_czlonekClick(); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { enableButtons(ui.get()); });
    enableButtons(ui.get());
    // The selection only keeps the toolbar up to date, so the menu's row actions are enabled here
    // on every opening. `pos` is in viewport coordinates, hence the mapping to global ones.
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool hasRow = ui->lista_czlonek->selectedRow() >= 0;
        for (QAction* a : {ui->Edytuj1, ui->Usun1, ui->wyslij_mail_czlonek, ui->stat_czlonek})
            a->setEnabled(hasRow);
        ui->menu_czlonek->popup(ui->lista_czlonek->viewport()->mapToGlobal(pos));
    });
    TF_SearchLV::attachQuickSearch(ui->znajdz_czlonek, list, search_list::ListPage::Members, this);
    connect(ui->Nowyczonek1, &QAction::triggered, this, &MembersPage::Nowyczonek1Click);
    // The old unit's rows are cleared first, so they never show for the new unit, even when there
    // is no shell and no load runs.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] {
        ui->lista_czlonek->listModel()->clear();
        if (Shell::get())
            Zaladuj_czlonkow(Shell::get()->progressBar(), false);
    });
}

MembersPage::~MembersPage() = default;

// A null `filter` loads MemberFilter::all(). `panel` decides whether the shell's progress panel
// shows during the load.
void MembersPage::Zaladuj_czlonkow(QProgressBar* bar, bool panel, const MemberFilter* filter)
{
    const MemberList::Query z = MemberList::query(state().NIP_ID, filter ? *filter : MemberFilter::all());
    ListModel* model = ui->lista_czlonek->listModel();
    QString error;
    MemberList::DateError dateError;
    {
        BusyCursor busy;
        bar->setValue(0);
        {
            // The list learns of the rows once, when the filler goes; a load that fails leaves the
            // last load's rows. Until then it shows those, unpainted.
            ListModel::Filler rows(model, ui->lista_czlonek);
            if (panel && Shell::get())
                Shell::get()->showProgressPanel(QStringLiteral("Ładowanie Listy członków. Czekaj..."));
            WorkingState& s = state();
            MemberList::Loader loader(rows, s.Lista_dowodcow, s.Lista_kierowcow, s.Lista_miast);
            try {
                Sql q = z.prepare(db::hosted());
                q.exec();
                // QSqlQuery::size() is -1 when the driver cannot tell the count. Taking the max
                // with 1 keeps the bar's maximum at least 1: an empty result gives maximum 1
                // rather than 0, which would turn the bar into a busy indicator.
                rows.reserve(q.query().size());
                bar->setMaximum(std::max(q.query().size(), 1));
                // The bar repaints at once on every change: a few steps a second are enough.
                QElapsedTimer sinceRepaint;
                sinceRepaint.start();
                for (int count = 1; q.next(); ++count) {
                    loader.add(q);
                    // The timer is only checked every 256 rows. For example, at row 256 the bar
                    // moves only if more than 100 ms passed since the last move; otherwise the
                    // next chance is at row 512.
                    if ((count & 0xFF) == 0 && sinceRepaint.elapsed() > 100) {
                        bar->setValue(count);
                        sinceRepaint.restart();
                    }
                }
            } catch (const DbError& e) {
                // Without abandon, the rows collected before the failure would replace the
                // previous load's rows.
                rows.abandon();
                error = loadFailureText(e);
            }
            // The loader's date error is read after a failure too, but it is shown only when the
            // load itself succeeded.
            dateError = loader.dateError();
        }
        // The panel goes first: a bar set on a shown panel repaints at once.
        if (Shell::get())
            Shell::get()->hideProgressPanel();
        // The bar goes back to 0 after both success and failure.
        bar->setValue(0);
    }
    enableButtons(ui.get());
    // A failed load marks the page as not loaded.
    setLoaded(error.isEmpty());
    if (!error.isEmpty())
        showMembersLoadError(this, error);
    else if (dateError.found())
        showMembersLoadError(this, dateError.text, dateError.id, dateError.member);
}

void MembersPage::Odswiez_czlonekClick()
{
    // A refresh always drops the chosen filter, and the combo and fields are reset to match the
    // full list it loads.
    ui->cmb_filtr_czlonek->setCurrentIndex(FilterAll);
    hideFilterFields(ui.get());
    Zaladuj_czlonkow(Shell::get()->progressBar(), true);
    showCount(MemberCountLabel);
    Shell::get()->setStatus(1, OnMembersListStatus);
}

void MembersPage::Szukaj_czlonekClick()
{
    // FilterAll and the sex combo's last item leave this default filter as it stands.
    MemberFilter filter;
    switch (ui->cmb_filtr_czlonek->currentIndex()) {
    case FilterSurname:
        // An empty surname, spaces included, loads nothing: the clerk is told and the field gets
        // the focus back.
        if (ui->edt_szukaj_czlonek->text().trimmed().isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz nazwisko..."),
                                QStringLiteral("Wpisz w polu nazwisko członka do wyszukania"));
            ui->edt_szukaj_czlonek->setFocus();
            return;
        }
        filter = MemberFilter::bySurname(ui->edt_szukaj_czlonek->text());
        break;
    case FilterServiceStart:
        filter = MemberFilter::byServiceStart(ui->data_od_czlonek->date(), ui->data_do_czlonek->date());
        break;
    case FilterKind:
        filter = MemberFilter::byKind(ui->cmb_rodzaj->currentText());
        break;
    case FilterSex:
        // The sex combo's last item stands for the whole unit.
        if (ui->cmb_plec->currentIndex() >= 0 && ui->cmb_plec->currentIndex() < AllMembersItem)
            filter = MemberFilter::byGroup(ui->cmb_plec->currentText());
        break;
    default:
        break;
    }
    Zaladuj_czlonkow(Shell::get()->progressBar(), true, &filter);
    showCount(MemberCountLabel);
    Shell::get()->setStatus(1, OnMembersListStatus);
}

void MembersPage::cmb_filtr_czlonekChange()
{
    // One label, et_od_do_czlonek, serves every filter; each case below points it at its field and
    // renames it for accessibility.
    const int filter = ui->cmb_filtr_czlonek->currentIndex();
    ui->edt_szukaj_czlonek->setVisible(filter == FilterSurname);
    ui->data_od_czlonek->setVisible(filter == FilterServiceStart);
    ui->data_do_czlonek->setVisible(filter == FilterServiceStart);
    ui->et_do_czlonek->setVisible(filter == FilterServiceStart);
    ui->et_od_do_czlonek->setVisible(filter != FilterAll);
    switch (filter) {
    case FilterSurname:
        accessible::setBuddy(ui->et_od_do_czlonek, ui->edt_szukaj_czlonek);
        accessible::relabel(ui->et_od_do_czlonek, QStringLiteral("Wpisz nazwisko...:"));
        ui->edt_szukaj_czlonek->setFocus();
        break;
    case FilterServiceStart:
        accessible::setBuddy(ui->et_od_do_czlonek, ui->data_od_czlonek);
        accessible::relabel(ui->et_od_do_czlonek, QStringLiteral("od:"));
        ui->data_od_czlonek->setFocus();
        break;
    case FilterKind:
        accessible::setBuddy(ui->et_od_do_czlonek, ui->cmb_rodzaj);
        accessible::relabel(ui->et_od_do_czlonek, QStringLiteral("Wybierz rodzaj..."));
        // The kinds are copied from the working state only the first time; after that the
        // memberKindAdded connection adds new ones.
        if (ui->cmb_rodzaj->count() == 0)
            ui->cmb_rodzaj->addItems(state().Lista_rodzajow_czlonkow);
        if (ui->cmb_rodzaj->currentIndex() < 0 && ui->cmb_rodzaj->count() > 0)
            ui->cmb_rodzaj->setCurrentIndex(0);
        break;
    case FilterSex:
        accessible::setBuddy(ui->et_od_do_czlonek, ui->cmb_plec);
        accessible::relabel(ui->et_od_do_czlonek, QStringLiteral("Wybierz płeć..."));
        // Choosing the sex filter always starts at its first item.
        ui->cmb_plec->setCurrentIndex(0);
        break;
    default:
        break;
    }
    ui->cmb_rodzaj->setVisible(filter == FilterKind);
    ui->cmb_plec->setVisible(filter == FilterSex);
}

void MembersPage::Label3Click()
{
    if (ui->Label3->text() == HideFilters) {
        ui->Label3->setText(ShowFilters);
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui->cmb_filtr_czlonek, ui->Szukaj_czlonek, ui->et_od_do_czlonek,
                                             ui->et_do_czlonek, ui->edt_szukaj_czlonek, ui->data_od_czlonek,
                                             ui->data_do_czlonek, ui->cmb_rodzaj, ui->cmb_plec})
            w->hide();
    } else {
        ui->Label3->setText(HideFilters);
        // cmb_filtr_czlonekChange shows only the current filter's fields, so the filters come back
        // as the clerk left them.
        cmb_filtr_czlonekChange();
        ui->cmb_filtr_czlonek->show();
        ui->Szukaj_czlonek->show();
    }
}

void MembersPage::cmb_plecChange()
{
    const int sex = ui->cmb_plec->currentIndex();
    // Indexes 0–3 search at once. "Wszyscy członkowie" (index 4) reloads everything, and that
    // refresh resets the filter combo to FilterAll, so the sex combo is hidden to match it.
    if (sex >= 0 && sex < AllMembersItem) {
        Szukaj_czlonekClick();
    } else {
        Odswiez_czlonekClick();
        ui->cmb_plec->hide();
    }
}

void MembersPage::cmb_rodzajChange()
{
    Szukaj_czlonekClick();
}

void MembersPage::Lista_alfabetClick()
{
    const QListWidgetItem* item = ui->Lista_alfabet->currentItem();
    if (!item || !item->isSelected())
        return;
    // The "All" item is passed as an empty letter; any other item's text is the letter.
    const QString letter = item->text() == QLatin1String("All") ? QString() : item->text();
    const MemberFilter filter = MemberFilter::byLetter(letter);
    Zaladuj_czlonkow(Shell::get()->progressBar(), false, &filter);
    showCount(MemberCountLabel);
}

void MembersPage::usun_czlonekClick()
{
    // A refusal ends the delete without touching the list.
    if (!rights::canDelete(rights::Area::CZ))
        return;
    PageList* list = ui->lista_czlonek;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // Name and id are read before the question, while `row` is still the selected row.
    const QString memberName = fullName(list, row);
    const qint64 id = list->rowId(row);
    // Only the answer 1 goes on to delete; any other answer, closing the dialog included, cancels.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno czcesz na stałe usunąć członka") + format::CRLF +
                                     memberName + QLatin1Char('?'),
                                 4, Dialogs::OpensOn::No) != 1)
        return;
    try {
        BusyCursor busy;
        // If the delete fails, the dialog shows the error and the list, Lista_dowodcow and the log
        // stay unchanged.
        MemberList::deleteMember(db::hosted(), state().NIP_ID, int(id));
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    // Every commander entry with this name, compared without regard to case, is removed.
    state().Lista_dowodcow.removeIf(
        [&](const QString& n) { return n.compare(memberName, Qt::CaseInsensitive) == 0; });
    // The delete is logged only when Pisz_logi is exactly 1.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Członkowie OSP"), QStringLiteral("DEL"), memberName);
    // Rows are found by their record: the question ran the event loop.
    const int shown = list->rowOfId(id, row);
    // If the row has gone meanwhile, rowOfId gives a negative value and nothing is removed.
    if (shown >= 0)
        list->listModel()->removeRow(shown);
    enableButtons(ui.get());
    showCount(MemberCountLabel);
}

void MembersPage::wyslij_mail_czlonekClick()
{
    const int row = ui->lista_czlonek->selectedRow();
    if (row < 0)
        return;
    // The address is trimmed, so one made only of spaces counts as missing.
    const QString address = ui->lista_czlonek->text(row, MemberRow::Email).trimmed().toString();
    if (address.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak adresu..."),
                            QStringLiteral("Na wybranego członka nie zarejestrowano żadnego adresu e-mail"));
        return;
    }
    Launcher::open(MemberList::mailtoUrl(address));
}

void MembersPage::stat_czlonekClick()
{
    const int row = ui->lista_czlonek->selectedRow();
    if (row < 0)
        return;
    const PageList* list = ui->lista_czlonek;
    // Statistics take the member's id from the Id column's text, converted to an int.
    memberStatistics().open(Shell::parentWindow(), list->text(row, MemberRow::Id).toInt(),
                            list->text(row, MemberRow::Surname).toString(),
                            list->text(row, MemberRow::FirstName).toString());
}

void MembersPage::Nowyczonek1Click()
{
    // A missing unit is checked before rights, so the rights check runs only with a unit.
    if (!requireUnit(this))
        return;
    if (!rights::canAdd(rights::Area::CZ))
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    editor->prepareNew();
    editor->exec();
}

void MembersPage::Edytuj_czlonkaClick()
{
    const int row = ui->lista_czlonek->selectedRow();
    if (row < 0)
        return;

    // Any access other than Refused opens the editor; ReadOnly opens it read-only.
    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return;

    const MemberLoad load = loadMember(this, ui->lista_czlonek->text(row, MemberRow::Id).toString(),
                                       QString::number(row), QString());
    // On Failed the editor never opens. On Missing the clerk may reload the list, and the editor
    // does not open either way.
    if (load == MemberLoad::Failed)
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    if (load == MemberLoad::Missing) {
        if (Dialogs::messageBox(
                this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                QStringLiteral("Wybrany członek OSP został usunięty z bazy\r\nCzy mam ponownie "
                               "załadować listę aktualnych członków?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            Odswiez_czlonekClick();
        return;
    }
    editor->setReadOnly(access == rights::Access::ReadOnly);
    editor->exec();
}

// A non-empty list is kept as it is, including a filtered one; only an empty list is loaded here.
void MembersPage::open()
{
    if (ui->lista_czlonek->rowCount() == 0)
        Zaladuj_czlonkow(Shell::get()->progressBar(), true);
    Shell::get()->showPage(this);
    Shell::get()->setStatus(1, OnMembersListStatus);
    showCount(MemberCountLabel);
}

PageList* MembersPage::list() const
{
    return ui->lista_czlonek;
}

QLineEdit* MembersPage::searchEdit() const
{
    return ui->znajdz_czlonek;
}

void MembersPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_czlonek->clear();
}

void MembersPage::fitColumns(int width, int)
{
    PageList* list = ui->lista_czlonek;
    // The Email column takes the width left after columns 0–7 and a 60-pixel margin. With the
    // starting widths, 0+180+110+220+150+90+90+90 = 930, so a width of 1200 gives 1200 − 930 − 60
    // = 210.
    list->fitColumn(MemberRow::Email, width - list->columnsWidth({0, 1, 2, 3, 4, 5, 6, 7}) - 60);
}

QList<tasks::Task> MembersPage::taskRows()
{
    tasks::Task newMember;
    newMember.number = 0;
    // The tasks find the page through the shell when they run, not when they are built.
    newMember.run = [] { Shell::get()->page<MembersPage>()->Nowyczonek1Click(); };
    tasks::Task list;
    list.number = 1;
    list.caption = QStringLiteral("Lista członków");
    list.groups = {0};
    // Only the list task is marked as needing a connection; the new-member task sets no caption,
    // groups or connection.
    list.needsConnection = true;
    list.run = [] { Shell::get()->page<MembersPage>()->open(); };
    return {newMember, list};
}
