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
    void linesThatCannotBeRead_data();
    void linesThatCannotBeRead();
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
    // "@" is no mark of a value's kind here: a password starting with "@@" is read as written.
    QTest::newRow("@@ as it stands") << QByteArray("Password=@@at") << "@@at";
    QTest::newRow("@@ quoted") << QByteArray("Password=\"@@at\"") << "@@at";
    QTest::newRow("@@ as escapes") << QByteArray("Password=\"\\x40\\x40at\"") << "@@at";
    QTest::newRow("one @") << QByteArray("Password=@at") << "@at";
    QTest::newRow("hash, equals and brackets") << QByteArray("Password=#a=b[c]") << "#a=b[c]";
    // A backslash at the end, in quotes, carries nothing into the next line.
    QTest::newRow("ends in a backslash, quoted") << QByteArray("Password=\"end\\\\\"") << "end\\";
    QTest::newRow("backslash and quote by their codes")
        << QByteArray("Password=\"\\x5c\\x22\\101\"") << "\\\"A";
    // Only spaces and tabs are blanks: other white space at a password's ends is part of it.
    QTest::newRow("ends in a no-break space") << QByteArray("Password=tajne\u00a0") << "tajne\u00a0";
    QTest::newRow("starts with a no-break space") << QByteArray("Password= \t\u00a0tajne") << "\u00a0tajne";
    QTest::newRow("ends in an ideographic space") << QByteArray("Password=tajne\u3000 ") << "tajne\u3000";
    QTest::newRow("ends in a vertical tab") << QByteArray("Password=tajne\v\t") << "tajne\v";
    QTest::newRow("ends in a form feed") << QByteArray("Password=tajne\f") << "tajne\f";
    QTest::newRow("no-break space alone") << QByteArray("Password=\u00a0") << "\u00a0";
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
            "\nPort=33917\n[Przypomnienie] ; poczta\nHost=smtp.example.pl\n" + line + "\n[Aktualizacje]\n" +
            line + "\nUser_Name=aktualizacje ; konto\n");
    f.close();

    const HostedSettings s = readHostedSettings();
    QCOMPARE(s.password, password);
    QCOMPARE(s.host, QString("db.example.pl"));
    QCOMPARE(s.port, 33917);
    QVERIFY(!checkSettingsFile());
    const SettingsFile ini = SettingsFile::read();
    QCOMPARE(ini.status(), SettingsFile::Status::Read);
    QCOMPARE(ini.value("Przypomnienie/Password").toString(), password);
    QCOMPARE(ini.value("Aktualizacje/Password").toString(), password);
    QCOMPARE(ini.value("Aktualizacje/User_Name").toString(), QString("aktualizacje"));
}

void TestIni::linesThatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("line"); // the third line of the file, in [Baza]
    QTest::addColumn<QString>("key");     // what the message names, empty for the line alone

    const QString password = " (klucz Password w grupie [Baza])";
    QTest::newRow("quote never closed") << QByteArray("Password=\"abc") << password;
    QTest::newRow("ends in a backslash") << QByteArray("Password=end\\") << password;
    QTest::newRow("backslash outside quotes") << QByteArray("Password=a\\\\b") << password;
    QTest::newRow("quote inside, outside quotes") << QByteArray("Password=ab\"cd") << password;
    QTest::newRow("text after the closing quote") << QByteArray("Password=\"ab\"cd") << password;
    QTest::newRow("unknown escape") << QByteArray("Password=\"a\\qb\"") << password;
    QTest::newRow("escape without digits") << QByteArray("Password=\"a\\x\"") << password;
    QTest::newRow("zero character") << QByteArray("Password=\"a\\0b\"") << password;
    QTest::newRow("one hex digit") << QByteArray("Password=\"a\\x4\"") << password;
    QTest::newRow("another key's quote never closed")
        << QByteArray("User_Name=\"kestrov") << " (klucz User_Name w grupie [Baza])";
    QTest::newRow("another key ends in a backslash")
        << QByteArray("DataBase=kestrov\\") << " (klucz DataBase w grupie [Baza])";
    QTest::newRow("no key") << QByteArray("tajne") << "";
    QTest::newRow("no name before the equals sign") << QByteArray(" =33917") << "";
    // A key on the line of a group would be lost with it.
    QTest::newRow("a key after a group's name") << QByteArray("[Baza] Port=33917") << "";
    QTest::newRow("a group's name not closed") << QByteArray("[Baza Port=33917") << "";
}

// A line that cannot be read as written stops the start-up with a message naming the file and the
// line (never the value, which may be a password), and no value of the file is taken.
void TestIni::linesThatCannotBeRead()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    testenv::ProgramFolder folder(false);
    QFile f(folder.file("KestrovDesk.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Baza]\r\nHostName=db.example.pl\r\n" + line + "\r\nPort=33917\r\n");
    f.close();

    const SettingsFile ini = SettingsFile::read();
    QCOMPARE(ini.status(), SettingsFile::Status::Damaged);
    QCOMPARE(ini.damagedLine(), 3);
    const std::optional<SettingsFileProblem> problem = checkSettingsFile();
    QVERIFY(problem);
    QCOMPARE(problem->caption, QString("Uszkodzony plik ustawień..."));
    QCOMPARE(problem->label, QString("BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony..."));
    QCOMPARE(problem->text,
             "Plik ustawień Kestrov Vandel jest uszkodzony:\r\n" + iniPath() +
                 "\r\nNie można odczytać wiersza 3" + key +
                 ".\r\nPopraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov Vandel");
    const HostedSettings s = readHostedSettings();
    QCOMPARE(s.host, QString());
    QCOMPARE(s.port, 3306);
    QCOMPARE(s.password, QString());
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
