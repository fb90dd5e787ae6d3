/*
 * Edits one referral in a dialog: it writes a new one for a member, or changes the date and the
 * document and invoice numbers of a listed one. prepareNew or prepareEdit must run before the
 * dialog is shown; they set the mode (flaga), the caller kind (forma), the referral id and the
 * caller's row (Item), and fill the widgets. ZapiszClick builds a Skierowanie from the widgets and
 * hands it to ReferralStore add or change. A database error or a vanished record is reported and
 * the dialog stays open; a written record goes to followCaller, which updates the caller's list,
 * and then the dialog accepts. reject consults the unsaved_typing Watch, and the event filter
 * colours the two number fields and their labels on focus.
 */
#include "Frm_Skierowanie_edit.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "Helpers.h"
#include "ReferralHistory.h"
#include "ReferralStore.h"
#include "ReferralsPage.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Skierowanie_edit.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QScreen>
#include <QTime>

using namespace colours;

namespace {

// A list's date as the picker takes it; a text that is no date shows today.
QDate dateOf(const QString& text)
{
    // The trimmed text goes through Konwertuj_date first, and the result is then parsed in
    // format::Date.
    const QDate date = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    return date.isValid() ? date : QDate::currentDate();
}

// The history tab that owns the dialog.
ReferralHistory* historyOf(QObject* dialog)
{
    // Starts at the dialog's parent and climbs the parent chain, so the nearest ReferralHistory
    // ancestor wins. A dialog with no such ancestor gets nullptr, and followCaller then leaves the
    // history alone.
    for (QObject* o = dialog->parent(); o; o = o->parent()) {
        if (auto* history = qobject_cast<ReferralHistory*>(o))
            return history;
    }
    return nullptr;
}

} // namespace

TF_Skierowanie_edit::TF_Skierowanie_edit(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Skierowanie_edit>())
{
    ui->setupUi(this);
    // With CustomizeWindowHint and only a title hint, the title bar shows no close button; Escape
    // still reaches reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setColour(ui->nazwisko, QPalette::Window, QColor(192, 192, 192));
    // Only these two fields get the filter, and labelOf maps only them to their labels.
    for (QLineEdit* field : {ui->Dokument, ui->Faktura})
        field->installEventFilter(this);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Skierowanie_edit::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Skierowanie_edit::AnulujClick);
    // The Watch is parented to the dialog, so Qt deletes it together with the dialog; reject asks
    // it whether anything was typed.
    m_typing = new unsaved_typing::Watch(this);
}

TF_Skierowanie_edit::~TF_Skierowanie_edit() = default;

void TF_Skierowanie_edit::prepareNew(int memberId, const QString& surname, const QString& firstName)
{
    // ZapiszClick copies the member id and the name parts into a new record, so they must be set
    // here.
    m_memberId = memberId;
    m_surname = surname;
    m_firstName = firstName;
    setWindowTitle(QStringLiteral("Nowe skierowania na badania"));
    flaga = Entry::New;
    forma = Caller::Member;
    // A new referral has no stored id and no row in any list yet, hence the empty id and row -1.
    id.reset();
    Item = -1;
    ui->cmb_typ->setEnabled(true);
    ui->cmb_typ->setCurrentIndex(0);
    ui->nazwisko->setText(surname + QLatin1Char(' ') + firstName);
    ui->Data->setDate(QDate::currentDate());
    ui->Dokument->clear();
    ui->Faktura->clear();
}

void TF_Skierowanie_edit::prepareEdit(Caller caller, int referralId, int row, const QString& typeText,
                                      const QString& name, const QString& date, const QString& document,
                                      const QString& invoice)
{
    setWindowTitle(QStringLiteral("Edycja skierowania na badania"));
    flaga = Entry::Edit;
    forma = caller;
    id = referralId;
    Item = row;
    // referral::typeOfText turns the row's kind text into a combo index. The combo is disabled
    // because the edit branch of ZapiszClick never copies Typ.
    ui->cmb_typ->setCurrentIndex(referral::typeOfText(typeText));
    ui->cmb_typ->setEnabled(false);
    ui->nazwisko->setText(name);
    // An unreadable date text shows today, so saving without a change would store today's date.
    ui->Data->setDate(dateOf(date));
    ui->Dokument->setText(document);
    ui->Faktura->setText(invoice);
}

void TF_Skierowanie_edit::ZapiszClick()
{
    const bool isNew = flaga == Entry::New;
    Skierowanie r;
    r.NIP_ID = state().NIP_ID;
    r.Data = ui->Data->date().toString(format::Date);
    r.Rok = ui->Data->date().year();
    r.Nr_dokumentu = ui->Dokument->text().trimmed();
    r.Nr_faktury = ui->Faktura->text().trimmed();
    // Refused is the starting value, so any outcome that is neither Written nor Gone just returns
    // with the dialog open.
    referral::Outcome outcome = referral::Outcome::Refused;
    QString failure;
    {
        // The braces limit the busy cursor to the store call, so it is gone before any message box
        // appears.
        BusyCursor busy;
        try {
            if (isNew) {
                r.id_czlonek = m_memberId;
                r.Nazwisko = m_surname;
                r.Imie = m_firstName;
                // Only a new record gets a time and a kind; the time is the clock's time at the
                // save.
                r.Godz = QTime::currentTime().toString(format::Time);
                r.Typ = ui->cmb_typ->currentIndex();
                outcome = ReferralStore().add(r);
            } else {
                // In edit mode id holds the referral from prepareEdit; value_or(0) is used only if
                // it is empty.
                r.id = id.value_or(0);
                outcome = ReferralStore().change(r);
            }
        } catch (const DbError& e) {
            // The error text is kept and shown after the busy cursor's scope ends.
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu! ") + failure);
        return;
    }
    if (outcome == referral::Outcome::Gone) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane skierowanie zostało usunięte z bazy"));
        return;
    }
    if (outcome != referral::Outcome::Written)
        return;
    // The caller's list is updated before accept, so it already shows the saved values when the
    // caller regains control.
    followCaller(r);
    accept();
}

void TF_Skierowanie_edit::followCaller(const Skierowanie& r)
{
    ReferralHistory* history = historyOf(this);
    // A new referral has no row to rewrite, so the history tab is reloaded through odswiezClick
    // instead.
    if (flaga == Entry::New) {
        if (history)
            history->odswiezClick();
        return;
    }
    const int row = Item;
    // A Page caller gets its row from the main window's referrals page, and a Member caller from
    // the history tab. If that page or tab cannot be found, nothing is rewritten.
    if (forma == Caller::Page) {
        if (Shell* shell = Shell::get()) {
            if (auto* page = shell->page<ReferralsPage>())
                page->writeRow(row, r);
        }
    } else if (history) {
        history->writeRow(row, r);
    }
}

void TF_Skierowanie_edit::AnulujClick()
{
    // done(Rejected) bypasses the reject override, so no question about discarding the typing is
    // asked.
    done(QDialog::Rejected);
}

void TF_Skierowanie_edit::reject()
{
    // The question appears only when the Watch reports typing; a "no" keeps the dialog open.
    if (m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Skierowanie_edit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example restoring a minimised
    // window. Only the program's own show recentres the dialog on the screen's available area.
    if (!e->spontaneous() && screen())
        move(screen()->availableGeometry().center() - rect().center());
}

QLabel* TF_Skierowanie_edit::labelOf(QLineEdit* field) const
{
    // Any field other than Dokument maps to Faktura's label; the filter is installed on these two
    // fields only.
    return field == ui->Dokument ? ui->et_Dokument : ui->et_Faktura;
}

bool TF_Skierowanie_edit::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the window for a message box or a popup is not leaving the field.
    if (field_aids::ownFocusChange(e)) {
        // The filter is installed only on Dokument and Faktura, so watched is one of those line
        // edits.
        auto* field = static_cast<QLineEdit*>(watched);
        const bool in = e->type() == QEvent::FocusIn;
        // On focus the field takes the tooltip background; on leaving it takes the window colour
        // again.
        setColour(field, QPalette::Base,
                  in ? QApplication::palette().color(QPalette::ToolTipBase) : windowColour());
        setColour(labelOf(field), QPalette::WindowText, in ? Blue : Black);
    }
    // The event is always passed on and never consumed here.
    return QDialog::eventFilter(watched, e);
}
