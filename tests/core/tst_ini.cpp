#include "Connections.h"
#include "Ini.h"
#include "TestEnv.h"

#include <QFile>
#include <QtTest>

class TestIni : public QObject
{
    Q_OBJECT
private slots:
    void passwordsAreReadWhole_data();
    void passwordsAreReadWhole();
};

void TestIni::passwordsAreReadWhole_data()
{
    QTest::addColumn<QByteArray>("line"); // the Password line of every group
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << QByteArray("Password=tajne") << "tajne";
    QTest::newRow("comma") << QByteArray("Password=ab,cd") << "ab,cd";
    QTest::newRow("semicolon") << QByteArray("Password=ab;cd") << "ab;cd";
    QTest::newRow("both, blanks inside and around") << QByteArray("Password=  a b,c;d  ") << "a b,c;d";
    QTest::newRow("ends in a semicolon") << QByteArray("Password=x7;") << "x7;";
    QTest::newRow("comma first") << QByteArray("Password=,x") << ",x";
    QTest::newRow("name in lower case") << QByteArray("password=ab,c;d") << "ab,c;d";
    // Quoted, as the settings file has always allowed: the quotes keep blanks, and a comment may
    // follow them.
    QTest::newRow("quoted, then a comment") << QByteArray("Password=\"ab,c;d\" ; hasło serwera") << "ab,c;d";
    QTest::newRow("quoted blanks") << QByteArray("Password=\" ab \"") << " ab ";
    QTest::newRow("escaped quote and backslash") << QByteArray("Password=\"a\\\\b\\\"c\"") << "a\\b\"c";
    QTest::newRow("empty") << QByteArray("Password=") << "";
}

// Whatever a password holds, each group's Password is read as it was written; the other keys keep
// their comments.
void TestIni::passwordsAreReadWhole()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, password);
    testenv::ProgramFolder folder(false);
    QFile f(folder.file("KestrovDesk.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Baza]\nHostName=db.example.pl ; serwer gminy\n" + line +
            "\n[Przypomnienie]\nHost=smtp.example.pl\n" + line + "\n[Aktualizacje]\n" + line +
            "\nUser_Name=aktualizacje ; konto\n");
    f.close();

    const HostedSettings s = readHostedSettings();
    QCOMPARE(s.password, password);
    QCOMPARE(s.host, QString("db.example.pl"));
    const SettingsFile ini = SettingsFile::read();
    QCOMPARE(ini.status(), SettingsFile::Status::Read);
    QCOMPARE(ini.value("Przypomnienie/Password").toString(), password);
    QCOMPARE(ini.value("Aktualizacje/Password").toString(), password);
    QCOMPARE(ini.value("Aktualizacje/User_Name").toString(), QString("aktualizacje"));
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
