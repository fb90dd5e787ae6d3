// The private database server puts its socket where a Unix socket's path fits and only its owner
// reaches it.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using namespace embedded;

class TestEmbeddedServer : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void startsInLongProgramFolder_data();
    void startsInLongProgramFolder();
};

void TestEmbeddedServer::startsInLongProgramFolder_data()
{
    QTest::addColumn<bool>("sessionRuntimeFolder");
    QTest::newRow("session runtime folder") << true;
    QTest::newRow("no session runtime folder") << false;
}

// A program folder deep in the tree must not push the socket's path past what Unix sockets allow.
void TestEmbeddedServer::startsInLongProgramFolder()
{
    QFETCH(bool, sessionRuntimeFolder);
    newFolder();
    if (!sessionRuntimeFolder)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString deep = m_folder->path() + QStringLiteral("/Program Files/Kestrov Vandel/") +
                         QString(120, QLatin1Char('k')) + QStringLiteral("/OSP");
    QVERIFY(QDir().mkpath(deep));
    qputenv("KESTROV_HOME", QFile::encodeName(deep));
    QVERIFY(programFolder().size() > 150);
    // A row after the first starts a copy of the server the first installed there.
    QString error;
    if (m_haveInstalled) {
        error = copyInstalled();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlQuery q(db::hosted());
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM MAX_ID")), qPrintable(q.lastError().text()));

    const QString socket = EmbeddedServer::instance().socketPath();
    QVERIFY2(QFile::encodeName(socket).size() <= 107, qPrintable(socket));
    const QString socketFolder = QFileInfo(socket).path();
    QCOMPARE(modeOf(socketFolder), 0700);
    QCOMPARE(ownerOf(socketFolder), geteuid());
    if (sessionRuntimeFolder)
        QVERIFY2(socket.startsWith(m_runtime.path() + QLatin1Char('/')), qPrintable(socket));
    if (!m_haveInstalled)
        stopAndKeepInstalled();
}

QTEST_GUILESS_MAIN(TestEmbeddedServer)
#include "tst_embedded_server.moc"
