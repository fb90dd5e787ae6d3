/*
 * Qt Test suite for the main window's templates page, run against the local database table
 * Szablony and a temporary program folder that has a Szablony subfolder. Before each test, init
 * builds a fresh folder and opens the local database, and cleanup tears them down again. Each test
 * seeds files and rows with the helpers, opens the window, then triggers page actions or keys.
 * Dialog answers are queued in advance through Dialogs, and the test checks the list rows, the
 * status panel, the recorded dialogs, the launcher calls and the files left on disk.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "ListView.h"
#include "Templates.h"
#include "TemplatesPage.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Aborts the whole run through qFatal when the file cannot be opened or fewer bytes are written
// than given, so no test goes on with a broken fixture.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Inserts one Szablony row into the local database and returns its new id. The listing test relies
// on ids following insertion order in the fresh table, so the first row gets 1 and the third gets
// 3.
int addRow(const QString& file, const QString& description)
{
    Sql q(db::local(), "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES (:f, :o)");
    q.bind(":f", file).bind(":o", description).exec();
    return q.lastInsertId().toInt();
}

// A null file (the default) counts every row. Any non-null name, even an empty one, counts only
// rows with exactly that file name.
int rowCount(const QString& file = {})
{
    Sql q(db::local(), file.isNull() ? "SELECT COUNT(*) FROM Szablony"
                                     : "SELECT COUNT(*) FROM Szablony WHERE Nazwa_pliku=:f");
    // Bound only when the filtered query was chosen, since the unfiltered one has no :f
    // placeholder.
    if (!file.isNull())
        q.bind(":f", file);
    return q.scalar().toInt();
}

// Script bytes that opening_data stores under a document suffix, to show that content rather than
// the name gets a file refused.
const QString Shebang = QStringLiteral("#!/bin/sh\necho uruchomiony\n");

} // namespace

// Every slot starts from the fresh folder and database that init makes. m_window exists only after
// openWindow, which validFileName never calls.
class TestTemplates : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void validFileName_data();
    void validFileName();
    void listsRowsWhoseFileIsInTheFolder();
    void adding_data();
    void adding();
    void deletingKeepsAFileAnotherRowUses();
    void unreadableTableIsReported();
    void opening_data();
    void opening();

private:
    void openWindow();
    // Looks the tree widget up by object name on each call, so it always reads the page of the
    // current window.
    QTreeWidget* list() const
    {
        return gui::child<QTreeWidget>(m_window->page<TemplatesPage>(), "Lista_szablony");
    }
    // Panel 2 is where the page reports how many templates it lists.
    QString status2() const { return m_window->statusPanel(2)->text(); }
    // Path of a name inside the Szablony subfolder that init creates.
    QString inFolder(const QString& name) const { return m_folder->file("Szablony/" + name); }
    void select(const QString& description);

    std::unique_ptr<TForm1> m_window;
};

void TestTemplates::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    QDir(m_folder->path()).mkpath("Szablony");
    openDatabases(Local);
    testenv::recordOutside();
}

void TestTemplates::cleanup()
{
    // The window goes first, then the connection, then the folder, so nothing that uses the
    // database or its files outlives what it relies on.
    m_window.reset();
    connections::closeLocal();
    m_folder.reset();
}

// The main window on its desktop, connected, as the entries find it.
void TestTemplates::openWindow()
{
    // The window is built without connecting, so Polaczono is set by hand to mark it connected;
    // the local database itself was opened by init.
    m_window = newMainWindow({.startup = Startup::HeldBack, .size = {1200, 800}, .connect = NoDatabase});
    state().Polaczono = 1;
    gui::child<QStackedWidget>(m_window, "PC1")->setCurrentIndex(0);
    testenv::recordOutside();
}

void TestTemplates::select(const QString& description)
{
    // Matches the description in column 1 exactly. Requiring exactly one match makes a missing or
    // duplicated description fail the test instead of picking an arbitrary row.
    const QList<QTreeWidgetItem*> found = list()->findItems(description, Qt::MatchExactly, 1);
    QCOMPARE(found.size(), 1);
    list()->setCurrentItem(found.first());
    found.first()->setSelected(true);
}

void TestTemplates::validFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Leading dots followed by other text are accepted; an empty name, a bare dot or two dots, a
    // slash, a backslash or a line break is rejected.
    QTest::newRow("plain") << "Wniosek.odt" << true;
    QTest::newRow("starts with dots") << "..wzor.odt" << true;
    QTest::newRow("Polish letters and blanks") << "Zgłoszenie ćwiczeń.doc" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("up a folder") << "../KSTV.db" << false;
    QTest::newRow("slash") << "a/b.odt" << false;
    QTest::newRow("backslash") << "..\\KSTV.db" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("line break") << "a\nb.odt" << false;
}

void TestTemplates::validFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(templates::validFileName(name), valid);
    // pathOf must be empty exactly when the name is invalid, so no path is ever built for a
    // rejected name.
    QCOMPARE(templates::pathOf(name).isEmpty(), !valid);
}

// The entry shows the rows whose file is in Szablony, by description; a row whose file is missing
// (or whose name leads out of the folder) is neither listed nor deleted. A list with rows is shown as
// it is; "Odśwież" reads the table again.
void TestTemplates::listsRowsWhoseFileIsInTheFolder()
{
    // Fixtures: two files that exist, one row whose file is missing, and one row whose name leads
    // out of the folder. Ids 1 to 4 follow insertion order.
    writeFile(inFolder("zgloszenie.odt"), "z");
    writeFile(inFolder("apel.pdf"), "a");
    addRow("zgloszenie.odt", "Zgłoszenie do ubezpieczenia");
    addRow("brak.doc", "Brakujący plik");
    addRow("apel.pdf", "Apel poległych");
    addRow("../KSTV.db", "Baza programu");
    openWindow();

    // Both this action and the similarly named one triggered later must land on the templates
    // page.
    m_window->findChild<QAction*>("Szblonydokumentw1")->trigger();
    auto* PC1 = gui::child<QStackedWidget>(m_window, "PC1");
    QCOMPARE(PC1->currentWidget(), m_window->page<TemplatesPage>());
    // Rows are ordered by description, and each reads id, description, file. Ids 2 and 4 are
    // filtered out.
    QCOMPARE(gui::rows(list()), QStringList({QString::number(3) + " Apel poległych apel.pdf",
                                             "1 Zgłoszenie do ubezpieczenia zgloszenie.odt"}));
    QCOMPARE(status2(), QString("Zapisanych dokumentów - szablonów: 2"));
    // All four rows are still in the table, so filtering deleted nothing.
    QCOMPARE(rowCount(), 4);
    QVERIFY(!list()->topLevelItem(0)->icon(1).isNull());

    // A file and row are added after the first listing. Reopening the page must not reread them,
    // so it still lists two.
    writeFile(inFolder("regulamin.pdf"), "r");
    addRow("regulamin.pdf", "Regulamin");
    PC1->setCurrentIndex(0);
    // Clearing panel 2 shows that reopening the page writes the count again instead of leaving the
    // old text.
    m_window->setStatus(2, QString());
    m_window->findChild<QAction*>("Szablonydokumentow1")->trigger();
    QCOMPARE(list()->topLevelItemCount(), 2);
    QCOMPARE(PC1->currentWidget(), m_window->page<TemplatesPage>());
    QCOMPARE(m_window->statusPanel(1)->text(), QString("Jesteś w: Szablony"));
    QCOMPARE(status2(), QString("Zapisanych dokumentów - szablonów: 2"));

    // Only refresh rereads the table: Regulamin appears and the count becomes 3.
    gui::child<QAction>(m_window->page<TemplatesPage>(), "Odswiez_szablon")->trigger();
    QCOMPARE(gui::rows(list(), 1),
             QStringList({"Apel poległych", "Regulamin", "Zgłoszenie do ubezpieczenia"}));
    QCOMPARE(status2(), QString("Zapisanych dokumentów - szablonów: 3"));
    QVERIFY(Dialogs::shown().isEmpty());

    // "Własne..." has no editor behind it.
    gui::child<QAction>(m_window->page<TemplatesPage>(), "Wlasne_szablony")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, QString("Moduł w trakcie realizacji"));
}

// "Nowy...": the file, then its description; a name already in Szablony is replaced only when the
// user says so.
void TestTemplates::adding_data()
{
    QTest::addColumn<QVariantList>("answers"); // after the file name: description, replace answer
    QTest::addColumn<bool>("existing");        // Szablony holds a file and a row of that name already
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("rows");           // rows naming the file afterwards
    QTest::addColumn<QByteArray>("content"); // of the file in Szablony afterwards

    // new name gives 1 row; with no queued description (cancelled) or an empty one, nothing is
    // added; replaced keeps the old row and adds one, giving 2; kept leaves 1 row and the old
    // content "stary".
    QTest::newRow("new name") << QVariantList{"Wzór wniosku"} << false << false << 1 << QByteArray("nowy");
    QTest::newRow("description cancelled") << QVariantList{} << false << false << 0 << QByteArray();
    QTest::newRow("empty description") << QVariantList{""} << false << false << 0 << QByteArray();
    QTest::newRow("existing name replaced")
        << QVariantList{"Wzór wniosku", 1} << true << true << 2 << QByteArray("nowy");
    QTest::newRow("existing name kept")
        << QVariantList{"Wzór wniosku", 0} << true << true << 1 << QByteArray("stary");
}

void TestTemplates::adding()
{
    QFETCH(QVariantList, answers);
    QFETCH(bool, existing);
    QFETCH(bool, asked);
    QFETCH(int, rows);
    QFETCH(QByteArray, content);

    // The source lives outside the program folder, so after adding there are two separate files to
    // compare.
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("wniosek.odt");
    writeFile(source, "nowy");
    if (existing) {
        writeFile(inFolder("wniosek.odt"), "stary");
        addRow("wniosek.odt", "Stary wniosek");
    }
    openWindow();
    // Answers are consumed in dialog order: the file path for the open dialog, then the
    // description, then the replace answer.
    Dialogs::queueAnswer(source);
    for (const QVariant& a : answers)
        Dialogs::queueAnswer(a);
    gui::child<QAction>(m_window->page<TemplatesPage>(), "nowy_szablon")->trigger();

    const QList<Dialogs::Shown>& shown = Dialogs::shown();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown[0].kind, Dialogs::Kind::OpenFile);
    QCOMPARE(shown[1].kind, Dialogs::Kind::InputBox);
    QCOMPARE(shown[1].caption, QString("Wpisz opis..."));
    QCOMPARE(shown[1].text, QString("Wpisz w polu opis dokumentu - szablonu"));
    // The replace question appears only when the name already exists.
    QCOMPARE(shown.size(), asked ? 3 : 2);
    if (asked) {
        QCOMPARE(shown[2].caption, QString("Zastąpienie..."));
        QCOMPARE(shown[2].windowKind, 5);
    }
    QCOMPARE(rowCount("wniosek.odt"), rows);
    QCOMPARE(testenv::fileBytes(inFolder("wniosek.odt")), content);
    // The source stays where it was.
    QCOMPARE(testenv::fileBytes(source), QByteArray("nowy"));
    // For example, replaced gives 2 > 1 (added), kept gives 1 > 1 (not added), new gives 1 > 0,
    // and cancelled gives 0 > 0.
    const bool added = rows > (existing ? 1 : 0);
    if (added) {
        QCOMPARE(gui::child<QStackedWidget>(m_window, "PC1")->currentWidget(),
                 m_window->page<TemplatesPage>());
        QVERIFY(gui::rows(list(), 1).contains("Wzór wniosku"));
        // Only rows naming wniosek.odt exist, so the listed count equals rows, e.g. 2 when
        // replaced.
        QCOMPARE(status2(), "Zapisanych dokumentów - szablonów: " + QString::number(rows));
    }
}

// Two rows name one file: deleting the first keeps the file for the second, deleting the second
// deletes it. "No" deletes nothing.
void TestTemplates::deletingKeepsAFileAnotherRowUses()
{
    // Two rows share one file, and a third row uses another file that must survive.
    writeFile(inFolder("wspolny.odt"), "w");
    writeFile(inFolder("inny.pdf"), "i");
    addRow("wspolny.odt", "Pierwszy opis");
    addRow("wspolny.odt", "Drugi opis");
    addRow("inny.pdf", "Inny");
    openWindow();
    auto* page = m_window->page<TemplatesPage>();
    // Called directly to fill the list without going through the menu.
    page->Odswiez_szablonClick();
    QCOMPARE(list()->topLevelItemCount(), 3);

    select("Pierwszy opis");
    // Cleared so that only the delete confirmation is counted.
    Dialogs::clearShown();
    // Answer 0 declines, so all three rows remain.
    Dialogs::queueAnswer(0);
    gui::child<QAction>(page, "Usun_szablon")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Czy napewno czcesz na stałe usunąć Szablon?"));
    QCOMPARE(Dialogs::shown()[0].windowKind, 4);
    QCOMPARE(rowCount(), 3);

    // Answer 1 confirms. The row goes, but the file stays because Drugi opis still names it.
    Dialogs::queueAnswer(1);
    gui::child<QAction>(page, "Usun_szablon")->trigger();
    QCOMPARE(rowCount("wspolny.odt"), 1);
    QVERIFY(QFile::exists(inFolder("wspolny.odt")));
    QCOMPARE(gui::rows(list(), 1), QStringList({"Drugi opis", "Inny"}));
    QCOMPARE(status2(), QString("Zapisanych dokumentów - szablonów: 2"));

    // The Del key of the list deletes as the button does.
    select("Drugi opis");
    Dialogs::queueAnswer(1);
    list()->setFocus();
    // The Delete key on the focused list must take the same path as the Usun_szablon action.
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(rowCount("wspolny.odt"), 0);
    // The last row naming the file is gone, so the file is deleted; the other file is untouched.
    QVERIFY(!QFile::exists(inFolder("wspolny.odt")));
    QVERIFY(QFile::exists(inFolder("inny.pdf")));
    QCOMPARE(gui::rows(list(), 1), QStringList({"Inny"}));
}

// A table that cannot be read is reported; the loading panel goes and the cursor comes back.
void TestTemplates::unreadableTableIsReported()
{
    writeFile(inFolder("apel.pdf"), "a");
    addRow("apel.pdf", "Apel");
    openWindow();
    auto* page = m_window->page<TemplatesPage>();
    page->Odswiez_szablonClick();
    QCOMPARE(list()->topLevelItemCount(), 1);
    // Dropping the table makes the next refresh query fail.
    Sql(db::local(), "DROP TABLE Szablony").exec();
    gui::child<QAction>(page, "Odswiez_szablon")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 2);
    // The templates read last stay, and the status says that they were not read again.
    QCOMPARE(list()->topLevelItemCount(), 1);
    QVERIFY(gui::child<QFrame>(m_window, "Panel_Progress")->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(status2(), ListView::notRefreshedText());
}

// Only documents go to the desktop: a program, a script or a launcher is refused whatever its
// name, a type without an application gets "Brak aplikacji...".
void TestTemplates::opening_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("registered"); // the desktop has an application for the suffix
    QTest::addColumn<QString>("outcome"); // "open" or the caption of the message

    // Real executable bytes, so a program is refused by its content even under a document suffix.
    // The data function fails if /bin/true cannot be read.
    QFile program("/bin/true");
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray elf = program.readAll();
    // A real word-processor file, as the program's own exports write one.
    QBuffer odt;
    odt.open(QIODevice::WriteOnly);
    QTextDocument text("Wniosek o ekwiwalent");
    QVERIFY(QTextDocumentWriter(&odt, "odf").write(&text));
    QTest::newRow("written document") << "ekwiwalent.odt" << odt.data() << true << "open";
    QTest::newRow("document") << "wniosek.odt" << QByteArray("PK tekst") << true << "open";
    // Standard PNG signature bytes.
    QTest::newRow("picture") << "plan.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << true << "open";
    QTest::newRow("no application") << "wniosek.odt" << QByteArray("PK tekst") << false
                                    << "Brak aplikacji...";
    QTest::newRow("unknown type") << "dane.xyz" << QByteArray("dane") << true << "Brak aplikacji...";
    QTest::newRow("program named as a document") << "wniosek.pdf" << elf << true << "Błąd uruchomienia...";
    QTest::newRow("script named as a document")
        << "lista.txt" << Shebang.toUtf8() << true << "Błąd uruchomienia...";
    QTest::newRow("program") << "narzedzie" << elf << true << "Błąd uruchomienia...";
    QTest::newRow("launcher") << "start.desktop"
                              << QByteArray("[Desktop Entry]\nType=Application\nExec=/bin/true\n") << true
                              << "Błąd uruchomienia...";
}

void TestTemplates::opening()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, registered);
    QFETCH(QString, outcome);

    writeFile(inFolder(name), content);
    addRow(name, "Dokument");
    openWindow();
    m_window->page<TemplatesPage>()->Odswiez_szablonClick();
    // Tells the launcher double whether the desktop has an application for the suffix; the double
    // records each call it receives.
    Launcher::setApplicationFor(QFileInfo(name).suffix(), registered);
    select("Dokument");
    // Cleared so that earlier dialogs are not counted.
    Dialogs::clearShown();
    // Enter on the list opens as the button does.
    list()->setFocus();
    // Return on the focused list must open the file the same way the button does.
    QTest::keyClick(list(), Qt::Key_Return);

    if (outcome == "open") {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("open"));
        // The target is a URL. Converting it to a local path confirms that it points at the copy
        // in Szablony.
        QCOMPARE(QUrl(Launcher::calls()[0].target).toLocalFile(),
                 QFileInfo(inFolder(name)).absoluteFilePath());
    } else {
        // A refused file never reaches the launcher and produces exactly one message, whose
        // caption is the expected outcome.
        QVERIFY(Launcher::calls().isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, outcome);
    }
}

// Generates main, which runs every private slot, with init before and cleanup after each.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
