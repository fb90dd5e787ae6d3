// The files the program writes into tmp_obj of its folder, as another local user who can write there
// would probe them: a link or a pipe put at a file's name while the program writes it, a tmp_obj that
// is itself a link to another folder, the clean-up "Oczyść tymczasowe pliki", and an export whose
// earlier file an office program still shows. A file or a folder outside is checked unchanged byte for
// byte.
#include "Dialogs.h"
#include "Documents.h"
#include "EquivalentRequest.h"
#include "ExportSheets.h"
#include "FileWrite.h"
#include "FolderWrite.h"
#include "Frm_Export.h"
#include "Frm_XML_TreeView.h"
#include "GuiDriver.h"
#include "ImprimoCore.h"
#include "Launcher.h"
#include "ListExport.h"
#include "Maintenance.h"
#include "OdtDocument.h"
#include "Printers.h"
#include "TestEnv.h"
#include "TmpObj.h"
#include "Workbook.h"
#include "WorkingState.h"
#include "XlsxReader.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <QProcess>
#include <QSysInfo>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ListTable members()
{
    ListTable t;
    t.columns = {{"Nazwisko", Qt::AlignLeft, 80}, {"Imię", Qt::AlignLeft, 80}, {"Wiek", Qt::AlignRight, 40}};
    t.rows = {{"Kowalski", "Jan", "41"}, {"Nowak", "Anna", "35"}};
    return t;
}

ListTable actions()
{
    ListTable t;
    t.columns = {{"Data", Qt::AlignLeft, 80}, {"Miejsce", Qt::AlignLeft, 80}, {"Km", Qt::AlignRight, 40}};
    t.rows = {{"2026-03-01", "Zalesie", "12"}, {"2026-03-02", "Borowo", "7"}};
    return t;
}

// Every way of the export dialog to write a file: the radio button of a format, "column" (the
// single-column text of the list's second column) or "print", with the file it writes in tmp_obj and
// a word of the list that file holds.
struct Choice
{
    const char* choice;
    const char* file;
};
const QList<Choice> Choices = {{"r_html_ex", "report.htm"},   {"r_xml_ex", "report.xml"},
                               {"r_txt_ex", "report.txt"},    {"r_word_ex", "report.odt"},
                               {"r_excel_ex", "report.xlsx"}, {"column", "report.txt"},
                               {"print", "report.htm"}};

// The text of a written file: the bytes of a text file, every part of a package (.odt, .xlsx).
QByteArray contentOf(const QString& path)
{
    if (!path.endsWith(".odt") && !path.endsWith(".xlsx"))
        return testenv::fileBytes(path);
    QByteArray all;
    for (const QByteArray& part : zipParts(path))
        all += part;
    return all;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// A folder outside the program folder with files of its own, one of them at a name the program
// writes; snapshot() reads every file of it back.
struct Outside
{
    QTemporaryDir dir;
    Outside()
    {
        writeFile(dir.filePath("praca.odt"), "praca");
        writeFile(dir.filePath("zdjecie.jpg"), "zdjęcie");
        writeFile(dir.filePath("notatki.txt"), "notatki");
        writeFile(dir.filePath("report.htm"), "cudzy raport");
    }
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files.insert(name, testenv::fileBytes(dir.filePath(name)));
        return files;
    }
};

// Puts at `path` what a test asks for: "link" a link to an outside file, "dangling" a link to a
// missing outside file, "pipe" a FIFO.
void plant(const QString& kind, const QString& path, const QString& outsideFile)
{
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(outsideFile, path));
}

} // namespace

class TestTmpObj : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkMadeDuringAnExportIsNotFollowed_data();
    void linkMadeDuringAnExportIsNotFollowed();
    void nothingAtANameIsFollowedAtTheWrite_data();
    void nothingAtANameIsFollowedAtTheWrite();
    void linkedTmpObjIsRefused_data();
    void linkedTmpObjIsRefused();
    void clearingRemovesOnlyTheProgramsFiles();
    void nameEndingInALineBreakIsNotTheProgramsFile_data();
    void nameEndingInALineBreakIsNotTheProgramsFile();
    void fileAnOfficeProgramShowsIsNotReplaced_data();
    void fileAnOfficeProgramShowsIsNotReplaced();
    void lockTheOfficeProgramLeftIsCleared_data();
    void lockTheOfficeProgramLeftIsCleared();
    void replacedFileKeepsOnlyItsPermissionBits_data();
    void replacedFileKeepsOnlyItsPermissionBits();

private:
    // Opens the export dialog on `list` and goes to the last step of `choice`: what remains is the
    // click that starts the export (returned).
    QPushButton* prepare(const ListTable& list, const QString& choice);
    void exportWith(const ListTable& list, const QString& choice) { gui::click(prepare(list, choice)); }
    QString tmp(const QString& name) const { return m_folder->file("tmp_obj/" + name); }

    std::unique_ptr<testenv::ProgramFolder> m_folder;
    std::unique_ptr<TF_Export> m_dialog;
};

void TestTmpObj::init()
{
    testenv::recordOutside();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    state().Jest_Word = 1;
    state().Jest_Excel = 1;
    printers::setForTests([] { return true; });
    for (const char* suffix : {"htm", "xml", "txt", "odt", "xlsx"})
        Launcher::setApplicationFor(suffix, true);
}

void TestTmpObj::cleanup()
{
    folder_write::setBeforePlacing({});
    m_dialog.reset();
    printers::setForTests({});
    m_folder.reset();
}

QPushButton* TestTmpObj::prepare(const ListTable& list, const QString& choice)
{
    m_dialog = std::make_unique<TF_Export>();
    m_dialog->setHeader("Lista członków");
    m_dialog->setList(list);
    m_dialog->show();
    if (choice == "print") {
        gui::click(gui::child<QRadioButton>(m_dialog, "r_drukuj"));
        return gui::child<QPushButton>(m_dialog, "Drukuj_export");
    }
    gui::click(gui::child<QPushButton>(m_dialog, "Dalej_export"));
    if (choice == "column") {
        gui::click(gui::child<QRadioButton>(m_dialog, "r_txt_ex"));
        gui::child<QComboBox>(m_dialog, "cmb_format")->setCurrentIndex(8);
        gui::child<QListWidget>(m_dialog, "Lista_kolumn")->setCurrentRow(0);
    } else {
        gui::click(gui::child(m_dialog.get(), choice));
    }
    return gui::child<QPushButton>(m_dialog, "Dalej_export");
}

void TestTmpObj::linkMadeDuringAnExportIsNotFollowed_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"link", "dangling"})
        for (const Choice& c : Choices)
            QTest::addRow("%s, %s", c.choice, kind) << c.choice << c.file << kind;
}

// The name is checked when OK is pressed; the list is then written, which takes its time with a long
// list. A link made at the name meanwhile (here as soon as the progress window shows) was followed:
// the outside file was replaced by the export, or one created where the link pointed. The export now
// replaces the link with its file and the outside stays as it was.
void TestTmpObj::linkMadeDuringAnExportIsNotFollowed()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    Outside outside;
    const QString target = outside.dir.filePath(kind == "dangling" ? "nowy.txt" : "notatki.txt");
    const QMap<QString, QByteArray> before = outside.snapshot();

    QPushButton* ok = prepare(members(), choice);
    bool planted = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Eksport_danych" && w->isVisible() && !planted) {
                planted = true;
                plant("link", tmp(file), target);
            }
    });
    watch.start(0);
    gui::click(ok);
    watch.stop();

    QVERIFY(planted);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(outside.snapshot(), before);
    QVERIFY(QFileInfo(tmp(file)).isFile() && !QFileInfo(tmp(file)).isSymLink());
    const QString word = choice == "column" ? "Jan" : "Kowalski";
    QVERIFY(contentOf(tmp(file)).contains(word.toUtf8()));
    QCOMPARE(Launcher::calls().size(), 1);
}

void TestTmpObj::nothingAtANameIsFollowedAtTheWrite_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("atTheLastStep"); // else there before the write begins
    const QList<std::pair<const char*, const char*>> writers = {{"printout", "zarzad.htm"},
                                                                {"word processor", "roczne_zes_doc.odt"},
                                                                {"spreadsheet", "report.xlsx"},
                                                                {"list text", "report.txt"},
                                                                {"whole file", "print_txt.txt"}};
    for (const bool last : {false, true})
        for (const char* kind : {"link", "dangling", "pipe"})
            for (const auto& [writer, file] : writers)
                QTest::addRow("%s, %s %s", writer, kind, last ? "at the last step" : "there before")
                    << writer << file << kind << last;
}

// Every writer of tmp_obj, at every fixed name: a link or a pipe at the name, there before the write
// or put there just before the written file takes the name, is replaced and never followed or opened.
void TestTmpObj::nothingAtANameIsFollowedAtTheWrite()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(bool, atTheLastStep);
    Outside outside;
    const QString target = outside.dir.filePath(kind == "dangling" ? "nowy.txt" : "notatki.txt");
    const QMap<QString, QByteArray> before = outside.snapshot();
    QVERIFY(QDir().mkpath(tmp("")));
    const QString path = tmp(file);
    if (atTheLastStep) {
        folder_write::setBeforePlacing([&](const QString& at) {
            if (at == path && !QFileInfo(at).isSymLink() && !QFileInfo(at).exists())
                plant(kind, at, target);
        });
    } else {
        plant(kind, path, target);
    }

    if (writer == "printout") {
        QCOMPARE(Documents::writeDocument({file, {"<p>Zarząd jednostki</p>"}}, "stopka"), path);
    } else if (writer == "word processor") {
        odt::write({"<p>Zarząd jednostki</p>"}, {}, path);
    } else if (writer == "spreadsheet") {
        Workbook book(path);
        book.write(0, 0, "Zarząd jednostki");
        book.close();
    } else if (writer == "list text") {
        ListExport::writeLines(path, {"Zarząd jednostki"});
    } else {
        QVERIFY(file_write::writeWhole(path, "Zarząd jednostki"));
    }

    QCOMPARE(outside.snapshot(), before);
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    const QByteArray word = writer == "list text" ? QByteArray("Zarz\xb9"
                                                               "d")
                                                  : QByteArray("Zarz");
    QVERIFY(contentOf(path).contains(word));
}

void TestTmpObj::linkedTmpObjIsRefused_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file"); // the name it writes or removes, which the outside folder holds
    QTest::addColumn<bool>("tells");   // whether the user is told of the refused folder
    QTest::addColumn<bool>("dangling");
    QList<std::tuple<QString, QString, bool>> places;
    for (const Choice& c : Choices)
        places.append({c.choice, c.file, true});
    places << std::tuple{"printout", "zarzad.htm", true}
           << std::tuple{"word processor", "roczne_zes_doc.odt", true}
           << std::tuple{"spreadsheet", "report.xlsx", true} << std::tuple{"list text", "report.txt", true}
           << std::tuple{"whole file", "print_txt.txt", true}
           << std::tuple{"export wizard", "eksport_czlonkowie_2026-12-15_10-02-33.xlsx", true}
           << std::tuple{"XmlGlance, a well-formed file", "print_txt.txt", true}
           << std::tuple{"XmlGlance, a file it cannot read", "print_txt.txt", false}
           << std::tuple{"clean-up", "report.htm", true}
           << std::tuple{"document removed", "czlonek_rep.htm", false}
           << std::tuple{"settlement request discarded", "cur_akcja.htm", false}
           << std::tuple{"time accounting request discarded", "rozliczenie_akcji.htm", false}
           << std::tuple{"requests left over", "cur_akcja.htm", false}
           << std::tuple{"requests left over", "rozliczenie_akcji.htm", false}
           << std::tuple{"Imprimo removing what it printed", "zarzad.htm", false}
           << std::tuple{"tmp_obj made at the start", "report.htm", false};
    for (const bool dangling : {false, true})
        for (const auto& [writer, file, tells] : std::as_const(places))
            QTest::addRow("%s, %s, %s", qPrintable(writer), qPrintable(file),
                          dangling ? "link to a missing folder" : "link to a folder")
                << writer << file << tells << dangling;
}

// tmp_obj made a link to another folder that holds a file of the name the program writes or removes:
// the exports wrote into that folder, the clean-up emptied it, XmlGlance deleted its print_txt.txt
// after its write was refused, the export wizard made its workbook there and a discarded request
// deleted that folder's file. Every place of every program that writes or removes in tmp_obj now
// refuses such a tmp_obj, tells the refusal where it writes, and leaves that folder byte for byte as
// it was, or a missing folder missing.
void TestTmpObj::linkedTmpObjIsRefused()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(bool, tells);
    QFETCH(bool, dangling);
    Outside outside;
    writeFile(outside.dir.filePath(file), "cudzy plik");
    const QString folder = dangling ? outside.dir.filePath("brak") : outside.dir.path();
    QDir(m_folder->file("tmp_obj")).removeRecursively();
    QVERIFY(QFile::link(folder, m_folder->file("tmp_obj")));
    const QMap<QString, QByteArray> before = outside.snapshot();
    const QString refusal = folder_write::refusalOfFolder(m_folder->file("tmp_obj"));
    const QString xml = m_folder->file("dane.xml");
    writeFile(xml, writer.contains("cannot read") ? "<a><b>x</a>" : "<a><b>x</b></a>");

    QString told;
    try {
        if (writer == "printout") {
            Documents::writeDocument({file, {"<p>Zarząd</p>"}}, "stopka");
        } else if (writer == "word processor") {
            odt::write({"<p>Zarząd</p>"}, {}, tmp(file));
        } else if (writer == "spreadsheet") {
            Workbook book(tmp(file));
            book.write(0, 0, "Zarząd");
            book.close();
        } else if (writer == "list text") {
            ListExport::writeLines(tmp(file), {"Zarząd"});
        } else if (writer == "whole file") {
            QString error;
            QVERIFY(!file_write::writeWhole(tmp(file), "Zarząd", &error));
            told = error;
        } else if (writer == "export wizard") {
            export_sheets::newFile(tmp_obj::path(), export_sheets::Kind::Members,
                                   QDateTime(QDate(2026, 12, 15), QTime(10, 2, 33)));
        } else if (writer.startsWith("XmlGlance")) {
            TF_XML_TreeView viewer;
            viewer.useArguments({xml});
            viewer.show();
            QVERIFY(QTest::qWaitFor([&viewer] { return !viewer.isLoading(); }, 60000));
        } else if (writer == "clean-up") {
            Dialogs::queueAnswer(QMessageBox::Yes);
            maintenance::Oczytymczasowepliki1Click(nullptr);
            QCOMPARE(Dialogs::shown().size(), 2);
            QCOMPARE(Dialogs::shown()[1].caption, QString("Czyszczenie..."));
            QCOMPARE(Dialogs::shown()[1].icon, QMessageBox::Warning);
        } else if (writer == "document removed") {
            Documents::removeFile(file);
        } else if (writer == "settlement request discarded") {
            equivalent::discard(equivalent::Variant::Settlement);
        } else if (writer == "time accounting request discarded") {
            equivalent::discard(equivalent::Variant::TimeAccounting);
        } else if (writer == "requests left over") {
            equivalent::clearLeftovers(QDateTime::currentDateTime().addDays(1));
        } else if (writer == "Imprimo removing what it printed") {
            imprimo::Document doc;
            imprimo::FileIdentity read;
            QString error;
            if (imprimo::loadDocument(doc, tmp(file), &error, &read))
                QVERIFY(!imprimo::removeLoadedDocument(tmp(file), read, tmp_obj::path(), &error));
        } else if (writer == "tmp_obj made at the start") {
            tmp_obj::make();
        } else {
            exportWith(members(), writer);
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
            QVERIFY(Launcher::calls().isEmpty());
        }
    } catch (const std::runtime_error& e) {
        told = QString::fromUtf8(e.what());
    }
    for (const Dialogs::Shown& shown : Dialogs::shown())
        told += shown.text;
    if (tells)
        QVERIFY2(told.contains(refusal), qPrintable(told));
    else if (writer != "XmlGlance, a file it cannot read")
        QVERIFY2(told.isEmpty(), qPrintable(told));
    QCOMPARE(outside.snapshot(), before);
    QVERIFY(!dangling || !QFileInfo::exists(folder));
    QCOMPARE(QFileInfo(m_folder->file("tmp_obj")).symLinkTarget(), folder);
}

// "Oczyść tymczasowe pliki" removed every file of tmp_obj, whoever put it there. It removes the
// program's own files now: the documents and exports of fixed names, an export written beside a file
// an office program showed, the export wizard's workbooks, what a cut-off write left; a link at an
// own name goes, and what it leads to stays. A file of another name, a pipe, a folder, and an own file that
// an office program shows stay. The message counts what went.
void TestTmpObj::clearingRemovesOnlyTheProgramsFiles()
{
    Outside outside;
    const QMap<QString, QByteArray> before = outside.snapshot();
    QVERIFY(QDir().mkpath(tmp("folder")));
    const QStringList own = {"report.htm",
                             "zarzad.htm",
                             "General_Report2.odt",
                             "print_txt.txt",
                             "report_2.xlsx",
                             ".report.htm.Ab12Cd",
                             "czlonek_rep.htm.x1Y2z3",
                             "eksport_czlonkowie_2026-12-15_10-02-33.xlsx",
                             "eksport_akcje_2026-12-15_10-02-33_2.xlsx",
                             ".eksport_sprzety_2026-12-15_10-02-33.xlsx.Ab12Cd"};
    const QStringList others = {"praca.odt",
                                "zdjecie.jpg",
                                "notatki.txt",
                                "report.htm.bak",
                                "zarzad_kopia.htm",
                                ".~lock.praca.odt#",
                                "report.xlsx",
                                ".~lock.report.xlsx#",
                                "eksport_czlonkowie.xlsx",
                                "eksport_inne_2026-12-15_10-02-33.xlsx",
                                "eksport_akcje_2026-12-15_10-02-33.ods"};
    for (const QString& name : own + others)
        writeFile(tmp(name), "x");
    QVERIFY(QFile::link(outside.dir.filePath("notatki.txt"), tmp("report.xml")));
    QCOMPARE(::mkfifo(QFile::encodeName(tmp("kolejka")).constData(), 0600), 0);

    Dialogs::queueAnswer(QMessageBox::Yes);
    maintenance::Oczytymczasowepliki1Click(nullptr);

    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Kompunikat..."));
    QCOMPARE(Dialogs::shown()[1].text,
             QString("Usunięto z powodzeniem: [%1] zbędnych plików tymczasowych").arg(own.size() + 1));
    QStringList left =
        QDir(tmp("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList expected = others + QStringList{"folder", "kolejka"};
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
    QCOMPARE(outside.snapshot(), before);
}

void TestTmpObj::nameEndingInALineBreakIsNotTheProgramsFile_data()
{
    QTest::addColumn<QString>("own"); // a file the program writes, which the clean-up removes

    QTest::newRow("staging file of QSaveFile") << "report.htm.AbC123";
    QTest::newRow("staging file of a write cut off") << ".report.htm.AbC123";
    QTest::newRow("export beside a held file") << "report_2.xlsx";
    QTest::newRow("export of the wizard") << "eksport_czlonkowie_2026-12-15_10-02-33.xlsx";
    QTest::newRow("lock the office program left") << ".~lock.report.xlsx#";
}

// A name of the program's own followed by a line break is another user's file, which the clean-up
// leaves, beside the own file of that name, which goes.
void TestTmpObj::nameEndingInALineBreakIsNotTheProgramsFile()
{
    QFETCH(QString, own);
    const QString other = own + "\n";
    QVERIFY(!tmp_obj::ownFile(other));
    QVERIFY(QDir().mkpath(tmp("")));
    // A lock that LibreOffice of this computer left for this user, and it holds no file; any other
    // own file holds the same text.
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    writeFile(tmp(own), "Jan Kowalski," + QByteArray(user->pw_name) + "," +
                            QSysInfo::machineHostName().toUtf8() +
                            ",15.12.2026 10:02,file:///home/jan/.config/libreoffice/4;");
    writeFile(tmp(other), "cudzy plik");

    QCOMPARE(tmp_obj::clear(), 1);
    QVERIFY(!QFileInfo::exists(tmp(own)));
    QCOMPARE(testenv::fileBytes(tmp(other)), QByteArray("cudzy plik"));
}

void TestTmpObj::fileAnOfficeProgramShowsIsNotReplaced_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("next"); // the name written instead
    for (const Choice& c : Choices) {
        if (QByteArray(c.choice) == "print")
            continue;
        const QFileInfo info(c.file);
        QTest::newRow(c.choice) << c.choice << c.file << info.completeBaseName() + "_2." + info.suffix();
    }
}

// The members exported and open in an office program, then the actions exported in the same format:
// the second export replaced the file the office program still showed, and saving there would have
// overwritten the new export. The earlier file now stays as it is, the new list goes to a new name
// beside it and is opened, and the user is told which and why.
void TestTmpObj::fileAnOfficeProgramShowsIsNotReplaced()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QFETCH(QString, next);
    exportWith(members(), choice);
    QVERIFY(Dialogs::shown().isEmpty());
    const QByteArray shown = testenv::fileBytes(tmp(file));
    QVERIFY(!shown.isEmpty());
    // What LibreOffice writes beside a file it opens, and removes when it closes it.
    writeFile(tmp(".~lock." + file + "#"),
              "Jan Kowalski,jan,stanowisko,15.12.2026 10:02,file:///home/jan/.config/libreoffice/4;");
    Launcher::clearCalls();

    exportWith(actions(), choice);
    QCOMPARE(testenv::fileBytes(tmp(file)), shown);
    QVERIFY(contentOf(tmp(next)).contains(choice == "column" ? "Zalesie" : "Borowo"));
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].target, QUrl::fromLocalFile(tmp(next)).toString());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Eksport danych..."));
    QCOMPARE(Dialogs::shown()[0].text, "Plik " + file +
                                           " jest otwarty w programie biurowym, więc nie został zastąpiony. "
                                           "Lista została zapisana w nowym pliku:\r\n" +
                                           QDir::toNativeSeparators(tmp(next)) +
                                           "\r\nJeśli program biurowy już go nie pokazuje (został zamknięty "
                                           "nieprawidłowo), jego pozostawioną blokadę usunie polecenie "
                                           "\"Oczyść tymczasowe pliki\".");

    // Closed in the office program, the file is the export's again.
    QVERIFY(QFile::remove(tmp(".~lock." + file + "#")));
    Dialogs::clearShown();
    exportWith(actions(), choice);
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(contentOf(tmp(file)).contains(choice == "column" ? "Zalesie" : "Borowo"));
}

void TestTmpObj::lockTheOfficeProgramLeftIsCleared_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("computer"); // the computer the lock names; "" for this one
    QTest::addColumn<QString>("holder");   // "none", or "running" for a process that has the file open
    QTest::addColumn<bool>("cleared");
    QTest::newRow("the office program was ended") << "report.xlsx"
                                                  << ""
                                                  << "none" << true;
    QTest::newRow("a wizard export, the office program was ended")
        << "eksport_czlonkowie_2026-12-15_10-02-33.xlsx"
        << ""
        << "none" << true;
    QTest::newRow("the file is gone with the office program") << "report.odt"
                                                              << ""
                                                              << "gone" << true;
    QTest::newRow("the office program still shows the file") << "report.xlsx"
                                                             << ""
                                                             << "running" << false;
    QTest::newRow("a lock of another computer") << "report.xlsx"
                                                << "stanowisko-2"
                                                << "none" << false;
    QTest::newRow("a file not the program's") << "praca.xlsx"
                                              << ""
                                              << "none" << false;
}

// An office program ended without closing report.xlsx (killed, or the session ended) leaves its lock
// file beside it: every later export went to report_2.xlsx, and nothing in the program removed the
// lock. The clean-up now removes the lock of an own file that no process of this computer has open,
// with the file, so the next export writes report.xlsx again; a lock the office program still holds,
// one of another computer and one of a file not the program's stay.
void TestTmpObj::lockTheOfficeProgramLeftIsCleared()
{
    QFETCH(QString, file);
    QFETCH(QString, computer);
    QFETCH(QString, holder);
    QFETCH(bool, cleared);
    QVERIFY(QDir().mkpath(tmp("")));
    if (holder != "gone")
        writeFile(tmp(file), "eksport");
    const QString lock = tmp(".~lock." + file + "#");
    // What LibreOffice writes: the user's name, login and computer, the time, the profile.
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    writeFile(lock, "Jan Kowalski," + QByteArray(user->pw_name) + "," +
                        (computer.isEmpty() ? QSysInfo::machineHostName() : computer).toUtf8() +
                        ",15.12.2026 10:02,file:///home/jan/.config/libreoffice/4;");
    QProcess office;
    if (holder == "running") {
        office.setStandardInputFile(tmp(file));
        office.start("sleep", {"60"});
        QVERIFY(office.waitForStarted());
    }

    Dialogs::queueAnswer(QMessageBox::Yes);
    maintenance::Oczytymczasowepliki1Click(nullptr);

    QCOMPARE(QFileInfo::exists(lock), !cleared);
    QCOMPARE(QFileInfo::exists(tmp(file)), !cleared && holder != "gone");
    if (cleared)
        QCOMPARE(Dialogs::shown().value(1).text,
                 QString("Usunięto z powodzeniem: [%1] zbędnych plików tymczasowych")
                     .arg(holder == "gone" ? 1 : 2));
    if (holder != "running")
        return;
    // Ended, the office program holds the file no longer.
    office.kill();
    QVERIFY(office.waitForFinished());
    Dialogs::clearShown();
    Dialogs::queueAnswer(QMessageBox::Yes);
    maintenance::Oczytymczasowepliki1Click(nullptr);
    QVERIFY(!QFileInfo::exists(lock) && !QFileInfo::exists(tmp(file)));
    exportWith(members(), "r_excel_ex");
    QVERIFY(Dialogs::shown().size() == 2);
    QVERIFY(contentOf(tmp(file)).contains("Kowalski"));
}

void TestTmpObj::replacedFileKeepsOnlyItsPermissionBits_data()
{
    QTest::addColumn<int>("mode"); // of the file replaced
    QTest::addColumn<int>("kept");
    QTest::newRow("set-user-id") << 04755 << 0755;
    QTest::newRow("set-group-id") << 02775 << 0755;
    QTest::newRow("sticky, everyone may write") << 01777 << 0755;
    QTest::newRow("everyone may write") << 0666 << 0644;
    QTest::newRow("the owner's only") << 0600 << 0600;
}

// A file another user put in tmp_obj under the name of an export, with set-id or world-write bits:
// the export written in its place took its whole mode. It keeps only the permission bits the user's
// umask (here 022) allows.
void TestTmpObj::replacedFileKeepsOnlyItsPermissionBits()
{
    QFETCH(int, mode);
    QFETCH(int, kept);
    const mode_t umask = ::umask(022);
    QVERIFY(QDir().mkpath(tmp("")));
    writeFile(tmp("report.htm"), "cudzy plik");
    QCOMPARE(::chmod(QFile::encodeName(tmp("report.htm")).constData(), mode_t(mode)), 0);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(tmp("report.htm")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), mode);

    Documents::writeDocument({"report.htm", {"<p>Zarząd</p>"}}, "stopka");
    ::umask(umask);

    QCOMPARE(::stat(QFile::encodeName(tmp("report.htm")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), kept);
    QVERIFY(testenv::fileBytes(tmp("report.htm")).contains("Zarz"));
}

QTEST_MAIN(TestTmpObj)
#include "tst_tmp_obj.moc"
