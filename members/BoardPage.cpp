/*
 * Page for a unit's board: fifteen function fields and a remark, with a list of terms beside them.
 * ZarzadClick checks rights, loads the current board and the terms from BoardStore, and shows the
 * page. Zapisz_zarzadClick either updates the loaded board through m_guard, when id_zarzad is set,
 * or starts a new term that closes the one in stary_id. Nowy_zarzadClick enters that new-term
 * mode, and showing a listed term leaves it. The ids, m_readOnly and m_guard are shared by all
 * handlers and are reset when the unit changes.
 */
#include "BoardPage.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Zarzad_daty.h"
#include "Helpers.h"
#include "Rights.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_BoardPage.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTreeWidget>

#include <stdexcept>

using namespace board;

namespace {

const QString CurrentBoardTitle = QStringLiteral("Obecny Zarząd OSP");
const QString EmptyFieldCaption = QStringLiteral("Puste pole...");

// Columns of the terms list.
enum TermColumn { TermId, TermFrom, TermTo };

} // namespace

BoardPage::BoardPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::BoardPage>())
{
    ui->setupUi(this);
    ui->Data_zarzad->setDate(QDate::currentDate());
    layOutColumns(ui->Lista_zarzad, {0, 110, 110});
    connect(ui->Zapisz_zarzad, &QAction::triggered, this, &BoardPage::Zapisz_zarzadClick);
    connect(ui->Nowy_zarzad, &QAction::triggered, this, &BoardPage::Nowy_zarzadClick);
    connect(ui->Drukuj_zarzad, &QAction::triggered, this, &BoardPage::Drukuj_zarzadClick);
    connect(ui->PokazaznaczonyZarzd1, &QAction::triggered, this, &BoardPage::PokazaznaczonyZarzd1Click);
    connect(ui->Lista_zarzad, &QTreeWidget::itemDoubleClicked, this, &BoardPage::PokazaznaczonyZarzd1Click);
    // Laduj_daty_zarzad rethrows read errors, so this slot shows them instead of letting them
    // escape the signal.
    connect(ui->Odiwlist1, &QAction::triggered, this, [this] {
        try {
            Laduj_daty_zarzad();
        } catch (const DbError& e) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                                describeDbError(e));
        }
    });
    connect(ui->Zmiedaty1, &QAction::triggered, this, &BoardPage::Zmiedaty1Click);
    connect(ui->Uwuwpis1, &QAction::triggered, this, &BoardPage::Uwuwpis1Click);
    connect(ui->Lista_zarzad, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Runs before the popup so the menu's enabled items match the current selection.
        Menu_zarzadPopup();
        ui->Menu_zarzad->popup(ui->Lista_zarzad->viewport()->mapToGlobal(pos));
    });
    // Lets eventFilter colour the field with focus and turn Return into a move to the next field.
    for (QLineEdit* edit : functionEdits())
        edit->installEventFilter(this);
    ui->memo_zarzad->installEventFilter(this);
    // The rows belong to the unit that was active; opening the page loads the new unit's board.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] {
        clearList(ui->Lista_zarzad);
        clearFields();
        id_zarzad.reset();
        stary_id.reset();
        m_boardId = 0;
    });
}

BoardPage::~BoardPage() = default;

QList<QLineEdit*> BoardPage::functionEdits() const
{
    // The order is a contract: position f pairs with captions.at(f) in captionOf and with
    // functions[f] in fill and fromWidgets. A new field must go in at the same place in each of
    // them.
    return {ui->Prezes,         ui->wcPrezes,         ui->naczelnik,        ui->ZaNaczelnik,
            ui->sekretarz,      ui->Skarbnik,         ui->Kronikarz,        ui->Gospodarz,
            ui->czlonek_zarzad, ui->czlonek_zarzad2,  ui->czlonek_komisja1, ui->czlonek_komisja2,
            ui->Przewodniczacy, ui->zaPrzewodniczacy, ui->Sekretarz2};
}

QLabel* BoardPage::captionOf(const QLineEdit* edit) const
{
    const QList<QLabel*> captions = {ui->et_Prezes,          ui->et_wcPrezes,         ui->et_naczelnik,
                                     ui->et_ZaNaczelnik,     ui->et_sekretarz,        ui->et_Skarbnik,
                                     ui->et_Kronikarz,       ui->et_Gospodarz,        ui->et_czlonek_zarzad,
                                     ui->et_czlonek_zarzad2, ui->et_czlonek_komisja1, ui->et_czlonek_komisja2,
                                     ui->et_Przewodniczacy,  ui->et_zaPrzewodniczacy, ui->et_Sekretarz2};
    const qsizetype f = functionEdits().indexOf(edit);
    // An edit outside the list, such as any other line edit, has no caption and gets nullptr.
    return f >= 0 ? captions.at(f) : nullptr;
}

void BoardPage::clearFields()
{
    for (QLineEdit* edit : functionEdits())
        edit->clear();
    ui->memo_zarzad->clear();
}

void BoardPage::fill(const Zarzad& z)
{
    const QList<QLineEdit*> edits = functionEdits();
    // Assumes functionEdits holds at least FunctionCount entries, in the same order as functions.
    for (int f = 0; f < FunctionCount; ++f)
        edits.at(f)->setText(z.functions.at(f));
    ui->memo_zarzad->setPlainText(z.Uwagi);
}

Zarzad BoardPage::fromWidgets() const
{
    Zarzad z;
    z.NIP_ID = state().NIP_ID;
    // A page without a loaded board gives id 0. Function texts are trimmed, but the remark is kept
    // as typed.
    z.id = id_zarzad.value_or(0);
    const QList<QLineEdit*> edits = functionEdits();
    for (int f = 0; f < FunctionCount; ++f)
        z.functions[f] = edits.at(f)->text().trimmed();
    z.Uwagi = ui->memo_zarzad->toPlainText();
    return z;
}

void BoardPage::setTitle(const QString& title, bool saveAllowed)
{
    ui->Panel1->setText(title);
    // Save stays off on a read-only page whatever the caller allows. Archived terms pass false.
    ui->Zapisz_zarzad->setEnabled(saveAllowed && !m_readOnly);
}

void BoardPage::enableCommands()
{
    ui->Nowy_zarzad->setEnabled(!m_readOnly);
    // Printing needs a board row loaded (m_boardId not 0).
    ui->Drukuj_zarzad->setEnabled(m_boardId != 0);
}

bool BoardPage::allowed(Operation op) const
{
    const WorkingState& s = state();
    // A read-only page or a set lock flag refuses every operation with the rights message before
    // the specific right is checked. Edit falls through to canEdit.
    if (m_readOnly || s.Cz_LOCK != 0 || s.Cz_RO != 0) {
        Not_User_Right_Message(QLatin1String(rights::code(rights::Area::CZ)));
        return false;
    }
    switch (op) {
    case Operation::Add:
        return rights::canAdd(rights::Area::CZ);
    case Operation::Delete:
        return rights::canDelete(rights::Area::CZ);
    case Operation::Edit:
        break;
    }
    return rights::canEdit(rights::Area::CZ);
}

void BoardPage::ZarzadClick()
{
    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return;
    std::optional<Zarzad> current;
    QString error;
    {
        // The cursor is scoped to this block, so it is back to normal before any message box.
        BusyCursor busy;
        try {
            current = BoardStore().current(state().NIP_ID);
            // The terms are read in the same try block, so a failure of either read keeps the page
            // from opening and leaves the fields untouched.
            Laduj_daty_zarzad();
        } catch (const DbError& e) {
            error = describeDbError(e);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
        return;
    }
    // Read-only mode is set only after both reads succeed.
    m_readOnly = access == rights::Access::ReadOnly;
    clearFields();
    if (current) {
        fill(*current);
        m_boardId = current->id;
        // Records the row and its last-edit stamp for m_guard's later save.
        m_guard.loaded(current->NIP_ID, current->id, current->Ost_Edit);
    } else {
        m_boardId = 0;
    }
    // With no board row, id_zarzad stays empty, so the next save adds a board instead of updating
    // one.
    id_zarzad = m_boardId != 0 ? std::optional<int>(m_boardId) : std::nullopt;
    stary_id.reset();
    setTitle(CurrentBoardTitle, true);
    enableCommands();
    if (Shell* shell = Shell::get()) {
        shell->showPage(this);
        shell->setStatus(1, QStringLiteral("Jesteś w: Zarząd OSP"));
    }
    ui->Prezes->setFocus();
}

void BoardPage::Laduj_daty_zarzad()
{
    QList<Term> terms;
    try {
        // On failure the list keeps its old rows, the page is marked not loaded, and the error
        // goes to the caller.
        terms = BoardStore().terms(state().NIP_ID);
    } catch (const DbError&) {
        // The list keeps the terms it showed.
        setLoaded(false);
        throw;
    }
    setLoaded(true);
    ListView::Filler rows(ui->Lista_zarzad);
    for (const Term& t : terms)
        rows.add({QString::number(t.id_zarzad), t.Data_od, t.Data_do});
}

QString BoardPage::Znajdz_Stary_ID() const
{
    for (int i = 0; i < ui->Lista_zarzad->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->Lista_zarzad->topLevelItem(i);
        // The open term is the row whose end equals CurrentTermEnd. If no row matches, an empty
        // string is returned.
        if (row->text(TermTo) == CurrentTermEnd)
            return row->text(TermId);
    }
    return {};
}

void BoardPage::Zapisz_zarzadClick()
{
    // The president and chief fields are required. The first empty one gets the message and the
    // focus, and nothing is saved.
    const std::pair<QLineEdit*, const char*> required[] = {
        {ui->Prezes, "Pole: Prezes OSP nie może być puste"},
        {ui->naczelnik, "Pole: Naczelnik OSP nie może być puste"},
    };
    for (const auto& [edit, message] : required) {
        if (edit->text().trimmed().isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Information, EmptyFieldCaption,
                                QString::fromUtf8(message));
            edit->setFocus();
            return;
        }
    }
    Zarzad z = fromWidgets();
    // id_zarzad alone decides between updating the loaded board and starting a new term.
    const bool update = id_zarzad.has_value();
    if (!allowed(update ? Operation::Edit : Operation::Add))
        return;
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    QString error;
    {
        BusyCursor busy;
        try {
            BoardStore store;
            if (update) {
                outcome = m_guard.save(db::hosted(),
                                       [&](const std::optional<QString>& expected, const QString& stamp) {
                                           // The new stamp goes into the row before update writes
                                           // it; `expected` is what m_guard recorded at load.
                                           z.Ost_Edit = stamp;
                                           return store.update(z, expected);
                                       });
            } else {
                // Without an open term to close, 0 is passed. The start date is taken from
                // Data_zarzad in format::Date.
                store.startTerm(z, stary_id.value_or(0), ui->Data_zarzad->date().toString(format::Date));
            }
        } catch (const DbError& e) {
            error = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
        }
    }
    // A failed save leaves the page as it was: the input, the new-term mode and the marker.
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."), error);
        return;
    }
    // m_guard found the row gone. The user is told to reopen the page, and the ids stay as they
    // were.
    if (outcome == SaveGuard::Outcome::Gone) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Ten skład Zarządu OSP został w międzyczasie zastąpiony na innym "
                                           "stanowisku") +
                                format::CRLF + QStringLiteral("Otwórz Zarząd OSP ponownie."));
        return;
    }
    // A declined save shows nothing and keeps the input.
    if (outcome == SaveGuard::Outcome::Declined)
        return;
    // After an update the page hands back to the desktop instead of staying open.
    if (update) {
        enableCommands();
        if (Shell* shell = Shell::get())
            shell->returnToDesktop();
        return;
    }
    // The added board becomes the loaded one: it has no stamp yet, later saves update it, and
    // new-term mode ends.
    m_boardId = z.id;
    m_guard.loaded(z.NIP_ID, z.id, std::nullopt);
    id_zarzad = z.id;
    stary_id.reset();
    enableCommands();
    // The save has already succeeded here, so a failed reload of the list is only reported.
    try {
        Laduj_daty_zarzad();
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
    }
}

void BoardPage::Nowy_zarzadClick()
{
    if (!allowed(Operation::Add))
        return;
    const QMessageBox::StandardButton answer = Dialogs::messageBox(
        this, QMessageBox::Information, QStringLiteral("Zapytanie..."),
        QStringLiteral("Czy przed wprowadzaniem nowego Zarządu OSP wyczyścić wszystkie pola?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    // Cancel, or closing the box, leaves everything as it was.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    // Yes clears the function fields. No keeps them as a starting point for the new board. The
    // remark is cleared either way.
    if (answer == QMessageBox::Yes) {
        for (QLineEdit* edit : functionEdits())
            edit->clear();
    }
    // The next save closes the current term and brings in a new board.
    bool found = false;
    // With no open term the text is empty and toInt fails, so stary_id stays empty and the save
    // starts a term without closing one.
    const int current = Znajdz_Stary_ID().toInt(&found);
    stary_id = found ? std::optional<int>(current) : std::nullopt;
    id_zarzad.reset();
    ui->memo_zarzad->clear();
    setTitle(CurrentBoardTitle, true);
    // Stays off until enableCommands runs again after a save or after showing a term.
    ui->Nowy_zarzad->setEnabled(false);
    ui->Prezes->setFocus();
}

QTreeWidgetItem* BoardPage::selectedTerm() const
{
    const QList<QTreeWidgetItem*> chosen = ui->Lista_zarzad->selectedItems();
    return chosen.isEmpty() ? nullptr : chosen.first();
}

void BoardPage::PokazaznaczonyZarzd1Click()
{
    const QTreeWidgetItem* row = selectedTerm();
    if (!row)
        return;
    std::optional<Zarzad> shown;
    QString error;
    {
        BusyCursor busy;
        try {
            // The term id comes from the hidden first column of the selected row.
            shown = BoardStore().term(state().NIP_ID, row->text(TermId).toInt());
        } catch (const DbError& e) {
            error = describeDbError(e);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
        return;
    }
    clearFields();
    if (shown)
        fill(*shown);
    // A shown term ends a new-term entry: a save from here writes over the unit's board row.
    stary_id.reset();
    // A later save targets the unit's current board row, not the term being shown.
    id_zarzad = m_boardId != 0 ? std::optional<int>(m_boardId) : std::nullopt;
    // An archived term is titled with its dates and cannot be saved. The open term keeps the
    // current title and can be saved.
    if (row->text(TermTo) != CurrentTermEnd)
        setTitle(QStringLiteral("Zarząd OSP w latach od: ") + row->text(TermFrom) + QStringLiteral(" do: ") +
                     row->text(TermTo),
                 false);
    else
        setTitle(CurrentBoardTitle, true);
    enableCommands();
}

void BoardPage::Menu_zarzadPopup()
{
    const QTreeWidgetItem* row = selectedTerm();
    // Only archived rows can be deleted. Changing dates needs a selection and write access.
    const bool archived = row && row->text(TermTo) != CurrentTermEnd;
    ui->PokazaznaczonyZarzd1->setEnabled(row != nullptr);
    ui->Zmiedaty1->setEnabled(row != nullptr && !m_readOnly);
    ui->Uwuwpis1->setEnabled(archived && !m_readOnly);
}

void BoardPage::Zmiedaty1Click()
{
    QTreeWidgetItem* row = selectedTerm();
    if (!row || !allowed(Operation::Edit))
        return;
    TF_Zarzad_daty dialog(Shell::parentWindow());
    dialog.prepare(row->text(TermId).toInt(), row->text(TermFrom), row->text(TermTo));
    dialog.adjustSize();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The dialog is placed 10 px in from the right edge of the screen, at the cursor's height.
    dialog.move(screen.right() - dialog.width() - 10, QCursor::pos().y() - 10);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row shows the new dates only when the dialog was accepted.
    row->setText(TermFrom, dialog.from());
    row->setText(TermTo, dialog.to());
}

void BoardPage::Uwuwpis1Click()
{
    const QTreeWidgetItem* row = selectedTerm();
    // The open term is never deleted from here.
    if (!row || row->text(TermTo) == CurrentTermEnd || !allowed(Operation::Delete))
        return;
    if (Dialogs::Okno_Komunikatu(
            QStringLiteral("Usunięcie..."),
            QStringLiteral("Czy napewno czcesz na stałe usunąć dane archiwalne Zarządu OSP?"), 4,
            Dialogs::OpensOn::No) != 1)
        return;
    try {
        BusyCursor busy;
        BoardStore().deleteTerm(state().NIP_ID, row->text(TermId).toInt());
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    // Deleting the item removes it from the tree. This happens only after the store's delete
    // succeeds, so a failure leaves the row in place.
    delete row;
}

void BoardPage::Drukuj_zarzadClick()
{
    try {
        // Prints the title and the widgets' current contents, so edits that have not been saved
        // are printed too.
        Documents::Drukuj_HTML(
            {QStringLiteral("zarzad.htm"), printoutBody(ui->Panel1->text(), fromWidgets())},
            imprimo::PreviewPortrait);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

bool BoardPage::eventFilter(QObject* watched, QEvent* e)
{
    using namespace colours;
    if (watched == ui->memo_zarzad) {
        // The remark gets the tooltip background while it has focus and the window colour once it
        // loses it. The event still goes on to Page.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            setColour(ui->memo_zarzad, QPalette::Base,
                      e->type() == QEvent::FocusIn ? QApplication::palette().color(QPalette::ToolTipBase)
                                                   : windowColour());
        return Page::eventFilter(watched, e);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return Page::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        focusColours(edit, captionOf(edit), e->type() == QEvent::FocusIn, White);
        break;
    case QEvent::KeyPress:
        // Return moves to the next field and is consumed, so the edit never sees it.
        if (field_aids::isReturnKey(e)) {
            focusNextChild();
            return true;
        }
        break;
    default:
        break;
    }
    return Page::eventFilter(watched, e);
}
