// Printing in the program's own process, as "Drukuj" of the export dialog prints a list (and any
// printout when Imprimo is missing): through Imprimo's loader onto the default printer, here the PDF
// file that stands in for it. A print that cannot be made tells the user why.
#include "Dialogs.h"
#include "Frm_Export.h"
#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Launcher.h"
#include "Printers.h"
#include "TestEnv.h"

#include <QDir>
#include <QtTest>

#include <memory>

using namespace imprimo_test;

class TestImprimoPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsTheListOfTheExportDialog();
    void printsADocumentOverTheFormerLimit();
    void tellsWhyAPrintFails_data();
    void tellsWhyAPrintFails();

private:
    QString printerFile() const { return m_folder->file(QStringLiteral("drukarka.pdf")); }
    void printList(const ListTable& list);

    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

namespace {

ListTable members()
{
    ListTable t;
    t.columns = {
        {"Lp.", Qt::AlignHCenter, 30}, {"Nazwisko", Qt::AlignLeft, 120}, {"Imię", Qt::AlignLeft, 90}};
    t.rows = {{"1", "Kowalski", "Jan"}, {"2", "Żółkiewska", "Anna"}, {"3", "Nowak", "Piotr"}};
    return t;
}

} // namespace

void TestImprimoPrint::init()
{
    testenv::recordOutside();
    // The desktop is not asked: the print goes to the printing of Dialogs.
    Launcher::setRecording(false);
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    printers::setForTests([] { return true; }, printerFile());
}

void TestImprimoPrint::cleanup()
{
    printers::setForTests({});
    m_folder.reset();
    Launcher::setRecording(true);
}

void TestImprimoPrint::printList(const ListTable& list)
{
    TF_Export dialog;
    dialog.setHeader(QStringLiteral("Lista członków"));
    dialog.setList(list);
    dialog.SpeedButton1Click();
}

void TestImprimoPrint::printsTheListOfTheExportDialog()
{
    printList(members());
    QVERIFY(Dialogs::shown().isEmpty());
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", printerFile(), "-"});
    for (const char* word : {"Lista członków", "Kowalski", "Żółkiewska", "Piotr"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
}

// The list of about 23,000 rows of the activity log takes 16 MB, which the loader refused, and the
// print was dropped without a word. Padded here with a comment, which costs no layout.
void TestImprimoPrint::printsADocumentOverTheFormerLimit()
{
    const QString path = m_folder->file(QStringLiteral("tmp_obj/report.htm"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray start = "<html><body><p>Początek listy</p><!--";
    const QByteArray end = "--><p>Koniec listy</p></body></html>";
    writeFile(path, start + QByteArray(17 * 1024 * 1024, ' ') + end);

    QVERIFY(Launcher::print(path));
    QVERIFY(Dialogs::shown().isEmpty());
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", printerFile(), "-"});
    QVERIFY2(text.contains(QStringLiteral("Początek listy")) && text.contains(QStringLiteral("Koniec listy")),
             qPrintable(text));
}

void TestImprimoPrint::tellsWhyAPrintFails_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason"); // %1 stands for the document
    QTest::newRow("the list, the printer's file cannot be written") << "list"
                                                                    << "Nie można zapisać pliku PDF";
    QTest::newRow("a folder") << "folder"
                              << "Nie można otworzyć dokumentu: %1 (to nie jest zwykły plik)";
    QTest::newRow("over the limit") << "large"
                                    << "Nie można otworzyć dokumentu: %1 (dokument jest większy niż " +
                                           QString::number(imprimo::MaxDocumentSize / (1024 * 1024)) + " MB)";
}

// Before, the failure and its reason were dropped: the user saw nothing at all.
void TestImprimoPrint::tellsWhyAPrintFails()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QString document = m_folder->file(QStringLiteral("tmp_obj/report.htm"));
    QVERIFY(QDir().mkpath(QFileInfo(document).absolutePath()));
    if (what == u"list") {
        printers::setForTests([] { return true; }, m_folder->file(QStringLiteral("brak/drukarka.pdf")));
        printList(members());
    } else {
        if (what == u"folder") {
            document = m_folder->file(QStringLiteral("tmp_obj/folder.htm"));
            QVERIFY(QDir().mkpath(document));
        } else {
            writeFile(document, "<html><body><p>Lista</p></body></html>");
            QVERIFY(QFile::resize(document, imprimo::MaxDocumentSize + 1));
        }
        QVERIFY(!Launcher::print(document));
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& shown = Dialogs::shown().first();
    QCOMPARE(shown.caption, QStringLiteral("Błąd..."));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QVERIFY2(shown.text.contains(QString(reason).replace(QStringLiteral("%1"), document)),
             qPrintable(shown.text));
    QVERIFY(!QFile::exists(printerFile()));
}

QTEST_MAIN(TestImprimoPrint)
#include "tst_imprimo_print.moc"
