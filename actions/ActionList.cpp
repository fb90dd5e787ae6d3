/*
 * Builds the statements that pick the actions a list load shows, turns each result row into the
 * list's cells, sums the rows' durations, and deletes an action with its participant and equipment
 * rows. query() and byId() join one fixed column head to a filter-dependent condition and, for
 * query(), the departure order. Loader runs one load: for each statement row it asks its
 * RowBuilder for the cells, copies them into the model's filler, and collects totals, the kinds
 * met and towns new to the town list. RowBuilder keeps its caches for as long as it lives, so one
 * Loader should serve a load from first row to last. shareWidths() shares a list's spare pixels
 * out among its columns.
 */
#include "ActionList.h"

#include "Durations.h"
#include "Format.h"
#include "Helpers.h"
#include "ImageList.h"
#include "Retry.h"
#include "WorkingState.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace ActionList {
namespace {

// The column order here must match StatementColumn, because build() reads each value by those
// indices. Every statement is limited to one unit through :nip.
const QString Head = QStringLiteral(
    "SELECT id,Rodzaj_akcji,Nr_ewidencyjny_akcji,Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,"
    "Suma_Godzin,Suma_Minut,Lokalizacja,Miasto,Adres_zdarzenia,Uczestnikow,Sprzetow,Blokada "
    "FROM Akcje WHERE NIP_ID=:nip");
// Actions of one day follow their departure time.
const QString ByDeparture = QStringLiteral(" ORDER BY Data_wyjazdu,Godz_wyjazdu,id");
// The kind alone, or the kind, a blank and a description (kindAlone() sorts out longer kinds).
const QString OfKind =
    QStringLiteral(" AND (Rodzaj_akcji=:rodzaj OR Rodzaj_akcji LIKE :rodzaj_opis ESCAPE '\\\\')");

// The keywords of the kind pictures, in the order they are tried.
const std::pair<const char*, int> Keywords[] = {
    {"pożar", FirePicture},
    {"wypadek drogowy", RoadAccidentPicture},
    {"akcja powodziowa", FloodPicture},
    {"ratownictwo chemiczne", ChemicalPicture},
    {"fałszywy", FalseAlarmPicture},
    {"ćwiczenia", ExercisePicture},
    {"miejscowe zagrożenie", LocalThreatPicture},
    {"szkolenie", TrainingPicture},
};

// A stored date as the list shows it: the stored form passes as it is, other forms go through the
// program's date conversion.
QString listDate(const QString& stored)
{
    // The stored form is exactly ten characters, with dashes at positions 4 and 7 and only digits
    // and dashes throughout; any other text goes through Konwertuj_date.
    const bool storedForm =
        stored.size() == 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-') &&
        std::all_of(stored.cbegin(), stored.cend(), [](QChar c) {
            return c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        });
    return storedForm ? stored : Konwertuj_date(stored);
}

// The cells of a load are built in the same strings row after row: a cell refilled in place keeps
// its room and costs no allocation.
void setJoined(QString& cell, const QString& date, const QString& separator, const QString& time)
{
    cell.resize(0);
    cell.append(date).append(separator).append(time);
}

// A number as the list shows it; NULL gives an empty cell.
void setNumber(QString& cell, const QVariant& value)
{
    cell.resize(0);
    if (value.isNull())
        return;
    bool ok = false;
    // A value that is not a whole number is shown as its text instead of being dropped.
    const qlonglong n = value.toLongLong(&ok);
    if (!ok) {
        cell = value.toString();
        return;
    }
    // Twenty-four characters hold any signed 64-bit value, which needs at most twenty, so to_chars
    // cannot run out of room.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    cell.append(QLatin1String(digits, int(end - digits)));
}

} // namespace

int pictureOf(const QString& kind)
{
    // Built once, on the first call. The UTF-8 literals are decoded here so the Polish letters
    // compare correctly with QString text.
    static const QList<std::pair<QString, int>> keywords = [] {
        QList<std::pair<QString, int>> k;
        for (const auto& [keyword, picture] : Keywords)
            k.append({QString::fromUtf8(keyword), picture});
        return k;
    }();
    // All keywords are lower case, so the kind is lowered before the search. The first keyword
    // found wins: a kind containing both "pożar" and "ćwiczenia" gets FirePicture, because "pożar"
    // is tried first.
    const QString lower = kind.toLower();
    for (const auto& [keyword, picture] : keywords) {
        if (lower.contains(keyword))
            return picture;
    }
    return OtherPicture;
}

void setUp(ListModel* model)
{
    model->setHeaders({QStringLiteral("ID"), QStringLiteral("Rodzaj akcji"), QStringLiteral("Nr ewid"),
                       QStringLiteral("Czas wyjazdu"), QStringLiteral("Czas przyjazdu"),
                       QStringLiteral("Czas trwania"), QStringLiteral("Miejsce zdarzenia"),
                       QStringLiteral("Miejscowość"), QStringLiteral("Adres zdarzenia"),
                       QStringLiteral("Uczestników"), QStringLiteral("Sprzętów"), QStringLiteral("Blokada")});
    for (int column : {Departure, Arrival, Lock})
        model->setAlignment(column, Qt::AlignCenter);
    for (int column : {Duration, Participants, Equipment})
        model->setAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    model->setIconColumn(Kind, imageList);
    model->setIdColumn(Id);
    // The pictures are loaded, and the tables of the letter repair made, now, with the page, not in
    // the middle of its first load.
    for (const auto& keyword : Keywords)
        imageList(keyword.second);
    imageList(OtherPicture);
    Popraw_polskie_znaki(QString());
}

// Mode keeps its default, Year.
Filter Filter::year(const QString& kind)
{
    Filter f;
    f.kind = kind;
    return f;
}

Filter Filter::range(const QDate& from, const QDate& to, const QString& kind)
{
    Filter f;
    f.mode = Mode::Range;
    f.from = from;
    f.to = to;
    f.kind = kind;
    return f;
}

Filter Filter::byLetter(const QString& letter)
{
    Filter f;
    f.mode = Mode::Letter;
    f.letter = letter;
    return f;
}

// :nip is always bound. Year and Letter modes bind the working year, and Range binds dates in
// format::Date.
Query query(const QString& nip, const QString& year, const Filter& filter)
{
    Query z;
    z.values.append({QStringLiteral(":nip"), nip});
    QString where;
    switch (filter.mode) {
    case Filter::Mode::Year:
        where = QStringLiteral(" AND Rok=:rok");
        z.values.append({QStringLiteral(":rok"), year});
        break;
    case Filter::Mode::Range:
        z.values.append({QStringLiteral(":od"), filter.from.toString(format::Date)});
        // The same day uses equality. BETWEEN includes both ends, so a range's last day is listed.
        if (filter.from == filter.to) {
            where = QStringLiteral(" AND Data_wyjazdu=:od");
        } else {
            where = QStringLiteral(" AND Data_wyjazdu BETWEEN :od AND :do");
            z.values.append({QStringLiteral(":do"), filter.to.toString(format::Date)});
        }
        break;
    case Filter::Mode::Letter:
        where = QStringLiteral(" AND Rok=:rok");
        z.values.append({QStringLiteral(":rok"), year});
        // db::escapeLike makes a % or _ in the letter match literally. Letter "P" gives the
        // pattern "P%".
        if (!filter.letter.isEmpty()) {
            where += QStringLiteral(" AND Rodzaj_akcji LIKE :litera ESCAPE '\\\\'");
            z.values.append({QStringLiteral(":litera"), db::escapeLike(filter.letter) + QLatin1Char('%')});
        }
        break;
    }
    // Letter mode ignores filter.kind.
    if (filter.mode != Filter::Mode::Letter && !filter.kind.isEmpty()) {
        where += OfKind;
        z.values.append({QStringLiteral(":rodzaj"), filter.kind});
        // Kind "Pożar" gives "Pożar %", which matches a stored "Pożar budynku" but not "Pożarowy".
        z.values.append({QStringLiteral(":rodzaj_opis"), db::escapeLike(filter.kind) + QStringLiteral(" %")});
    }
    z.sql = Head + where + ByDeparture;
    return z;
}

// Uses the same head, so texts() can read the row with the same column indices. One id needs no
// ordering.
Query byId(const QString& nip, int id)
{
    Query z;
    z.sql = Head + QStringLiteral(" AND id=:id");
    z.values = {{QStringLiteral(":nip"), nip}, {QStringLiteral(":id"), id}};
    return z;
}

// For example, 3 hours and 135 minutes become 5 hours and 15 minutes.
void Totals::carry()
{
    hours += minutes / 60;
    minutes %= 60;
}

QString Totals::statusText() const
{
    return QStringLiteral("Akcji - Wyjazdów: ") + QString::number(rows) + QStringLiteral(" / Łączny czas: ") +
           QString::number(hours) + QStringLiteral(" godz, ") + QString::number(minutes) +
           QStringLiteral(" min.");
}

// A cell such as "3 godz, 15 min" splits on blanks into "3", "godz,", "15", "min". A cell of any
// other shape adds nothing, and a part that is not a number adds 0.
Totals totalsOf(const ListModel* model)
{
    Totals t;
    t.rows = model->rowCount();
    for (int row = 0; row < t.rows; ++row) {
        // hours + " godz, " + minutes + " min", as durations::listText writes it.
        const QList<QStringView> parts = model->text(row, Duration).split(u' ');
        if (parts.size() == 4) {
            t.hours += parts.at(0).toLongLong();
            t.minutes += parts.at(2).toLongLong();
        }
    }
    t.carry();
    return t;
}

// Returns a reference into the hash. It stays valid only until the hash changes, so callers copy
// it at once.
const QString& RowBuilder::repaired(QHash<QString, QString>& known, const QString& text, bool upper)
{
    auto it = known.constFind(text);
    if (it == known.constEnd()) {
        // Free texts that never repeat must not pile up: past a few thousand, start afresh.
        if (known.size() > 4096)
            known.clear();
        const QString r = Popraw_polskie_znaki(text);
        it = known.insert(text, upper ? r.toUpper() : r);
    }
    return *it;
}

// Row.newKind and Row.newTown are set only the first time this builder meets that stored text, so
// a Loader handles each of them once. Letters style keeps the stored kind, number and dates
// untrimmed and unconverted.
RowBuilder::Row RowBuilder::build(const Sql& q, Cells& cells, RowLook& look)
{
    static const QString Separator = QStringLiteral("; ");
    static const QString Yes = QStringLiteral("TAK");
    static const QString No = QStringLiteral("NIE");
    const bool letters = m_style == Style::Letters;
    Row row;
    const QString kind = q.value(ColumnKind).toString();
    auto picture = m_pictures.constFind(kind);
    if (picture == m_pictures.constEnd()) {
        picture = m_pictures.insert(kind, pictureOf(kind));
        row.newKind = kind;
    }
    look = {*picture, false};
    setNumber(cells[Id], q.value(ColumnId));
    cells[Kind] = letters ? kind : kind.trimmed();
    const QString number = q.value(ColumnRegisterNumber).toString();
    cells[RegisterNumber] = letters ? number : number.trimmed();
    const QString departure = q.value(ColumnDepartureDate).toString();
    const QString arrival = q.value(ColumnArrivalDate).toString();
    setJoined(cells[Departure], letters ? departure : listDate(departure), Separator,
              q.value(ColumnDepartureTime).toString());
    setJoined(cells[Arrival], letters ? arrival : listDate(arrival), Separator,
              q.value(ColumnArrivalTime).toString());
    row.duration = {q.value(ColumnHours).toInt(), q.value(ColumnMinutes).toInt()};
    // A list holds few distinct durations and towns: each text is made once.
    const qint64 key = (qint64(row.duration.hours) << 32) | quint32(row.duration.minutes);
    auto duration = m_durations.constFind(key);
    if (duration == m_durations.constEnd())
        duration = m_durations.insert(key, durations::listText(row.duration.hours, row.duration.minutes));
    cells[Duration] = *duration;
    const QString storedTown = q.value(ColumnTown).toString();
    auto town = m_towns.constFind(storedTown);
    if (town == m_towns.constEnd()) {
        // Towns are cached by their stored text. The cell shows the repaired text in capitals,
        // while newTown keeps the stored spelling.
        town = m_towns.insert(storedTown, Popraw_polskie_znaki(storedTown).toUpper());
        row.newTown = storedTown;
    }
    cells[Town] = *town;
    cells[Place] = repaired(m_places, q.value(ColumnPlace).toString(), false);
    cells[Address] = repaired(m_addresses, q.value(ColumnAddress).toString(), true);
    setNumber(cells[Participants], q.value(ColumnParticipants));
    setNumber(cells[Equipment], q.value(ColumnEquipment));
    if (letters)
        cells[Lock].clear();
    else
        cells[Lock] = q.value(ColumnLock).toInt() != 0 ? Yes : No;
    return row;
}

// Uses a fresh builder, so nothing is cached between calls. The look is written only when a
// pointer is given.
QStringList texts(const Sql& q, RowLook* look)
{
    RowBuilder builder;
    RowBuilder::Cells cells;
    RowLook l;
    builder.build(q, cells, l);
    if (look)
        *look = l;
    return QStringList(cells.cbegin(), cells.cend());
}

Loader::Loader(ListModel::Filler& rows, QStringList& towns, Style style)
    : m_rows(rows), m_towns(towns), m_builder(style)
{
    // Seeded from the towns already listed, so a load never appends them a second time.
    m_townsKnown = QSet<QString>(m_towns.cbegin(), m_towns.cend());
}

void Loader::add(const Sql& q)
{
    RowLook look;
    // m_cells is reused row after row, so each build refills the same strings.
    const RowBuilder::Row row = m_builder.build(q, m_cells, look);
    m_rows.addRow(look);
    for (int c = 0; c < ColumnCount; ++c)
        m_rows.set(c, m_cells[c]);

    // The minutes add up uncarried; totals() carries them when it is read.
    ++m_totals.rows;
    m_totals.hours += row.duration.hours;
    m_totals.minutes += row.duration.minutes;

    // Different stored texts can reduce to the same kind through kindAlone(), so m_kindsMet keeps
    // each kind once.
    if (row.newKind) {
        const QString kind = kindAlone(*row.newKind);
        if (!kind.isEmpty() && !m_kindsMet.contains(kind)) {
            m_kindsMet.insert(kind);
            m_kinds.append(kind);
        }
    }
    // Blank towns are skipped, and m_townsKnown guards against towns that are already in the list
    // the caller passed in.
    if (row.newTown && !row.newTown->trimmed().isEmpty() && !m_townsKnown.contains(*row.newTown)) {
        m_townsKnown.insert(*row.newTown);
        m_towns.append(*row.newTown);
    }
}

Totals Loader::totals() const
{
    Totals t = m_totals;
    t.carry();
    return t;
}

bool mayDelete()
{
    const WorkingState& s = state();
    // Any of the three conditions refuses the delete and shows the refusal window for the AK area.
    if (s.Ak_LOCK != 0 || s.Ak_RO != 0 || s.Ak_Del == 0) {
        Not_User_Right_Message(QStringLiteral("AK"));
        return false;
    }
    return true;
}

void deleteAction(QSqlDatabase database, const QString& nip, int id)
{
    // Each retry runs the whole lambda again, opening a new transaction. The participant and
    // equipment rows are deleted before the action row itself.
    retryingDeadlocks([&] {
        DbTransaction tx(database);
        for (const char* statement : {"DELETE FROM Akcje_czlonkowie WHERE NIP_ID=:nip AND id_akcji=:id",
                                      "DELETE FROM Akcje_sprzety WHERE NIP_ID=:nip AND id_akcji=:id",
                                      "DELETE FROM Akcje WHERE NIP_ID=:nip AND id=:id"}) {
            Sql q(database, QString::fromLatin1(statement));
            q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        }
        tx.commit();
    });
}

QString logText(const QString& registerNumber, const QString& kind)
{
    return registerNumber.trimmed().isEmpty() ? kind : registerNumber + QStringLiteral(" - ") + kind;
}

// With kinds {"Pożar", "Pożar lasu"}, the text "pożar lasu duży" first matches "Pożar", then the
// longer "Pożar lasu", which is returned. "Pożarowy" matches neither, because 'o' follows "Pożar",
// so the trimmed text itself is returned.
QString kindAlone(const QString& stored, const QStringList& kinds)
{
    const QString text = stored.trimmed();
    QString found;
    for (const QString& entry : kinds) {
        const QString kind = entry.trimmed();
        if (kind.isEmpty() || kind.size() <= found.size() || !text.startsWith(kind, Qt::CaseInsensitive))
            continue;
        // startsWith guarantees the text is at least as long as the kind, and the equal length is
        // checked first, so at() stays in range.
        if (text.size() == kind.size() || text.at(kind.size()) == QLatin1Char(' '))
            found = kind;
    }
    return found.isEmpty() ? text : found;
}

QString kindAlone(const QString& stored)
{
    return kindAlone(stored, state().Lista_rodzajow_akcji);
}

// With design {100, 50}, needed {60, 50} and room 200: total 110, excess 40, spare 90, shared 40.
// Column 0 gets +40 to reach 100, and Kind (column 1) gets the remaining 50.
QList<int> shareWidths(const QList<int>& design, const QList<int>& needed, int room)
{
    const int columns = int(std::min(design.size(), needed.size()));
    QList<int> widths = needed.mid(0, columns);
    qint64 total = 0;
    qint64 excess = 0; // how much wider than their texts the columns were designed
    for (int c = 0; c < columns; ++c) {
        total += needed[c];
        excess += std::max(0, design[c] - needed[c]);
    }
    if (total >= room)
        return widths;
    // The room over the texts' needs goes back to the columns designed wider than their texts, in
    // proportion to that, never more than their design width; the rest goes to the kind column.
    const qint64 spare = room - total;
    const qint64 shared = std::min(spare, excess);
    qint64 sharedSoFar = 0;
    qint64 excessSoFar = 0;
    for (int c = 0; c < columns && shared > 0; ++c) {
        const int over = std::max(0, design[c] - needed[c]);
        if (over == 0)
            continue;
        excessSoFar += over;
        // Working from running sums makes the additions total exactly `shared`, so no pixel is
        // lost to integer truncation.
        const qint64 add = excessSoFar * shared / excess - sharedSoFar;
        widths[c] += int(add);
        sharedSoFar += add;
    }
    // Guards against lists too short to have a kind column.
    if (Kind < columns)
        widths[Kind] += int(spare - shared);
    return widths;
}

} // namespace ActionList
