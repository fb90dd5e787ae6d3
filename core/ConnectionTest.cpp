#include "ConnectionTest.h"

#include "Db.h"
#include "EmbeddedServer.h"
#include "Helpers.h"
#include "Ini.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>

#include <functional>

namespace conntest {
namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int ConnectTimeoutMs = 5000;

Krok krok(const QString& nazwa, const QString& blad = QString())
{
    return Krok{nazwa, blad};
}

// Runs `work` on a private connection built from the settings, so the checks never disturb the
// program's own connection; the connection is removed afterwards.
QString withProbe(const HostedSettings& s, bool selectDatabase,
                  const std::function<QString(QSqlDatabase&)>& work)
{
    const QString name = QStringLiteral("kestrov_conntest");
    QString result;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        if (!d.isValid()) {
            result = QStringLiteral("Brak sterownika bazy MySQL/MariaDB (QMYSQL).");
        } else {
            connections::configure(d, s);
            if (selectDatabase)
                d.setDatabaseName(s.database);
            result = work(d);
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString userName(const HostedSettings& s)
{
    return s.embedded() && s.user.isEmpty() ? QStringLiteral("root") : s.user;
}

bool reachedOverNetwork(const HostedSettings& s)
{
    return !s.embedded() && s.socket.isEmpty();
}

} // namespace

Krok jednostka(const QString& nipId)
{
    const QString nazwa = QStringLiteral("Identyfikator jednostki OSP");
    if (nipId.trimmed().isEmpty())
        return krok(nazwa, QStringLiteral("Nie wybrano aktywnej jednostki OSP."));
    return krok(nazwa);
}

Krok plikLokalny()
{
    const QString nazwa = QStringLiteral("Plik bazy lokalnej");
    if (!connections::localFileExists())
        return krok(nazwa,
                    QStringLiteral("Brak pliku ") + programPath(QLatin1String(connections::LocalFileName)));
    return krok(nazwa);
}

Krok bazaLokalna()
{
    const QString nazwa = QStringLiteral("Otwarcie bazy lokalnej");
    QString error;
    if (!connections::openLocal(&error)) {
        connections::closeLocal();
        return krok(nazwa,
                    QStringLiteral("Nie udało się otworzyć bazy lokalnej (") + error + QLatin1Char(')'));
    }
    return krok(nazwa);
}

Krok tabeleLokalne()
{
    const QString nazwa = QStringLiteral("Tabele bazy lokalnej");
    static const QStringList needed = {QStringLiteral("Ustawienia"), QStringLiteral("Kody_pocztowe"),
                                       QStringLiteral("Imieniny"), QStringLiteral("Szablony"),
                                       QStringLiteral("KSTV_Key")};
    QSqlQuery q(db::local());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return krok(nazwa, QStringLiteral("Nie można odczytać tabel bazy lokalnej (") + q.lastError().text() +
                               QLatin1Char(')'));
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    QStringList missing;
    for (const QString& t : needed) {
        if (!present.contains(t))
            missing << t;
    }
    if (!missing.isEmpty())
        return krok(nazwa,
                    QStringLiteral("W bazie lokalnej brakuje tabel: ") + missing.join(QStringLiteral(", ")));
    return krok(nazwa);
}

Krok serwer(const HostedSettings& s)
{
    const QString nazwa = QStringLiteral("Serwer bazy");
    if (s.embedded()) {
        QString error;
        if (!EmbeddedServer::instance().ensureRunning(&error))
            return krok(nazwa, QStringLiteral("Prywatny serwer bazy danych nie działa (") + error +
                                   QLatin1Char(')'));
        return krok(nazwa);
    }
    if (!s.socket.isEmpty()) {
        QLocalSocket socket;
        socket.connectToServer(s.socket);
        if (!socket.waitForConnected(ConnectTimeoutMs))
            return krok(nazwa, QStringLiteral("Serwer bazy danych nie odpowiada na gnieździe ") + s.socket +
                                   QStringLiteral(" (") + socket.errorString() + QLatin1Char(')'));
        socket.abort();
        return krok(nazwa);
    }
    QTcpSocket socket;
    socket.connectToHost(s.host, static_cast<quint16>(s.port));
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return krok(nazwa,
                    QStringLiteral("Serwer bazy danych %1:%2 nie odpowiada (").arg(s.host).arg(s.port) +
                        socket.errorString() + QLatin1Char(')'));
    socket.abort();
    return krok(nazwa);
}

Krok logowanie(const HostedSettings& s)
{
    const QString blad = withProbe(s, false, [&s](QSqlDatabase& d) {
        if (d.open())
            return QString();
        return QStringLiteral("Serwer odrzucił logowanie użytkownika ") + userName(s) + QStringLiteral(" (") +
               d.lastError().text() + QLatin1Char(')');
    });
    return krok(QStringLiteral("Logowanie"), blad);
}

Krok baza(const HostedSettings& s)
{
    const QString blad = withProbe(s, true, [&s](QSqlDatabase& d) {
        if (d.open())
            return QString();
        return QStringLiteral("Nie można otworzyć bazy ") + s.database + QStringLiteral(" (") +
               d.lastError().text() + QLatin1Char(')');
    });
    return krok(QStringLiteral("Baza danych"), blad);
}

Krok tabele(const HostedSettings& s)
{
    const QString blad = withProbe(s, true, [&s](QSqlDatabase& d) {
        if (!d.open())
            return QStringLiteral("Nie można otworzyć bazy ") + s.database + QStringLiteral(" (") +
                   d.lastError().text() + QLatin1Char(')');
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral(
                "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")))
            return QStringLiteral("Nie można odczytać tabel bazy ") + s.database + QStringLiteral(" (") +
                   q.lastError().text() + QLatin1Char(')');
        QSet<QString> present;
        while (q.next())
            present.insert(q.value(0).toString());
        const QStringList schema = tabeleSchematu();
        QStringList missing;
        for (const QString& t : schema) {
            if (!present.contains(t))
                missing << t;
        }
        if (missing.isEmpty())
            return QString();
        if (missing.size() == schema.size())
            return QStringLiteral("Baza ") + s.database + QStringLiteral(" nie zawiera tabel programu.");
        return QStringLiteral("W bazie ") + s.database + QStringLiteral(" brakuje tabel: ") +
               missing.join(QStringLiteral(", "));
    });
    return krok(QStringLiteral("Tabele bazy"), blad);
}

Krok internet()
{
    const QString nazwa = QStringLiteral("Internet");
    if (net2())
        return krok(nazwa);
    QString host = iniValue(QStringLiteral("Internet/Host")).toString().trimmed();
    if (host.isEmpty())
        host = QString::fromLatin1(DefaultInternetHost);
    return krok(nazwa, QStringLiteral("Brak połączenia z Internetem (nie odnaleziono adresu ") + host +
                           QLatin1Char(')'));
}

Krok polaczenie()
{
    const QString nazwa = QStringLiteral("Połączenie programu z bazą");
    QString error;
    bool ok = connections::openHosted(&error);
    if (ok) {
        // The program reads row 1 of Hasla right after connecting; a database that cannot answer it
        // is not usable.
        QSqlQuery probe(db::hosted());
        ok = probe.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1"));
        if (!ok)
            error = probe.lastError().text();
    }
    if (!ok) {
        connections::closeHosted();
        return krok(nazwa, QStringLiteral("Nie udało się połączyć z bazą (") + error + QLatin1Char(')'));
    }
    return krok(nazwa);
}

bool Wynik::ok() const
{
    for (const Krok& k : kroki) {
        if (!k.ok())
            return false;
    }
    return true;
}

QString Wynik::opis() const
{
    QStringList lines;
    for (const Krok& k : kroki)
        lines << k.nazwa + QStringLiteral(": ") + (k.ok() ? QStringLiteral("OK") : k.blad);
    return lines.join(CRLF);
}

Wynik testLokalny()
{
    Wynik w;
    for (Krok (*step)() : {&plikLokalny, &bazaLokalna, &tabeleLokalne}) {
        w.kroki << step();
        if (!w.kroki.last().ok())
            break;
    }
    return w;
}

Wynik testZdalny()
{
    const HostedSettings s = readHostedSettings();
    Wynik w;
    // The program's connection is opened again at the end, and only when every check passed.
    connections::closeHosted();
    w.kroki << serwer(s);
    if (!w.kroki.last().ok()) {
        if (reachedOverNetwork(s))
            w.kroki << internet();
        return w;
    }
    for (Krok (*step)(const HostedSettings&) : {&logowanie, &baza, &tabele}) {
        w.kroki << step(s);
        if (!w.kroki.last().ok())
            return w;
    }
    w.kroki << polaczenie();
    return w;
}

QStringList tabeleSchematu()
{
    static const QStringList names = [] {
        QStringList found;
        QFile f(QStringLiteral(":/db/hosted.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return found;
        static const QRegularExpression create(QStringLiteral("CREATE TABLE IF NOT EXISTS `([^`]+)`"));
        auto it = create.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }();
    return names;
}

} // namespace conntest
