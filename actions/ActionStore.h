#pragma once

#include "ActionRows.h"
#include "Db.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class SaveGuard;

// One row of Akcje, one field per column. Dates are "yyyy-MM-dd" texts, times "hh:mm", flags 0/1.
struct Akcja
{
    QString NIP_ID;
    int id = 0; // 0 until the action is stored
    QString Nr_ewidencyjny_akcji;
    QString Rok;
    QString Data_rej;
    QString Rodzaj_akcji;
    QString Lokalizacja;
    QString Miasto;
    QString Data_wyjazdu;
    QString Godz_wyjazdu;
    QString Data_przyjazdu;
    QString Godz_przyjazdu;
    QString Adres_zdarzenia;
    QString Dowodca;
    QString Kierowca;
    int Suma_Godzin = 0;
    int Suma_Minut = 0;
    int Uczestnikow = 0;
    int Sprzetow = 0;
    QString Uwagi;
    int Blokada = 0;
    double Woda_il = 0;
    double Srodek_il = 0;
    double Sorbent_il = 0;
    double Sintan_il = 0;
    int poza_rejon = 0;
    // Empty until the first edit.
    std::optional<QString> Ost_Edit;
};

// An action with its two lists, as a save writes them.
struct ActionSave
{
    Akcja action;
    QList<ParticipantRow> participants;
    QList<ActionEquipmentRow> equipment;
    // An existing action's own row is written only when something of it changed; its lists are
    // written either way.
    bool writeAction = true;
};

namespace action {

// The rights of the actions' write paths, in the fixed order: a locked module refuses, then a
// read-only user, then the missing right of the operation. A refusal shows the refusal window.
bool mayAdd();

// The year of a date text "yyyy-MM-dd", or empty.
QString yearOf(const QString& date);

// The description of an action in the activity log: the register number, " - " and the kind, or
// the kind alone for a blank register number.
QString logText(const QString& registerNumber, const QString& kind);

// What a saved action adds to the unit's lists in the working state: its data years, in order, and
// its town unless listed already in any letter case.
void listSaved(const Akcja& a);

} // namespace action

// The SQL of an action with its participants and equipment. Every statement binds its values and
// addresses rows by the unit together with the id (participants and equipment by the unit and the
// action too). Failures throw DbError with the server's message.
class ActionStore
{
public:
    explicit ActionStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The action `id` of unit `nip`, or nothing when the unit has no such action.
    std::optional<Akcja> load(const QString& nip, int id) const;

    // The participants of an action as the list shows them. A participant stored without its own
    // dates, times or duration takes the action's, which `action` carries in those fields.
    struct StoredParticipants
    {
        QList<ParticipantRow> rows;
        // A stored departure date that is not written "yyyy-MM-dd".
        bool badDates = false;
    };
    StoredParticipants participants(const QString& nip, int actionId, const ParticipantRow& action) const;
    QList<ActionEquipmentRow> equipment(const QString& nip, int actionId) const;

    // A fingerprint of the participant and equipment rows of the action as stored: which rows there
    // are and the values of them that a save writes (times, vehicle, allowance). Writing only the
    // lists leaves the action's stamp as it was, so a save compares this with the fingerprint its
    // editor loaded to tell that the lists were saved elsewhere meanwhile.
    QByteArray listsFingerprint(const QString& nip, int actionId) const;

    enum class Outcome {
        Saved,
        NoId,     // no id could be had for a new action; nothing was written
        Declined, // the action was saved elsewhere meanwhile and the user keeps that save
        Gone      // the action was deleted elsewhere meanwhile
    };

    // Writes the action with its participants and equipment in one transaction: all of it or
    // nothing. A new action (id 0) takes its id from the AKCJA counter and gets s.action.id,
    // Data_rej and Rok; an existing one is written over the stamp `guard` remembers and over the
    // lists as its editor loaded them (their fingerprint in `guard`), with its Rok and the Rok of
    // its participants and equipment following the departure date. When only its lists are
    // written (writeAction false), the action's row keeps its stamp, but the lists are written only
    // over the remembered stamp and lists, as the row would be. Stored
    // participants are updated, new ones inserted; only new equipment rows are inserted. The years
    // of the departure and the arrival are recorded as data years of the unit, each once. A
    // deadlock reported by the server runs the transaction again. Throws DbError after the rollback.
    Outcome save(ActionSave& s, SaveGuard& guard);

private:
    int insert(Akcja& a);
    int update(const Akcja& a, const std::optional<QString>& expected);
    void moveYear(const Akcja& a);
    void writeParticipants(const Akcja& a, const QList<ParticipantRow>& rows);
    void insertEquipment(const Akcja& a, const QList<ActionEquipmentRow>& rows);
    void recordYears(const QString& nip, const QStringList& years);
    void writeLists(const ActionSave& s);

    QSqlDatabase m_db;
};
