#include "Connections.h"
#include "Ini.h"
#include "TestEnv.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

class TestIni : public QObject
{
    Q_OBJECT
private slots:
    void passwordsAreReadWhole_data();
    void passwordsAreReadWhole();
    void linesThatCannotBeRead_data();
    void linesThatCannotBeRead();
    void namesWrittenOtherwiseOrTwice_data();
    void namesWrittenOtherwiseOrTwice();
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

void TestIni::namesWrittenOtherwiseOrTwice_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("told");     // the line of the message about the file; empty: none
    QTest::addColumn<int>("port");         // what the program reads from [Baza]
    QTest::addColumn<QString>("password"); // of [Baza]
    QTest::addColumn<bool>("ownerOnly");   // the file is made readable by its owner only

    const QString after = "po nazwie klucza stoi niewidoczny znak U+%1 inny niż spacja";
    // A character pasted after a key's name, which no editor shows, made a key of another name.
    QTest::newRow("no-break space after Password")
        << QByteArray("[Baza]\nHostName=db.example.pl\nPassword\u00a0=Haslo2026\nPort=33917\n")
        << "Nie można odczytać wiersza 3 (klucz Password w grupie [Baza]): " + after.arg("00A0") << 3306 << ""
        << true;
    QTest::newRow("no-break space after Password, another key")
        << QByteArray("[Baza]\nPassword =\"tajne\"\nUser_Name\u00a0=kestrov\n")
        << "Nie można odczytać wiersza 3 (klucz User_Name w grupie [Baza]): " + after.arg("00A0") << 3306
        << "" << true;
    QTest::newRow("no-break space after Port")
        << QByteArray("[Baza]\nHostName=db.example.pl\nPort\u00a0=33917\n")
        << "Nie można odczytać wiersza 3 (klucz Port w grupie [Baza]): " + after.arg("00A0") << 3306 << ""
        << false;
    QTest::newRow("ideographic space after Port")
        << QByteArray("[Baza]\r\nPort\u3000=33917\r\n")
        << "Nie można odczytać wiersza 2 (klucz Port w grupie [Baza]): " + after.arg("3000") << 3306 << ""
        << false;
    QTest::newRow("vertical tab after Port")
        << QByteArray("[Baza]\nPort\v\t=33917\n")
        << "Nie można odczytać wiersza 2 (klucz Port w grupie [Baza]): " + after.arg("000B") << 3306 << ""
        << false;
    QTest::newRow("zero-width space before Port")
        << QByteArray("[Baza]\n\u200bPort=33917\nPassword=tajne\n")
        << "Nie można odczytać wiersza 2 (klucz Port w grupie [Baza]): przed nazwą klucza stoi niewidoczny "
           "znak U+200B inny niż spacja"
        << 3306 << "" << true;
    QTest::newRow("no-break space after Password in Windows-1250")
        << QByteArray("[Baza]\r\nPassword\xa0=Has\xb3o\r\n")
        << "Nie można odczytać wiersza 2 (klucz Password w grupie [Baza]): " + after.arg("00A0") << 3306 << ""
        << true;
    QTest::newRow("no-break space after a group's name")
        << QByteArray("[Baza\u00a0]\nPort=33917\nPassword=tajne\n")
        << "Nie można odczytać wiersza 1 (grupa [Baza]): po nazwie grupy stoi niewidoczny znak U+00A0 inny "
           "niż spacja"
        << 3306 << "" << true;
    // A group or a key written twice: one of the values would go unread.
    QTest::newRow("second [Baza] at the end")
        << QByteArray(
               "[Baza]\nHostName=\n[Internet]\nHost=example.pl\n\n[baza]\nPort=33917\nPassword=tajne\n")
        << "Nie można odczytać wiersza 6 (grupa [baza]): ta grupa jest już w wierszu 1" << 3306 << "" << true;
    QTest::newRow("a key twice")
        << QByteArray("[Baza]\nPort=33917\nHostName=db.example.pl\nPort=3307\n")
        << "Nie można odczytać wiersza 4 (klucz Port w grupie [Baza]): ten klucz jest już w wierszu 2" << 3306
        << "" << false;
    QTest::newRow("a password twice, spelled otherwise")
        << QByteArray("[Baza]\nPassword=stare\n; nowe hasło:\npassword=Haslo2026\n")
        << "Nie można odczytać wiersza 4 (klucz password w grupie [Baza]): ten klucz jest już w wierszu 2"
        << 3306 << "" << true;
    QTest::newRow("a damaged line after a password")
        << QByteArray("[Baza]\nPassword=tajne\nPort=\"33917\n")
        << "Nie można odczytać wiersza 3 (klucz Port w grupie [Baza])" << 3306 << "" << true;
    // What is no such fault is read as before.
    QTest::newRow("one key in two groups")
        << QByteArray("[Baza]\nPassword=tajne\nPort=33917\n[Przypomnienie]\nPassword=poczta\nPort=587\n")
        << "" << 33917 << "tajne" << true;
    QTest::newRow("no-break space inside a password and after it")
        << QByteArray("[Baza]\nPassword=Has\u00a0lo\u00a0\nPort=33917\n") << "" << 33917
        << "Has\u00a0lo\u00a0" << true;
    QTest::newRow("spaces and tabs around names")
        << QByteArray("[ Baza\t]\n\tPort \t=33917\n Password =tajne\n") << "" << 33917 << "tajne" << true;
}

// A key or a group whose name an invisible character pasted at one of its ends made another one,
// and a group or a key written twice, are told by their line, as every line that cannot be read; no
// value of the file is taken, and a password the file holds is kept to its owner all the same.
void TestIni::namesWrittenOtherwiseOrTwice()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, told);
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(bool, ownerOnly);
    testenv::ProgramFolder folder(false);
    const QString path = folder.file("KestrovDesk.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    const SettingsFile ini = SettingsFile::read();
    const std::optional<SettingsFileProblem> problem = checkSettingsFile();
    if (told.isEmpty()) {
        QCOMPARE(ini.status(), SettingsFile::Status::Read);
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    } else {
        QCOMPARE(ini.status(), SettingsFile::Status::Damaged);
        QVERIFY(problem);
        QCOMPARE(problem->text, "Plik ustawień Kestrov Vandel jest uszkodzony:\r\n" + path + "\r\n" + told +
                                    ".\r\nPopraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov "
                                    "Vandel");
    }
    const HostedSettings s = readHostedSettings();
    QCOMPARE(s.port, port);
    QCOMPARE(s.password, password);
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), ownerOnly ? 0600 : 0644);
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
