/*
 * Builds and runs the SQL for one kind of member sub-record. The per-kind Layout names the table
 * and the columns that share a meaning across kinds, and load, insert and update assemble their
 * statements from it plus the kind's own columns. load aliases the shared columns to name and date
 * so one reading loop fills SubRecord for every kind. insert and update share editedColumns and
 * bindAll, and each placeholder is named after its column. update is guarded by the Ost_Edit
 * stamp, so a save made from a stale copy writes nothing.
 */
#include "SubRecordStore.h"

#include "Format.h"

#include <QDate>
#include <QStringList>

#include <utility>

namespace {

using Column = std::pair<QString, QVariant>;

// The columns of a kind whose meaning the kinds share.
struct Layout
{
    // The kind's table; SubRecordStore::table returns it.
    const char* table;
    const char* name;  // the entry's name or kind
    const char* date;  // the entry's date
    const char* order; // the order of the list
};

// Due is also the answer for any value the switch does not list.
Layout layout(SubRecordKind kind)
{
    switch (kind) {
    case SubRecordKind::Equipment:
        return {"Czlonek_Wyposazenie", "Nazwa", "Data_pobrania", "Data_pobrania,id"};
    case SubRecordKind::Training:
        return {"Czlonek_Szkolenia", "Typ_szkolenia", "Data_szkolenia", "id"};
    case SubRecordKind::Decoration:
        return {"Czlonek_Odznaczenia", "Typ_odznaczenia", "Data_odznaczenia", "Data_odznaczenia,id"};
    case SubRecordKind::Due:
        break;
    }
    return {"Czlonek_Skladki", "Typ", "Data_skladki", "Data_skladki,id"};
}

// The columns an edit rewrites.
QList<Column> editedColumns(SubRecordKind kind, const SubRecord& r)
{
    // The list runs: name and date under the kind's own column names, then the kind's extra
    // columns, then Uwagi and Rok. insert puts the fixed columns before it and update appends
    // Ost_Edit, so both statements use the same list.
    const Layout l = layout(kind);
    QList<Column> columns{{QLatin1String(l.name), Sql::text(r.name)},
                          {QLatin1String(l.date), Sql::text(r.date)}};
    switch (kind) {
    case SubRecordKind::Equipment:
        columns.append({QStringLiteral("Ilosc"), r.Ilosc});
        break;
    case SubRecordKind::Training:
        columns.append({QStringLiteral("id_typ_szkolenia"), r.id_typ_szkolenia});
        columns.append({QStringLiteral("Wynik"), Sql::text(r.Wynik)});
        columns.append({QStringLiteral("Przypominaj"), r.Przypominaj});
        break;
    case SubRecordKind::Decoration:
        break;
    case SubRecordKind::Due:
        // Kwota is held in grosze and is written through format::decimalText, not as the bare
        // integer.
        columns.append({QStringLiteral("Kwota"), format::decimalText(r.Kwota)});
        break;
    }
    columns.append({QStringLiteral("Uwagi"), Sql::text(r.Uwagi)});
    columns.append({QStringLiteral("Rok"), Sql::text(r.Rok)});
    return columns;
}

Sql& bindAll(Sql& q, const QList<Column>& columns)
{
    // Each value binds to ':' followed by its column name, which is how insert's VALUES and
    // update's SET spell their placeholders.
    for (const Column& column : columns)
        q.bind(QLatin1Char(':') + column.first, column.second);
    return q;
}

QVariant stampValue(const std::optional<QString>& stamp)
{
    // A missing stamp becomes a null QVariant typed as QString, so it is bound as SQL NULL.
    return stamp ? QVariant(*stamp) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

QString SubRecordStore::table(SubRecordKind kind)
{
    return QLatin1String(layout(kind).table);
}

QList<SubRecord> SubRecordStore::load(const QString& nip, int memberId) const
{
    const Layout l = layout(m_kind);
    // The shared columns are aliased to name and date, so the loop below reads them under the same
    // names whatever the kind.
    QString columns = QStringLiteral("id,NIP_ID,id_czlonek,Data_rej,Uwagi,Rok,Ost_Edit,") +
                      QLatin1String(l.name) + QStringLiteral(" AS name,") + QLatin1String(l.date) +
                      QStringLiteral(" AS date");
    switch (m_kind) {
    case SubRecordKind::Equipment:
        columns += QStringLiteral(",Ilosc");
        break;
    case SubRecordKind::Training:
        columns += QStringLiteral(",id_typ_szkolenia,Wynik,Przypominaj");
        break;
    case SubRecordKind::Decoration:
        break;
    case SubRecordKind::Due:
        // In grosze, so that no amount passes through floating point.
        columns += QStringLiteral(",CAST(ROUND(Kwota*100) AS SIGNED) AS Kwota");
        break;
    }
    // Only table and column names taken from layout are spliced into the text. The unit and the
    // member are bound.
    Sql q(m_db, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + QLatin1String(l.table) +
                    QStringLiteral(" WHERE NIP_ID=:nip AND id_czlonek=:member ORDER BY ") +
                    QLatin1String(l.order));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":member"), memberId).exec();

    QList<SubRecord> out;
    while (q.next()) {
        SubRecord r;
        r.id = q.value(QStringLiteral("id")).toInt();
        r.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
        r.id_czlonek = q.value(QStringLiteral("id_czlonek")).toInt();
        r.Data_rej = q.value(QStringLiteral("Data_rej")).toString();
        r.name = q.value(QStringLiteral("name")).toString();
        r.date = q.value(QStringLiteral("date")).toString();
        r.Uwagi = q.value(QStringLiteral("Uwagi")).toString();
        r.Rok = q.value(QStringLiteral("Rok")).toString();
        const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
        // A NULL stamp leaves Ost_Edit empty. Passed back to update as `expected`, it then matches
        // a row that is still NULL.
        if (!stamp.isNull())
            r.Ost_Edit = stamp.toString();
        switch (m_kind) {
        case SubRecordKind::Equipment:
            r.Ilosc = q.value(QStringLiteral("Ilosc")).toInt();
            break;
        case SubRecordKind::Training:
            r.id_typ_szkolenia = q.value(QStringLiteral("id_typ_szkolenia")).toInt();
            r.Wynik = q.value(QStringLiteral("Wynik")).toString();
            r.Przypominaj = q.value(QStringLiteral("Przypominaj")).toInt();
            break;
        case SubRecordKind::Decoration:
            break;
        case SubRecordKind::Due:
            // The CAST above makes this an exact integer count of grosze.
            r.Kwota = q.value(QStringLiteral("Kwota")).toLongLong();
            break;
        }
        out.append(r);
    }
    return out;
}

int SubRecordStore::insert(SubRecord& r)
{
    // Overwrites whatever r held. Data_rej is written only here, because editedColumns leaves it
    // out and update never sets it.
    r.Data_rej = QDate::currentDate().toString(format::Date);
    QList<Column> columns{{QStringLiteral("NIP_ID"), Sql::text(r.NIP_ID)},
                          {QStringLiteral("id_czlonek"), r.id_czlonek},
                          {QStringLiteral("Data_rej"), Sql::text(r.Data_rej)}};
    columns += editedColumns(m_kind, r);
    QStringList names, placeholders;
    // Names and placeholders come from the same list in the same order, so VALUES always lines up
    // with the column list.
    for (const Column& column : std::as_const(columns)) {
        names.append(column.first);
        placeholders.append(QLatin1Char(':') + column.first);
    }
    Sql q(m_db, QStringLiteral("INSERT INTO ") + table(m_kind) + QStringLiteral(" (") +
                    names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                    placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    bindAll(q, columns).exec();
    // Read after exec, from the row this INSERT created.
    r.id = q.lastInsertId().toInt();
    return r.id;
}

int SubRecordStore::update(const SubRecord& r, const std::optional<QString>& expected)
{
    QList<Column> columns = editedColumns(m_kind, r);
    // The stamp written is whatever the caller put in r.Ost_Edit; this method makes none itself.
    columns.append({QStringLiteral("Ost_Edit"), stampValue(r.Ost_Edit)});
    QStringList assignments;
    for (const Column& column : std::as_const(columns))
        assignments.append(column.first + QStringLiteral("=:") + column.first);
    Sql q(m_db, QStringLiteral("UPDATE ") + table(m_kind) + QStringLiteral(" SET ") +
                    assignments.join(QLatin1Char(',')) +
                    QStringLiteral(" WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected"));
    bindAll(q, columns).bind(QStringLiteral(":nip"), r.NIP_ID).bind(QStringLiteral(":id"), r.id);
    q.bind(QStringLiteral(":expected"), stampValue(expected)).exec();
    // 0 tells the caller the entry was deleted or re-stamped since it was read.
    return q.rowsAffected();
}

int SubRecordStore::remove(const QString& nip, int id)
{
    Sql q(m_db,
          QStringLiteral("DELETE FROM ") + table(m_kind) + QStringLiteral(" WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    return q.rowsAffected();
}

QString SubRecordStore::tooLong(const SubRecord& r)
{
    // name and Wynik are measured in code points via toUcs4, so a surrogate pair counts as one.
    // For example, 255 emoji are 510 UTF-16 units but pass. Uwagi is measured in UTF-8 bytes
    // against its 65 535-byte column. Wynik is checked for every kind.
    if (r.name.toUcs4().size() > TextWidth)
        return QStringLiteral("name");
    if (r.Wynik.toUcs4().size() > TextWidth)
        return QStringLiteral("Wynik");
    if (r.Uwagi.toUtf8().size() > 65535)
        return QStringLiteral("Uwagi");
    // An empty result means every text fits.
    return QString();
}
