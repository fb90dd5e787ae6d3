#include "MemberDateRepair.h"

#include "Db.h"

#include <QDate>
#include <QRegularExpression>

namespace memberdates {
namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

struct Column
{
    QString name;
    QString label;
};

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

Poprawka rewritten(int year, int month, int day, const QString& stored)
{
    const QDate d(year, month, day);
    if (!d.isValid())
        return {Stan::Nienaprawialna, stored};
    return {Stan::Naprawiona, d.toString(DateFormat)};
}

} // namespace

const QStringList& kolumny()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Column& c : columns())
            n << c.name;
        return n;
    }();
    return names;
}

Poprawka popraw(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return {Stan::Pusta, stored};
    if (stored.size() == 10 && QDate::fromString(stored, DateFormat).isValid())
        return {Stan::Poprawna, stored};

    // One separator used twice; parts may carry blanks and miss their leading zero.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})\\s*([-./])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})\\s*([-./])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{4})$"));
    QRegularExpressionMatch m = yearFirst.match(t);
    if (m.hasMatch())
        return rewritten(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), stored);
    m = dayFirst.match(t);
    if (m.hasMatch())
        return rewritten(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt(), stored);
    return {Stan::Nienaprawialna, stored};
}

bool bledna(const QString& stored)
{
    const Stan s = popraw(stored).stan;
    return s == Stan::Naprawiona || s == Stan::Nienaprawialna;
}

QString opisBledu(const QString& stored)
{
    return QLatin1Char('\'') + stored + QStringLiteral("' is not a valid date");
}

bool jestBledemDaty(const QString& error)
{
    return error.contains(QLatin1String("is not a valid date"));
}

Raport napraw(const QString& nip, int id)
{
    Raport r;
    Sql read(db::hosted(), QStringLiteral("SELECT ") + kolumny().join(QLatin1Char(',')) +
                               QStringLiteral(" FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"));
    read.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    if (!read.next())
        return r;
    r.znaleziono = true;

    QStringList assignments;
    QStringList values;
    for (int i = 0; i < columns().size(); ++i) {
        const QString stored = read.value(i).toString();
        const Poprawka p = popraw(stored);
        if (p.stan == Stan::Naprawiona) {
            assignments << columns()[i].name + QStringLiteral("=:v") + QString::number(values.size());
            values << p.tekst;
        } else if (p.stan == Stan::Nienaprawialna) {
            r.pozostale << columns()[i].label + QStringLiteral(" [") + stored + QLatin1Char(']');
        }
    }
    read.query().finish();
    if (assignments.isEmpty())
        return r;

    // One statement: either every rewritten date is stored or none is.
    Sql write(db::hosted(), QStringLiteral("UPDATE Czlonkowie SET ") + assignments.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE NIP_ID=:nip AND id=:id"));
    for (int i = 0; i < values.size(); ++i)
        write.bind(QStringLiteral(":v") + QString::number(i), values[i]);
    write.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    r.naprawione = values.size();
    return r;
}

QString komunikat(const QString& czlonek, const Raport& r)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Dla członka: ") + czlonek + QStringLiteral(" naprawiono [") +
                   QString::number(r.naprawione) + QStringLiteral("] błędnych wpisów daty") + crlf;
    if (!r.pozostale.isEmpty())
        text += QStringLiteral("Nie rozpoznano daty we wpisach (popraw je w oknie członka): ") +
                r.pozostale.join(QStringLiteral(", ")) + crlf;
    return text + QStringLiteral("Uruchom ponownie Kestrov Vandel");
}

} // namespace memberdates
