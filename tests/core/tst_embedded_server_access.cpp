// Who reaches the private database server: its owner alone. A data folder of an earlier version is
// tst_embedded_server_old_data's, so that a parallel run installs the two servers side by side.
#include "EmbeddedServerTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace embedded;

class TestEmbeddedServerAccess : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void reachableOnlyByOwner();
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

QTEST_GUILESS_MAIN(TestEmbeddedServerAccess)
#include "tst_embedded_server_access.moc"
