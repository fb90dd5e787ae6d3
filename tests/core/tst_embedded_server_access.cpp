// Who reaches the private database server: its owner alone, also on a data folder of an earlier
// version.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace embedded;

class TestEmbeddedServerAccess : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void reachableOnlyByOwner();
    void oldDataFolderKeepsItsDatabase();
};

// The server writes no file outside its own private folder; another local user reaches neither the
// socket nor, should its folder be opened, the server's accounts.
void TestEmbeddedServerAccess::reachableOnlyByOwner()
{
    newFolder();
    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));

    const QString outside = m_folder->file(QStringLiteral("written-by-server.txt"));
    asOwner([&outside](QSqlDatabase& d) {
        QSqlQuery q(d);
        QVERIFY(!q.exec(QStringLiteral("SELECT 'x' INTO OUTFILE '%1'").arg(outside)));
        const QString allowed = scalar(d, QStringLiteral("SELECT @@secure_file_priv"));
        QVERIFY2(!allowed.isEmpty() && QFileInfo(allowed).isDir(), qPrintable(allowed));
        QCOMPARE(modeOf(QDir(allowed).absolutePath()), 0700);
    });
    QVERIFY(!QFile::exists(outside));

    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString other = otherUser();
    const Run owner = clientLogin(QString(), ownAccount());
    QVERIFY2(owner.exitCode == 0, qPrintable(owner.output));
    const Run closed = clientLogin(other, QStringLiteral("root"));
    QVERIFY2(closed.exitCode != 0, qPrintable(closed.output));

    OpenedSocketFolders opened({m_runtime.path(), m_folder->path()});
    for (const QString& account : {QStringLiteral("root"), ownAccount(), other}) {
        const Run r = clientLogin(other, account);
        QVERIFY2(r.exitCode != 0, qPrintable(account + QStringLiteral(": ") + r.output));
        QVERIFY2(r.output.contains(QStringLiteral("Access denied")), qPrintable(r.output));
    }
}

// A data folder made by an earlier version (root without a password) keeps its database and is
// closed to other users from then on.
void TestEmbeddedServerAccess::oldDataFolderKeepsItsDatabase()
{
    newFolder();
    const QString marker = m_folder->file(QStringLiteral("marker.sql"));
    {
        QFile f(marker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CREATE DATABASE kestrov CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci;\n"
                "CREATE TABLE kestrov.Hasla (id INT NOT NULL PRIMARY KEY, Haslo VARCHAR(50));\n"
                "INSERT INTO kestrov.Hasla VALUES (1, 'zachowane');\n");
    }
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("mysql"))));
    const Run install = run(EmbeddedServer::findProgram(QStringLiteral("mariadb-install-db")),
                            {QStringLiteral("--no-defaults"),
                             QStringLiteral("--datadir=") + m_folder->file(QStringLiteral("mysql/data")),
                             QStringLiteral("--auth-root-authentication-method=normal"),
                             QStringLiteral("--skip-test-db"), QStringLiteral("--extra-file=") + marker});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlQuery q(db::hosted());
    QVERIFY2(q.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1")) && q.next(),
             qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), QStringLiteral("zachowane"));

    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        QSKIP(qPrintable(why));
    OpenedSocketFolders opened({m_runtime.path(), m_folder->path()});
    const Run r = clientLogin(otherUser(), QStringLiteral("root"));
    QVERIFY2(r.exitCode != 0, qPrintable(r.output));
    QVERIFY2(r.output.contains(QStringLiteral("Access denied")), qPrintable(r.output));
}

QTEST_GUILESS_MAIN(TestEmbeddedServerAccess)
#include "tst_embedded_server_access.moc"
