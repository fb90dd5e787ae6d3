/*
 * Reads and writes an action together with its participant and equipment rows, stored in Akcje,
 * Akcje_czlonkowie and Akcje_sprzety and keyed by NIP_ID and the action id. The action namespace
 * holds small helpers for the add right, years and the working state's year and town lists. A new
 * action, with id 0, is inserted along with its lists in one transaction that is retried on
 * deadlock. A stored action is saved through SaveGuard: its row is updated against its Ost_Edit
 * stamp, or, when the row itself is not being written, the lists are written beside it, checked
 * against a fingerprint of the lists as loaded. Writing the lists first records the data years in
 * Archiwa, then updates stored participants and inserts new ones, then inserts only the equipment
 * not stored yet.
 */
#include "ActionStore.h"

#include "Durations.h"
#include "Format.h"
#include "Helpers.h"
#include "Records.h"
#include "Retry.h"
#include "SaveGuard.h"
#include "WorkingState.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QSqlRecord>

#include <algorithm>

namespace action {

bool mayAdd()
{
    const WorkingState& s = state();
    // Refused when Ak_LOCK or Ak_RO is non-zero or Ak_Add is zero; the user is shown the rights
    // message for "AK".
    if (s.Ak_LOCK != 0 || s.Ak_RO != 0 || s.Ak_Add == 0) {
        Not_User_Right_Message(QStringLiteral("AK"));
        return false;
    }
    return true;
}

QString yearOf(const QString& date)
{
    // The date is trimmed and parsed with format::Date. An empty or unreadable date gives an empty
    // year, which listSaved and recordYears skip.
    const QDate d = QDate::fromString(date.trimmed(), format::Date);
    return d.isValid() ? QString::number(d.year()) : QString();
}

QString logText(const QString& registerNumber, const QString& kind)
{
    // A blank register number gives the kind alone; otherwise the number is kept untrimmed, as in
    // "7 - Pożar".
    return registerNumber.trimmed().isEmpty() ? kind : registerNumber + QStringLiteral(" - ") + kind;
}

namespace {

// Adds a data year to the unit's year list once, in order; a year listed with the trailing blank of a
// year without actions loses it, since it has one now.
void listYear(const QString& year)
{
    // A reference into the shared working state, so the insert below changes the unit's list
    // itself.
    QStringList& years = state().Lista_lat;
    for (QString& y : years) {
        // Matches a year even when it carries its trailing blank, and replaces it with the bare
        // year.
        if (y.trimmed() == year) {
            y = year;
            return;
        }
    }
    // For four-digit years, text order is numeric order, so the new year goes before the first
    // later one, or at the end.
    auto at = std::find_if(years.begin(), years.end(), [&](const QString& y) { return y.trimmed() > year; });
    years.insert(at, year);
}

} // namespace

void listSaved(const Akcja& a)
{
    // Both the departure and arrival years are listed, so an action that runs past the end of a
    // year adds both years.
    for (const QString& date : {a.Data_wyjazdu, a.Data_przyjazdu}) {
        const QString year = yearOf(date);
        if (!year.isEmpty())
            listYear(year);
    }
    // The town is trimmed and compared case-insensitively; a blank town is never added, and a new
    // one is appended at the end without sorting.
    const QString town = a.Miasto.trimmed();
    QStringList& towns = state().Lista_miast;
    const bool listed = std::any_of(towns.cbegin(), towns.cend(), [&](const QString& t) {
        return t.compare(town, Qt::CaseInsensitive) == 0;
    });
    if (!town.isEmpty() && !listed)
        towns.append(town);
}

} // namespace action

namespace {

// The columns of Akcje that a save writes, in the order of the statements; NIP_ID, id, Rok,
// Data_rej and Ost_Edit are bound apart.
const QStringList ActionColumns = {QStringLiteral("Nr_ewidencyjny_akcji"),
                                   QStringLiteral("Rodzaj_akcji"),
                                   QStringLiteral("Lokalizacja"),
                                   QStringLiteral("Data_wyjazdu"),
                                   QStringLiteral("Godz_wyjazdu"),
                                   QStringLiteral("Data_przyjazdu"),
                                   QStringLiteral("Godz_przyjazdu"),
                                   QStringLiteral("Adres_zdarzenia"),
                                   QStringLiteral("Dowodca"),
                                   QStringLiteral("Kierowca"),
                                   QStringLiteral("Suma_Godzin"),
                                   QStringLiteral("Suma_Minut"),
                                   QStringLiteral("Uczestnikow"),
                                   QStringLiteral("Sprzetow"),
                                   QStringLiteral("Miasto"),
                                   QStringLiteral("Uwagi"),
                                   QStringLiteral("Woda_il"),
                                   QStringLiteral("Srodek_il"),
                                   QStringLiteral("Sorbent_il"),
                                   QStringLiteral("Sintan_il"),
                                   QStringLiteral("Blokada"),
                                   QStringLiteral("poza_rejon")};

void bindAction(Sql& q, const Akcja& a)
{
    // Must keep the order of ActionColumns, with the same 22 entries: value i is bound to ":" plus
    // column i. Adding a column means adding it to both lists at the same place.
    const QVariant values[] = {a.Nr_ewidencyjny_akcji,
                               a.Rodzaj_akcji,
                               a.Lokalizacja,
                               a.Data_wyjazdu,
                               a.Godz_wyjazdu,
                               a.Data_przyjazdu,
                               a.Godz_przyjazdu,
                               a.Adres_zdarzenia,
                               a.Dowodca,
                               a.Kierowca,
                               a.Suma_Godzin,
                               a.Suma_Minut,
                               a.Uczestnikow,
                               a.Sprzetow,
                               a.Miasto,
                               a.Uwagi,
                               a.Woda_il,
                               a.Srodek_il,
                               a.Sorbent_il,
                               a.Sintan_il,
                               a.Blokada,
                               a.poza_rejon};
    for (int i = 0; i < ActionColumns.size(); ++i)
        q.bind(QLatin1Char(':') + ActionColumns.at(i), values[i]);
}

QString text(const QVariant& v)
{
    // A NULL column reads as an empty string, not as the text of a null variant.
    return v.isNull() ? QString() : v.toString();
}

// The number of a text column that may hold anything; 0 for what is no whole number.
int wholeNumber(const QString& text)
{
    // " 12 " gives 12, while "1.5" and "" both give 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A participant's time as its own dates and times give it; where they cannot be read, the numbers
// the row shows.
durations::Duration participantDuration(const ParticipantRow& p)
{
    // Uses the span durations::between finds between the row's own dates and times. Only when it
    // gives nothing do the row's shown hours and minutes count, read through wholeNumber.
    if (const std::optional<durations::Duration> d =
            durations::between(p.departureDate, p.departureTime, p.arrivalDate, p.arrivalTime))
        return *d;
    return {wholeNumber(p.hours), wholeNumber(p.minutes)};
}

} // namespace

// --- reading ---------------------------------------------------------------------------------------

std::optional<Akcja> ActionStore::load(const QString& nip, int id) const
{
    // Columns are read by name below, so the order of this select list does not matter.
    Sql q(m_db, QStringLiteral("SELECT NIP_ID,id,Rok,Data_rej,Ost_Edit,") +
                    ActionColumns.join(QLatin1Char(',')) +
                    QStringLiteral(" FROM Akcje WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    // No row for this NIP_ID and id gives nullopt.
    if (!q.next())
        return std::nullopt;
    Akcja a;
    a.NIP_ID = text(q.value(QStringLiteral("NIP_ID")));
    a.id = q.value(QStringLiteral("id")).toInt();
    a.Rok = text(q.value(QStringLiteral("Rok")));
    a.Data_rej = text(q.value(QStringLiteral("Data_rej")));
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    // A NULL stamp stays nullopt, kept apart from an empty string, because update compares it with
    // the null-safe <=>.
    a.Ost_Edit = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    const auto s = [&](const char* column) { return text(q.value(QLatin1String(column))); };
    const auto n = [&](const char* column) { return q.value(QLatin1String(column)).toInt(); };
    const auto d = [&](const char* column) { return q.value(QLatin1String(column)).toDouble(); };
    a.Nr_ewidencyjny_akcji = s("Nr_ewidencyjny_akcji");
    a.Rodzaj_akcji = s("Rodzaj_akcji");
    a.Lokalizacja = s("Lokalizacja");
    a.Miasto = s("Miasto");
    a.Data_wyjazdu = s("Data_wyjazdu");
    a.Godz_wyjazdu = s("Godz_wyjazdu");
    a.Data_przyjazdu = s("Data_przyjazdu");
    a.Godz_przyjazdu = s("Godz_przyjazdu");
    a.Adres_zdarzenia = s("Adres_zdarzenia");
    a.Dowodca = s("Dowodca");
    a.Kierowca = s("Kierowca");
    a.Suma_Godzin = n("Suma_Godzin");
    a.Suma_Minut = n("Suma_Minut");
    a.Uczestnikow = n("Uczestnikow");
    a.Sprzetow = n("Sprzetow");
    a.Uwagi = s("Uwagi");
    a.Blokada = n("Blokada");
    a.Woda_il = d("Woda_il");
    a.Srodek_il = d("Srodek_il");
    a.Sorbent_il = d("Sorbent_il");
    a.Sintan_il = d("Sintan_il");
    a.poza_rejon = n("poza_rejon");
    return a;
}

ActionStore::StoredParticipants ActionStore::participants(const QString& nip, int actionId,
                                                          const ParticipantRow& action) const
{
    // Values are read by position 0 to 13, so the select list's order matters here.
    Sql q(m_db, QStringLiteral("SELECT id,id_czlonek,Nazwisko_Imie,Urodzony,Funkcja,Imie_ojca,Data_wyjazdu,"
                               "Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut,Sprzet,"
                               "Ekwiwalent FROM Akcje_czlonkowie WHERE NIP_ID=:nip AND id_akcji=:akcja "
                               "ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":akcja"), actionId).exec();
    StoredParticipants out;
    while (q.next()) {
        // A value the row lacks is the action's.
        const auto orAction = [&](int column, const QString& fallback) {
            const QVariant v = q.value(column);
            // A NULL or empty column takes the action's value passed in `action`.
            return v.isNull() || v.toString().isEmpty() ? fallback : v.toString();
        };
        ParticipantRow p;
        p.id = text(q.value(0));
        p.memberId = text(q.value(1));
        p.name = text(q.value(2));
        p.born = text(q.value(3));
        p.function = text(q.value(4));
        p.fatherName = text(q.value(5));
        p.departureDate = orAction(6, action.departureDate);
        p.departureTime = orAction(7, action.departureTime);
        p.arrivalDate = orAction(8, action.arrivalDate);
        p.arrivalTime = orAction(9, action.arrivalTime);
        // Without times of its own the row's duration is the action's too, whatever number it holds.
        const bool ownTimes = !q.value(6).toString().isEmpty() || !q.value(7).toString().isEmpty();
        p.hours = q.value(10).isNull() || !ownTimes ? action.hours : QString::number(q.value(10).toInt());
        p.minutes = q.value(11).isNull() || !ownTimes ? action.minutes : QString::number(q.value(11).toInt());
        p.vehicle = text(q.value(12)).trimmed();
        // Only 1 checks the allowance; any other value leaves it unchecked.
        p.allowance = q.value(13).toInt() == 1;
        const QVariant departure = q.value(6);
        // An unreadable stored departure date only raises badDates; the row is still returned with
        // that text.
        if (!departure.isNull() && !departure.toString().isEmpty() &&
            !QDate::fromString(departure.toString(), format::Date).isValid())
            out.badDates = true;
        out.rows.append(p);
    }
    return out;
}

QList<ActionEquipmentRow> ActionStore::equipment(const QString& nip, int actionId) const
{
    Sql q(m_db, QStringLiteral("SELECT id,id_sprzet,Nazwa,Typ,Model,Nr_rejestracyjny FROM Akcje_sprzety "
                               "WHERE NIP_ID=:nip AND id_akcji=:akcja ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":akcja"), actionId).exec();
    QList<ActionEquipmentRow> rows;
    while (q.next()) {
        ActionEquipmentRow e;
        e.id = text(q.value(0));
        e.itemId = text(q.value(1));
        e.name = text(q.value(2));
        e.type = text(q.value(3));
        e.model = text(q.value(4));
        e.registration = text(q.value(5));
        rows.append(e);
    }
    return rows;
}

QByteArray ActionStore::listsFingerprint(const QString& nip, int actionId) const
{
    // The hash covers the columns a save writes, plus the ids, for both lists in id order. A
    // change to a participant's name or birth date elsewhere therefore does not alter it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&](const QString& statement) {
        Sql q(m_db, statement);
        q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":akcja"), actionId).exec();
        // Every selected column is serialised, so the count is taken from the query's record.
        const int columns = q.query().record().count();
        QByteArray row;
        while (q.next()) {
            // The buffer is cleared and a new stream opened for each row, so each row's values are
            // hashed as a unit.
            row.clear();
            QDataStream out(&row, QIODevice::WriteOnly);
            for (int c = 0; c < columns; ++c)
                out << q.value(c);
            hash.addData(row);
        }
        // The two lists stay apart: a row cannot pass from one to the other unnoticed.
        hash.addData(QByteArrayView("|"));
    };
    add(QStringLiteral(
        "SELECT id,id_czlonek,Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,"
        "Suma_Minut,Sprzet,Ekwiwalent FROM Akcje_czlonkowie WHERE NIP_ID=:nip AND "
        "id_akcji=:akcja ORDER BY id"));
    add(QStringLiteral(
        "SELECT id,id_sprzet FROM Akcje_sprzety WHERE NIP_ID=:nip AND id_akcji=:akcja ORDER BY id"));
    return hash.result();
}

// --- writing ---------------------------------------------------------------------------------------

int ActionStore::insert(Akcja& a)
{
    // -1 means no id could be drawn, and nothing is written.
    const int id = Nastepne_ID(QStringLiteral("AKCJA"), m_db);
    if (id == -1)
        return -1;
    // The id, Data_rej and Rok are written into `a`, so the caller sees them after the insert.
    a.id = id;
    a.Data_rej = QDate::currentDate().toString(format::Date);
    a.Rok = action::yearOf(a.Data_wyjazdu);
    QStringList placeholders;
    for (const QString& c : ActionColumns)
        placeholders << QLatin1Char(':') + c;
    // Ost_Edit is not in this insert; the new row's stamp is whatever the table gives it.
    Sql q(m_db, QStringLiteral("INSERT INTO Akcje (NIP_ID,id,Rok,Data_rej,") +
                    ActionColumns.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (:NIP_ID,:id,:Rok,:Data_rej,") +
                    placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    bindAction(q, a);
    q.bind(QStringLiteral(":NIP_ID"), a.NIP_ID)
        .bind(QStringLiteral(":id"), a.id)
        .bind(QStringLiteral(":Rok"), a.Rok)
        .bind(QStringLiteral(":Data_rej"), a.Data_rej)
        .exec();
    return id;
}

int ActionStore::update(const Akcja& a, const std::optional<QString>& expected)
{
    QStringList sets;
    for (const QString& c : ActionColumns)
        sets << c + QStringLiteral("=:") + c;
    // `<=>` matches NULL to NULL, so an action loaded without a stamp can still be updated when
    // nullopt is expected.
    Sql q(m_db, QStringLiteral("UPDATE Akcje SET ") + sets.join(QLatin1Char(',')) +
                    QStringLiteral(",Rok=:Rok,Ost_Edit=:Ost_Edit WHERE NIP_ID=:nip AND id=:id AND "
                                   "Ost_Edit <=> :expected"));
    bindAction(q, a);
    q.bind(QStringLiteral(":Rok"), action::yearOf(a.Data_wyjazdu))
        .bind(QStringLiteral(":Ost_Edit"),
              a.Ost_Edit ? QVariant(*a.Ost_Edit) : QVariant(QMetaType::fromType<QString>()))
        .bind(QStringLiteral(":nip"), a.NIP_ID)
        .bind(QStringLiteral(":id"), a.id)
        .bind(QStringLiteral(":expected"),
              expected ? QVariant(*expected) : QVariant(QMetaType::fromType<QString>()))
        .exec();
    // 0 means no row matched the id and the expected stamp; save treats that as not written.
    return q.rowsAffected();
}

void ActionStore::moveYear(const Akcja& a)
{
    // Every participant and equipment row of the action takes the year of the current departure
    // date, so changing the date moves them all with it.
    const QString year = action::yearOf(a.Data_wyjazdu);
    for (const char* table : {"Akcje_czlonkowie", "Akcje_sprzety"}) {
        Sql(m_db, QStringLiteral("UPDATE ") + QLatin1String(table) +
                      QStringLiteral(" SET Rok=:Rok WHERE NIP_ID=:nip AND id_akcji=:akcja"))
            .bind(QStringLiteral(":Rok"), year)
            .bind(QStringLiteral(":nip"), a.NIP_ID)
            .bind(QStringLiteral(":akcja"), a.id)
            .exec();
    }
}

void ActionStore::writeParticipants(const Akcja& a, const QList<ParticipantRow>& rows)
{
    // Each statement is prepared only when the first row of its kind arrives, then reused for
    // every later row of that kind.
    std::optional<Sql> insert, update;
    const QString year = action::yearOf(a.Data_wyjazdu);
    const QString today = QDate::currentDate().toString(format::Date);
    for (const ParticipantRow& p : rows) {
        // The stored sums come from the row's own dates and times when they can be read, so they
        // may differ from the numbers the list shows.
        const durations::Duration d = participantDuration(p);
        Sql* q = nullptr;
        if (p.isStored()) {
            if (!update)
                update.emplace(m_db,
                               QStringLiteral("UPDATE Akcje_czlonkowie SET Data_wyjazdu=:Data_wyjazdu,"
                                              "Godz_wyjazdu=:Godz_wyjazdu,Data_przyjazdu=:Data_przyjazdu,"
                                              "Godz_przyjazdu=:Godz_przyjazdu,Suma_Godzin=:Suma_Godzin,"
                                              "Suma_Minut=:Suma_Minut,Sprzet=:Sprzet,Ekwiwalent=:Ekwiwalent "
                                              "WHERE id=:id AND NIP_ID=:NIP_ID AND id_akcji=:id_akcji"));
            q = &*update;
            // A stored row keeps its member, name, birth date, function and father's name; only
            // its times, sums, vehicle and allowance are rewritten.
            q->bind(QStringLiteral(":id"), wholeNumber(p.id));
        } else {
            if (!insert)
                insert.emplace(
                    m_db,
                    QStringLiteral("INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,"
                                   "Rok,Data_rej,Urodzony,Funkcja,Imie_ojca,Data_wyjazdu,Godz_wyjazdu,"
                                   "Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut,Sprzet,"
                                   "Ekwiwalent) VALUES (:NIP_ID,:id_akcji,:id_czlonek,:Nazwisko_Imie,"
                                   ":Rok,:Data_rej,:Urodzony,:Funkcja,:Imie_ojca,:Data_wyjazdu,"
                                   ":Godz_wyjazdu,:Data_przyjazdu,:Godz_przyjazdu,:Suma_Godzin,"
                                   ":Suma_Minut,:Sprzet,:Ekwiwalent)"));
            q = &*insert;
            q->bind(QStringLiteral(":id_czlonek"), wholeNumber(p.memberId))
                .bind(QStringLiteral(":Nazwisko_Imie"), p.name)
                .bind(QStringLiteral(":Rok"), year)
                .bind(QStringLiteral(":Data_rej"), today)
                .bind(QStringLiteral(":Urodzony"), p.born)
                .bind(QStringLiteral(":Funkcja"), p.function)
                .bind(QStringLiteral(":Imie_ojca"), p.fatherName);
        }
        // These bindings are shared by both statements, and each row runs its statement once.
        q->bind(QStringLiteral(":NIP_ID"), a.NIP_ID)
            .bind(QStringLiteral(":id_akcji"), a.id)
            .bind(QStringLiteral(":Data_wyjazdu"), p.departureDate)
            .bind(QStringLiteral(":Godz_wyjazdu"), p.departureTime)
            .bind(QStringLiteral(":Data_przyjazdu"), p.arrivalDate)
            .bind(QStringLiteral(":Godz_przyjazdu"), p.arrivalTime)
            .bind(QStringLiteral(":Suma_Godzin"), d.hours)
            .bind(QStringLiteral(":Suma_Minut"), d.minutes)
            .bind(QStringLiteral(":Sprzet"), p.vehicle)
            .bind(QStringLiteral(":Ekwiwalent"), p.allowance ? 1 : 0)
            .exec();
    }
}

void ActionStore::insertEquipment(const Akcja& a, const QList<ActionEquipmentRow>& rows)
{
    std::optional<Sql> insert;
    const QString year = action::yearOf(a.Data_wyjazdu);
    const QString today = QDate::currentDate().toString(format::Date);
    for (const ActionEquipmentRow& e : rows) {
        // Equipment already stored is never rewritten, so only newly added items reach the
        // database here.
        if (e.isStored())
            continue;
        if (!insert)
            insert.emplace(m_db,
                           QStringLiteral("INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Nazwa,Model,"
                                          "Typ,Rok,Data_rej,Nr_rejestracyjny) VALUES (:NIP_ID,:id_akcji,"
                                          ":id_sprzet,:Nazwa,:Model,:Typ,:Rok,:Data_rej,:Nr_rejestracyjny)"));
        insert->bind(QStringLiteral(":NIP_ID"), a.NIP_ID)
            .bind(QStringLiteral(":id_akcji"), a.id)
            .bind(QStringLiteral(":id_sprzet"), wholeNumber(e.itemId))
            .bind(QStringLiteral(":Nazwa"), e.name)
            .bind(QStringLiteral(":Model"), e.model)
            .bind(QStringLiteral(":Typ"), e.type)
            .bind(QStringLiteral(":Rok"), year)
            .bind(QStringLiteral(":Data_rej"), today)
            .bind(QStringLiteral(":Nr_rejestracyjny"), e.registration)
            .exec();
    }
}

void ActionStore::recordYears(const QString& nip, const QStringList& years)
{
    QStringList done;
    for (const QString& year : years) {
        // Empty years and repeats are skipped, so departure and arrival in the same year cause a
        // single lookup.
        if (year.isEmpty() || done.contains(year))
            continue;
        done << year;
        // The lock keeps a second save from recording the same year meanwhile.
        Sql q(m_db, QStringLiteral("SELECT id FROM Archiwa WHERE NIP_ID=:nip AND Rok=:Rok FOR UPDATE"));
        q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":Rok"), year).exec();
        if (!q.next())
            Dodaj_rok_archiwum(year);
    }
}

void ActionStore::writeLists(const ActionSave& s)
{
    // Runs inside the transaction opened by save or its guard: the years first, then participants,
    // then equipment.
    recordYears(s.action.NIP_ID,
                {action::yearOf(s.action.Data_wyjazdu), action::yearOf(s.action.Data_przyjazdu)});
    writeParticipants(s.action, s.participants);
    insertEquipment(s.action, s.equipment);
}

ActionStore::Outcome ActionStore::save(ActionSave& s, SaveGuard& guard)
{
    // save opens its own transaction and must not be nested inside another.
    Q_ASSERT(!DbTransaction::active(m_db));
    if (s.action.id == 0) {
        return retryingDeadlocks([&] {
            DbTransaction tx(m_db);
            // Works on a copy so that each retried attempt starts from the unsaved action; `s`
            // changes only after the commit.
            Akcja stored = s.action;
            if (insert(stored) == -1)
                return Outcome::NoId;
            ActionSave withId = s;
            withId.action = stored;
            writeLists(withId);
            tx.commit();
            s.action = stored;
            // The new action is recorded as loaded with no stamp, and the next save of it expects
            // none.
            guard.loaded(stored.NIP_ID, stored.id, std::nullopt);
            return Outcome::Saved;
        });
    }
    // Lets the guard compare the lists in the database with the fingerprint it recorded earlier.
    const SaveGuard::ReadBeside readLists = [&] { return listsFingerprint(s.action.NIP_ID, s.action.id); };
    if (!s.writeAction) {
        // The action's row stands for its lists: they are written over the action's stamp and the
        // lists as loaded, so that a change made to them elsewhere meanwhile is asked about, not
        // overwritten.
        switch (guard.saveBeside(
            m_db, [&] { writeLists(s); }, readLists)) {
        case SaveGuard::Outcome::Saved:
            return Outcome::Saved;
        case SaveGuard::Outcome::Declined:
            return Outcome::Declined;
        case SaveGuard::Outcome::Gone:
            break;
        }
        return Outcome::Gone;
    }
    // The stamp and year go into a copy, and s.action takes it only when the outcome is Saved.
    Akcja written = s.action;
    const SaveGuard::Outcome o = guard.save(
        m_db,
        [&](const std::optional<QString>& expected, const QString& stamp) {
            written.Ost_Edit = stamp;
            written.Rok = action::yearOf(written.Data_wyjazdu);
            const int rows = update(written, expected);
            // With no row updated, the action's years and lists are left unwritten, and the guard
            // decides what to report.
            if (rows == 0)
                return 0;
            // Existing rows move to the new year first; writeLists then gives new rows the same
            // year.
            moveYear(written);
            writeLists(s);
            return rows;
        },
        readLists);
    switch (o) {
    case SaveGuard::Outcome::Saved:
        s.action = written;
        return Outcome::Saved;
    case SaveGuard::Outcome::Declined:
        return Outcome::Declined;
    case SaveGuard::Outcome::Gone:
        break;
    }
    // Gone leaves the switch and is reported here.
    return Outcome::Gone;
}
