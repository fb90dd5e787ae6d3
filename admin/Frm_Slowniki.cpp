/*
 * Lists the member-kind dictionary and lets an administrator add, rename and remove entries
 * through an edit panel below the list. Showing the window starts Timer1, whose tick sets write
 * access from the working state and loads the list. Each load also rebuilds
 * state().Lista_rodzajow_czlonkow, the kinds the forms offer, and saves and removals keep that
 * list in step without a reload where they can. Each row keeps its stored text and NULL flag in
 * data roles, so a rename or removal works on the value as read, not on the trimmed text shown. OK
 * adds when id is empty and otherwise renames the entry with that id.
 */
#include "Frm_Slowniki.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Dictionaries.h"
#include "Documents.h"
#include "Encoding.h"
#include "FormKeys.h"
#include "Format.h"
#include "ListKeys.h"
#include "Pace.h"
#include "Page.h"
#include "Rights.h"
#include "SaveGuard.h"
#include "ShellEvents.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Slowniki.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

namespace {

enum Column { IdColumn, TextColumn };

// The stored text of a row, blanks included, and whether the column holds NULL.
constexpr int StoredRole = Qt::UserRole;
// Both roles sit on the id column; entryOf reads them back.
constexpr int NullRole = Qt::UserRole + 1;

// The refusal names the database module: the dictionaries are shared by every installation.
const char* const WriteRight = "DB";

// Rebuilds the entry as loaded: the id from the id column's text, and the stored text and NULL
// flag from the roles rather than the trimmed text shown.
dictionaries::Entry entryOf(const QTreeWidgetItem* row)
{
    return {row->text(IdColumn).toInt(), row->data(IdColumn, StoredRole).toString(),
            row->data(IdColumn, NullRole).toBool()};
}

// Letters start a jump to a row: those from "a" to "ż" in Windows-1250 (with the signs that lie
// between them) and every other letter; digits and other signs keep their usual effect.
bool jumpsToRow(QChar c)
{
    if (c.isLetter())
        return true;
    return encoding::inWindows1250Range(c, 0x61, 0xBF);
}

// Shows the normal cursor while the user answers a question asked under the busy cursor.
class NormalCursor
{
public:
    // Pushes an arrow over the busy cursor and pops it at the end of the scope, so the busy cursor
    // returns once the question is answered.
    NormalCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~NormalCursor() { QGuiApplication::restoreOverrideCursor(); }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;
};

} // namespace

TF_Slowniki::TF_Slowniki(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Slowniki>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { PomocClick(); });
    Timer1.setSingleShot(true);
    Timer1.setInterval(pace::ms(100));
    connect(&Timer1, &QTimer::timeout, this, &TF_Slowniki::Timer1Timer);

    Page::setColumnWidths(ui->Lista, {0, 500});
    ListView::attach(ui->Lista, &m_sort);
    // The menu actions start disabled; Timer1Timer enables them for an administrator.
    for (QAction* a : {ui->Nowy1, ui->Edytuj1, ui->Usun1})
        a->setEnabled(false);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addActions({ui->Nowy1, ui->Edytuj1});
    m_popup->addSeparator();
    m_popup->addAction(ui->Usun1);
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(ui->Lista->viewport()->mapToGlobal(pos)); });

    connect(ui->Nowy, &QToolButton::clicked, this, &TF_Slowniki::NowyClick);
    connect(ui->Nowy1, &QAction::triggered, this, &TF_Slowniki::NowyClick);
    connect(ui->Edytuj, &QToolButton::clicked, this, &TF_Slowniki::EdytujClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &TF_Slowniki::EdytujClick);
    connect(ui->Odswiez, &QToolButton::clicked, this, &TF_Slowniki::loadList);
    connect(ui->Usun, &QToolButton::clicked, this, &TF_Slowniki::UsunClick);
    connect(ui->Usun1, &QAction::triggered, this, &TF_Slowniki::UsunClick);
    connect(ui->Pomoc, &QToolButton::clicked, this, &TF_Slowniki::PomocClick);
    // Zamknij goes through reject(), which asks before throwing away typed text.
    connect(ui->Zamknij, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->OK, &QPushButton::clicked, this, &TF_Slowniki::OKClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Slowniki::AnulujClick);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TF_Slowniki::OKClick);
    new ListKeys(
        ui->Lista, TextColumn, jumpsToRow, [this] { EdytujClick(); }, [this] { UsunClick(); });
    ui->Edit1->installEventFilter(this);
    colours::setColour(ui->Edit1, QPalette::Base, colours::White);
}

TF_Slowniki::~TF_Slowniki() = default;

void TF_Slowniki::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows that the program causes reload the list; the window system restoring the window
    // does not.
    if (!e->spontaneous())
        FormActivate();
}

void TF_Slowniki::FormActivate()
{
    setWindowTitle(QStringLiteral("Słowniki: Rodzaje członków"));
    ui->Lista->headerItem()->setText(TextColumn, QStringLiteral("Rodzaje członków"));
    // The load runs from Timer1, after the show has returned to the event loop, so the window
    // appears before the database is read.
    Timer1.start();
}

void TF_Slowniki::Timer1Timer()
{
    // The entries change for every installation at once, so only an administrator changes them.
    m_canWrite = state().Czy_admin != 0;
    for (QWidget* b : std::initializer_list<QWidget*>{ui->Nowy, ui->Edytuj, ui->Usun})
        b->setEnabled(m_canWrite);
    for (QAction* a : {ui->Nowy1, ui->Edytuj1, ui->Usun1})
        a->setEnabled(m_canWrite);
    loadList();
    ui->pages->setCurrentWidget(ui->listPage);
    accessible::listFilledAfterShowing(ui->Lista, ui->StatusBar1);
}

void TF_Slowniki::loadList()
{
    BusyCursor busy;
    QList<dictionaries::Entry> rows;
    try {
        rows = dictionaries::memberKinds();
    } catch (const DbError& e) {
        // The list and the working state's kinds stay as they were.
        Dialogs::showDbError(e);
        return;
    }
    // The kinds list is rebuilt from the rows; NULL entries are listed but are not offered as
    // kinds.
    QStringList& kinds = state().Lista_rodzajow_czlonkow;
    kinds.clear();
    {
        ListView::Filler fill(ui->Lista);
        for (const dictionaries::Entry& r : rows) {
            // The shown text is trimmed; the untrimmed text goes to StoredRole.
            ListView::Item* item = fill.add({QString::number(r.id), r.text.trimmed()});
            item->setData(IdColumn, StoredRole, r.text);
            item->setData(IdColumn, NullRole, r.null);
            if (!r.null)
                kinds.append(r.text);
        }
    }
    showCount();
}

void TF_Slowniki::showCount()
{
    ui->StatusBar1->setText(QStringLiteral("Pozycji: ") + QString::number(ui->Lista->topLevelItemCount()));
}

QTreeWidgetItem* TF_Slowniki::selectedRow() const
{
    const QList<QTreeWidgetItem*> rows = ui->Lista->selectedItems();
    // Only the first selected row is used.
    return rows.isEmpty() ? nullptr : rows.first();
}

void TF_Slowniki::setEditing(bool on)
{
    // While editing, the list and toolbar are disabled, so the selection and id cannot change
    // under the panel.
    ui->Lista->setEnabled(!on);
    ui->ToolBar1->setEnabled(!on);
    ui->Panel_edit->setVisible(on);
}

void TF_Slowniki::showPanel(const QString& header)
{
    // With the modified flag cleared, entryTyped() stays false until the user types.
    ui->Edit1->setModified(false);
    ui->et_naglowek->setText(header);
    setEditing(true);
    ui->Edit1->setFocus();
}

void TF_Slowniki::hidePanel()
{
    setEditing(false);
    ui->Lista->setFocus();
}

void TF_Slowniki::NowyClick()
{
    if (!rights::admin(WriteRight))
        return;
    ui->Edit1->clear();
    // An empty id marks the panel as adding a new entry; EdytujClick sets it to the row's id.
    id.reset();
    showPanel(QStringLiteral("  Nowy element..."));
}

void TF_Slowniki::EdytujClick()
{
    QTreeWidgetItem* row = selectedRow();
    // Key presses reach here through ListKeys, so the disabled Edytuj button keeps them from
    // opening the panel for a user without write access.
    if (!row || !ui->Edytuj->isEnabled())
        return;
    if (!rights::admin(WriteRight))
        return;
    id = row->text(IdColumn).toInt();
    ui->Edit1->setText(row->text(TextColumn));
    showPanel(QStringLiteral("  Edycja elementu..."));
}

void TF_Slowniki::OKClick()
{
    if (ui->Panel_edit->isHidden())
        return;
    const QString text = ui->Edit1->text();
    if (text.trimmed().isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz dane..."),
                            QStringLiteral("Nie mam czego zapisać. Nic w polu nie wpisano"));
        ui->Edit1->setFocus();
        return;
    }
    if (!rights::admin(WriteRight))
        return;
    const bool isNew = !id.has_value();
    if (isNew) {
        // The new text is compared case-insensitively with the shown texts, so "Ab" is refused
        // when "ab" is listed.
        const QString lower = text.toLower();
        for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
            if (ui->Lista->topLevelItem(i)->text(TextColumn).toLower() == lower) {
                Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Duplikat elementu"),
                                    QStringLiteral("Wpisany element jest już zarejestrowany"));
                ui->Edit1->setFocus();
                return;
            }
        }
    }

    QTreeWidgetItem* row = nullptr;
    if (!isNew) {
        // The row is found again by its id; if it has left the list, nothing is saved and the
        // panel stays open.
        const QList<QTreeWidgetItem*> found =
            ui->Lista->findItems(QString::number(*id), Qt::MatchExactly, IdColumn);
        row = found.isEmpty() ? nullptr : found.first();
        if (!row)
            return;
    }
    try {
        BusyCursor busy;
        if (isNew) {
            // The new kind reaches the caller's combo box through added and the rest of the
            // program through the shell event; the reload then brings in its id.
            dictionaries::addMemberKind(text);
            emit added(text);
            emit shellEvents().memberKindAdded(text);
            loadList();
        } else {
            const dictionaries::Entry loaded = entryOf(row);
            // renameMemberKind decides when to ask; the callback shows the save question with the
            // normal cursor and answers true only for choice 1.
            const auto outcome = dictionaries::renameMemberKind(loaded, text, [](const QString&) {
                NormalCursor normal;
                return Dialogs::Okno_Komunikatu(SaveGuard::QuestionCaption, SaveGuard::question(std::nullopt),
                                                5, Dialogs::OpensOn::No) == 1;
            });
            if (outcome == dictionaries::Outcome::Declined) {
                ui->Edit1->setFocus();
                return;
            }
            if (outcome == dictionaries::Outcome::Gone) {
                NormalCursor normal;
                Dialogs::Okno_Komunikatu(QStringLiteral("Usunięty wpis"),
                                         QStringLiteral("Wybrany element został usunięty z bazy"), 2);
                ui->Edit1->setFocus();
                return;
            }
            // The kinds the forms offer follow the new name.
            QStringList& kinds = state().Lista_rodzajow_czlonkow;
            // A NULL entry was never in the kinds list, so its new name is appended; so is a kind
            // the list lacks.
            const qsizetype at = loaded.null ? -1 : kinds.indexOf(loaded.text);
            if (at >= 0)
                kinds[at] = text;
            else
                kinds.append(text);
            // The row is updated in place rather than reloaded, and it is no longer NULL.
            row->setText(TextColumn, text.trimmed());
            row->setData(IdColumn, StoredRole, text);
            row->setData(IdColumn, NullRole, false);
        }
    } catch (const DbError& e) {
        // The panel stays open with the typed text.
        Dialogs::showDbError(e);
        ui->Edit1->setFocus();
        return;
    }
    // Reached only after a save; every failure above returns with the panel still open.
    hidePanel();
}

bool TF_Slowniki::entryTyped() const
{
    // Typed text counts only while the panel is open and the field has changed since showPanel.
    return ui->Panel_edit->isVisible() && ui->Edit1->isModified();
}

void TF_Slowniki::AnulujClick()
{
    hidePanel();
}

void TF_Slowniki::reject()
{
    // Closing is stopped only when there is unsaved typing and the user keeps it.
    if (entryTyped() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Slowniki::UsunClick()
{
    QTreeWidgetItem* row = selectedRow();
    if (!row || !ui->Usun->isEnabled())
        return;
    if (!rights::admin(WriteRight))
        return;
    // Choice 1 confirms; any other answer, including the default No, leaves the row.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie pozycji..."),
                                 QStringLiteral("Czy napewno chcesz usunąć zaznaczoną pozycję?"), 4,
                                 Dialogs::OpensOn::No) != 1)
        return;
    const dictionaries::Entry entry = entryOf(row);
    try {
        BusyCursor busy;
        dictionaries::removeMemberKind(entry.id);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    // The row is removed without a reload; a NULL entry had no place in the kinds list.
    if (!entry.null)
        state().Lista_rodzajow_czlonkow.removeOne(entry.text);
    delete row;
    showCount();
}

void TF_Slowniki::PomocClick()
{
    Documents::dictionaryHelp();
}

void TF_Slowniki::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // With no panel open, Esc closes the window; with the panel open it closes only the panel,
        // after asking if text was typed. The key is consumed either way.
        if (!ui->Panel_edit->isVisible())
            reject();
        else if (!entryTyped() || unsaved_typing::mayThrowAway())
            AnulujClick();
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TF_Slowniki::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Edit1 && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        colours::setColour(ui->Edit1, QPalette::Base,
                           e->type() == QEvent::FocusIn ? colours::FocusYellow : colours::White);
        // Returns false so that the field still handles its own focus change.
        return false;
    }
    return QDialog::eventFilter(watched, e);
}

void openMemberKinds(QWidget* owner, QComboBox* groups)
{
    TF_Slowniki form(owner);
    form.setTyp(TF_Slowniki::Kind::MemberKinds);
    // New kinds are added to the caller's combo box while the window is open; the connection ends
    // with the form.
    if (groups)
        QObject::connect(&form, &TF_Slowniki::added, groups,
                         [groups](const QString& text) { groups->addItem(text); });
    form.exec();
}

void Add_dictionaryClick(QWidget* owner)
{
    // Access is checked before the input box, so a refused user is never asked for text.
    if (!rights::admin(WriteRight))
        return;
    QString text;
    if (!Dialogs::inputBox(owner, QStringLiteral("Wpisz słownik"),
                           QStringLiteral("Wpisz w polu nowy słownik akcji"), text) ||
        text.trimmed().isEmpty())
        return;
    try {
        BusyCursor busy;
        // Saved trimmed; a text of only blanks was refused above.
        dictionaries::addActionKind(text.trimmed());
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral(" Nowy słownik"),
                        QStringLiteral("Dodano nowy słownik"));
}
