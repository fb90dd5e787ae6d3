#include "StartupLoad.h"

#include "Db.h"
#include "Helpers.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

namespace startup {

std::optional<QVariant> installationAccountId()
{
    Sql q(db::local(), QStringLiteral("SELECT HEAD_ID FROM KSTV_Key WHERE id=1"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

QString headIdOverride()
{
    QFile f(programPath(QStringLiteral("HEAD_ID.dat")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    return in.readLine().trimmed();
}

Account loadAccount(const QString& headId)
{
    Account a;
    bool ok = false;
    const int id = headId.trimmed().toInt(&ok);
    if (!ok)
        return a;
    Sql q(db::hosted(),
          QStringLiteral("SELECT ID, Nazwa, Adres, Kod, Miasto, e_mail, NIP, Wojewodztwo, Head_ID, "
                         "Data_hasla, Pisz_logi, Ekwiwalent_Godz FROM Jednostki_Head WHERE ID=:id"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return a;
    if (!q.value(QStringLiteral("Ekwiwalent_Godz")).isNull())
        a.hourlyAllowance = q.value(QStringLiteral("Ekwiwalent_Godz")).toInt();
    if (q.value(QStringLiteral("Nazwa")).isNull())
        return a;
    a.found = true;
    a.id = q.value(QStringLiteral("ID")).toString();
    a.name = q.value(QStringLiteral("Nazwa")).toString();
    a.address = q.value(QStringLiteral("Adres")).toString();
    a.postalCode = q.value(QStringLiteral("Kod")).toString();
    a.town = q.value(QStringLiteral("Miasto")).toString();
    a.mail = q.value(QStringLiteral("e_mail")).toString();
    a.nip = q.value(QStringLiteral("NIP")).toString();
    a.province = q.value(QStringLiteral("Wojewodztwo")).toString();
    a.headId = q.value(QStringLiteral("Head_ID")).toString();
    a.passwordDate = q.value(QStringLiteral("Data_hasla")).toString();
    a.writeLog = q.value(QStringLiteral("Pisz_logi")).toInt() != 0 ? 1 : 0;
    return a;
}

QString hostedPassword(int id)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Haslo FROM Hasla WHERE id=:id"));
    return q.bind(QStringLiteral(":id"), id).scalar().toString().trimmed();
}

QStringList memberKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Rodzaj FROM Rodzaje_straz"));
    q.exec();
    QStringList kinds;
    while (q.next()) {
        const QVariant v = q.value(0);
        if (v.isNull())
            continue;
        if (!kinds.contains(v.toString()))
            kinds.append(v.toString());
    }
    return kinds;
}

QStringList trainingKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwa FROM Szkolenia_Slowniki"));
    q.exec();
    QStringList kinds;
    while (q.next())
        kinds.append(Popraw_polskie_znaki(q.value(0).toString()).trimmed());
    return kinds;
}

QStringList actionKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Akcja FROM Akcje_slowniki ORDER BY Akcja"));
    q.exec();
    QStringList kinds;
    while (q.next()) {
        const QString k = Popraw_polskie_znaki(q.value(0).toString().trimmed());
        if (!kinds.contains(k))
            kinds.append(k);
    }
    return kinds;
}

QStringList dataYears(const QString& nip, const QString& currentYear)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT Rok, COUNT(*) FROM Akcje WHERE NIP_ID=:nip GROUP BY Rok ORDER BY Rok"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QMap<int, int> perYear;
    bool first = true;
    int firstYear = currentYear.toInt();
    while (q.next()) {
        const QVariant year = q.value(0);
        if (first && !year.isNull() && !year.toString().trimmed().isEmpty())
            firstYear = year.toString().trimmed().toInt();
        first = false;
        perYear[year.toString().trimmed().toInt()] += q.value(1).toInt();
    }
    QStringList years;
    const int current = currentYear.toInt();
    for (int y = firstYear; y < current; ++y)
        years.append(perYear.value(y) != 0 ? QString::number(y) : QString::number(y) + QLatin1Char(' '));
    if (!years.contains(currentYear))
        years.append(currentYear);
    return years;
}

} // namespace startup
