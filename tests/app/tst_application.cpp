#include "AccessibleNames.h"
#include "Application.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Jednostka.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "GuiDriver.h"
#include "TestEnv.h"
#include "WebViews.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

// The application object itself: its names and the last line of defence against an error that
// escapes an event handler.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void captionsGetNoDisplayName();
    void escapedDatabaseErrorShowsTheProgramsMessage_data();
    void escapedDatabaseErrorShowsTheProgramsMessage();
    void escapedOtherErrorShowsTheProgramsMessage();
    void labelTextNamesItsInput_data();
    void labelTextNamesItsInput();
    void everyFormNamesItsInputsByTheirLabels_data();
    void everyFormNamesItsInputsByTheirLabels();
    void webViewsRunAsRoot_data();
    void webViewsRunAsRoot();

private:
    std::unique_ptr<testenv::ProgramFolder> folder;
    std::unique_ptr<testenv::Database> database;
};

namespace {

// Runs a statement when it receives a user event, as a click handler would.
class Statement : public QObject
{
public:
    Statement(QSqlDatabase database, QString statement) : m_db(database), m_statement(std::move(statement)) {}
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        Sql(m_db, m_statement).exec();
        return true;
    }

private:
    QSqlDatabase m_db;
    QString m_statement;
};

class Throwing : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Brak pamięci na liście");
        return QObject::event(e);
    }
};

} // namespace

void TestApplication::initTestCase()
{
    database = std::make_unique<testenv::Database>(QStringLiteral("app"));
    folder = std::make_unique<testenv::ProgramFolder>();
    folder->useDatabase(database->name());
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QVERIFY(connections::openLocal());
    database->exec("CREATE TABLE Krotka (id INT PRIMARY KEY, Nazwa VARCHAR(5), Opis VARCHAR(20) CHARACTER SET latin1)");
    Sql(db::local(), "CREATE TABLE Lokalna (id INTEGER PRIMARY KEY)").exec();
}

void TestApplication::cleanupTestCase()
{
    connections::closeHosted();
    connections::closeLocal();
    folder.reset();
    database.reset();
}

void TestApplication::init()
{
    testenv::recordOutside();
}

void TestApplication::captionsGetNoDisplayName()
{
    // Desktops append a display name that was set to every caption ("O programie... — Kestrov").
    // Without one, the display name follows the application name.
    QCOMPARE(QCoreApplication::applicationName(), QString("Kestrov"));
    QCoreApplication::setApplicationName("inna");
    const QString display = QGuiApplication::applicationDisplayName();
    describeApplication();
    QCOMPARE(display, QString("inna"));
}

void TestApplication::escapedDatabaseErrorShowsTheProgramsMessage_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("driverWords");
    QTest::newRow("too long for its column")
        << false << "INSERT INTO Krotka (id, Nazwa) VALUES (1, 'Kowalski')"
        << "Wpisany tekst jest za długi (pole Nazwa).\r\nNie wykonano: zapis do tabeli Krotka." << "Data too long";
    QTest::newRow("characters the column lacks")
        << false << "INSERT INTO Krotka (id, Opis) VALUES (2, 'Żółw \U0001F692')"
        << "Wpisany tekst zawiera znaki, których baza nie przyjmuje (pole Opis).\r\nNie wykonano: zapis do tabeli "
           "Krotka."
        << "Incorrect string value";
    QTest::newRow("duplicate key") << false << "INSERT INTO Krotka (id, Nazwa) VALUES (7, 'a'), (7, 'b')"
                                   << "Taki wpis już istnieje w bazie danych.\r\nNie wykonano: zapis do tabeli Krotka."
                                   << "Duplicate entry";
    QTest::newRow("unknown failure keeps the server's words")
        << false << "UPDATE Brak SET x=1"
        << "Polecenie bazy danych nie powiodło się.\r\nNie wykonano: zmiana w tabeli Brak.\r\nKomunikat serwera: "
        << "";
    QTest::newRow("local file") << true << "DELETE FROM Lokalna WHERE nic=1"
                                << "Polecenie lokalnej bazy danych nie powiodło się.\r\nNie wykonano: usunięcie z "
                                   "tabeli Lokalna.\r\nKomunikat serwera: "
                                << "";
}

void TestApplication::escapedDatabaseErrorShowsTheProgramsMessage()
{
    QFETCH(bool, local);
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QFETCH(QString, driverWords);
    QSqlDatabase db = local ? db::local() : db::hosted();
    if (!local)
        Sql(db, "SET SESSION sql_mode='STRICT_ALL_TABLES'").exec();
    Statement handler(db, statement);
    QEvent click(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&handler, &click));
    QCOMPARE(Dialogs::shown().size(), 1);
    const auto& shown = Dialogs::shown().first();
    QCOMPARE(shown.windowKind, 2);
    QCOMPARE(shown.caption, QString("Błąd zapytania..."));
    QVERIFY2(shown.text.startsWith("Wystąpił niespodziewany błąd: \r\n" + expected), qPrintable(shown.text));
    if (!driverWords.isEmpty())
        QVERIFY2(!shown.text.contains(driverWords), qPrintable(shown.text));
}

void TestApplication::escapedOtherErrorShowsTheProgramsMessage()
{
    Throwing handler;
    QEvent click(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&handler, &click));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().windowKind, 2);
    QCOMPARE(Dialogs::shown().first().text, QString("Wystąpił niespodziewany błąd: \r\nBrak pamięci na liście"));
}

void TestApplication::labelTextNamesItsInput_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("mandatory mark") << "Nazwa zarządcy *" << "Nazwa zarządcy";
    QTest::newRow("colon and mnemonic") << "&Hasło:" << "Hasło";
    QTest::newRow("dots kept") << "Wpisz nazwisko...:" << "Wpisz nazwisko...";
    QTest::newRow("ampersand") << "Sorbent && piana *:" << "Sorbent & piana";
    QTest::newRow("plain") << "Kod pocztowy" << "Kod pocztowy";
}

void TestApplication::labelTextNamesItsInput()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(accessible::nameOfLabel(label), name);
}

void TestApplication::everyFormNamesItsInputsByTheirLabels_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("input"); // one input checked by name, with the name it must have
    QTest::addColumn<QString>("name");
    QTest::newRow("account editor") << "TF_Jednostka" << "nazwa" << "Nazwa zarządcy";
    QTest::newRow("new unit: label set as it shows") << "TF_Jednostka/unit" << "nazwa" << "Nazwa jednostki";
    QTest::newRow("login") << "TF_Logowanie" << "" << "";
    QTest::newRow("users") << "TF_Users" << "" << "";
    QTest::newRow("settings") << "TF_Ustawienia" << "" << "";
    QTest::newRow("member editor") << "TF_Nowy_czlonek" << "" << "";
    QTest::newRow("main window") << "TForm1" << "" << "";
}

void TestApplication::everyFormNamesItsInputsByTheirLabels()
{
    QFETCH(QString, form);
    QFETCH(QString, input);
    QFETCH(QString, name);
    std::unique_ptr<QWidget> w;
    if (form.startsWith("TF_Jednostka")) {
        auto* editor = new TF_Jednostka;
        if (form.endsWith("/unit"))
            editor->prepareNewUnit("mazowieckie");
        else
            editor->prepareAccount(QString()); // the registration of a new account
        w.reset(editor);
    } else if (form == "TF_Logowanie") {
        w = std::make_unique<TF_Logowanie>(nullptr);
    } else if (form == "TF_Users") {
        w = std::make_unique<TF_Users>();
    } else if (form == "TF_Ustawienia") {
        w = std::make_unique<TF_Ustawienia>();
    } else if (form == "TF_Nowy_czlonek") {
        w = std::make_unique<TF_Nowy_czlonek>();
    } else {
        w = std::make_unique<TForm1>();
    }
    gui::ModalCloser closer;
    w->show();
    QApplication::setActiveWindow(w.get());
    QCoreApplication::processEvents();
    int named = 0;
    for (const QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->buddy() || label->textFormat() == Qt::RichText ||
            accessible::nameOfLabel(label->text()).isEmpty())
            continue;
        QCOMPARE(label->buddy()->accessibleName(), accessible::nameOfLabel(label->text()));
        ++named;
    }
    QVERIFY(named > 0);
    if (!input.isEmpty())
        QCOMPARE(w->findChild<QWidget*>(input)->accessibleName(), name);
}

// The browser of the web views ends the whole program when it is asked for its sandbox as root: run
// as root, the start-up turns the sandbox off before any web view exists. Anybody else keeps it, and a
// value the user gave the variable is his choice.
void TestApplication::webViewsRunAsRoot_data()
{
    QTest::addColumn<uint>("user");
    QTest::addColumn<QByteArray>("before"); // null: not set
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("root") << 0u << QByteArray() << QByteArray("1");
    QTest::newRow("root with the user's own value") << 0u << QByteArray("0") << QByteArray("0");
    QTest::newRow("another user") << 1000u << QByteArray() << QByteArray();
}

void TestApplication::webViewsRunAsRoot()
{
    QFETCH(uint, user);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const char* const name = "QTWEBENGINE_DISABLE_SANDBOX";
    const QByteArray outside = qgetenv(name);
    const bool wasSet = qEnvironmentVariableIsSet(name);
    if (before.isNull())
        qunsetenv(name);
    else
        qputenv(name, before);
    allowWebViewsForUser(user);
    const bool set = qEnvironmentVariableIsSet(name);
    const QByteArray value = qgetenv(name);
    if (wasSet)
        qputenv(name, outside);
    else
        qunsetenv(name);
    QCOMPARE(set, !after.isNull());
    QCOMPARE(value, after.isNull() ? QByteArray() : after);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    KestrovApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
