/*
 * Sorts each stored member date into blank, valid, rewritable or unreadable, and rewrites one
 * member's rewritable dates in place. repairOf makes every decision, and malformed, repairMember
 * and the report all follow its Status. repairMember reads the columns in columnNames order and
 * collects an assignment for each Repaired value. It then runs one UPDATE inside a transaction
 * together with SaveGuard's stamp, while Unreadable values are only listed. errorText and
 * isDateError share the phrase by which a date error is recognised.
 */
#include "MemberDateRepair.h"

#include "Db.h"
#include "Format.h"
#include "SaveGuard.h"

#include <QDate>
#include <QRegularExpression>

namespace member_dates {
namespace {

struct Column
{
    QString name;
    QString label;
};

// Names and labels in the same order as columnNames, so the SELECT value at index i belongs to
// entry i here.
const QList<Column>& columns()
{
    static const QList<Column> list = {
        {QStringLiteral("data_urodzenia"), QStringLiteral("Data urodzenia")},
        {QStringLiteral("Data_rozpoczecia_sluzby"), QStringLiteral("Data rozpoczęcia służby")},
        {QStringLiteral("Data_konca_sluzby"), QStringLiteral("Data końca służby")},
        {QStringLiteral("Data_badania_lekarskie"), QStringLiteral("Data badania lekarskiego")},
        {QStringLiteral("Data_bad_przycholog"), QStringLiteral("Data badania psychologicznego")},
        {QStringLiteral("Data_rej"), QStringLiteral("Data rejestracji")},
        {QStringLiteral("D_uprawnienia"), QStringLiteral("Data uprawnień")},
    };
    return list;
}

// Builds a date in format::Date, or returns the stored text as Unreadable when no such calendar
// day exists: "31.2.1980" matches the day-first pattern, but QDate(1980, 2, 31) is invalid.
Repair rewritten(int year, int month, int day, const QString& stored)
{
    const QDate d(year, month, day);
    if (!d.isValid())
        return {Status::Unreadable, stored};
    return {Status::Repaired, d.toString(format::Date)};
}

} // namespace

const QStringList& columnNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Column& c : columns())
            n << c.name;
        return n;
    }();
    return names;
}

Repair repairOf(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return {Status::Blank, stored};
    // The exact-form check looks at the untrimmed text, so " 1980-03-12" is not Valid here; it
    // matches yearFirst below and comes back Repaired as "1980-03-12".
    if (stored.size() == 10 && QDate::fromString(stored, format::Date).isValid())
        return {Status::Valid, stored};

    // One separator used twice; parts may carry blanks and miss their leading zero.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})\\s*([-./])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})\\s*([-./])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{4})$"));
    QRegularExpressionMatch m = yearFirst.match(t);
    if (m.hasMatch())
        return rewritten(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), stored);
    // For example, "12.3.1980" gives day 12, month 3 and year 1980 and becomes 1980-03-12;
    // "12.3/1980" matches neither pattern, because \2 requires the first separator again.
    m = dayFirst.match(t);
    if (m.hasMatch())
        return rewritten(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt(), stored);
    return {Status::Unreadable, stored};
}

bool malformed(const QString& stored)
{
    const Status s = repairOf(stored).status;
    return s == Status::Repaired || s == Status::Unreadable;
}

QString errorText(const QString& stored)
{
    return QLatin1Char('\'') + stored + QStringLiteral("' is not a valid date");
}

bool isDateError(const QString& error)
{
    return error.contains(QLatin1String("is not a valid date"));
}

Report repairMember(const QString& nip, int id)
{
    Report r;
    Sql read(db::hosted(), QStringLiteral("SELECT ") + columnNames().join(QLatin1Char(',')) +
                               QStringLiteral(" FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"));
    read.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    // When no row has this unit and id, found stays false and nothing is changed.
    if (!read.next())
        return r;
    r.found = true;

    QStringList assignments;
    QStringList values;
    for (int i = 0; i < columns().size(); ++i) {
        const QString stored = read.value(i).toString();
        const Repair p = repairOf(stored);
        if (p.status == Status::Repaired) {
            // Placeholders are numbered by the count of values so far (:v0, :v1, ...), so each one
            // matches the bind of the same index below.
            assignments << columns()[i].name + QStringLiteral("=:v") + QString::number(values.size());
            values << p.text;
        } else if (p.status == Status::Unreadable) {
            r.unreadable << columns()[i].label + QStringLiteral(" [") + stored + QLatin1Char(']');
        }
    }
    // Releases the read before the transaction begins; with no Repaired value nothing is written
    // and no stamp is taken.
    read.query().finish();
    if (assignments.isEmpty())
        return r;

    // Every rewritten date is stored, with the member's new stamp, or none is. The stamp keeps a
    // member editor opened before from writing the old dates back unasked.
    DbTransaction tx(db::hosted());
    SaveGuard::stampRows(db::hosted(), QStringLiteral("Czlonkowie"), nip, QStringLiteral("id=:id"),
                         {{QStringLiteral(":id"), id}});
    Sql write(db::hosted(), QStringLiteral("UPDATE Czlonkowie SET ") + assignments.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE NIP_ID=:nip AND id=:id"));
    for (int i = 0; i < values.size(); ++i)
        write.bind(QStringLiteral(":v") + QString::number(i), values[i]);
    write.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    tx.commit();
    r.repaired = values.size();
    return r;
}

// Builds CRLF-separated lines: the count of repaired entries, then the unreadable entries joined
// by commas when there are any, and last a request to restart the program.
QString reportText(const QString& member, const Report& r)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Dla członka: ") + member + QStringLiteral(" naprawiono [") +
                   QString::number(r.repaired) + QStringLiteral("] błędnych wpisów daty") + crlf;
    if (!r.unreadable.isEmpty())
        text += QStringLiteral("Nie rozpoznano daty we wpisach (popraw je w oknie członka): ") +
                r.unreadable.join(QStringLiteral(", ")) + crlf;
    return text + QStringLiteral("Uruchom ponownie Kestrov Vandel");
}

} // namespace member_dates
