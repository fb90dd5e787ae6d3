// A data folder of an earlier version under the private database server: its owner keeps the
// database, and other users are shut out from then on.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace embedded;

class TestEmbeddedServerOldData : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void oldDataFolderKeepsItsDatabase();
};

// A data folder made by an earlier version (root without a password) keeps its database and is
// closed to other users from then on.
void TestEmbeddedServerOldData::oldDataFolderKeepsItsDatabase()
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

QTEST_GUILESS_MAIN(TestEmbeddedServerOldData)
#include "tst_embedded_server_old_data.moc"
