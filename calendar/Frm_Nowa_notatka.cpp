/*
 * Creates or edits the one note of a day for the active unit and, after a save, brings the
 * calendar grid and the reminder list up to date. A caller calls prepare first; the first show
 * then runs FormActivate, which loads an existing note, titles the window, names the weekday from
 * the calendar column and sets the reminder switch. The switch keeps its state only in the panel
 * itself, in its text and frame shadow, and reminderSwitch reads it back from there. ZapiszClick
 * stores the note through NoteStore with a SaveGuard and closes only when the store did not
 * decline.
 */
#include "Frm_Nowa_notatka.h"

#include "BusyCursor.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Kalendarium.h"
#include "ReminderList.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Nowa_notatka.h"

#include <QKeyEvent>

using namespace calendar;

namespace {

// Typing stops at this many characters.
constexpr int MaxLength = 300;
// Beyond this a stored text is shown but not edited.
constexpr int GuardLength = 501;

// This text is also how reminderSwitch recognises the unavailable state.
const QString NotAvailableText = QStringLiteral("Nie ustawiono Przypominania");

// Indexed by the calendar column, 0 to 6; a column outside that range gets no weekday suffix.
const char* const DayNames[] = {" - [PONIEDZIAŁEK]", " - [WTOREK]", " - [ŚRODA]",    " - [CZWARTEK]",
                                " - [PIĄTEK]",       " - [SOBOTA]", " - [NIEDZIELA]"};

} // namespace

TF_Nowa_notatka::TF_Nowa_notatka(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Nowa_notatka>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->usun->hide();
    // No priority is chosen until FormActivate picks one; ZapiszClick turns -1 into 0.
    ui->cmb_prio->setCurrentIndex(-1);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowa_notatka::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->przypom, &TogglePanel::clicked, this, &TF_Nowa_notatka::przypomClick);
    // Typing stops at the maximum; a longer stored text stays as it is.
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, [this, last = QString()]() mutable {
        const QString text = ui->Memo1->toPlainText();
        // Cuts only when the text is over the maximum and has grown. Example: last is 300
        // characters and a paste makes 320, so it is cut to max(300, 300) = 300; if last was
        // already 310, one more character gives 311 and it is cut back to 310.
        if (text.size() > MaxLength && text.size() > last.size()) {
            // Without the blocker, setPlainText would run this handler again.
            const QSignalBlocker block(ui->Memo1);
            ui->Memo1->setPlainText(text.left(qMax<qsizetype>(MaxLength, last.size())));
            // setPlainText puts the cursor at the start, so it goes back to the end for further
            // typing.
            ui->Memo1->moveCursor(QTextCursor::End);
        }
        // last takes the text as kept, so the next change is compared with the cut text.
        last = ui->Memo1->toPlainText();
    });
    ui->Memo1->installEventFilter(this);
    setSwitch(Switch::Off);
}

TF_Nowa_notatka::~TF_Nowa_notatka() = default;

void TF_Nowa_notatka::disableDelete()
{
    ui->usun->setEnabled(false);
}

// Only stores the values; FormActivate reads them on the first show, so prepare has to come before
// the dialog is shown.
void TF_Nowa_notatka::prepare(const QString& date, Entry flaga, std::optional<int> column,
                              std::optional<int> row, const QString& day)
{
    Data = date;
    Flaga = flaga;
    aCol = column;
    ARow = row;
    SG_Liczba = day;
}

void TF_Nowa_notatka::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormActivate runs once, so showing the dialog again does not reload the note over what was
    // typed.
    if (!m_prepared) {
        m_prepared = true;
        FormActivate();
    }
}

void TF_Nowa_notatka::FormActivate()
{
    QString suffix;
    if (aCol && *aCol >= 0 && *aCol < 7)
        suffix = QString::fromUtf8(DayNames[*aCol]);
    // Without a calendar column there is no cell to update, so saving is switched off.
    ui->Zapisz->setEnabled(aCol.has_value());
    // A fresh Note, so an edit whose note is missing saves a default note for this day.
    m_note = Note{};
    m_note.Data = Data.trimmed();
    if (Flaga == Entry::Edit) {
        BusyCursor busy;
        Laduj_Notatke();
        setWindowTitle(QStringLiteral("Edycja notatki..."));
        ui->Panel1->setText(QStringLiteral("Notatka z dnia: ") + Data + suffix);
    } else {
        setWindowTitle(QStringLiteral("Nowa notatka..."));
        ui->Panel1->setText(QStringLiteral("Nowa notatka na dzień: ") + Data + suffix);
        // A new note starts with priority index 0.
        ui->cmb_prio->setCurrentIndex(0);
    }
    // With Ile_dni at 0 reminders are unavailable; otherwise the switch follows the loaded
    // Czy_przypominaj, which stays 0 for a new note.
    if (state().Ile_dni == 0)
        setSwitch(Switch::NotAvailable);
    else
        setSwitch(m_Czy_przypominaj == 1 ? Switch::On : Switch::Off, true);
}

void TF_Nowa_notatka::Laduj_Notatke()
{
    const std::optional<Note> stored = NoteStore().load(state().NIP_ID, Data.trimmed());
    // No stored note: noteMissing() reports it, and the fields stay empty.
    if (!stored) {
        m_missing = true;
        return;
    }
    m_note = *stored;
    ui->Memo1->setPlainText(stored->Notatka);
    // A stored priority of 1 selects index 1; any other value selects 0.
    ui->cmb_prio->setCurrentIndex(stored->Priorytet == 1 ? 1 : 0);
    m_Czy_przypominaj = stored->Czy_przypominaj;
}

TF_Nowa_notatka::Switch TF_Nowa_notatka::reminderSwitch() const
{
    if (ui->przypom->text() == NotAvailableText)
        return Switch::NotAvailable;
    return ui->przypom->frameShadow() == QFrame::Sunken ? Switch::On : Switch::Off;
}

void TF_Nowa_notatka::setSwitch(Switch s, bool onOpening)
{
    switch (s) {
    case Switch::On:
        // The opening text has a leading space; reminderSwitch reads only the shadow for On, so
        // both texts count as On.
        ui->przypom->setText(onOpening ? QStringLiteral(" Przypominaj notatkę - TAK")
                                       : QStringLiteral("Przypominaj notatkę - TAK"));
        ui->przypom->setFrameShadow(QFrame::Sunken);
        ui->przypom->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
        break;
    case Switch::Off:
        ui->przypom->setText(QStringLiteral("Przypominaj notatkę - NIE"));
        ui->przypom->setFrameShadow(QFrame::Raised);
        ui->przypom->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
        break;
    case Switch::NotAvailable:
        ui->przypom->setText(NotAvailableText);
        ui->przypom->setFrameShadow(QFrame::Raised);
        ui->przypom->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
        break;
    }
    ui->przypom->stateShown();
}

void TF_Nowa_notatka::przypomClick()
{
    const Switch now = reminderSwitch();
    // The unavailable state cannot be toggled.
    if (now == Switch::NotAvailable)
        return;
    setSwitch(now == Switch::On ? Switch::Off : Switch::On);
}

void TF_Nowa_notatka::Memo1KeyPress()
{
    // Runs on each key press in the memo: over 501 characters it becomes read-only, and since it
    // can then no longer be shortened by typing, it stays so.
    ui->Memo1->setReadOnly(ui->Memo1->toPlainText().size() > GuardLength);
}

void TF_Nowa_notatka::ZapiszClick()
{
    const QString text = ui->Memo1->toPlainText();
    // Whitespace-only text counts as empty.
    if (text.trimmed().isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz notatkę..."),
                            QStringLiteral("Nie mam czego zapisać. Notatka jest pusta"));
        ui->Memo1->setFocus();
        return;
    }
    const Switch reminder = reminderSwitch();
    m_note.Data = Data.trimmed();
    m_note.Notatka = text;
    m_note.Czy_przypominaj = reminder == Switch::On ? 1 : 0;
    // qMax turns index -1 (nothing chosen) into priority 0.
    m_note.Priorytet = qMax(0, ui->cmb_prio->currentIndex());
    NoteStore::Outcome outcome = NoteStore::Outcome::Declined;
    try {
        BusyCursor busy;
        outcome = NoteStore().save(state().NIP_ID, m_note, m_guard);
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e));
        return;
    }
    // A declined save returns silently and the dialog stays open with the typed note.
    if (outcome == NoteStore::Outcome::Declined)
        return;
    m_saved = true;
    m_missing = false;

    // The grid is updated only while the calendar is open; without a row, -1 and -1 are passed for
    // the cell.
    if (F_Kalendarium && aCol) {
        const bool cell = ARow.has_value();
        F_Kalendarium->noteStored(m_note.Data, text, cell ? *aCol : -1, cell ? *ARow : -1, SG_Liczba);
    }
    // The reminder search runs only when reminders are available and a desktop page exists; its
    // DbError is shown, but the dialog still closes, since the note is already stored.
    if (reminder != Switch::NotAvailable) {
        if (DesktopPage* desktop = Shell::get() ? Shell::get()->page<DesktopPage>() : nullptr) {
            try {
                reminders::Szukaj_przypomnien(desktop);
            } catch (const DbError& e) {
                Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."),
                                    describeDbError(e));
            }
        }
    }
    accept();
}

void TF_Nowa_notatka::reject()
{
    // Loading a note leaves its text unmodified; only the clerk's typing modifies it.
    if (ui->Memo1->document()->isModified() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Nowa_notatka::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TF_Nowa_notatka::eventFilter(QObject* watched, QEvent* e)
{
    // The filter only watches key presses and passes on the base result, so the memo still gets
    // every key.
    if (watched == ui->Memo1 && e->type() == QEvent::KeyPress)
        Memo1KeyPress();
    return QDialog::eventFilter(watched, e);
}
