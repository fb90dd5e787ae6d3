/*
 * Shows one member's equipment, trainings, decorations or dues in a list, and lets the clerk add,
 * edit and delete them in an inline panel. enter() sets the member. A category button goes through
 * choose() to Laduj_Inne, which loads the entries through SubRecordStore and keeps each row's
 * stamp and amount in item data. Nowy_inneClick and edytuj_inneClick fill and open the panel,
 * recording what is being edited in flaga2, Id_inne, m_stamp and item2. OK_inneClick checks the
 * input and the rights, saves through saveSubRecord, which guards edits with SaveGuard, and then
 * rewrites or reloads the list. While the panel is open, the list, the toolbar and the category
 * buttons are disabled and refreshes are ignored.
 */
#include "MemberSubRecords.h"

#include "AccessibleNames.h"
#include "Announcement.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Nowy_czlonek.h"
#include "Helpers.h"
#include "ListView.h"
#include "Rights.h"
#include "SaveGuard.h"
#include "SubRecordColumns.h"
#include "ToolBarKeys.h"
#include "WorkingState.h"
#include "ui_MemberSubRecords.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPixmap>

using namespace colours;

namespace {

// edytuj_inneClick reads this back into m_stamp, so a save expects the stamp the row had when it
// was listed.
constexpr int StampRole = Qt::UserRole;      // the entry's Ost_Edit; null for none
// Kept as an integer so the dues total and the edit field never parse the formatted column text.
constexpr int AmountRole = Qt::UserRole + 1; // a due's amount in grosze

const QString AmountPattern = QStringLiteral("# ##0.00");
const QString TotalPattern = QStringLiteral("# ### ##0.00");
// Shown in a training's reminder column; edytuj_inneClick reads the reminder back by comparing
// that text with Yes.
const QString Yes = QStringLiteral("TAK");
const QString No = QStringLiteral("NIE");

// The column of the entry's date and, for equipment and dues, of its quantity or amount.
int dateColumn(SubRecordKind kind)
{
    // Training rows put the result in column 2 (see rowTexts), which moves the date one column
    // right, to column 3 instead of 2.
    return kind == SubRecordKind::Training ? 3 : 2;
}

QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

} // namespace

// Ends in reset(), so a fresh widget shows no category and an empty list.
MemberSubRecords::MemberSubRecords(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MemberSubRecords>())
{
    ui->setupUi(this);
    ui->Obraz_inne->setPixmap(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ui->Panel_Kpp->setState(ReminderPanel::State::Off, false);
    ListView::attach(ui->Lista_inne, &m_sort);
    // "Nowy element" and "Edytuj element" are reached with Tab as well as from the list's menu.
    new ToolBarKeys(ui->ToolBar1);

    connect(ui->wyposazenie, &QPushButton::clicked, this, &MemberSubRecords::wyposazenieClick);
    connect(ui->szkolenia, &QPushButton::clicked, this, &MemberSubRecords::szkoleniaClick);
    connect(ui->odznaczenia, &QPushButton::clicked, this, &MemberSubRecords::odznaczeniaClick);
    connect(ui->skladki, &QPushButton::clicked, this, &MemberSubRecords::skladkiClick);
    connect(ui->Nowy_inne, &QAction::triggered, this, &MemberSubRecords::Nowy_inneClick);
    connect(ui->edytuj_inne, &QAction::triggered, this, &MemberSubRecords::edytuj_inneClick);
    connect(ui->usun_inne, &QAction::triggered, this, &MemberSubRecords::usun_inneClick);
    connect(ui->Odswiez_inne, &QAction::triggered, this, &MemberSubRecords::Odswiez_inneClick);
    connect(ui->drukuj_inne, &QAction::triggered, this, &MemberSubRecords::drukuj_inneClick);
    connect(ui->OK_inne, &QPushButton::clicked, this, &MemberSubRecords::OK_inneClick);
    connect(ui->Anuluj_Inne, &QPushButton::clicked, this, &MemberSubRecords::Anuluj_InneClick);
    connect(ui->Panel_Kpp, &ReminderPanel::clicked, this, &MemberSubRecords::Panel_KppClick);
    // activated fires only on the user's choice, so indexes set in code (edytuj_inneClick,
    // layOutPanel) do not overwrite Edit2.
    connect(ui->cmb1, &QComboBox::activated, this, &MemberSubRecords::cmb1Change);
    connect(ui->Lista_inne, &QTreeWidget::itemClicked, this, &MemberSubRecords::Lista_inneClick);
    connect(ui->Lista_inne, &QTreeWidget::itemDoubleClicked, this, &MemberSubRecords::edytuj_inneClick);
    // The signal's point is in viewport coordinates, hence the mapping from the viewport.
    connect(ui->Lista_inne, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ui->Menu_Inne->popup(ui->Lista_inne->viewport()->mapToGlobal(p)); });
    // These five fields get their focus colours through eventFilter.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->cmb1, ui->cmb_odznacz, ui->Uwagi2})
        w->installEventFilter(this);
    // Typing in the decoration combo stops at the width the store accepts.
    ui->cmb_odznacz->lineEdit()->setMaxLength(SubRecordStore::TextWidth);
    // Escape in the edit fields cancels, like the Anuluj button; the returned tracker is reset
    // each time the panel opens.
    m_entryTyping = unsaved_typing::escapeClosesPanel(ui->editFields, [this] { Anuluj_InneClick(); });
    reset();
}

MemberSubRecords::~MemberSubRecords() = default;

void MemberSubRecords::setSaveButton(const QAbstractButton* save)
{
    m_save = save;
}

void MemberSubRecords::enter(int memberId, const QString& memberName)
{
    // reset() then discards the previous member's list and any open panel.
    m_memberId = memberId;
    m_memberName = memberName;
    reset();
}

void MemberSubRecords::reset()
{
    // closePanel comes first; it re-enables the buttons only when the panel was open, and
    // enableCategories below covers the other case.
    closePanel();
    ui->Lista_inne->clear();
    // Back to a single blank column until a category lays out its own.
    ui->Lista_inne->setColumnCount(1);
    ui->Lista_inne->setHeaderLabels({QString()});
    typ_inne.reset();
    item2.reset();
    ui->panel_inne_g->setText(QStringLiteral("Opcja: "));
    ui->Lista_inne->setAccessibleName(QStringLiteral("Lista wpisów członka"));
    ui->StatusBar1->clear();
    // Page 0 until a category is chosen; choose() shows page 1.
    ui->PC_inne->setCurrentIndex(0);
    enableCategories();
}

bool MemberSubRecords::editing() const
{
    // The panel's visibility is the only record of whether an entry is being edited.
    return !ui->editFields->isHidden();
}

void MemberSubRecords::enableCategories()
{
    for (QPushButton* b : {ui->wyposazenie, ui->szkolenia, ui->odznaczenia, ui->skladki})
        b->setEnabled(true);
}

SubRecordKind MemberSubRecords::kind() const
{
    // Equipment stands in while no category is chosen; callers that act on entries check typ_inne
    // first.
    return typ_inne.value_or(SubRecordKind::Equipment);
}

QPushButton* MemberSubRecords::categoryButton(SubRecordKind kind) const
{
    // Due, and any value outside the enum, give the dues button.
    switch (kind) {
    case SubRecordKind::Equipment:
        return ui->wyposazenie;
    case SubRecordKind::Training:
        return ui->szkolenia;
    case SubRecordKind::Decoration:
        return ui->odznaczenia;
    case SubRecordKind::Due:
        break;
    }
    return ui->skladki;
}

// --- choosing and loading ---------------------------------------------------------------------------

void MemberSubRecords::wyposazenieClick()
{
    choose(SubRecordKind::Equipment);
}

void MemberSubRecords::szkoleniaClick()
{
    choose(SubRecordKind::Training);
}

void MemberSubRecords::odznaczeniaClick()
{
    choose(SubRecordKind::Decoration);
}

void MemberSubRecords::skladkiClick()
{
    choose(SubRecordKind::Due);
}

// A pressed category button gives the focus to the list it shows, which a screen reader calls by the
// title above it ("Opcja: Szkolenia"), before the button is disabled: the focus would otherwise move
// on to the next button.
void MemberSubRecords::choose(SubRecordKind kind)
{
    QPushButton* chosen = categoryButton(kind);
    // Only a button that holds the focus hands it to the list.
    const bool pressed = chosen->hasFocus();
    ui->panel_inne_g->setText(QStringLiteral("Opcja: ") + chosen->text());
    ui->Lista_inne->setAccessibleName(ui->panel_inne_g->text());
    typ_inne = kind;
    Laduj_Inne();
    ui->ToolBar1->setEnabled(true);
    ui->PC_inne->setCurrentIndex(1);
    if (pressed)
        ui->Lista_inne->setFocus(Qt::OtherFocusReason);
    // Every other category stays available; the chosen one is disabled, which marks it as the one
    // shown.
    for (QPushButton* b : {ui->wyposazenie, ui->szkolenia, ui->odznaczenia, ui->skladki})
        b->setEnabled(b != chosen);
}

void MemberSubRecords::Laduj_Inne()
{
    // Lays out the header, loads the entries, then fills the list, each step under its own busy
    // cursor. A load failure leaves the headers with no rows and a status text saying the list was
    // not refreshed.
    const SubRecordKind k = kind();
    QTreeWidget* list = ui->Lista_inne;
    const QList<sub_records::ColumnLayout> columns = sub_records::columnsOf(k);
    {
        BusyCursor busy;
        list->clear();
        list->setColumnCount(int(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            list->headerItem()->setText(c, columns.at(c).caption);
            list->headerItem()->setTextAlignment(c, columns.at(c).alignment | Qt::AlignVCenter);
            list->setColumnWidth(c, columns.at(c).width);
        }
        // Column 0 holds the entry id, which edits, deletes and showStored need, but it is hidden
        // from view.
        list->setColumnHidden(0, true);
        // -1 clears any sort indicator left from the previous category.
        list->header()->setSortIndicator(-1, Qt::AscendingOrder);
        ui->StatusBar1->clear();
    }

    QList<SubRecord> records;
    try {
        BusyCursor busy;
        // Entries belong to the unit in state() and to the member set by enter().
        records = SubRecordStore(k).load(state().NIP_ID, m_memberId);
    } catch (const DbError& e) {
        ui->StatusBar1->setText(ListView::notRefreshedText());
        Dialogs::showDbError(e);
        return;
    }
    {
        BusyCursor busy;
        ListView::Filler fill(list, false);
        for (const SubRecord& r : std::as_const(records)) {
            // fill.add puts in the texts, then writeRow adds the alignment, stamp and amount to
            // the same row.
            ListView::Item* row = fill.add(rowTexts(r));
            writeRow(row, r);
        }
    }
    showCount(false);
}

QStringList MemberSubRecords::rowTexts(const SubRecord& r) const
{
    // Column 0 is always the id. The other readers of the row, dateColumn, edytuj_inneClick and
    // Jest_Odznaczenie, rely on the positions given here for each kind.
    const QString id = QString::number(r.id);
    switch (kind()) {
    case SubRecordKind::Equipment:
        return {id, r.name, r.date, QString::number(r.Ilosc), r.Uwagi};
    case SubRecordKind::Training:
        return {id, r.name, r.Wynik, r.date, r.Uwagi, r.Przypominaj != 0 ? Yes : No};
    case SubRecordKind::Decoration:
        return {id, r.name, r.date, r.Uwagi};
    case SubRecordKind::Due:
        break;
    }
    // Due, or any value outside the enum, lands here; its amount is shown from grosze in
    // AmountPattern.
    return {id, r.name, r.date, format::money(r.Kwota, AmountPattern), r.Uwagi};
}

// A row shows the entry as stored: trimmed, in capitals, in the amount's pattern.
void MemberSubRecords::writeRow(QTreeWidgetItem* row, const SubRecord& r)
{
    // Used both when loading and after an edit, so a rewritten row looks exactly like a loaded
    // one.
    const QStringList texts = rowTexts(r);
    const QList<sub_records::ColumnLayout> columns = sub_records::columnsOf(kind());
    for (int c = 0; c < texts.size(); ++c) {
        row->setText(c, texts.at(c));
        row->setTextAlignment(c, columns.at(c).alignment | Qt::AlignVCenter);
    }
    // No stamp is stored as a null QVariant, which edytuj_inneClick turns back into an empty
    // optional.
    row->setData(0, StampRole, r.Ost_Edit ? QVariant(*r.Ost_Edit) : QVariant());
    // Every kind stores Kwota, but only the dues read it back.
    row->setData(0, AmountRole, r.Kwota);
}

// The count of the list; after a delete it is told without the cost of the dues.
void MemberSubRecords::showCount(bool afterDelete)
{
    const int count = ui->Lista_inne->topLevelItemCount();
    const SubRecordKind k = kind();
    QString text;
    if (afterDelete) {
        text =
            (k == SubRecordKind::Due ? QStringLiteral("Wszystkich składek: ") : QStringLiteral("W sumie: ")) +
            QString::number(count);
    } else if (k == SubRecordKind::Due) {
        // Only dues add up AmountRole: e.g. rows of 1050 and 250 grosze give a total of 1300
        // grosze, formatted with TotalPattern.
        qint64 total = 0;
        for (int i = 0; i < count; ++i)
            total += ui->Lista_inne->topLevelItem(i)->data(0, AmountRole).toLongLong();
        text = QStringLiteral("Wszystkich składek: ") + QString::number(count) +
               QStringLiteral("  / Koszt: ") + format::money(total, TotalPattern);
    } else {
        const QString head = k == SubRecordKind::Equipment  ? QStringLiteral("W sumie: ")
                             : k == SubRecordKind::Training ? QStringLiteral("Wszystkich szkoleń: ")
                                                            : QStringLiteral("Wszystkich odznaczeń: ");
        text = head + QString::number(count);
    }
    ui->StatusBar1->setText(text);
}

// A count the clerk's save or delete changed is told on the list, where the focus stays.
void MemberSubRecords::tellCount(const QString& before)
{
    // Compared with the text captured before the change, so an unchanged count is not announced
    // again.
    if (ui->StatusBar1->text() != before)
        accessible::sayOnReturn(ui->Lista_inne, ui->StatusBar1->text());
}

void MemberSubRecords::Odswiez_inneClick()
{
    // Ignored while the panel is open or before any category is chosen; callers that must reload
    // close the panel first.
    if (editing() || !typ_inne)
        return;
    // choose() reloads the list and leaves the button states as they were.
    choose(kind());
}

// --- rights -------------------------------------------------------------------------------------------

// The members rights in their fixed order: a locked module refuses; a read-only view refuses adding
// and deleting, and edits nothing, without a word, as its disabled save button says; then the right
// of the operation.
bool MemberSubRecords::allowed(Operation operation) const
{
    if (state().Cz_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    // A null m_save (setSaveButton never called) counts as an enabled button.
    const bool saveDisabled = m_save && !m_save->isEnabled();
    // An edit in a view whose save button is disabled is refused silently, before the read-only
    // message below.
    if (operation == Operation::Edit && saveDisabled)
        return false;
    // The view is read-only by state or by the disabled save button: adding and deleting are
    // refused with a message.
    if (state().Cz_RO != 0 || saveDisabled) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    switch (operation) {
    case Operation::Add:
        return rights::canAdd(rights::Area::CZ);
    case Operation::Edit:
        return rights::canEdit(rights::Area::CZ);
    case Operation::Delete:
        break;
    }
    // Delete, and any value outside the enum, fall through to the delete right.
    return rights::canDelete(rights::Area::CZ);
}

// --- the edit panel -----------------------------------------------------------------------------------

void MemberSubRecords::layOutPanel()
{
    // Equipment and dues take the name in Edit1; trainings pick it from cmb1 and decorations from
    // cmb_odznacz, and decorations alone hide the second field.
    const SubRecordKind k = kind();
    const bool training = k == SubRecordKind::Training;
    const bool decoration = k == SubRecordKind::Decoration;
    ui->Edit1->setVisible(!training && !decoration);
    ui->cmb1->setVisible(training);
    ui->cmb_odznacz->setVisible(decoration);
    ui->Edit2->setVisible(!decoration);
    ui->et2->setVisible(!decoration);
    ui->Panel_Kpp->setVisible(training);

    // Both lists are filled once, the first time they are shown, from the lists in state().
    if (training && ui->cmb1->count() == 0) {
        ui->cmb1->addItems(state().Lista_szkolen);
        // Index -1 leaves no training chosen for a new entry.
        ui->cmb1->setCurrentIndex(-1);
    }
    if (decoration && ui->cmb_odznacz->count() == 0) {
        // Adding items to an empty combo makes the first one current and replaces the edit text,
        // so the text the clerk typed is put back.
        const QString typed = ui->cmb_odznacz->currentText();
        ui->cmb_odznacz->addItems(state().Lista_odznaczen);
        ui->cmb_odznacz->setEditText(typed);
    }

    // et1's buddy is the visible name field; openPanel focuses that buddy, and so does
    // OK_inneClick's length message.
    accessible::setBuddy(ui->et1, training     ? static_cast<QWidget*>(ui->cmb1)
                                  : decoration ? static_cast<QWidget*>(ui->cmb_odznacz)
                                               : ui->Edit1);
    switch (k) {
    case SubRecordKind::Equipment:
        accessible::relabel(ui->et1, QStringLiteral("Nazwa"));
        accessible::relabel(ui->et2, QStringLiteral("Ilość"));
        accessible::relabel(ui->et3, QStringLiteral("Data pobrania"));
        break;
    case SubRecordKind::Training:
        accessible::relabel(ui->et1, QStringLiteral("Typ szkolenia"));
        accessible::relabel(ui->et2, QStringLiteral("Wynik:"));
        accessible::relabel(ui->et3, QStringLiteral("Data szkolenia"));
        break;
    // Decorations leave et2 unlabelled, since et2 is hidden for them.
    case SubRecordKind::Decoration:
        accessible::relabel(ui->et1, QStringLiteral("Typ odznaczenia"));
        accessible::relabel(ui->et3, QStringLiteral("Data odznaczenia"));
        break;
    case SubRecordKind::Due:
        accessible::relabel(ui->et1, QStringLiteral("Typ składki"));
        accessible::relabel(ui->et2, QStringLiteral("Kwota składki"));
        accessible::relabel(ui->et3, QStringLiteral("Data składki"));
        break;
    }
}

void MemberSubRecords::openPanel()
{
    // While the panel is open, the list and every command around it are disabled, so the entry
    // being edited cannot change under it.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->wyposazenie, ui->szkolenia, ui->odznaczenia,
                                                      ui->skladki, ui->ToolBar1, ui->Lista_inne})
        w->setEnabled(false);
    ui->editFields->show();
    m_entryTyping->reset();
    ui->et1->buddy()->setFocus();
}

// Back to the list; the button of the category shown stays marked.
void MemberSubRecords::closePanel()
{
    // Read before hiding, since editing() is the panel's visibility.
    const bool wasEditing = editing();
    ui->editFields->hide();
    ui->ToolBar1->setEnabled(true);
    ui->Lista_inne->setEnabled(true);
    // When the panel was already closed, the category buttons are left as they are.
    if (!wasEditing)
        return;
    const bool chosen = typ_inne.has_value();
    for (QPushButton* b : {ui->wyposazenie, ui->szkolenia, ui->odznaczenia, ui->skladki})
        b->setEnabled(!chosen || b != categoryButton(kind()));
    ui->Lista_inne->setFocus();
}

void MemberSubRecords::Nowy_inneClick()
{
    if (editing() || !typ_inne || !allowed(Operation::Add))
        return;
    // An id of 0 or less means the member itself is not stored yet, so an entry would have no
    // owner.
    if (m_memberId <= 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz dane..."),
                            QStringLiteral("Najpierw zapisz dane członka"));
        return;
    }
    ui->Data1->setDate(QDate::currentDate());
    // No stored id and no stamp; saveSubRecord then inserts.
    Id_inne.reset();
    flaga2 = Entry::New;
    m_stamp.reset();
    layOutPanel();
    switch (kind()) {
    case SubRecordKind::Equipment:
        ui->Edit1->clear();
        // A new equipment entry defaults to a quantity of 1.
        ui->Edit2->setText(QStringLiteral("1"));
        break;
    case SubRecordKind::Training:
        ui->Edit1->clear();
        ui->Edit2->clear();
        // New trainings start with the reminder off.
        ui->Panel_Kpp->setState(ReminderPanel::State::Off, false);
        break;
    case SubRecordKind::Decoration:
        ui->Edit1->clear();
        ui->Edit2->clear();
        break;
    case SubRecordKind::Due:
        break;
    }
    ui->Uwagi2->clear();
    openPanel();
}

void MemberSubRecords::edytuj_inneClick()
{
    // Acts on the first selected row; with nothing selected, nothing happens.
    QTreeWidgetItem* row = ui->Lista_inne->selectedItems().value(0);
    if (editing() || !row || !allowed(Operation::Edit))
        return;
    const SubRecordKind k = kind();
    const QString storedDate = row->text(dateColumn(k));
    // The date is read back from the row's text rather than kept apart, so a row whose date does
    // not parse cannot be edited.
    const QDate date = QDate::fromString(Konwertuj_date(storedDate.trimmed()), format::Date);
    if (!date.isValid()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędna data..."),
                            QStringLiteral("Data \"") + storedDate +
                                QStringLiteral("\" tej pozycji nie jest poprawną datą."));
        return;
    }
    // The row's position, so that OK_inneClick can rewrite the row in place.
    item2 = ui->Lista_inne->indexOfTopLevelItem(row);
    flaga2 = Entry::Edit;
    bool stored = false;
    const int storedId = row->text(0).trimmed().toInt(&stored);
    // An id that does not parse leaves Id_inne empty, and the save then writes nothing.
    Id_inne = stored ? std::optional<int>(storedId) : std::nullopt;
    const QVariant stamp = row->data(0, StampRole);
    m_stamp = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    layOutPanel();
    ui->Data1->setDate(date);
    switch (k) {
    case SubRecordKind::Equipment:
        ui->Edit1->setText(row->text(1));
        ui->Edit2->setText(row->text(3));
        ui->Uwagi2->setPlainText(row->text(4));
        break;
    case SubRecordKind::Training:
        // A training no longer in the list finds -1 and leaves no training chosen.
        ui->cmb1->setCurrentIndex(ui->cmb1->findText(row->text(1), Qt::MatchExactly));
        ui->Edit2->setText(row->text(2));
        ui->Uwagi2->setPlainText(row->text(4));
        // The reminder column shows TAK or NIE, so TAK is read as on.
        ui->Panel_Kpp->setState(row->text(5) == Yes ? ReminderPanel::State::On : ReminderPanel::State::Off,
                                false);
        break;
    case SubRecordKind::Decoration:
        ui->cmb_odznacz->setEditText(row->text(1));
        ui->Uwagi2->setPlainText(row->text(3));
        break;
    case SubRecordKind::Due:
        ui->Edit1->setText(row->text(1));
        // Without the blanks of the list's pattern, which split the digits of large amounts unevenly.
        ui->Edit2->setText(format::money(row->data(0, AmountRole).toLongLong(), QStringLiteral("0.00")));
        ui->Uwagi2->setPlainText(row->text(4));
        break;
    }
    openPanel();
}

void MemberSubRecords::Anuluj_InneClick()
{
    closePanel();
}

void MemberSubRecords::Panel_KppClick()
{
    // Toggles the reminder; fromWidgets reads the saved flag from isOn().
    ui->Panel_Kpp->setState(ui->Panel_Kpp->isOn() ? ReminderPanel::State::Off : ReminderPanel::State::On,
                            false);
}

void MemberSubRecords::cmb1Change(int index)
{
    // -1 (no choice) leaves Edit2 as it is; otherwise the chosen item's text goes into the result
    // field.
    if (index >= 0)
        ui->Edit2->setText(ui->cmb1->itemText(index));
}

void MemberSubRecords::Lista_inneClick()
{
    // Any click forgets the row that an edit remembered. edytuj_inneClick sets it again, so
    // OK_inneClick rewrites in place only a row it still knows.
    item2.reset();
}

bool MemberSubRecords::Jest_Odznaczenie() const
{
    // The kind is stored trimmed, so it is compared trimmed.
    const QString typed = ui->cmb_odznacz->currentText().trimmed().toUpper();
    // Compares with column 1 of every listed row, ignoring case: e.g. "krzyż " matches a row
    // showing "KRZYŻ".
    for (int i = 0; i < ui->Lista_inne->topLevelItemCount(); ++i) {
        if (ui->Lista_inne->topLevelItem(i)->text(1).trimmed().toUpper() == typed)
            return true;
    }
    return false;
}

// --- saving -------------------------------------------------------------------------------------------

bool MemberSubRecords::checkInputs()
{
    // Checks run in order and stop at the first failure, which shows a message and focuses the
    // field to fix.
    const SubRecordKind k = kind();
    const auto refuse = [this](const QString& caption, const QString& text, QWidget* field) {
        Dialogs::messageBox(this, QMessageBox::Information, caption, text);
        field->setFocus();
        return false;
    };
    // Names the field by et1's current label, which layOutPanel set for the kind.
    const QString empty = QStringLiteral("Pole [") + ui->et1->text() + QStringLiteral("] nie może być puste");
    const QString wrongNumber = QStringLiteral("Błędna liczba...");
    if ((k == SubRecordKind::Equipment || k == SubRecordKind::Due) && ui->Edit1->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Wpisz dane..."), empty, ui->Edit1);
    if (k == SubRecordKind::Training && ui->cmb1->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Wpisz dane..."), empty, ui->cmb1);
    if (k == SubRecordKind::Decoration && ui->cmb_odznacz->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Wpisz dane..."), empty, ui->cmb_odznacz);
    if (k == SubRecordKind::Equipment) {
        bool ok = false;
        // Empty text or a fraction such as "1.5" fails toInt; a negative whole number passes.
        ui->Edit2->text().trimmed().toInt(&ok);
        if (!ok)
            return refuse(wrongNumber,
                          QStringLiteral("W  polu [") + ui->et2->text() +
                              QStringLiteral("] musi być liczba całkowita"),
                          ui->Edit2);
    }
    if (k == SubRecordKind::Due) {
        // The text parses to grosze. Its absolute value is then held to SubRecordStore::MaxAmount,
        // so negative amounts are bounded too.
        const std::optional<qint64> amount = format::grosze(ui->Edit2->text());
        if (!amount)
            return refuse(wrongNumber,
                          QStringLiteral("W  polu [") + ui->et2->text() +
                              QStringLiteral("] musi być liczba rzeczywista"),
                          ui->Edit2);
        if (qAbs(*amount) > SubRecordStore::MaxAmount)
            return refuse(wrongNumber,
                          QStringLiteral("W  polu [") + ui->et2->text() +
                              QStringLiteral("] kwota nie może przekraczać 9 999 999 999,99"),
                          ui->Edit2);
    }
    return true;
}

SubRecord MemberSubRecords::fromWidgets() const
{
    SubRecord r;
    // The unit comes from state() and the member from enter(). The date is stored as text in
    // format::Date, and its year separately.
    r.NIP_ID = state().NIP_ID;
    r.id_czlonek = m_memberId;
    r.date = dateText(ui->Data1->date());
    r.Rok = QString::number(ui->Data1->date().year());
    r.Uwagi = ui->Uwagi2->toPlainText();
    switch (kind()) {
    case SubRecordKind::Equipment:
        r.name = ui->Edit1->text().trimmed();
        r.Ilosc = ui->Edit2->text().trimmed().toInt();
        break;
    case SubRecordKind::Training:
        r.name = ui->cmb1->currentText();
        // The training type is the combo's index, i.e. its position in state().Lista_szkolen, or
        // -1 when none is chosen.
        r.id_typ_szkolenia = ui->cmb1->currentIndex();
        r.Wynik = ui->Edit2->text();
        r.Przypominaj = ui->Panel_Kpp->isOn() ? 1 : 0;
        break;
    case SubRecordKind::Decoration:
        // Decoration names are stored in capitals and trimmed, which matches how Jest_Odznaczenie
        // compares them.
        r.name = ui->cmb_odznacz->currentText().toUpper().trimmed();
        break;
    case SubRecordKind::Due:
        r.name = ui->Edit1->text().trimmed();
        r.Kwota = format::grosze(ui->Edit2->text()).value_or(0);
        break;
    }
    return r;
}

void MemberSubRecords::OK_inneClick()
{
    // Validation comes before the rights check, so a clerk sees input errors first.
    if (!editing() || !checkInputs())
        return;
    const bool isNew = flaga2 == Entry::New;
    if (!allowed(isNew ? Operation::Add : Operation::Edit))
        return;
    const SubRecordKind k = kind();
    // Duplicates are refused only for new decorations, so an edit may keep its own name.
    if (k == SubRecordKind::Decoration && isNew && Jest_Odznaczenie()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Duplikat odznaczenia..."),
                            QStringLiteral("Wybrane odznaczenie jest już zarejestrowane na danego członka"));
        ui->cmb_odznacz->setFocus();
        return;
    }
    SubRecord r = fromWidgets();
    // tooLong names the first overlong field, and the label shown and the width quoted follow from
    // that name. For example, "Wynik" points at et2 and TextWidth, with the colon dropped from
    // "Wynik:".
    const QString tooLong = SubRecordStore::tooLong(r);
    if (!tooLong.isEmpty()) {
        const QLabel* label = tooLong == QLatin1String("Uwagi")   ? ui->Label1
                              : tooLong == QLatin1String("Wynik") ? ui->et2
                                                                  : ui->et1;
        const int width =
            tooLong == QLatin1String("Uwagi") ? SubRecordStore::NotesWidth : SubRecordStore::TextWidth;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Za długi tekst"),
                            QStringLiteral("Pole \"") + label->text().remove(QLatin1Char(':')) +
                                QStringLiteral("\" może zawierać najwyżej ") + QString::number(width) +
                                QStringLiteral(" znaków."));
        // The label's buddy is the field itself, so the clerk lands on the text to shorten.
        label->buddy()->setFocus();
        return;
    }
    if (!saveSubRecord(r))
        return;

    // The panel closes before any reload, since Odswiez_inneClick ignores requests while the panel
    // is open.
    closePanel();
    // Captured before the list changes, so tellCount can tell whether the count moved.
    const QString countBefore = ui->StatusBar1->text();
    QTreeWidgetItem* row = item2 ? ui->Lista_inne->topLevelItem(*item2) : nullptr;
    // A new entry reloads the list and selects the entry by its id. An edit rewrites its row only
    // if the remembered row still shows the saved id.
    if (isNew) {
        showStored(r.id);
    } else if (r.id != 0 && row && row->text(0) == QString::number(r.id)) {
        writeRow(row, r);
        // On an edit only the dues change the status text, through their total amount.
        if (k == SubRecordKind::Due)
            showCount(false);
    }
    tellCount(countBefore);
}

bool MemberSubRecords::saveSubRecord(SubRecord& r)
{
    const bool isNew = flaga2 == Entry::New;
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    QString failure;
    {
        BusyCursor busy;
        try {
            SubRecordStore store(kind());
            if (isNew) {
                store.insert(r);
                return true;
            }
            if (!Id_inne) {
                r.id = 0; // an edit of no stored entry writes nothing
                return true;
            }
            r.id = *Id_inne;
            // guard.save hands the callback the stamp to expect and the new one. The callback puts
            // the new stamp on r, so writeRow later stores it in the row, and returns update's row
            // count.
            SaveGuard guard(SubRecordStore::table(kind()), SaveGuard::AfterNo::ShowsStored);
            guard.loaded(r.NIP_ID, r.id, m_stamp);
            outcome =
                guard.save(db::hosted(), [&](const std::optional<QString>& expected, const QString& stamp) {
                    r.Ost_Edit = stamp;
                    return store.update(r, expected);
                });
            // Kept so the next save of this entry expects the stamp just written.
            if (outcome == SaveGuard::Outcome::Saved)
                m_stamp = guard.stamp();
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu! ") + failure);
        return false;
    }
    // Gone keeps the panel open and returns false, so the list is left unchanged.
    if (outcome == SaveGuard::Outcome::Gone)
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrana pozycja została usunięta z bazy"));
    if (outcome == SaveGuard::Outcome::Declined) {
        // The other workstation's entry stays, and the list shows it as stored rather than the input.
        closePanel();
        showStored(r.id);
    }
    // Only Saved lets OK_inneClick close the panel and update the list.
    return outcome == SaveGuard::Outcome::Saved;
}

void MemberSubRecords::showStored(int entryId)
{
    // Reloads through Odswiez_inneClick, which does nothing while the panel is open or when no
    // category is chosen.
    Odswiez_inneClick();
    // Every row is checked, so the last row with this id becomes current.
    for (int i = 0; i < ui->Lista_inne->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_inne->topLevelItem(i);
        if (row->text(0) == QString::number(entryId))
            ui->Lista_inne->setCurrentItem(row);
    }
}

// --- delete and print ----------------------------------------------------------------------------------

void MemberSubRecords::usun_inneClick()
{
    QTreeWidgetItem* row = ui->Lista_inne->selectedItems().value(0);
    if (editing() || !row || !allowed(Operation::Delete))
        return;
    // Goes on only when the confirmation returns 1; the dialog opens on the No choice.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno chcesz usunąć zanaczoną pozycję?"), 4,
                                 Dialogs::OpensOn::No) != 1)
        return;
    bool ok = false;
    const int id = row->text(0).trimmed().toInt(&ok);
    // A row whose id does not parse is not sent to the store; it is only removed from the list.
    if (ok) {
        QString failure;
        try {
            BusyCursor busy;
            SubRecordStore(kind()).remove(state().NIP_ID, id);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
        // On a store failure the row stays listed.
        if (!failure.isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                                QStringLiteral("Błąd usuwania! ") + failure);
            return;
        }
    }
    // Deleting a QTreeWidgetItem takes it out of its tree; item2 is cleared because row positions
    // shift.
    delete row;
    item2.reset();
    const QString countBefore = ui->StatusBar1->text();
    showCount(true);
    tellCount(countBefore);
}

void MemberSubRecords::drukuj_inneClick()
{
    // An empty list is refused before the export dialog opens.
    if (ui->Lista_inne->topLevelItemCount() == 0) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Brak danych"),
                                 QStringLiteral("Nie mam czego drukować - eksportować. Lista jest pusta"), 0);
        return;
    }
    // The export title is the kind's header followed by the member's name from enter().
    TF_Export::showFor(window(), ListTable::of(ui->Lista_inne),
                       sub_records::exportHeader(kind()) + m_memberName);
}

// --- field aids ------------------------------------------------------------------------------------------

void MemberSubRecords::fieldEntered(QWidget* field)
{
    // The notes field takes the tooltip colour; the other fields take FocusYellow.
    setColour(field, QPalette::Base,
              field == ui->Uwagi2 ? QApplication::palette().color(QPalette::ToolTipBase) : FocusYellow);
}

void MemberSubRecords::fieldLeft(QWidget* field)
{
    // On leaving, line edits go back to white and the other fields to the window colour.
    setColour(field, QPalette::Base, qobject_cast<QLineEdit*>(field) ? White : windowColour());
}

bool MemberSubRecords::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the window for a message box or a popup is not leaving the field.
    if (field_aids::ownFocusChange(e)) {
        // The filter is installed only on the five fields listed in the constructor, all of them
        // widgets.
        auto* field = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::FocusIn)
            fieldEntered(field);
        else
            fieldLeft(field);
    }
    // The event is passed on, not consumed, so the fields still receive their focus events.
    return QWidget::eventFilter(watched, e);
}
