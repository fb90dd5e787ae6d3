// Printing in the program's own process, as "Drukuj" of the export dialog prints a list (and any
// printout when Imprimo is missing): through Imprimo's loader onto the default printer, here the PDF
// file that stands in for it. A print that cannot be made tells the user why.
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Imprimo.h"
#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Launcher.h"
#include "Paper.h"
#include "Printers.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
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
    void printsALongListInImprimoWhileTheWindowsGoOn_data();
    void printsALongListInImprimoWhileTheWindowsGoOn();
    void printWithoutPreviewIsToldOnce_data();
    void printWithoutPreviewIsToldOnce();
    void printInTheProgramIsToldEachTime();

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

// A list of the actions' shape: `rows` rows of twelve columns.
ListTable longList(int rows)
{
    ListTable t;
    for (const char* caption : {"Lp.", "Data", "Godzina", "Rodzaj", "Miejsce", "Dowódca", "Kierowca",
                                "Uczestnicy", "Sprzęt", "Km", "Czas", "Uwagi"})
        t.columns.append({QString::fromUtf8(caption), Qt::AlignLeft, 80});
    for (int r = 1; r <= rows; ++r) {
        QStringList row{QString::number(r), QStringLiteral("2026-03-%1").arg(r % 28 + 1, 2, 10, QChar(u'0')),
                        QStringLiteral("12:%1").arg(r % 60, 2, 10, QChar(u'0'))};
        for (int c = 3; c < 12; ++c)
            row << QStringLiteral("w%1k%2").arg(r).arg(c);
        t.rows.append(row);
    }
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
    imprimo::setDefaultPrinterForTests({}, {});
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

void TestImprimoPrint::printsALongListInImprimoWhileTheWindowsGoOn_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("printed whole") << false;
    QTest::newRow("cancelled") << true;
}

// "Drukuj" of the export dialog printed a long list inside the program's own window thread: the
// main window froze for minutes, with nothing to show for it and no way to stop it. Imprimo of the
// program folder prints it now in its own process; the windows go on meanwhile (a timer of the main
// window fires), a progress window shows the print, and its "Anuluj" ends Imprimo: nothing is
// printed and nothing is said.
void TestImprimoPrint::printsALongListInImprimoWhileTheWindowsGoOn()
{
    QFETCH(bool, cancel);
    const QString imprimo = qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/Imprimo");
    QVERIFY(QFile::link(imprimo, m_folder->file(QStringLiteral("Imprimo"))));
    constexpr int Rows = 3000;

    int ticks = 0;
    QTimer mainWindowTimer;
    connect(&mainWindowTimer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    mainWindowTimer.start(50);
    bool progressShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (!progress || progress->objectName() != u"Drukowanie" || !progress->isVisible())
                continue;
            progressShown = true;
            if (cancel && ticks >= 10) {
                QPushButton* button = progress->findChild<QPushButton*>();
                QVERIFY(button);
                QCOMPARE(button->text(), QStringLiteral("Anuluj"));
                button->click();
            }
        }
    });
    watch.start(20);

    printList(longList(Rows));
    mainWindowTimer.stop();
    watch.stop();

    QVERIFY(progressShown);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    if (cancel) {
        QVERIFY(!QFile::exists(printerFile()));
        return;
    }
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", printerFile(), "-"});
    for (const QString& cell : {QStringLiteral("w1k3"), QStringLiteral("w%1k11").arg(Rows)})
        QVERIFY2(text.contains(cell), qPrintable(cell));
}

void TestImprimoPrint::printWithoutPreviewIsToldOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("writable"); // whether the printer takes the job
    QTest::addColumn<QString>("told");
    QTest::newRow("one page") << 3 << true << "Wysłano do drukarki „Biuro HP”: raport.htm, stron: 1.";
    QTest::newRow("several pages") << 150 << true << "Wysłano do drukarki „Biuro HP”: raport.htm, stron: %1.";
    QTest::newRow("the printer fails") << 3 << false << "";
}

// Imprimo's print at once (code "1") names the printer, the document and its pages once the printer
// has the whole job, and says nothing of a job that failed: the failure has its own message.
void TestImprimoPrint::printWithoutPreviewIsToldOnce()
{
    QFETCH(int, rows);
    QFETCH(bool, writable);
    QFETCH(QString, told);
    ListTable list = longList(rows);
    const QString path = m_folder->file(QStringLiteral("tmp_obj/raport.htm"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeFile(
        path, "<html><head><meta charset=\"utf-8\"></head><body><table border=1>" + [&list] {
            QByteArray rowsHtml;
            for (const QStringList& r : list.rows)
                rowsHtml += "<tr><td>" + r.join("</td><td>").toUtf8() + "</td></tr>";
            return rowsHtml;
        }() + "</table></body></html>");
    const QString pdf = writable ? printerFile() : m_folder->file(QStringLiteral("brak/drukarka.pdf"));
    imprimo::setDefaultPrinterForTests(QStringLiteral("Biuro HP"), pdf);

    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    imprimo::Paper paper(doc);
    QStringList heard;
    bool handedOver = false;
    const bool printed = imprimo::printNow(paper, paper.needsLandscape(), &error, [&](const QString& text) {
        heard << text;
        // Told only once the printer has the whole job.
        QFile job(pdf);
        handedOver = job.open(QIODevice::ReadOnly) && job.readAll().trimmed().endsWith("%%EOF");
    });
    QCOMPARE(printed, writable);
    if (!writable) {
        QVERIFY(heard.isEmpty());
        QVERIFY2(error.contains(pdf), qPrintable(error));
        return;
    }
    QVERIFY(handedOver);
    const int pages = int(pdfPages(pdf).size());
    QVERIFY(rows < 10 ? pages == 1 : pages > 1);
    QCOMPARE(heard, QStringList{told.arg(pages)});
}

// Without Imprimo in the program folder the program prints a document itself; each print is told
// once, a second one again.
void TestImprimoPrint::printInTheProgramIsToldEachTime()
{
    // No stand-in of the printers' module: the print goes to Imprimo's default printer, here a file.
    printers::setForTests([] { return true; });
    imprimo::setDefaultPrinterForTests(QStringLiteral("Biuro HP"), printerFile());
    QVERIFY(!imprimo::exists());
    const QString path = m_folder->file(QStringLiteral("tmp_obj/tankowania_raport.htm"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeFile(path, "<html><body><p>Karta drogowa</p></body></html>");

    const QString told = QStringLiteral("Wysłano do drukarki „Biuro HP”: tankowania_raport.htm, stron: 1.");
    for (int press = 1; press <= 2; ++press) {
        QVERIFY(Launcher::print(path));
        QCOMPARE(Dialogs::shown().size(), press);
        const Dialogs::Shown& shown = Dialogs::shown().last();
        QCOMPARE(shown.caption, QStringLiteral("Komunikat..."));
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.text, told);
    }
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", printerFile(), "-"});
    QVERIFY2(text.contains(QStringLiteral("Karta drogowa")), qPrintable(text));
}

QTEST_MAIN(TestImprimoPrint)
#include "tst_imprimo_print.moc"
