#pragma once

#include "Db.h"
#include "PageList.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// One row of Zawody, one field per column. Dates are "yyyy-MM-dd" texts.
struct Zawody
{
    QString NIP_ID;
    int id = 0;
    QString Rok; // the year of Data_zawodow: the year the competition belongs to
    QString Data_rej;
    QString Miasto_zawodow;
    QString Miejsce;
    QString Data_zawodow;
    QString Szczebel;
    QString Grupa;
    bool Czy_sztafeta = false;
    double Czas_sztafeta = 1; // 1 when the relay was not run
    bool Czy_bojowe = false;
    double Czas_bojowe = 1;
    int M = 0, K = 0, C = 0, D = 0;
    QString Uwagi;
    double SUMA_czasow = 0;
    int P_karne = 0;
    std::optional<QString> Ost_Edit;
};

// One participant of a competition (Zawody_czlonkowie): copies of the member's name and birth date.
struct Uczestnik
{
    int id = 0; // the participant row; 0 until it is stored
    int id_czlonek = 0;
    QString Nazwisko_Imie;
    QString Urodzony;
};

namespace competition {

// The levels of a competition, as the editor offers them.
const QStringList& levels();
// A time column of a competition that did not have that part.
inline const QString NotApplicable = QStringLiteral("Nie dotyczy");

// What the overall time is computed from: the two time boxes with their texts and the penalty.
struct Times
{
    bool relay = false;
    QString relayText;
    bool combat = false;
    QString combatText;
    QString penalty;
};

// The overall time the editor shows: the ticked times added ("##0.00", decimal comma), hundredths
// of 60 and above carried into whole units, then one unit per penalty point; "0" when neither box
// is ticked. A ticked time that is not a number counts as nothing beside the other one; alone it
// leaves `previous` in place, which is then carried and penalised like a sum.
QString overallTime(const Times& times, const QString& previous);

// The columns of the competitions list Lista_zawody.
enum Column { Id, Date, Level, Group, Place, Relay, Combat, Penalty, Total, Town, ColumnCount };
// The captions, alignments and the id column of the list's model.
void setUp(ListModel* model);
// The cells of a competition's row: times "#0.00" or "Nie dotyczy", penalty as a whole number.
QStringList rowTexts(const Zawody& z);

// Which competitions the page lists: those entered for a year (their Rok), or those held in a
// period (one day when both dates are the same).
struct Filter
{
    bool period = false;
    QString year;
    QDate from, to;
};

using Query = db::Statement;
Query listQuery(const QString& nip, const Filter& filter);
// A competition from a row of listQuery.
Zawody fromListRow(const Sql& q);

// The competition sheet zawody.htm: the texts the editor shows.
struct Sheet
{
    QString date, town, level, group, place, relay, combat, penalty, total, remarks;
    QList<std::pair<QString, QString>> participants; // name, birth date
};
// The body lines of the sheet; every text of the competition is HTML-escaped.
QStringList sheetBody(const Sheet& sheet);

} // namespace competition

// The SQL of a competition and its participants. Every statement binds its values and addresses
// rows by the unit and the id together. Failures throw DbError with the server's message.
class CompetitionStore
{
public:
    explicit CompetitionStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // Competition `id` of unit `nip`, or nothing when the unit has no such competition.
    std::optional<Zawody> load(const QString& nip, int id) const;
    QList<Uczestnik> participants(const QString& nip, int competition) const;

    // Stores a new competition of unit z.NIP_ID with the participants `added`, all or nothing, in a
    // transaction of its own: the id comes from the ZAWODY counter there, so a failure hands it
    // back. Fills z.id, z.Rok and z.Data_rej and returns the id, or -1 when no id could be had
    // (nothing is written).
    int create(Zawody& z, const QList<Uczestnik>& added);

    // Rewrites competition z.id of unit z.NIP_ID with z's values and stamp, provided the row still
    // carries the stamp `expected`, and then stores the participants `added`; the participants
    // follow the competition's year. Returns the number of competition rows written: 0 when the row
    // is gone or another save has stamped it (then nothing else is written). Data_rej never changes.
    int update(Zawody& z, const std::optional<QString>& expected, const QList<Uczestnik>& added);

    // Deletes the competition with its participants, all or nothing.
    void remove(const QString& nip, int id);
    // Deletes one stored participant row of the competition.
    void removeParticipant(const QString& nip, int competition, int participantRow);
    // Deletes every participant of the competition.
    void removeParticipants(const QString& nip, int competition);

private:
    int insert(Zawody& z, const QList<Uczestnik>& added);
    void insertParticipants(const Zawody& z, const QList<Uczestnik>& added);

    QSqlDatabase m_db;
};
