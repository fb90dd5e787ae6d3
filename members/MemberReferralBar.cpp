/*
 * Prints a referral for the member shown in the editor. When ch_badania is checked, it first
 * records the printout in the referral store. The id and person callbacks from setMember are
 * called without a check, so they must be set before the print button is used. The chosen template
 * index goes to the working state's Ostatni_szablon on every combo change and through
 * rememberTemplate, and the constructor restores it.
 */
#include "MemberReferralBar.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "Records.h"
#include "ReferralDocuments.h"
#include "ReferralStore.h"
#include "WorkingState.h"
#include "ui_MemberReferralBar.h"

#include <QTime>

MemberReferralBar::MemberReferralBar(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MemberReferralBar>())
{
    ui->setupUi(this);
    // The index is restored before the combo is connected, so restoring does not write the state
    // back.
    ui->cmb_szab->setCurrentIndex(state().Ostatni_szablon);
    connect(ui->drukuj_skierowanie, &QPushButton::clicked, this, &MemberReferralBar::drukuj_skierowanieClick);
    connect(ui->cmb_szab, &QComboBox::currentIndexChanged, this, &MemberReferralBar::cmb_szabChange);
}

MemberReferralBar::~MemberReferralBar() = default;

void MemberReferralBar::setMember(std::function<int()> id, std::function<referral::Person()> person)
{
    m_id = std::move(id);
    m_person = std::move(person);
}

void MemberReferralBar::setPrintEnabled(bool on)
{
    ui->drukuj_skierowanie->setEnabled(on);
}

void MemberReferralBar::rememberTemplate()
{
    state().Ostatni_szablon = ui->cmb_szab->currentIndex();
}

void MemberReferralBar::drukuj_skierowanieClick()
{
    const int chosen = ui->cmb_szab->currentIndex();
    // -1 means the combo has no choice, and nothing happens.
    if (chosen < 0)
        return;
    // The template follows the combo position, so the combo's items must follow the enum order.
    const auto t = referral::Template(chosen);
    if (ui->ch_badania->isChecked()) {
        referral::Outcome recorded = referral::Outcome::Refused;
        QString failure;
        try {
            // The busy cursor lives only inside the try block. It is gone before the error box
            // opens, because the message is kept and shown after the block.
            BusyCursor busy;
            recorded = Zapisz_Skierowanie(t);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
        if (!failure.isEmpty()) {
            Dialogs::messageBox(window(), QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                                QStringLiteral("Błąd zapisu! ") + failure);
            return;
        }
        // The user asked for the printout to be recorded: without the right to record it, nothing
        // is printed either (clearing the box prints without a record).
        if (recorded == referral::Outcome::Refused)
            return;
    }
    try {
        // Built from the chosen template, the person as the editor shows it now, the sender taken
        // from the working state, and today's date. Only runtime_error is turned into an error
        // box.
        Documents::Drukuj_HTML(
            referral::document(t, m_person(), referral::senderOfState(), QDate::currentDate()),
            imprimo::PreviewLandscape);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(window(), QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

referral::Outcome MemberReferralBar::Zapisz_Skierowanie(referral::Template t)
{
    const referral::Person person = m_person();
    Skierowanie r;
    r.NIP_ID = state().NIP_ID;
    r.id_czlonek = m_id();
    r.Nazwisko = person.surname;
    r.Imie = person.firstName;
    // The year of the computer's date, next to the server's date.
    r.Data = state().Data_serwera;
    r.Rok = QDate::currentDate().year();
    r.Godz = QTime::currentTime().toString(format::Time);
    r.Typ = referral::typeOf(t);
    // The returned outcome decides whether printing goes on.
    return ReferralStore().recordPrinted(r);
}

void MemberReferralBar::cmb_szabChange(int index)
{
    state().Ostatni_szablon = index;
}
