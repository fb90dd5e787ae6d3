// The unit editor's saves: registering the account, editing it, creating a unit and editing one,
// each a write of its own, and what the form shows when a save made elsewhere or a deleted row
// stops it.
#include "Frm_Jednostka.h"

#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Jednostki_OSP.h"
#include "Helpers.h"
#include "LocalWrite.h"
#include "Passwords.h"
#include "Records.h"
#include "Rights.h"
#include "UnitSwitch.h"
#include "Users.h"
#include "WorkingState.h"
#include "ui_Frm_Jednostka.h"

#include <QTime>

#include <array>

namespace {

constexpr auto ModeAccount = TF_Jednostka::Mode::Account;
const QString SaveErrorCaption = QStringLiteral("Błąd zapisu nowego rekordu");

// The fifteen rights of the working state, put back when a save that changed them is undone.
class RightsSnapshot
{
public:
    explicit RightsSnapshot(WorkingState* f) : m_form(f)
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = *fields()[i];
    }
    void restore() const
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            *fields()[i] = m_values[i];
    }
    users::Rights rights() const
    {
        users::Rights r;
        const auto& v = m_values;
        r.Cz_Add = v[0], r.Cz_Edt = v[1], r.Cz_Del = v[2], r.Cz_RO = v[3], r.Cz_LOCK = v[4];
        r.Ak_Add = v[5], r.Ak_Edt = v[6], r.Ak_Del = v[7], r.Ak_RO = v[8], r.Ak_LOCK = v[9];
        r.Sp_Add = v[10], r.Sp_Edt = v[11], r.Sp_Del = v[12], r.Sp_RO = v[13], r.Sp_LOCK = v[14];
        return r;
    }

private:
    std::array<int*, 15> fields() const
    {
        WorkingState& f = *m_form;
        return {&f.Cz_Add, &f.Cz_Edt,  &f.Cz_Del, &f.Cz_RO,  &f.Cz_LOCK, &f.Ak_Add, &f.Ak_Edt, &f.Ak_Del,
                &f.Ak_RO,  &f.Ak_LOCK, &f.Sp_Add, &f.Sp_Edt, &f.Sp_Del,  &f.Sp_RO,  &f.Sp_LOCK};
    }
    WorkingState* m_form;
    std::array<int, 15> m_values{};
};

} // namespace

void TF_Jednostka::showSaveError(const QString& caption, const QString& error)
{
    Dialogs::messageBox(this, QMessageBox::Critical, caption,
                        QStringLiteral("Błąd zapisu! ") + format::CRLF + error);
}

void TF_Jednostka::showSaveError(const std::exception& e)
{
    if (dynamic_cast<const LocalFileError*>(&e)) {
        Komunikat_brak_zapisu(LocalWrite::path());
        return;
    }
    const auto* dbError = dynamic_cast<const DbError*>(&e);
    showSaveError(SaveErrorCaption, dbError ? describeDbError(*dbError) : QString::fromUtf8(e.what()));
}

void TF_Jednostka::saveRegistration()
{
    WorkingState* f = &state();
    const unit_store::Details d = fromWidgets();
    const QString previousHead = f->HEAD_ID;
    const RightsSnapshot rights(f);
    int newId = -1;
    try {
        BusyCursor busy;
        // The local file is the installation's only record of its account: one it cannot take
        // stops the registration before the server has an account nobody can reach.
        LocalWrite local;
        const QString hash = passwords::hash(ui->Haslo->text());
        const QString date = Konwertuj_date(get_Data_MySQL());
        const QString time = QTime::currentTime().toString(format::TimeSeconds);
        // The account row, its administrator and the id counter are one write.
        DbTransaction tx(db::hosted());
        newId = Nastepne_ID(QStringLiteral("HEAD_ID"));
        if (newId != -1) {
            unit_store::insertAccount(newId, d, hash, date, time);
            // The user writer files the administrator under the working state's account.
            f->HEAD_ID = QString::number(newId);
            Add_New_User(true, true, users::Password::ofAccount(), QString(), d.Nazwa, QStringLiteral("R"),
                         d.NIP, false);
            local.run([newId] { unit_store::storeInstallationAccount(newId); });
            tx.commit();
            local.commit();
        }
    } catch (const std::exception& e) {
        f->HEAD_ID = previousHead;
        rights.restore();
        showSaveError(e);
        return;
    }
    if (newId == -1) {
        Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
            QStringLiteral("Wystąpił błąd zapisu danych do bazy danych! Operacja zapisu została "
                           "przerwana!"));
        return;
    }
    f->Polaczono = 1;
    f->Dane_jednostki = 1;
    // Whoever registers the account is its administrator and works as one who has just logged in.
    f->Czy_admin = 1;
    f->Uzytkownik = AdministratorName;
    emit stateEvents().userChanged();
    copyAccountToState(d);
    accept();
}

void TF_Jednostka::saveAccount()
{
    // The account's address receives the temporary passwords of all its users, the administrator's
    // included: only the administrator may change it, or any other account data.
    if (!rights::admin("USER"))
        return;
    WorkingState* f = &state();
    const unit_store::Details d = fromWidgets();
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    try {
        BusyCursor busy;
        LocalWrite local;
        outcome = unit_store::updateAccount(f->HEAD_ID, m_loaded, d, [&](const QString& previousMail) {
            logMailChange(QStringLiteral("Zarządca OSP"), d.Nazwa, previousMail, d.e_mail);
            local.run([f] { unit_store::storeInstallationAccount(f->HEAD_ID.toInt()); });
        });
        if (outcome == SaveGuard::Outcome::Saved)
            local.commit();
    } catch (const std::exception& e) {
        showSaveError(e);
        return;
    }
    if (!written(outcome))
        return;
    f->Dane_jednostki = 1;
    copyAccountToState(d);
    accept();
}

bool TF_Jednostka::written(SaveGuard::Outcome outcome)
{
    switch (outcome) {
    case SaveGuard::Outcome::Saved:
        return true;
    case SaveGuard::Outcome::Declined:
        showStored();
        return false;
    case SaveGuard::Outcome::Gone:
        break;
    }
    // The input stays, for the user to keep elsewhere.
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                        kind() == ModeAccount
                            ? QStringLiteral("Wybrane konto Zarządcy OSP zostało usunięte z bazy")
                            : QStringLiteral("Wybrana Jednostka OSP została usunięta z bazy"));
    return false;
}

void TF_Jednostka::showStored()
{
    try {
        BusyCursor busy;
        if (kind() == ModeAccount) {
            if (const std::optional<unit_store::Details> a = unit_store::loadAccount(state().HEAD_ID))
                showRecord(*a, a->Nazwa);
        } else if (const std::optional<unit_store::Unit> j =
                       unit_store::loadUnit(id.value_or(0), state().HEAD_ID)) {
            showRecord(j->details, Popraw_polskie_znaki(j->details.Nazwa).trimmed());
        }
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
}

void TF_Jednostka::logMailChange(const QString& kind, const QString& owner, const QString& previous,
                                 const QString& current)
{
    if (previous.trimmed() == current.trimmed())
        return;
    // Written whatever the logging switch says, in the same transaction as the change: who moved an
    // address that passwords are mailed to must always be on record.
    Zapisz_log(kind, QStringLiteral("EDT"),
               owner + QStringLiteral(": zmiana adresu e-mail z [") + previous.trimmed() +
                   QStringLiteral("] na [") + current.trimmed() + QLatin1Char(']'));
}

void TF_Jednostka::copyAccountToState(const unit_store::Details& d)
{
    WorkingState* f = &state();
    f->accountCaption = d.Nazwa;
    f->Nazwa_konta = d.Nazwa;
    f->Adres_konta = d.Adres;
    f->Kod_konta = d.Kod;
    f->Miasto_konta = d.Miasto;
    f->Wojewodztwo = d.Wojewodztwo;
    // While a unit is active these fields describe that unit, which every write of its data uses.
    if (!f->hasUnit()) {
        f->nazwa = d.Nazwa;
        f->adres = d.Adres;
        f->miasto = d.Miasto;
        f->kod = d.Kod;
        f->mail = d.e_mail;
        f->NIP = d.NIP;
    }
    emit stateEvents().accountChanged();
}

void TF_Jednostka::saveNewUnit()
{
    if (!rights::admin("USER"))
        return;
    WorkingState* f = &state();
    const unit_store::Details d = fromWidgets();
    const QString nip = nipId();
    const QString userName = ui->Nazwa_User->text();
    const bool administrator = userName.toUpper().contains(QStringLiteral("ADMIN-OSP"));
    const QString stored = administrator ? AdministratorName : userName;
    const RightsSnapshot rights(f);
    try {
        std::optional<BusyCursor> busy(std::in_place);
        if (unit_store::nipTaken(nip)) {
            busy.reset();
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Duplikat OSP..."),
                                QStringLiteral("Wpisany NIP jest już zarejestrowany w bazie Kestrov!"));
            return;
        }
        if (Jest_User(nip, userName)) {
            busy.reset();
            Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Duplikat nazwy..."),
                                QStringLiteral("W Kestrov jest już zarejestrowany użytkownik: ") + userName);
            return;
        }
        const QString hash = passwords::hash(ui->Haslo->text());
        const QString date = Konwertuj_date(get_Data_MySQL());
        const unit_store::Switches switches{f->Pisz_logi, f->New_karta_drogowa, f->Ekwiwalent_Godz};
        // The unit and its first user are one write.
        DbTransaction tx(db::hosted());
        unit_store::insertUnit(nip, f->HEAD_ID, d, hash, date, switches);
        Add_New_User(true, administrator, users::Password::plain(ui->Haslo->text()), QString(), d.Nazwa,
                     QStringLiteral("N"), d.NIP, false, stored, rights.rights());
        tx.commit();
    } catch (const std::exception& e) {
        rights.restore();
        showSaveError(e);
        return;
    }
    // The new unit is listed; it becomes active only when the user connects it.
    if (F_Jednostki_OSP)
        F_Jednostki_OSP->Odwielist1Click();
    accept();
}

void TF_Jednostka::saveUnit()
{
    if (!rights::admin("USER"))
        return;
    WorkingState* f = &state();
    const unit_store::Details d = fromWidgets();
    const int unitId = id.value_or(0);
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    unit_store::UnitUpdate update;
    try {
        BusyCursor busy;
        outcome =
            unit_store::updateUnit(unitId, f->HEAD_ID, m_loaded, d, [&](const unit_store::UnitUpdate& u) {
                logMailChange(QStringLiteral("Jednostka OSP"), d.Nazwa, u.previousMail, d.e_mail);
                update = u;
            });
    } catch (const DbError& e) {
        showSaveError(QStringLiteral("Błąd zapisu..."), describeDbError(e));
        return;
    }
    if (!written(outcome))
        return;
    if (F_Jednostki_OSP)
        F_Jednostki_OSP->showUnitData(unitId, d.Nazwa, d.Kod + QLatin1Char(' ') + d.Miasto);
    // The header and the working state show the active unit as it is now stored.
    if (!update.NIP_ID.isEmpty() && update.NIP_ID == f->NIP_ID)
        switchUnit(update.NIP_ID);
    accept();
}
