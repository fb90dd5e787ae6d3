/*
 * Runs the connection test's checks one at a time, each giving a Step whose error text is empty
 * when it passed. testLocal checks the local file, then opens the program's local connection, then
 * reads its tables. testRemote first closes the program's hosted connection. It then checks that
 * the server answers and tries login, database selection and the schema's tables on a separate
 * connection named "kestrov_conntest". Only when all of these pass does it reopen the program's
 * hosted connection through connections::openHosted. Both runs stop at the first failing check,
 * and schemaTables parses the hosted schema resource once and caches the names.
 */
#include "ConnectionTest.h"

#include "Db.h"
#include "EmbeddedServer.h"
#include "Format.h"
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

namespace connection_test {
namespace {

// Used for both waits in server(), the local socket and the TCP socket alike.
constexpr int ConnectTimeoutMs = 5000;

// An omitted error leaves the text empty, which Step::ok() reads as passed.
Step makeStep(const QString& name, const QString& error = QString())
{
    return Step{name, error};
}

// Runs `work` on a private connection built from the settings, so the checks never disturb the
// program's own connection; the connection is removed afterwards.
QString withProbe(const HostedSettings& s, bool selectDatabase,
                  const std::function<QString(QSqlDatabase&)>& work)
{
    // The same connection name serves every probe; it is removed before returning, so the next
    // probe can add it again.
    const QString name = QStringLiteral("kestrov_conntest");
    QString result;
    {
        // The handle lives only inside the block, so no QSqlDatabase copy is left when
        // removeDatabase runs below.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        // Without the QMYSQL driver the handle is invalid and `work` is never called.
        if (!d.isValid()) {
            result = QStringLiteral("Brak sterownika bazy MySQL/MariaDB (QMYSQL).");
        } else {
            connections::configure(d, s);
            // login passes false, so the credentials are tested without choosing a database;
            // database and tables pass true.
            if (selectDatabase)
                d.setDatabaseName(s.database);
            result = work(d);
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Matches the user name configure() sets: the private server's account, or the configured user.
QString userName(const HostedSettings& s)
{
    return s.embedded() ? EmbeddedServer::accountName() : s.user;
}

// True only for a TCP connection to host and port; the private server and a configured socket are
// on this computer.
bool reachedOverNetwork(const HostedSettings& s)
{
    return !s.embedded() && s.socket.isEmpty();
}

} // namespace

Step unit(const QString& nipId)
{
    const QString name = QStringLiteral("Identyfikator jednostki OSP");
    // An id made only of whitespace counts as no unit.
    if (nipId.trimmed().isEmpty())
        return makeStep(name, QStringLiteral("Nie wybrano aktywnej jednostki OSP."));
    return makeStep(name);
}

Step localFile()
{
    const QString name = QStringLiteral("Plik bazy lokalnej");
    if (!connections::localFileExists())
        return makeStep(name, QStringLiteral("Brak pliku ") +
                                  programPath(QLatin1String(connections::LocalFileName)));
    return makeStep(name);
}

Step localDatabase()
{
    const QString name = QStringLiteral("Otwarcie bazy lokalnej");
    QString error;
    // openLocal closes and replaces the program's own local connection; on failure closeLocal also
    // unregisters it, so no half-opened connection is left.
    if (!connections::openLocal(&error)) {
        connections::closeLocal();
        return makeStep(name,
                        QStringLiteral("Nie udało się otworzyć bazy lokalnej (") + error + QLatin1Char(')'));
    }
    return makeStep(name);
}

Step localTables()
{
    const QString name = QStringLiteral("Tabele bazy lokalnej");
    // Built once; the order here is the order of the missing-tables message.
    static const QStringList needed = {QStringLiteral("Ustawienia"), QStringLiteral("Kody_pocztowe"),
                                       QStringLiteral("Imieniny"), QStringLiteral("Szablony"),
                                       QStringLiteral("KSTV_Key")};
    // Reads the program's own local connection, which testLocal reaches only after localDatabase
    // passed.
    QSqlQuery q(db::local());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return makeStep(name, QStringLiteral("Nie można odczytać tabel bazy lokalnej (") +
                                  q.lastError().text() + QLatin1Char(')'));
    // Extra tables are ignored; only the needed ones are looked up.
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    QStringList missing;
    for (const QString& t : needed) {
        if (!present.contains(t))
            missing << t;
    }
    if (!missing.isEmpty())
        return makeStep(name, QStringLiteral("W bazie lokalnej brakuje tabel: ") +
                                  missing.join(QStringLiteral(", ")));
    return makeStep(name);
}

Step server(const HostedSettings& s)
{
    const QString name = QStringLiteral("Serwer bazy");
    // ensureRunning may start the private server, so this step can take as long as a start-up.
    if (s.embedded()) {
        QString error;
        if (!EmbeddedServer::instance().ensureRunning(&error))
            return makeStep(name, QStringLiteral("Prywatny serwer bazy danych nie działa (") + error +
                                      QLatin1Char(')'));
        return makeStep(name);
    }
    if (!s.socket.isEmpty()) {
        QLocalSocket socket;
        // Only reachability matters: once connected, the socket is aborted without exchanging
        // anything.
        socket.connectToServer(s.socket);
        if (!socket.waitForConnected(ConnectTimeoutMs))
            return makeStep(name, QStringLiteral("Serwer bazy danych nie odpowiada na gnieździe ") +
                                      s.socket + QStringLiteral(" (") + socket.errorString() +
                                      QLatin1Char(')'));
        socket.abort();
        return makeStep(name);
    }
    QTcpSocket socket;
    // Example: host "db.local" with port 3306 is reported as "db.local:3306" when it does not
    // answer in time.
    socket.connectToHost(s.host, static_cast<quint16>(s.port));
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return makeStep(name,
                        QStringLiteral("Serwer bazy danych %1:%2 nie odpowiada (").arg(s.host).arg(s.port) +
                            socket.errorString() + QLatin1Char(')'));
    socket.abort();
    return makeStep(name);
}

Step login(const HostedSettings& s)
{
    // The lambda's empty string means success; withProbe passes it through unchanged.
    const QString error = withProbe(s, false, [&s](QSqlDatabase& d) {
        if (d.open())
            return QString();
        return QStringLiteral("Serwer odrzucił logowanie użytkownika ") + userName(s) + QStringLiteral(" (") +
               d.lastError().text() + QLatin1Char(')');
    });
    return makeStep(QStringLiteral("Logowanie"), error);
}

Step database(const HostedSettings& s)
{
    const QString error = withProbe(s, true, [&s](QSqlDatabase& d) {
        if (d.open())
            return QString();
        return QStringLiteral("Nie można otworzyć bazy ") + s.database + QStringLiteral(" (") +
               d.lastError().text() + QLatin1Char(')');
    });
    return makeStep(QStringLiteral("Baza danych"), error);
}

Step tables(const HostedSettings& s)
{
    const QString error = withProbe(s, true, [&s](QSqlDatabase& d) {
        // Each withProbe builds a fresh connection, so this step opens the database again on its
        // own.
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
        const QStringList schema = schemaTables();
        QStringList missing;
        for (const QString& t : schema) {
            if (!present.contains(t))
                missing << t;
        }
        // Nothing missing also covers an empty schema list, which leaves nothing to compare.
        if (missing.isEmpty())
            return QString();
        // When not one schema table exists, the database is described as holding none of the
        // program's tables, instead of listing all of them.
        if (missing.size() == schema.size())
            return QStringLiteral("Baza ") + s.database + QStringLiteral(" nie zawiera tabel programu.");
        return QStringLiteral("W bazie ") + s.database + QStringLiteral(" brakuje tabel: ") +
               missing.join(QStringLiteral(", "));
    });
    return makeStep(QStringLiteral("Tabele bazy"), error);
}

Step internet()
{
    const QString name = QStringLiteral("Internet");
    // The host is read only to name it in the failure message; it falls back to
    // DefaultInternetHost when the setting is blank.
    if (net2())
        return makeStep(name);
    QString host = iniValue(QStringLiteral("Internet/Host")).toString().trimmed();
    if (host.isEmpty())
        host = QString::fromLatin1(DefaultInternetHost);
    return makeStep(name, QStringLiteral("Brak połączenia z Internetem (nie odnaleziono adresu ") + host +
                              QLatin1Char(')'));
}

Step programConnection()
{
    const QString name = QStringLiteral("Połączenie programu z bazą");
    QString error, code;
    // openHosted fills `code` with the server's native error code only when opening the connection
    // itself fails.
    bool ok = connections::openHosted(&error, &code);
    if (ok) {
        // The program reads row 1 of Hasla right after connecting; a database that cannot answer it
        // is not usable.
        QSqlQuery probe(db::hosted());
        ok = probe.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1"));
        if (!ok)
            error = probe.lastError().text();
    }
    if (!ok) {
        // A failed open or probe leaves no program connection registered.
        connections::closeHosted();
        // The steps are lines of their own: the advice joins its step's line.
        const QString problem = code.isEmpty()
                                    ? QString()
                                    : connections::connectionFailureText(code, readHostedSettings())
                                          .replace(QLatin1String("\r\n"), QLatin1String(" "));
        // The advice's "\r\n" line breaks were turned into spaces above. Example: "<advice> Nie
        // udało się połączyć z bazą (<driver error>)", or just the second part when no advice
        // exists for the code.
        return makeStep(name, (problem.isEmpty() ? QString() : problem + QLatin1Char(' ')) +
                                  QStringLiteral("Nie udało się połączyć z bazą (") + error +
                                  QLatin1Char(')'));
    }
    return makeStep(name);
}

// A Result with no steps counts as passed.
bool Result::ok() const
{
    for (const Step& k : steps) {
        if (!k.ok())
            return false;
    }
    return true;
}

QString Result::description() const
{
    QStringList lines;
    // Every step gets a line, passed ones as "name: OK".
    for (const Step& k : steps)
        lines << k.name + QStringLiteral(": ") + (k.ok() ? QStringLiteral("OK") : k.error);
    return lines.join(format::CRLF);
}

Result testLocal()
{
    Result w;
    // The three checks run in order and stop after the first one that fails.
    for (Step (*step)() : {&localFile, &localDatabase, &localTables}) {
        w.steps << step();
        if (!w.steps.last().ok())
            break;
    }
    return w;
}

Result testRemote()
{
    const HostedSettings s = readHostedSettings();
    Result w;
    // The program's connection is opened again at the end, and only when every check passed.
    connections::closeHosted();
    // Login and database checks are pointless without an answering server, so the run ends here on
    // failure.
    w.steps << server(s);
    if (!w.steps.last().ok()) {
        // The Internet step is added only for a TCP server; the result still fails through the
        // server step, whatever the Internet step says.
        if (reachedOverNetwork(s))
            w.steps << internet();
        return w;
    }
    // Login, database, tables in that order; each opens its own probe connection.
    for (Step (*step)(const HostedSettings&) : {&login, &database, &tables}) {
        w.steps << step(s);
        if (!w.steps.last().ok())
            return w;
    }
    // Reached only when every check passed, so the program's hosted connection stays closed after
    // any failure.
    w.steps << programConnection();
    return w;
}

QStringList schemaTables()
{
    // Filled once on first call; if the resource cannot be opened, the empty list is cached.
    static const QStringList names = [] {
        QStringList found;
        QFile f(QStringLiteral(":/db/hosted.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return found;
        // Captures the name between backticks, e.g. "CREATE TABLE IF NOT EXISTS `Hasla`" gives
        // "Hasla"; tables created without this exact phrase are not listed.
        static const QRegularExpression create(QStringLiteral("CREATE TABLE IF NOT EXISTS `([^`]+)`"));
        auto it = create.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }();
    return names;
}

} // namespace connection_test
