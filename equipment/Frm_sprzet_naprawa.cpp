/*
 * Keeps the repairs log of one item: its entries as loaded from RepairStore, with their total
 * cost, and an edit panel that adds or edits one entry while the list and toolbar are disabled.
 * Loading is deferred: showing the window sets a wait cursor and starts a single-shot timer whose
 * timeout loads the list and restores the cursor. While the panel is open, flaga, id and item
 * record what OK will write. OK checks the kind and cost, writes through RepairStore, then reloads
 * the list for a new entry or rewrites the edited row in place. Closing and Escape ask before
 * typed input is lost, and done stops the timer and restores the cursor however the dialog ends.
 */
#include "Frm_sprzet_naprawa.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "EquipmentStore.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Helpers.h"
#include "Pace.h"
#include "Page.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_sprzet_naprawa.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

using namespace colours;

namespace {

// The order matches the texts in writeRow and the widths in the constructor, where IdColumn gets
// width 0, so the id is carried in a hidden column.
enum Column {
    IdColumn,
    KindColumn,
    DateColumn,
    CostColumn,
    GuaranteeColumn,
    GuaranteeDateColumn,
    NoteColumn
};

const QString Yes = QStringLiteral("TAK");
const QString No = QStringLiteral("NIE");
const QString NoGuaranteeDate = QStringLiteral("-");

// Dates are written in format::Date, the same format cellDate parses, so cells written here can be
// read back when editing.
QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

// A date of a list cell, as the program writes dates; an invalid date when the cell holds none.
QDate cellDate(const QString& text)
{
    // An empty or unparsable cell yields an invalid QDate, which EdytujClick refuses.
    return QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
}

// Used for both header and cells, so each column's title lines up with its values.
Qt::Alignment alignmentOf(int column)
{
    switch (column) {
    case DateColumn:
    case GuaranteeColumn:
    case GuaranteeDateColumn:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CostColumn:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The cells of an entry's row: the id, the kind trimmed, the date, the cost as `costText` shows it,
// the guarantee and its date (or "NIE" and "-"), the note.
void writeRow(QTreeWidgetItem* row, const Naprawa& r, const QString& costText)
{
    // Only the value 1 counts as a guarantee; any other value shows "NIE" and "-".
    const bool guarantee = r.Czy_gwarancja == 1;
    const QStringList texts{QString::number(r.id),
                            r.Rodzaj.trimmed(),
                            r.Data_rej,
                            costText,
                            guarantee ? Yes : No,
                            guarantee ? r.Data_gwarancji : NoGuaranteeDate,
                            r.Notatka};
    for (int c = 0; c < texts.size(); ++c) {
        row->setText(c, texts.at(c));
        row->setTextAlignment(c, alignmentOf(c));
    }
}

QString statusText(int count)
{
    return QStringLiteral("Wpisów: ") + QString::number(count);
}

} // namespace

QString repairsCaption(const QString& name, const QString& model)
{
    return QStringLiteral("Szczegóły sprzętu: [") + name +
           (model.trimmed().isEmpty() ? QString() : QStringLiteral(" - ") + model) + QLatin1Char(']');
}

TF_sprzet_naprawa::TF_sprzet_naprawa(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_sprzet_naprawa>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(this, QPalette::Window, White);
    setAutoFillBackground(true);
    setFixedSize(size());

    // FormCreate
    ui->Data_zd->setDate(QDate::currentDate());
    ui->Data_gw->setDate(QDate::currentDate());

    QTreeWidget* list = ui->Lista;
    // Seven widths, one per Column; width 0 hides the id column.
    const QList<int> widths{0, 200, 80, 90, 85, 110, 240};
    for (int c = 0; c < widths.size(); ++c)
        list->headerItem()->setTextAlignment(c, alignmentOf(c));
    Page::setColumnWidths(list, widths);
    // An indicator of -1 means no column is sorted at first, so rows stay in the order they were
    // loaded.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    ListView::attach(list, &m_sort);

    // The single shot lets the window paint before the query runs; Timer1Timer also stops it
    // explicitly.
    m_timer.setSingleShot(true);
    m_timer.setInterval(pace::ms(200));
    connect(&m_timer, &QTimer::timeout, this, &TF_sprzet_naprawa::Timer1Timer);

    connect(ui->Nowy, &QAction::triggered, this, &TF_sprzet_naprawa::NowyClick);
    connect(ui->Nowy1, &QAction::triggered, this, &TF_sprzet_naprawa::NowyClick);
    connect(ui->Edytuj, &QAction::triggered, this, &TF_sprzet_naprawa::EdytujClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &TF_sprzet_naprawa::EdytujClick);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TF_sprzet_naprawa::EdytujClick);
    connect(ui->Odswiez, &QAction::triggered, this, &TF_sprzet_naprawa::OdswiezClick);
    connect(ui->Eksport, &QAction::triggered, this, &TF_sprzet_naprawa::EksportClick);
    connect(ui->Usun, &QAction::triggered, this, &TF_sprzet_naprawa::UsunClick);
    connect(ui->Usun1, &QAction::triggered, this, &TF_sprzet_naprawa::UsunClick);
    connect(ui->Zamknij, &QAction::triggered, this, &TF_sprzet_naprawa::ZamknijClick);
    connect(ui->OK, &QPushButton::clicked, this, &TF_sprzet_naprawa::OKClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_sprzet_naprawa::AnulujClick);
    connect(ui->ch1, &QCheckBox::toggled, this, &TF_sprzet_naprawa::ch1Click);
    // Memo1 is not connected here; its document's modified flag serves the same purpose in
    // entryTyped.
    for (QLineEdit* e : {ui->Rodzaj, ui->koszt})
        connect(e, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(list, &QWidget::customContextMenuRequested, this, &TF_sprzet_naprawa::PopupMenu1Popup);
    // The list is filtered for its Enter and Delete keys, and the three input fields for focus
    // colouring.
    for (QWidget* w : std::initializer_list<QWidget*>{list, ui->Rodzaj, ui->koszt, ui->Memo1})
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Rodzaj, ui->koszt, ui->Memo1})
        setColour(w, QPalette::Base, White);
}

TF_sprzet_naprawa::~TF_sprzet_naprawa()
{
    // Releases the wait cursor if the window is destroyed before the timer fired.
    restoreCursor();
}

bool TF_sprzet_naprawa::editing() const
{
    // isHidden rather than isVisible, so the answer depends only on the panel, not on whether the
    // window itself is shown yet.
    return !ui->Panel_G->isHidden();
}

bool TF_sprzet_naprawa::entryTyped() const
{
    // openPanel resets both markers, so this counts only typing since the panel was last opened.
    return editing() && (m_typed || ui->Memo1->document()->isModified());
}

// --- activation and loading --------------------------------------------------------------------------

void TF_sprzet_naprawa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when the window is restored
    // from minimised, so the list reloads only when the program itself shows the window.
    if (!e->spontaneous())
        FormActivate();
}

void TF_sprzet_naprawa::FormActivate()
{
    // The flag keeps the override-cursor stack balanced: a second activation before the timer
    // fires pushes no cursor that restoreCursor would leave behind.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    // Restarting a running timer only postpones the single load.
    m_timer.start();
}

void TF_sprzet_naprawa::Timer1Timer()
{
    m_timer.stop();
    laduj_naprawy();
    restoreCursor();
}

void TF_sprzet_naprawa::restoreCursor()
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void TF_sprzet_naprawa::laduj_naprawy()
{
    QList<Naprawa> entries;
    QString failure;
    {
        BusyCursor busy;
        try {
            // On a database error the message is kept and the error goes no further, so the filler
            // below can be abandoned and the old rows stay.
            entries = RepairStore().load(state().NIP_ID, itemId());
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
        // The filler is created even after a failure, so that abandon can be called on it.
        ListView::Filler fill(ui->Lista);
        // A read that failed leaves the list as it was.
        if (!failure.isEmpty())
            fill.abandon();
        for (const Naprawa& r : std::as_const(entries))
            writeRow(fill.add({}), r, format::money(r.Koszt, repairs::CostPattern));
    }
    // After a failed read the status says the list was not refreshed instead of showing a count,
    // and the error is reported once the busy cursor has ended.
    if (!failure.isEmpty()) {
        ui->StatusBar1->setText(ListView::notRefreshedText());
        Dialogs::unexpectedError(failure);
        return;
    }
    // The total comes from the loaded entries, so it reflects the database rather than edits made
    // since the last load.
    ui->StatusBar1->setText(statusText(int(entries.size())) + QStringLiteral(" / Koszt: ") +
                            format::money(repairs::total(entries), repairs::CostPattern));
}

void TF_sprzet_naprawa::OdswiezClick()
{
    // A refresh during editing is ignored, because reloading would renumber the rows that item
    // points into.
    if (editing())
        return;
    BusyCursor busy;
    laduj_naprawy();
}

void TF_sprzet_naprawa::showCount()
{
    ui->StatusBar1->setText(statusText(ui->Lista->topLevelItemCount()));
}

void TF_sprzet_naprawa::tellCount()
{
    accessible::say(ui->Lista, ui->StatusBar1->text());
}

// --- the edit panel -----------------------------------------------------------------------------------

void TF_sprzet_naprawa::openPanel()
{
    // Both typing markers are cleared, so entryTyped starts from false at each opening.
    m_typed = false;
    ui->Memo1->document()->setModified(false);
    // With the list and toolbar disabled, New, Edit and Delete cannot change flaga, id or item
    // while an entry is open; each also checks editing().
    ui->Lista->setEnabled(false);
    ui->ToolBar1->setEnabled(false);
    ui->Panel_G->show();
    ui->Rodzaj->setFocus();
}

void TF_sprzet_naprawa::closePanel()
{
    m_typed = false;
    ui->Lista->setEnabled(true);
    ui->ToolBar1->setEnabled(true);
    ui->Panel_G->hide();
    ui->Lista->setFocus();
}

void TF_sprzet_naprawa::NowyClick()
{
    if (editing() || !equipment::mayAdd())
        return;
    flaga = Entry::New;
    // A new entry has no id and no row, so fromWidgets writes id 0.
    id.reset();
    item.reset();
    ui->Rodzaj->clear();
    ui->koszt->setText(QStringLiteral("0,00"));
    ui->ch1->setChecked(false);
    // setChecked emits toggled only when the state changes, so the call is made directly to keep
    // the guarantee date's visibility in step.
    ch1Click();
    ui->Memo1->clear();
    // The pickers keep the dates last used.
    openPanel();
}

void TF_sprzet_naprawa::EdytujClick()
{
    // value(0) gives null when nothing is selected.
    QTreeWidgetItem* row = ui->Lista->selectedItems().value(0);
    if (editing() || !row || !equipment::mayEdit())
        return;
    const bool guarantee = row->text(GuaranteeColumn) == Yes;
    const QDate date = cellDate(row->text(DateColumn));
    // Without a guarantee, today's date is used only so that the check below passes; Data_gw then
    // keeps its last date, since it is set only for a guarantee.
    const QDate guaranteeDate = guarantee ? cellDate(row->text(GuaranteeDateColumn)) : QDate::currentDate();
    // A row with an unreadable date is refused before any panel field changes; the message names
    // the date of the service first, then the guarantee date.
    if (!date.isValid() || !guaranteeDate.isValid()) {
        const QString wrong = !date.isValid() ? row->text(DateColumn) : row->text(GuaranteeDateColumn);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędna data..."),
                            QStringLiteral("Data \"") + wrong +
                                QStringLiteral("\" tej pozycji nie jest poprawną datą."));
        return;
    }
    flaga = Entry::Edit;
    // item keeps the row's index at opening; OKClick compares the id again before writing into
    // that row.
    id = row->text(IdColumn).trimmed().toInt();
    item = ui->Lista->indexOfTopLevelItem(row);
    ui->Rodzaj->setText(row->text(KindColumn));
    ui->koszt->setText(row->text(CostColumn).trimmed());
    ui->Data_zd->setDate(date);
    ui->ch1->setChecked(guarantee);
    if (guarantee)
        ui->Data_gw->setDate(guaranteeDate);
    ch1Click();
    ui->Memo1->setPlainText(row->text(NoteColumn));
    openPanel();
}

void TF_sprzet_naprawa::ch1Click()
{
    const bool on = ui->ch1->isChecked();
    ui->et_gw->setVisible(on);
    ui->Data_gw->setVisible(on);
}

void TF_sprzet_naprawa::AnulujClick()
{
    closePanel();
}

std::optional<qint64> TF_sprzet_naprawa::checkedCost()
{
    QString typed = ui->koszt->text();
    // Ordinary and no-break spaces are stripped, so a cost copied from the list with its digit
    // grouping still parses.
    typed.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    const std::optional<qint64> cost = repairs::cost(typed);
    // The limit is checked on the absolute value, so it applies to negative costs as well.
    if (!cost || qAbs(*cost) > repairs::MaxKoszt) {
        // On failure the field shows the input without blanks and takes the focus, and the panel
        // stays open.
        ui->koszt->setText(typed);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                            !cost ? QStringLiteral("Wpisano błędną nienumeryczną warość w polu [Koszt]") +
                                        format::CRLF + QStringLiteral("Wpisz kwotę, np. 1234,50")
                                  : QStringLiteral("Koszt nie może przekraczać 9 999 999 999,99"));
        ui->koszt->setFocus();
        return std::nullopt;
    }
    // The input shows the cost as it is saved: without blanks, with the decimal comma.
    typed.replace(QLatin1Char('.'), QLatin1Char(','));
    ui->koszt->setText(typed.isEmpty() ? QStringLiteral("0,00") : typed);
    return cost;
}

Naprawa TF_sprzet_naprawa::fromWidgets(qint64 cost) const
{
    Naprawa r;
    r.NIP_ID = state().NIP_ID;
    r.id = id.value_or(0);
    r.id_sprzet = itemId();
    r.Data_rej = dateText(ui->Data_zd->date());
    r.Rodzaj = ui->Rodzaj->text();
    r.Koszt = cost;
    r.Czy_gwarancja = ui->ch1->isChecked() ? 1 : 0;
    // The guarantee date is written even when unchecked; writeRow shows "-" for it.
    r.Data_gwarancji = dateText(ui->Data_gw->date());
    r.Notatka = ui->Memo1->toPlainText();
    // Rok takes the first four characters of today's date as format::Date writes it, which is the
    // date of saving, not Data_rej.
    r.Rok = dateText(QDate::currentDate()).left(4).trimmed();
    return r;
}

void TF_sprzet_naprawa::OKClick()
{
    // OK with the panel closed does nothing.
    if (!editing())
        return;
    if (ui->Rodzaj->text().trimmed().isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz rodzaj..."),
                            QStringLiteral("Pole: [Rodzaj...] nie może być puste"));
        ui->Rodzaj->setFocus();
        return;
    }
    const bool isNew = flaga == Entry::New;
    // Without the right for this action, OK returns without a message and the panel stays open.
    if (!(isNew ? equipment::mayAdd() : equipment::mayEdit()))
        return;
    const std::optional<qint64> cost = checkedCost();
    if (!cost)
        return;
    Naprawa r = fromWidgets(*cost);

    bool written = false;
    QString failure;
    {
        BusyCursor busy;
        try {
            RepairStore store;
            // A false result without an exception is reported below as the item, or the entry,
            // having been removed.
            written = isNew ? store.insert(r) : store.update(r);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    // Whatever kept the entry from being written, the panel stays open with the input.
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu! ") + failure);
        return;
    }
    if (!written) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            isNew ? QStringLiteral("Wybrany sprzęt został usunięty z bazy")
                                  : QStringLiteral("Wybrana pozycja została usunięta z bazy"));
        return;
    }

    closePanel();
    // A new entry reloads the whole list, then selects the row whose id equals r.id.
    if (isNew) {
        laduj_naprawy();
        showCount();
        for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = ui->Lista->topLevelItem(i);
            if (row->text(IdColumn) == QString::number(r.id))
                ui->Lista->setCurrentItem(row);
        }
        tellCount();
        return;
    }
    // The edited row shows the input; the status keeps its sum until the list is loaded again.
    QTreeWidgetItem* row = item ? ui->Lista->topLevelItem(*item) : nullptr;
    if (row && row->text(IdColumn) == QString::number(r.id))
        writeRow(row, r, ui->koszt->text());
}

// --- delete, export, close ------------------------------------------------------------------------

void TF_sprzet_naprawa::UsunClick()
{
    QTreeWidgetItem* row = ui->Lista->selectedItems().value(0);
    if (editing() || !row || !equipment::mayDelete())
        return;
    const bool yes = Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                              QStringLiteral("Czy napewno czcesz na stałe usunąć wpis?"), 4,
                                              Dialogs::OpensOn::No) == 1;
    if (yes) {
        const QString rowId = row->text(IdColumn).trimmed();
        bool removed = true;
        QString failure;
        // A row with no id is dropped from the list without touching the database; removed stays
        // true, so no warning is shown.
        if (!rowId.isEmpty()) {
            BusyCursor busy;
            try {
                removed = RepairStore().remove(state().NIP_ID, rowId.toInt());
            } catch (const DbError& e) {
                failure = describeDbError(e);
            }
        }
        if (!failure.isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                                QStringLiteral("Błąd usuwania! ") + failure);
        } else {
            // When remove finds nothing to delete, the clerk is told, and the row is still dropped
            // from the list.
            if (!removed)
                Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                                    QStringLiteral("Wybrana pozycja została już usunięta z bazy"));
            delete row;
        }
    }
    // The count is shown even after a refusal, but screen readers are told only after a confirmed
    // deletion.
    showCount();
    if (yes)
        tellCount();
}

void TF_sprzet_naprawa::EksportClick()
{
    if (ui->Lista->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta"));
        return;
    }
    // The export is headed with the window caption, that is, the item's name and model.
    TF_Export::showFor(this, ListTable::of(ui->Lista), windowTitle());
}

void TF_sprzet_naprawa::ZamknijClick()
{
    reject();
}

void TF_sprzet_naprawa::reject()
{
    if (entryTyped() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_sprzet_naprawa::done(int r)
{
    // done ends every way out of the dialog, so a pending load cannot run after it closes, and the
    // wait cursor is never left on.
    m_timer.stop();
    restoreCursor();
    QDialog::done(r);
}

void TF_sprzet_naprawa::PopupMenu1Popup(const QPoint& pos)
{
    const bool hasRow = !ui->Lista->selectedItems().isEmpty();
    ui->Edytuj1->setEnabled(hasRow);
    ui->Usun1->setEnabled(hasRow);
    ui->PopupMenu1->popup(ui->Lista->viewport()->mapToGlobal(pos));
}

// --- keys and field aids ---------------------------------------------------------------------------

void TF_sprzet_naprawa::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape outside editing closes the window through reject, which also asks about typing;
        // while editing it cancels the panel, asking first only when something was typed.
        if (!editing())
            reject();
        else if (!entryTyped() || unsaved_typing::mayThrowAway())
            AnulujClick();
        return;
    }
    // Enter belongs to the focused field, never to a default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool TF_sprzet_naprawa::eventFilter(QObject* watched, QEvent* e)
{
    // On the list, Enter edits and Delete deletes; both are consumed so the list does not act on
    // them too.
    if (watched == ui->Lista) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EdytujClick();
                return true;
            }
            if (key == Qt::Key_Delete) {
                UsunClick();
                return true;
            }
        }
        return QDialog::eventFilter(watched, e);
    }
    // Leaving the window for a message box or a popup is not leaving the field.
    if (field_aids::ownFocusChange(e)) {
        const bool in = e->type() == QEvent::FocusIn;
        // The memo gets the tooltip background colour and the one-line fields FocusYellow; each
        // goes back to white when the focus leaves.
        const QColor focused =
            watched == ui->Memo1 ? QApplication::palette().color(QPalette::ToolTipBase) : FocusYellow;
        // watched is one of the widgets the constructor registered, so the cast to QWidget holds.
        setColour(static_cast<QWidget*>(watched), QPalette::Base, in ? focused : White);
    }
    return QDialog::eventFilter(watched, e);
}

// --- the opener ----------------------------------------------------------------------------------------

void openRepairs(QWidget* owner, int itemId, const QString& name, const QString& model)
{
    // A locked module shows nothing of its records.
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    // The window lives on the stack and is destroyed when exec returns.
    TF_sprzet_naprawa window(owner);
    window.setItem(itemId);
    window.setWindowTitle(repairsCaption(name, model));
    window.exec();
}
