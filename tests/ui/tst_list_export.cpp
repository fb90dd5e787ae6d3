/*
 * Exercises the list exporter end to end: one table of captions, alignments, pixel widths and text
 * rows goes out as HTML, a word-processor document, a workbook, XML, plain text or a single
 * column, and each result is read back and compared cell by cell. Tests drive the export through
 * the engine, which owns a progress window and then hands the file to the launcher, or call the
 * writers directly to check one rule at a time. Every test gets a fresh program folder from init,
 * which cleanup destroys, and outside effects are checked through the recorded launcher calls and
 * shown dialogs. Local helpers rebuild what a reader of each format would see: a parsed content
 * part for the document, printed words for its layout, and sheet cells for the workbook.
 */
#include "Dialogs.h"
#include "Documents.h"
#include "Launcher.h"
#include "ListExport.h"
#include "ListTable.h"
#include "PageList.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Three members with a centred number, a plain surname that holds markup, and a right-aligned
// amount; the second caption itself looks like markup.
ListTable members()
{
    // Widths are in pixels: the workbook tests map 30 to a width of 10 and both 120 and 60 to 20.
    ListTable t;
    t.columns = {{"Lp.", Qt::AlignHCenter, 30}, {"<b>", Qt::AlignLeft, 120}, {"Kwota", Qt::AlignRight, 60}};
    // Row two is the one the colouring flag paints yellow in the HTML and workbook checks below.
    t.rows = {{"1", "<b>Kowalski & Syn</b>", "12,50"},
              {"2", "Nowak \"Łucja\"", "3,00"},
              {"3", "Żółkiewski", "0,00"}};
    return t;
}

// An opened file is expected as an absolute file URL, while a printed one is expected as its plain
// path.
QString fileUrl(const QString& path)
{
    // Relative paths are made absolute first, so the URL matches whatever form the engine passes.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

QStringList launched()
{
    // Empty when nothing was launched, which the cancel and error tests rely on.
    QStringList out;
    for (const Launcher::Call& c : Launcher::calls())
        out << c.verb + " " + c.target +
                   (c.arguments.isEmpty() ? QString() : " | " + c.arguments.join(" | "));
    return out;
}

// Presses the progress window's cancel button at the export's first look at the events.
void cancelAtFirstRow(TExportuj_Liste& engine)
{
    // A zero timeout fires only once the event loop runs, which is the export's first look at
    // events; the window as context drops the call if the window is gone first. The engine is
    // captured by reference, so it must outlive the export call.
    QTimer::singleShot(0, engine.progressWindow(),
                       [&engine] { engine.progressWindow()->findChild<QPushButton*>("Anuluj")->click(); });
}

} // namespace

// Each slot runs between init and cleanup, so no file, launch or dialog carries over from one test
// to the next.
class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void htmlFileBytes();
    void htmlWithoutColouring();
    void htmlPrintGoesToThePrinter();
    void htmlCancelLeavesNoFile();
    void htmlHeaderIsText();
    void wordDocumentIsWrittenAtTheTarget();
    void wordDocumentCancelLeavesNoFile();
    void wordDocumentPrintsEveryWordWhole_data();
    void wordDocumentPrintsEveryWordWhole();

    void spreadsheetReadBack();
    void spreadsheetWidths_data();
    void spreadsheetWidths();
    void spreadsheetStoppedKeepsRowsAndCount();
    void spreadsheetCancelledStillShown();
    void spreadsheetNumbersAndDates_data();
    void spreadsheetNumbersAndDates();

    void elementNames_data();
    void elementNames();
    void xmlParsedBack();
    void xmlOpensTheViewerWhenPresent();

    void textFileWithSeparator();
    void singleColumn();
    void unwritableTargetThrows_data();
    void unwritableTargetThrows();

    void tableOfTreeWidget();
    void tableOfPageList();

    void hostileCellsKeepEveryFileReadable_data();
    void hostileCellsKeepEveryFileReadable();

private:
    // Owned here so cleanup can destroy the folder and whatever the test wrote into it.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    // Every export target lives under tmp_obj; callers that bypass the engine must create that
    // folder themselves.
    QString tmp(const QString& name) const { return m_folder->file("tmp_obj/" + name); }
};

void TestListExport::init()
{
    // Runs before the folder is made, at the start of every test.
    testenv::recordOutside();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
}

void TestListExport::cleanup()
{
    // Destroying the folder ends the test's files; the next init starts from nothing.
    m_folder.reset();
}

void TestListExport::htmlFileBytes()
{
    // The engine below is left to make tmp_obj itself: this test creates no folder first.
    const QString path = tmp("report.htm");
    {
        // The final 1 switches on row colouring, which is why the second data row below carries
        // bgcolor=yellow.
        TExportuj_Liste engine(members(), "open", path, "HTML", "Lista <b>", 1);
        // Runs the whole export: progress window, file, then the launch recorded below.
        engine.Eksportuj();
        // The progress window must be closed again once the export has returned.
        QVERIFY(!engine.progressWindow()->isVisible());
    }
    // The exact page, line by line: the header appears escaped in both the title and the heading,
    // every caption and cell is escaped, and the count line closes the page.
    const QStringList lines{
        "<html>",
        "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
        "name=\"Author\" "
        "content=\"\"><meta name=\"Harvell Sp. z o.o.\"><meta name=\"Generator\" content=\"Corvane\">",
        "<title>Lista &lt;b&gt;</title>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b2  {border: 0px solid white; "
        "border-collapse: collapse;} --></STYLE>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
        "border-collapse: collapse;} --></STYLE></HEAD>",
        "<body><div align=center><font size=3><b>Lista &lt;b&gt;</b></font></div>",
        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">",
        "<thead><tr>",
        "<td class=\"b1\" bgcolor=\"silver\"><font size=2 color=black><div "
        "align=center><b>Lp.</b></div></font></td>",
        "<td class=\"b1\" bgcolor=\"silver\"><font size=2 color=black><div "
        "align=left><b>&lt;b&gt;</b></div></font></td>",
        "<td class=\"b1\" bgcolor=\"silver\"><font size=2 color=black><div "
        "align=right><b>Kwota</b></div></font></td>",
        "</tr></thead>",
        "<tr>",
        "<td class=\"b1\"><font size=2 color=black><div align=center>1</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=left>&lt;b&gt;Kowalski &amp; "
        "Syn&lt;/b&gt;</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=right>12,50</div></font></td>",
        "</tr>",
        "<tr bgcolor=yellow>",
        "<td class=\"b1\"><font size=2 color=black><div align=center>2</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=left>Nowak &quot;Łucja&quot;</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=right>3,00</div></font></td>",
        "</tr>",
        "<tr>",
        "<td class=\"b1\"><font size=2 color=black><div align=center>3</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=left>Żółkiewski</div></font></td>",
        "<td class=\"b1\"><font size=2 color=black><div align=right>0,00</div></font></td>",
        "</tr>",
        "</table><br>",
        "<hr>",
        "<div align=left><b><font size=1>Pozycji na liście: 3</font></b></div>",
        "</body></html>",
    };
    // Read after the engine's block has ended, so the engine is already destroyed.
    const QByteArray bytes = testenv::fileBytes(path);
    // Lines end in CRLF, the last one included, and the whole page is encoded to Windows-1250
    // before comparison.
    QCOMPARE(bytes, Documents::toWindows1250(lines.join("\r\n") + "\r\n"));
    QVERIFY(bytes.contains("\xAF\xF3\xB3kiewski")); // Windows-1250, not UTF-8
    // One launch only, with the verb passed in and the file as a URL.
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
}

void TestListExport::htmlWithoutColouring()
{
    // The writer is called directly with colouring off, with no engine, file or window involved.
    const ListExport::Lines out = ListExport::html(members(), "x", false);
    QVERIFY(!out.cancelled);
    // Counting exact lines shows that the caption row opens with <thead><tr> and not with a plain
    // <tr>.
    QCOMPARE(out.lines.count("<thead><tr>"), 1); // the captions' row
    QCOMPARE(out.lines.count("<tr>"), 3);        // and three data rows
    // Without colouring, no row anywhere carries the yellow background.
    QVERIFY(!out.lines.join("").contains("yellow"));
}

void TestListExport::htmlPrintGoesToThePrinter()
{
    const QString path = tmp("report.htm");
    // Verb "print" instead of "open": the file is still written, and then it goes to the launcher
    // as a plain path.
    TExportuj_Liste engine(members(), "print", path, "HTML", "Lista", 0);
    engine.Eksportuj();
    QVERIFY(QFile::exists(path));
    QCOMPARE(launched(), QStringList{"print " + path});
}

// A press of the cancel button stops the export before the next row: nothing is written, opened or
// printed, and an earlier file of the name is gone.
void TestListExport::htmlCancelLeavesNoFile()
{
    const QString path = tmp("report.htm");
    // The folder is made by hand so an old file can be placed there before the export runs.
    QDir().mkpath(QFileInfo(path).path());
    // An empty file under the target name proves the cancelled export removes what was there
    // before.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();

    TExportuj_Liste engine(members(), "open", path, "HTML", "Lista", 0);
    // The press is queued before the export starts; it lands during the export's first event
    // processing.
    cancelAtFirstRow(engine);
    engine.Eksportuj();
    // The engine reports the cancel, which is how a caller tells it apart from a finished export.
    QVERIFY(engine.cancelled());
    QVERIFY(!QFile::exists(path));
    // Nothing reaches the launcher: a cancelled HTML export is neither opened nor printed.
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(!engine.progressWindow()->isVisible());
}

// A typed header is text, whatever it holds: the file carries it escaped, so that none of its markup
// takes effect (a picture that would load a local file among it), and the page shows it as typed.
void TestListExport::htmlHeaderIsText()
{
    // Tags, an ampersand, quotes, a less-than sign and a picture tag all in one header, so that
    // one page checks every escape.
    const QString header = R"(Lista <b>x</b> & "100%" < 18 lat <img src="/etc/hostname">)";
    const QString path = tmp("report.htm");
    {
        // Printing avoids the URL form; only the file's content matters to this test.
        TExportuj_Liste engine(members(), "print", path, "HTML", header, 0);
        engine.Eksportuj();
    }
    // The page is decoded as Windows-1250, the same encoding the writer uses.
    const QString page = QStringDecoder("windows-1250")(testenv::fileBytes(path));
    // The header must appear fully escaped inside the heading's <b>, e.g. & as &amp; and the
    // quotes as &quot;.
    QVERIFY2(page.contains("<b>Lista &lt;b&gt;x&lt;/b&gt; &amp; &quot;100%&quot; &lt; 18 lat &lt;img "
                           "src=&quot;/etc/hostname&quot;&gt;</b>"),
             qPrintable(page.left(600)));
    // No live picture tag anywhere in the page, in any letter case.
    QVERIFY(!page.contains("<img", Qt::CaseInsensitive));
    // Rendering the page shows what a browser would display; its first line must be the header
    // exactly as typed.
    QTextDocument shown;
    shown.setHtml(page);
    // The line end after the header's line is white space to HTML.
    QCOMPARE(shown.toPlainText().section('\n', 0, 0).trimmed(), header);
}

namespace {

// What a word processor shows of an .odt: its paragraphs outside tables and the cells of its one
// table, each text with the alignment and weight its style gives it.
struct Shown
{
    // The paragraph's text, with each line break inside it read back as "\n".
    QString text;
    // Empty when the paragraph's style sets no alignment, or when its style is unknown.
    QString align; // fo:text-align of the paragraph's style
    // True only when the style's text properties set the font weight to bold.
    bool bold = false;
    // Defaulted so QCOMPARE can compare whole Shown values, with the stream operator below giving
    // readable failures.
    bool operator==(const Shown&) const = default;
};
// Lets QCOMPARE print a differing Shown as its text, alignment and weight.
QDebug operator<<(QDebug d, const Shown& s)
{
    return d << s.text << s.align << s.bold;
}

struct OdtText
{
    // Paragraphs outside any table cell, in document order: the header first and the count line
    // last.
    QList<Shown> paragraphs;
    // One list per table row, holding that row's cell paragraphs in order.
    QList<QList<Shown>> rows;
    // Counts table starts, so a document split into several tables is caught.
    int tables = 0;
};

// A single pass over content.xml: styles are collected as they appear, so a style only applies to
// paragraphs that come after its definition. Parse errors come back as std::runtime_error for the
// caller to turn into a test failure.
OdtText readOdt(const QString& path)
{
    // Every part of the archive, keyed by its name; the content part is looked up by name below.
    const QHash<QString, QByteArray> parts = zipParts(path);
    checkXmlParts(parts);
    QHash<QString, Shown> styles; // paragraph style -> its look
    OdtText out;
    QXmlStreamReader xml(parts.value("content.xml"));
    // The style currently being read; its paragraph and text properties are stored under this
    // name.
    QString style;
    // Marks whether the current paragraph belongs to the last row's cells or to the loose
    // paragraphs.
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == u"style:style")
            style = xml.attributes().value("style:name").toString();
        else if (xml.isStartElement() && xml.qualifiedName() == u"style:paragraph-properties")
            styles[style].align = xml.attributes().value("fo:text-align").toString();
        else if (xml.isStartElement() && xml.qualifiedName() == u"style:text-properties")
            styles[style].bold = xml.attributes().value("fo:font-weight") == u"bold";
        else if (xml.isStartElement() && xml.qualifiedName() == u"table:table")
            ++out.tables;
        else if (xml.isStartElement() && xml.qualifiedName() == u"table:table-row")
            out.rows.append(QList<Shown>());
        else if (xml.isStartElement() && xml.qualifiedName() == u"table:table-cell")
            inCell = true;
        else if (xml.isEndElement() && xml.qualifiedName() == u"table:table-cell")
            inCell = false;
        else if (xml.isStartElement() && xml.qualifiedName() == u"text:p") {
            // A paragraph starts from its named style's look; a style name that was never seen
            // gives empty alignment and no bold.
            Shown p = styles.value(xml.attributes().value("text:style-name").toString());
            // Reads up to this paragraph's own end element, so spans nested inside it add their
            // text and do not end it early.
            while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.qualifiedName() == u"text:p") &&
                   !xml.atEnd())
                if (xml.isCharacters())
                    p.text += xml.text();
                else if (xml.isStartElement() && xml.qualifiedName() == u"text:line-break")
                    p.text += "\n";
            (inCell ? out.rows.last() : out.paragraphs).append(p);
        }
    }
    // Checked after the loop because atEnd also becomes true on an error; without this a broken
    // part would read as a short document.
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
    return out;
}

} // namespace

void TestListExport::wordDocumentIsWrittenAtTheTarget()
{
    // No folder is made here; the engine must create tmp_obj itself.
    const QString path = tmp("report.odt");
    ListTable list = members();
    // Adds a row of only two cells whose text uses all three line-end forms, and then a row with
    // no cells at all, for five rows in all.
    list.rows << QStringList{"4", "Wiersz pierwszy\r\ndrugi\rtrzeci"} << QStringList{};
    {
        // The header holds markup and an ampersand; in the document it must come back as plain
        // text, exactly as typed.
        TExportuj_Liste engine(list, "open", path, "DOC", "Lista <b>członków</b> & inni", 1);
        engine.Eksportuj();
        QVERIFY(!engine.progressWindow()->isVisible());
    }
    const QByteArray odt = testenv::fileBytes(path);
    // An ODF document is a ZIP archive, so it starts with the local header signature.
    QVERIFY(odt.startsWith("PK"));
    QCOMPARE(odt.mid(30, 8), QByteArray("mimetype")); // the first entry, stored, as readers look for it
    // The stored type string is 39 bytes and follows right after the 8-byte entry name.
    QCOMPARE(odt.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});

    // Parsed inside try because the reader reports trouble by throwing, which QFAIL turns into a
    // test failure.
    OdtText doc;
    try {
        doc = readOdt(path);
    } catch (const std::runtime_error& e) {
        QFAIL(e.what());
    }
    // Exactly one table, holding the caption row and every data row.
    QCOMPARE(doc.tables, 1);
    // The header is the first loose paragraph, centred and bold, with its markup as literal text.
    QCOMPARE(doc.paragraphs.value(0), (Shown{"Lista <b>członków</b> & inni", "center", true}));
    // The count uses every row, the empty one included: five.
    QCOMPARE(doc.paragraphs.last(), (Shown{"Pozycji na liście: 5", "start", true}));

    // Every cell, in its column's alignment; the caption row bold, captions and texts as they stand.
    const QStringList sides{"center", "start", "end"};
    // The caption row comes first, and it is the only bold row.
    QList<QStringList> expected{{"Lp.", "<b>", "Kwota"}};
    // Missing cells are expected as empty strings, and every line-end form as one "\n"; e.g.
    // "pierwszy\r\ndrugi\rtrzeci" becomes three lines.
    for (const QStringList& r : list.rows)
        expected << QStringList{r.value(0), QString(r.value(1)).replace("\r\n", "\n").replace('\r', '\n'),
                                r.value(2)};
    // Every list row becomes a table row, the empty row included, and every one of them has all
    // three cells.
    QCOMPARE(doc.rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(doc.rows[r].size(), 3);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(doc.rows[r][c], (Shown{expected[r][c], sides[c], r == 0}));
    }
}

namespace {

// The words of a printed document, as a PDF reader finds them: the word processor prints the .odt
// to PDF and the PDF's text is read back. A word broken inside its cell comes back as two pieces,
// two captions that touch come back as one word.
QStringList printedWords(const QString& odt, QString* error)
{
    // A throwaway user profile keeps the conversion apart from any running office session and its
    // settings.
    QTemporaryDir profile;
    // The PDF is written beside the document, under the same base name.
    const QString out = QFileInfo(odt).absolutePath();
    QProcess office;
    office.setProgram("libreoffice");
    office.setArguments({"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                         "--headless", "--convert-to", "pdf", "--outdir", out, odt});
    office.start();
    // Up to three minutes for the conversion; a timeout or a non-zero exit fills the error and
    // returns no words.
    if (!office.waitForFinished(180000) || office.exitCode() != 0) {
        *error = "libreoffice: " + office.errorString() + " " +
                 QString::fromLocal8Bit(office.readAllStandardError());
        return {};
    }
    // The converter's output name: the document's base name with a .pdf ending.
    const QString pdf = out + "/" + QFileInfo(odt).completeBaseName() + ".pdf";
    QProcess text;
    // The PDF text goes to standard output in UTF-8, so it can be read without a temporary file.
    text.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    if (!text.waitForFinished(60000) || text.exitCode() != 0) {
        *error = "pdftotext: " + text.errorString();
        return {};
    }
    // Splitting on any run of white space means a word wrapped inside its cell comes back as two
    // pieces.
    return QString::fromUtf8(text.readAllStandardOutput())
        .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

// The members' list as the members page shows it, and the actions' list with its long kinds.
ListTable memberList()
{
    // Long names, kinds and addresses across nine columns, so that cells must wrap; the first
    // column has width 0.
    ListTable t;
    t.columns = {{"id", Qt::AlignLeft, 0},
                 {"Nazwisko", Qt::AlignLeft, 180},
                 {"Imię", Qt::AlignLeft, 110},
                 {"Funkcja", Qt::AlignLeft, 220},
                 {"Rodzaj", Qt::AlignLeft, 150},
                 {"Wiek", Qt::AlignHCenter, 90},
                 {"Pocz. służby", Qt::AlignHCenter, 90},
                 {"Staż", Qt::AlignHCenter, 90},
                 {"e-mail", Qt::AlignLeft, 200}};
    t.rows = {
        {"101", "Wiśniewski", "Małgorzata", "Naczelnik", "Członek czynny", "45 lat", "2024-09-01", "2 lata",
         "m.wisniewska@osp-kestrow.pl"},
        {"102", "Kowalczyk-Zawadzki", "Bartłomiej", "Gospodarz", "Członek wspierający", "61 lat",
         "1998-03-15", "26 lat", "bartek.kowalczyk@poczta.example.pl"},
        {"103", "Nowak", "Anna", "Członek zarządu", "Członek honorowy", "17 lat", "2024-11-30", "0 lat", ""},
        {"104", "Żółkiewska", "Jadwiga", "Skarbnik", "Członek czynny", "38 lat", "2010-06-01", "14 lat",
         "jadwiga.zolkiewska@osp.pl"},
        {"105", "Dąbrowski", "Krzysztof", "Kierowca-konserwator", "Członek czynny", "52 lata", "1990-01-20",
         "34 lata", "k.dabrowski@example.com"}};
    return t;
}

ListTable actionList()
{
    ListTable t;
    // Twelve columns with long action kinds and dates that contain a blank, which makes the layout
    // tight.
    t.columns = {{"ID", Qt::AlignLeft, 0},
                 {"Rodzaj akcji", Qt::AlignLeft, 245},
                 {"Nr ewid", Qt::AlignLeft, 115},
                 {"Czas wyjazdu", Qt::AlignHCenter, 115},
                 {"Czas przyjazdu", Qt::AlignHCenter, 115},
                 {"Czas trwania", Qt::AlignLeft, 120},
                 {"Miejsce zdarzenia", Qt::AlignLeft, 220},
                 {"Miejscowość", Qt::AlignLeft, 200},
                 {"Adres zdarzenia", Qt::AlignLeft, 150},
                 {"Uczestników", Qt::AlignLeft, 90},
                 {"Sprzętów", Qt::AlignLeft, 70},
                 {"Blokada", Qt::AlignHCenter, 65}};
    // The second row leaves its address empty, which adds no word to the expected list.
    t.rows = {{"1", "Pożar budynku gospodarczego Pożar stodoły", "12/2026", "2026-12-12; 22:15",
               "2026-12-13; 01:40", "3 godz. 25 min.", "Stodoła za świetlicą", "Kestrów Wielki",
               "ul. Strażacka 12", "6", "2", "NIE"},
              {"2", "Miejscowe zagrożenie, powalone drzewo", "13/2026", "2026-12-19; 07:05",
               "2026-12-19; 08:10", "1 godz. 5 min.", "Droga powiatowa", "Brzezinka", "", "4", "1", "TAK"}};
    return t;
}

} // namespace

void TestListExport::wordDocumentPrintsEveryWordWhole_data()
{
    // Selects which of the two tables is printed.
    QTest::addColumn<QString>("which");
    QTest::newRow("members") << "members";
    QTest::newRow("actions") << "actions";
}

// Printed, the word document shows every word of the list whole in its cell, each caption apart from
// its neighbours, and nothing else.
void TestListExport::wordDocumentPrintsEveryWordWhole()
{
    QFETCH(QString, which);
    // Any name other than "members" falls back to the actions list.
    const ListTable list = which == "members" ? memberList() : actionList();
    const QString header = "Lista członków OSP";
    // The writer is called directly, so tmp_obj must exist before it runs.
    QVERIFY(QDir().mkpath(tmp("")));
    const QString odt = tmp("report.odt");
    // The writer reports success with true; nothing is launched, because no engine is used.
    QVERIFY(ListExport::document(list, header, odt));

    // Expected words come from the header, every caption and every cell, columns of width 0
    // included, and then the count line.
    QStringList expected = header.split(' ');
    for (const ListColumn& c : list.columns)
        expected << c.caption.split(' ', Qt::SkipEmptyParts);
    for (const QStringList& r : list.rows)
        for (const QString& cell : r)
            expected << cell.split(' ', Qt::SkipEmptyParts);
    // The count line's words, here counting every list row.
    expected << QString("Pozycji na liście: %1").arg(list.rows.size()).split(' ');

    QString error;
    // An error from either tool fails the test with that tool's message.
    QStringList printed = printedWords(odt, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both lists are sorted so the final comparison ignores the order in which the PDF gives its
    // words.
    expected.sort();
    printed.sort();
    QStringList missing, extra;
    // contains ignores how many times a word occurs; these two lists give a readable report of the
    // words that were split or merged.
    for (const QString& w : expected)
        if (!printed.contains(w))
            missing << w;
    for (const QString& w : printed)
        if (!expected.contains(w))
            extra << w;
    QVERIFY2(missing.isEmpty() && extra.isEmpty(), qPrintable("not printed whole: " + missing.join(" | ") +
                                                              "\nprinted instead: " + extra.join(" | ")));
    // The full comparison also catches a word that occurs a different number of times.
    QCOMPARE(printed, expected);
}

void TestListExport::wordDocumentCancelLeavesNoFile()
{
    const QString path = tmp("report.odt");
    // No folder is made here; the target's folder need not exist for a cancelled export to leave
    // nothing behind.
    TExportuj_Liste engine(members(), "open", path, "DOC", "Lista", 0);
    cancelAtFirstRow(engine);
    engine.Eksportuj();
    QVERIFY(engine.cancelled());
    // A cancelled document export leaves no .odt behind, and nothing is launched.
    QVERIFY(!QFile::exists(tmp("report.odt")));
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(!engine.progressWindow()->isVisible());
}

void TestListExport::spreadsheetReadBack()
{
    // The target's folder is left for the engine to make.
    const QString path = tmp("report.xlsx");
    {
        // Colouring is on, so the second data row must have a yellow fill.
        TExportuj_Liste engine(members(), "open", path, "XLS", "Lista członków", 1);
        engine.Eksportuj();
    }
    // The workbook is the user's file: it stays after the export is over, with the mode of any new
    // file of the folder, although it was written under a private temporary name.
    const XlsxSheet sheet = XlsxSheet::read(path);
    // The finished workbook is opened as a file URL.
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
    // A plain file just created in the same folder gives the mode that any new file there
    // receives.
    QFile plain(tmp("plain.txt"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QCOMPARE(QFile::permissions(path), QFile::permissions(plain.fileName()));

    // Sheet row 0 holds the title: bold and size 10.
    QCOMPARE(sheet.cell(0, 0).text, QString("Lista członków"));
    QVERIFY(sheet.cell(0, 0).bold);
    QCOMPARE(sheet.cell(0, 0).size, 10.0);

    const QStringList captions{"Lp.", "<b>", "Kwota"};
    const QStringList aligns{"center", "left", "right"};
    // Sheet row 1 holds the captions: bold, size 8, silver fill, each in its column's alignment.
    for (int c = 0; c < 3; ++c) {
        const XlsxCell head = sheet.cell(1, c);
        QCOMPARE(head.text, captions[c]);
        QVERIFY(head.bold);
        QCOMPARE(head.size, 8.0);
        QCOMPARE(head.fill, 0xC0C0C0u);
        QCOMPARE(head.align, aligns[c]);
    }
    // Pixel widths 30, 120 and 60 become widths 10, 20 and 20.
    QCOMPARE(sheet.columnWidth(0), 10.0);
    QCOMPARE(sheet.columnWidth(1), 20.0);
    QCOMPARE(sheet.columnWidth(2), 20.0);

    const ListTable list = members();
    // List row r is sheet row r+2, below the title and caption rows.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const XlsxCell cell = sheet.cell(r + 2, c);
            QCOMPARE(cell.text, list.text(r, c));
            QCOMPARE(cell.size, 8.0);
            QVERIFY(!cell.bold);
            QCOMPARE(cell.align, aligns[c]);
            // Only the second data row is filled, with 0xFFFF00; an unfilled cell reads back as 0.
            QCOMPARE(cell.fill, r == 1 ? 0xFFFF00u : 0u);
        }
    }
    // The count line sits right below the last data row, at sheet row 5, and uses the singular
    // "Pozycja".
    QCOMPARE(sheet.cell(5, 0).text, QString("Pozycja na liście: 3"));
    QVERIFY(sheet.cell(5, 0).bold);
    QCOMPARE(sheet.cell(5, 0).size, 8.0);
    // Title, captions, three rows and the count: six rows.
    QCOMPARE(sheet.rowCount(), 6);
}

void TestListExport::spreadsheetWidths_data()
{
    // Pixel width of the second column, and the sheet width it must become.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("width");
    // Expected steps: fewer than 3 pixels give 5, 3 to 50 give 10, and more than 50 give 20; a
    // negative width, like a wide one, gives 20.
    QTest::newRow("hidden") << 0 << 5.0;
    QTest::newRow("2 px") << 2 << 5.0;
    QTest::newRow("3 px") << 3 << 10.0;
    QTest::newRow("50 px") << 50 << 10.0;
    QTest::newRow("51 px") << 51 << 20.0;
    QTest::newRow("negative") << -1 << 20.0;
}

void TestListExport::spreadsheetWidths()
{
    QFETCH(int, pixels);
    QFETCH(double, width);
    ListTable list;
    // The first column is fixed at 100 pixels, so only column 1 varies.
    list.columns = {{"A", Qt::AlignLeft, 100}, {"B", Qt::AlignLeft, pixels}};
    list.rows = {{"a", "b"}};
    const QString path = tmp("w.xlsx");
    // The writer is called directly, so the folder is made here.
    QDir().mkpath(QFileInfo(path).path());
    // Title "t" and colouring off; only the width is read back.
    ListExport::workbook(list, "t", false, path);
    QCOMPARE(XlsxSheet::read(path).columnWidth(1), width);
}

// Stopped at the third row, the sheet holds the first two and the count line directly below them.
void TestListExport::spreadsheetStoppedKeepsRowsAndCount()
{
    ListTable list = members();
    list.rows << QStringList{"4", "Nowy", "1,00"};
    const QString path = tmp("stopped.xlsx");
    QDir().mkpath(QFileInfo(path).path());
    // The callback is asked for each row and returning false stops the writer; the writer returns
    // how many rows it wrote, here 2.
    const int written = ListExport::workbook(list, "t", true, path, [](int row) { return row < 3; });
    QCOMPARE(written, 2);
    const XlsxSheet sheet = XlsxSheet::read(path);
    // The second written row, at sheet row 3, is intact.
    QCOMPARE(sheet.cell(3, 1).text, QString("Nowak \"Łucja\""));
    // The count reports the rows actually written, not the four in the list.
    QCOMPARE(sheet.cell(4, 0).text, QString("Pozycja na liście: 2"));
    QVERIFY(sheet.cell(4, 0).bold);
    // Title, captions, two rows and the count: five rows.
    QCOMPARE(sheet.rowCount(), 5);
}

void TestListExport::spreadsheetCancelledStillShown()
{
    const QString path = tmp("report.xlsx");
    {
        TExportuj_Liste engine(members(), "open", path, "XLS", "Lista", 1);
        // Cancelled before any data row, the workbook is still finished and still opened, unlike
        // HTML and the document.
        cancelAtFirstRow(engine);
        engine.Eksportuj();
        QVERIFY(engine.cancelled());
    }
    const XlsxSheet sheet = XlsxSheet::read(path);
    // The caption row is complete even though no data rows follow.
    QCOMPARE(sheet.cell(1, 2).text, QString("Kwota"));
    // The count line moves up to sheet row 2 and reports zero rows.
    QCOMPARE(sheet.cell(2, 0).text, QString("Pozycja na liście: 0"));
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
}

void TestListExport::spreadsheetNumbersAndDates_data()
{
    QTest::addColumn<QString>("text");   // the cell as the list shows it
    QTest::addColumn<QString>("type");   // what the sheet stores
    QTest::addColumn<QVariant>("value"); // the number, the date or the text stored
    QTest::addColumn<QString>("format"); // the cell's number format

    const QString nbsp(QChar(0x00A0));
    // Adds a row in which the list text must become a number with the given value and number
    // format.
    const auto number = [](const char* name, const QString& text, double value, const char* format) {
        QTest::newRow(name) << text << "number" << QVariant(value) << QString(format);
    };
    // Adds a row in which the text must stay text, in the General format, stored exactly as shown.
    const auto text = [](const char* name, const QString& cell) {
        QTest::newRow(name) << cell << "text" << QVariant(cell) << "General";
    };

    // The decimal comma gives two places, and grouping by blank or no-break space in threes gives
    // "#,##0.00"; e.g. "-1 234 567,89" is stored as -1234567.89.
    number("amount, blank between thousands", "1 234,50", 1234.5, "#,##0.00");
    number("amount, no-break space between thousands", "1" + nbsp + "234,50", 1234.5, "#,##0.00");
    number("amount in millions", "-1 234 567,89", -1234567.89, "#,##0.00");
    // Without grouping, the format follows the number of decimals: two give "0.00", one "0.0",
    // three "0.000", none "0".
    number("two decimals", "12,50", 12.5, "0.00");
    number("below one", "0,35", 0.35, "0.00");
    number("one decimal", "2,5", 2.5, "0.0");
    number("three decimals", "0,125", 0.125, "0.000");
    number("whole", "42", 42, "0");
    number("minus", "-5", -5, "0");
    number("zero", "0", 0, "0");
    number("whole thousands", "12 345", 12345, "#,##0");
    // Eight ungrouped digits still make a number; the nine-, ten- and eleven-digit whole numbers
    // further down stay text.
    number("eight digits", "12345678", 12345678, "0");
    // Fifteen significant digits with decimals still make a number; sixteen digits, further down,
    // stay text.
    number("fifteen digits", "1234567890123,45", 1234567890123.45, "0.00");
    // Only yyyy-mm-dd days that exist become dates, shown as "yyyy-mm-dd".
    QTest::newRow("date") << "2024-03-01"
                          << "date" << QVariant(QDate(2024, 3, 1)) << "yyyy-mm-dd";
    QTest::newRow("first day of the sheet") << "1900-01-01"
                                            << "date" << QVariant(QDate(1900, 1, 1)) << "yyyy-mm-dd";
    // 1900 has the spreadsheet serial dates' fictitious 29 February, so the first day after it
    // checks that the day is counted right.
    QTest::newRow("day after the sheet's leap day") << "1900-03-01"
                                                    << "date" << QVariant(QDate(1900, 3, 1)) << "yyyy-mm-dd";

    // Texts that a spreadsheet would read as a formula stay text.
    text("formula", "=SUM(A1)");
    text("plus", "+5");
    text("at", "@A1");
    text("minus alone", "-");
    text("minus before a text", "-x");
    text("two minuses", "--5");
    // A decimal point, a comma at either end, a unit, uneven groups or a leading blank all keep
    // the cell as text.
    text("decimal point", "12.5");
    text("comma without digits", "12,");
    text("comma first", ",5");
    text("unit after the amount", "12,50 zł");
    text("groups of two", "1 23");
    text("first group of four", "1234 567");
    text("blank before", " 12");
    // Leading zeros, postal and tax numbers and phone numbers stay text, so no digit or dash is
    // lost.
    text("leading zero", "0012");
    text("minus and leading zero", "-012");
    text("postal code", "22-335");
    text("PESEL", "80010112345");
    text("NIP without dashes", "1234567890");
    text("NIP with dashes", "123-456-78-90");
    text("mobile phone", "600100200");
    text("mobile phone in groups", "600 100 200");
    text("phone with the country", "+48 600 100 200");
    text("sixteen digits", "12345678901234,56");
    // A date with a time, an invalid day, a day before 1900, another order or a single-digit month
    // all stay text.
    text("date and time", "2010-03-05; 10:00");
    text("no such day", "2023-02-29");
    text("before the sheet's first day", "1899-12-31");
    text("day first", "01-03-2024");
    text("month without its zero", "2024-3-1");
    text("time", "10:00");
}

// A cell the list shows as a number or a date is stored as one, in a format that shows it as the
// list did, so that a spreadsheet adds it up; any other text stays text, never a formula.
void TestListExport::spreadsheetNumbersAndDates()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    ListTable list;
    // The value goes into a right-aligned second column, so its alignment can be checked below.
    list.columns = {{"Lp.", Qt::AlignHCenter, 30}, {"Wartość", Qt::AlignRight, 80}};
    list.rows = {{"1", text}};
    const QString path = tmp("values.xlsx");
    {
        // Colouring off; the one row is sheet row 2.
        TExportuj_Liste engine(list, "open", path, "XLS", "Lista", 0);
        engine.Eksportuj();
    }
    // Sheet row 2 column 1 is the single data row's value.
    const XlsxCell cell = XlsxSheet::read(path).cell(2, 1);
    QCOMPARE(cell.typeName(), type);
    // The format string is checked for texts as well, which must keep "General".
    QCOMPARE(cell.numberFormat, format);
    if (type == "number")
        QCOMPARE(cell.number, value.toDouble());
    else if (type == "date")
        QCOMPARE(cell.date, value.toDate());
    // Shown as the list showed it (digit groups by a blank).
    QCOMPARE(cell.text, QString(text).replace(QChar(0x00A0), ' '));
    // Right alignment holds for numbers, dates and texts alike.
    QCOMPARE(cell.align, QString("right"));
    QCOMPARE(cell.size, 8.0);
}

void TestListExport::elementNames_data()
{
    QTest::addColumn<QString>("caption");
    // "cleaned" is what the naming rules give alone, and "name" is what the writer actually uses;
    // they differ only where the rules leave no valid element name.
    QTest::addColumn<QString>("cleaned"); // the naming rules alone
    QTest::addColumn<QString>("name");    // the element written
    // Removed signs and blanks become underscores, and a leading digit gets an underscore in
    // front.
    QTest::newRow("dot") << "Data ur."
                         << "Data_ur"
                         << "Data_ur";
    QTest::newRow("leading digit") << "1 kwartał"
                                   << "_1_kwartał"
                                   << "_1_kwartał";
    QTest::newRow("question mark") << "Czy?"
                                   << "Czy_"
                                   << "Czy_";
    // Empty or blank-only captions clean to nothing, so the element written is "_".
    QTest::newRow("empty") << ""
                           << ""
                           << "_";
    QTest::newRow("blanks only") << "  \t "
                                 << ""
                                 << "_";
    QTest::newRow("sample") << "Sample"
                            << "Sample"
                            << "Sample";
    // Surrounding white space, line ends included, is trimmed before the blanks inside are
    // replaced.
    QTest::newRow("trimmed") << " \tNr ewid.\r\n"
                             << "Nr_ewid"
                             << "Nr_ewid";
    QTest::newRow("removed signs") << "Kwota (zł) %/\\<>;$#@:"
                                   << "Kwota_zł_"
                                   << "Kwota_zł_";
    // A caption made only of removed signs ends up empty, which is written as "_".
    QTest::newRow("empty after removal") << "(%)"
                                         << ""
                                         << "_";
    // A digit the removal brings to the front gets its underscore only in the written name.
    QTest::newRow("digit after removal") << "(1)"
                                         << "1"
                                         << "_1";
    // The rules alone keep & and brackets; the written name drops them.
    QTest::newRow("ampersand and bracket") << "A&B [x]"
                                           << "A&B_[x]"
                                           << "AB_x";
    // A hyphen may not start an element name, so the written name puts an underscore before it.
    QTest::newRow("hyphen cannot start") << "-rok"
                                         << "-rok"
                                         << "_-rok";
}

void TestListExport::elementNames()
{
    QFETCH(QString, caption);
    QFETCH(QString, cleaned);
    QFETCH(QString, name);
    // Static: neither step needs an engine.
    QCOMPARE(TExportuj_Liste::Popraw_nazwe_XML(caption), cleaned);
    QCOMPARE(ListExport::elementName(caption), name);
}

void TestListExport::xmlParsedBack()
{
    ListTable list;
    // Captions that need each kind of correction, the empty one included.
    list.columns = {{"Data ur.", Qt::AlignLeft, 50},
                    {"1 kwartał", Qt::AlignLeft, 50},
                    {"Czy?", Qt::AlignLeft, 50},
                    {"", Qt::AlignLeft, 50}};
    // The first row holds markup, an escaped ampersand and a control character; the second row
    // lacks its fourth cell.
    list.rows = {{"2001-02-03", "<b>&amp;", "tak", "x\x01y"}, {"1999-12-31", "Łódź", "nie"}};
    const QString path = tmp("report.xml");
    {
        // The header "Sample" becomes the element name of each row.
        TExportuj_Liste engine(list, "open", path, "XML", "Sample", 0);
        engine.Eksportuj();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<QStringList> rows;
    QString root;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The first start element is the root; it is not counted as a row.
        if (root.isEmpty()) {
            root = xml.name().toString();
        } else if (xml.name() == u"Sample") {
            // Each header-named element opens a row; any other element is a cell of the last row
            // opened, so no cell may come before the first row.
            rows.append(QStringList());
        } else {
            const QString name = xml.name().toString();
            // readElementText reads through the cell's end element, so the loop goes on with the
            // next sibling.
            rows.last() << name + "=" + xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The root is named "xml", not after the header.
    QCOMPARE(root, QString("xml"));
    QCOMPARE(rows.size(), 2);
    // Markup comes back as text, the control character is dropped and the empty caption's element
    // is "_".
    QCOMPARE(rows[0], (QStringList{"Data_ur=2001-02-03", "_1_kwartał=<b>&amp;", "Czy_=tak", "_=xy"}));
    // A missing cell is still written, as an empty element.
    QCOMPARE(rows[1], (QStringList{"Data_ur=1999-12-31", "_1_kwartał=Łódź", "Czy_=nie", "_="}));
    // Without the viewer in the program folder the file goes to the desktop.
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
}

void TestListExport::xmlOpensTheViewerWhenPresent()
{
    // An empty file named XmlGlance in the program folder is enough for the engine to use it as
    // the viewer.
    const QString viewer = m_folder->file("XmlGlance");
    QFile program(viewer);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    // Blanks in the name check that the path travels as one argument.
    const QString path = tmp("report xml with blanks.xml");
    TExportuj_Liste engine(members(), "open", path, "XML", "Sample", 0);
    engine.Eksportuj();
    QCOMPARE(Launcher::calls().size(), 1);
    // The viewer is started directly with verb "start", instead of the file being opened.
    QCOMPARE(Launcher::calls()[0].verb, QString("start"));
    QCOMPARE(Launcher::calls()[0].target, viewer);
    QCOMPARE(Launcher::calls()[0].arguments, QStringList{path}); // one argument, no quotes, no shell
}

void TestListExport::textFileWithSeparator()
{
    const QString path = tmp("report.txt");
    // Text after "^" is the separator: the title line shows only the part before it, and " * "
    // divides the values.
    TExportuj_Liste engine(members(), "open", path, "TXT", "Lista członków^ * ", 0);
    engine.Eksportuj();
    // Each row is written as caption, separator, cell, separator, and so on, ending with a
    // separator before CRLF.
    QCOMPARE(testenv::fileBytes(path),
             Documents::toWindows1250("Lista członków\r\n"
                                      "Lp. * 1 * <b> * <b>Kowalski & Syn</b> * Kwota * 12,50 * \r\n"
                                      "Lp. * 2 * <b> * Nowak \"Łucja\" * Kwota * 3,00 * \r\n"
                                      "Lp. * 3 * <b> * Żółkiewski * Kwota * 0,00 * \r\n"));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
}

void TestListExport::singleColumn()
{
    // The target lies in the program folder itself, not in tmp_obj.
    const QString path = m_folder->file("column.txt");
    TExportuj_Liste engine(members(), "open", path, "HTML", "Kwota", 0);
    // Column 2 only: its caption, then each row's cell, one per CRLF line.
    engine.Eksport_Kolumny(2);
    QCOMPARE(testenv::fileBytes(path), QByteArray("Kwota\r\n12,50\r\n3,00\r\n0,00\r\n"));
    QVERIFY(!QFileInfo::exists(tmp(""))); // this writer makes no tmp_obj
    QCOMPARE(launched(), QStringList{"open " + fileUrl(path)});
    QVERIFY(!engine.progressWindow()->isVisible());
}

void TestListExport::unwritableTargetThrows_data()
{
    // Every format must fail the same way on a folder that cannot be written to.
    QTest::addColumn<QString>("format");
    QTest::newRow("HTML") << "HTML";
    QTest::newRow("DOC") << "DOC";
    QTest::newRow("XLS") << "XLS";
    QTest::newRow("XML") << "XML";
    QTest::newRow("TXT") << "TXT";
}

// A target in a folder that does not exist: the error comes back to the caller with its text and
// nothing is opened; the progress window is gone.
void TestListExport::unwritableTargetThrows()
{
    QFETCH(QString, format);
    const QString path = tmp("missing/report.x");
    // A separator header suits the TXT row; the other formats just take it as their title.
    TExportuj_Liste engine(members(), "open", path, format, "Lista^ * ", 0);
    try {
        engine.Eksportuj();
        // Reached only if the export returned without throwing.
        QFAIL("no error");
    } catch (const std::runtime_error& e) {
        // The message is UTF-8 and must begin with the writer's Polish "cannot" wording.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("Nie można"), e.what());
    }
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(!engine.progressWindow()->isVisible());
}

void TestListExport::tableOfTreeWidget()
{
    QTreeWidget tree;
    tree.setHeaderLabels({"id", "Nazwisko", "Kwota"});
    // The header's alignment includes a vertical part; the table keeps only the horizontal one.
    tree.headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    tree.setColumnWidth(1, 140);
    tree.setColumnWidth(2, 70);
    // A hidden column is still exported, with width 0.
    tree.setColumnHidden(0, true);
    for (const QStringList& r :
         {QStringList{"7", "Nowak", "3,00"}, QStringList{"5", "Adamski", "1,00"}, QStringList{"6", "Zając"}})
        tree.addTopLevelItem(new QTreeWidgetItem(r));
    // This alignment belongs to one cell only; the exported column keeps the header's alignment.
    tree.topLevelItem(0)->setTextAlignment(1, Qt::AlignCenter); // a cell's look is not its column's
    // Sorting by surname ahead of the export checks that the rows come out in the order shown.
    tree.sortItems(1, Qt::AscendingOrder);

    // Reads the widget as displayed: its captions, widths, alignments and visible rows.
    const ListTable t = ListTable::of(&tree);
    QCOMPARE(t.columns.size(), 3);
    QCOMPARE(t.columns[0].width, 0);
    QCOMPARE(t.columns[1].caption, QString("Nazwisko"));
    QCOMPARE(t.columns[1].width, 140);
    QCOMPARE(t.columns[2].width, 70);
    QCOMPARE(t.columns[2].alignment, Qt::AlignRight);
    QCOMPARE(t.rows.size(), 3);
    QCOMPARE(t.rows[0], (QStringList{"5", "Adamski", "1,00"}));
    // A short row is padded with empty cells to the column count.
    QCOMPARE(t.rows[2], (QStringList{"6", "Zając", ""}));

    // Rows the list does not show are not exported.
    tree.topLevelItem(1)->setHidden(true);
    // Hiding one row leaves two exported rows.
    QCOMPARE(ListTable::of(&tree).rows.size(), 2);
}

void TestListExport::tableOfPageList()
{
    PageList list;
    list.listModel()->setHeaders({"id", "Nazwisko", "Wiek"});
    // Only column 2 gets an alignment; the others keep their default, which is checked as left
    // below.
    list.listModel()->setAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    list.listModel()->append({"1", "Żak", "40"});
    list.listModel()->append({"2", "Bąk", "9"});
    list.listModel()->append({"3", "Cis", "100"});
    // Width 0 on the id column is passed through to the table unchanged.
    list.setColumnWidths({0, 150, 80});
    // Sorted as numbers, the ages give 9, 40, 100; sorted as text they would give 100, 40, 9.
    list.sortByHeaderClick(2);

    const ListTable t = ListTable::of(&list);
    QCOMPARE(t.columns.size(), 3);
    QCOMPARE(t.columns[0].caption, QString("id"));
    QCOMPARE(t.columns[0].width, 0);
    QCOMPARE(t.columns[1].width, 150);
    QCOMPARE(t.columns[1].alignment, Qt::AlignLeft);
    QCOMPARE(t.columns[2].alignment, Qt::AlignHCenter);
    QCOMPARE(t.columns[2].width, 80);
    // In the order the list shows after sorting by age as numbers.
    QCOMPARE(t.rows, (QList<QStringList>{{"2", "Bąk", "9"}, {"1", "Żak", "40"}, {"3", "Cis", "100"}}));
}

void TestListExport::hostileCellsKeepEveryFileReadable_data()
{
    QTest::addColumn<QString>("format");
    // "kept" is compared exactly for XLS and XML, and as contained text for the others, whose
    // read-back holds more than this cell.
    QTest::addColumn<QString>("text"); // the surname cell of the one row
    QTest::addColumn<QString>("kept"); // what the file gives back for it
    // "told" must appear in the single warning dialog; empty means no dialog at all.
    QTest::addColumn<QString>("told"); // part of the warning shown, empty for none

    // Two noncharacters and a lone surrogate, none of which XML allows.
    const QString notXml = QString("a") + QChar(0xFFFE) + "b" + QChar(0xFFFF) + "c" + QChar(0xD800) + "d";
    // Control characters below the blank, with a tab to check which of them survive.
    const QString controls = QString("a") + QChar(0x01) + "b" + QChar(0x1F) + "\tc";
    // Characters outside Windows-1250, the last one made of a surrogate pair.
    const QString foreign = "ЖЯ Ωλ 中文 🚒";
    // Exactly the workbook's cell limit; the rows below add more to it.
    const QString full(Workbook::MaxCellText, 'x');

    QTest::newRow("spreadsheet: U+FFFE, U+FFFF, lone surrogate") << "XLS" << notXml << "abcd"
                                                                 << "";
    QTest::newRow("spreadsheet: control characters") << "XLS" << controls << "ab\tc"
                                                     << "";
    QTest::newRow("spreadsheet: outside Windows-1250") << "XLS" << foreign << foreign << "";
    // The three extra characters are cut and the warning names B3, the cell at sheet row 2 column
    // 1.
    QTest::newRow("spreadsheet: over a cell's limit")
        << "XLS" << full + "yyy" << full << "Skrócone komórki:\r\nB3";
    // The pair would straddle the limit, so all of it goes and the cell keeps one character fewer
    // than the limit.
    QTest::newRow("spreadsheet: limit inside a character pair")
        << "XLS" << full.left(Workbook::MaxCellText - 1) + "🚒z" << full.left(Workbook::MaxCellText - 1)
        << "Skrócone komórki:\r\nB3";
    QTest::newRow("word processor: U+FFFE, U+FFFF, lone surrogate") << "DOC" << notXml << "abcd"
                                                                    << "";
    // The document drops the control characters; "ab" must be present, and the tab is not checked.
    QTest::newRow("word processor: control characters") << "DOC" << controls << "ab"
                                                        << "";
    QTest::newRow("word processor: outside Windows-1250") << "DOC" << foreign << foreign << "";
    QTest::newRow("HTML: outside Windows-1250") << "HTML" << foreign << foreign << "";
    QTest::newRow("XML: U+FFFE, U+FFFF, lone surrogate") << "XML" << notXml << "abcd"
                                                         << "";
    // Each character the encoding lacks becomes one "?", the pair counting as one, and the warning
    // lists those characters.
    QTest::newRow("text: outside Windows-1250") << "TXT" << foreign << "?? ?? ?? ?"
                                                << "stoi znak \"?\":\r\nЖ Я Ω λ 中 文 🚒";
    // Every one of these characters is in Windows-1250, so nothing is replaced and no warning is
    // shown.
    QTest::newRow("text: all in Windows-1250") << "TXT"
                                               << "Żółć €"
                                               << "Żółć €"
                                               << "";
}

// Whatever a cell holds, every format writes a file its program opens, keeps every character the
// format can hold, and tells the user of what it could not keep.
void TestListExport::hostileCellsKeepEveryFileReadable()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, told);
    ListTable list;
    list.columns = {{"Lp.", Qt::AlignLeft, 30}, {"Nazwisko", Qt::AlignLeft, 120}};
    list.rows = {{"1", text}};
    // Each format's file name, so every writer gets an ending its program expects.
    const QMap<QString, QString> names{{"XLS", "report.xlsx"},
                                       {"DOC", "report.odt"},
                                       {"HTML", "report.htm"},
                                       {"XML", "report.xml"},
                                       {"TXT", "report.txt"}};
    const QString path = tmp(names.value(format));
    {
        // Only the text format needs the separator part of the header.
        TExportuj_Liste engine(list, "open", path, format, format == "TXT" ? "Lista^ * " : "Lista", 0);
        engine.Eksportuj();
    }

    QString back; // the cell as the file gives it back
    try {
        if (format == "XLS") {
            // The surname cell: sheet row 2, column 1.
            back = XlsxSheet::read(path).cell(2, 1).text;
        } else if (format == "DOC") {
            // All character data of the content part is joined, which is why this format is
            // checked by containment.
            const QHash<QString, QByteArray> parts = zipParts(tmp("report.odt"));
            checkXmlParts(parts);
            QXmlStreamReader xml(parts.value("content.xml"));
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::Characters)
                    back += xml.text();
        } else if (format == "HTML") {
            QTextDocument page;
            // Rendered text of the whole page, decoded from Windows-1250.
            page.setHtml(QStringDecoder("windows-1250")(testenv::fileBytes(path)));
            back = page.toPlainText();
        } else if (format == "XML") {
            QXmlStreamReader xml(testenv::fileBytes(path));
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Nazwisko")
                    back = xml.readElementText();
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        } else {
            back = QString(QStringDecoder("windows-1250")(testenv::fileBytes(path))).section("\r\n", 1, 1);
        }
    } catch (const std::runtime_error& e) {
        QFAIL(e.what());
    }
    if (format == "XLS" || format == "XML")
        QCOMPARE(back, kept);
    else
        QVERIFY2(back.contains(kept), qPrintable(back.left(200)));

    if (told.isEmpty()) {
        // The failure message shows the text of the first unexpected dialog.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        // One warning box with the export's caption and the warning icon.
        QCOMPARE(Dialogs::shown()[0].caption, QString("Eksport danych..."));
        QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
        QVERIFY2(Dialogs::shown()[0].text.contains(told), qPrintable(Dialogs::shown()[0].text));
    }
    // Even after a warning, the file is opened once.
    QCOMPARE(Launcher::calls().size(), 1); // the file is opened all the same
}

// Creates the application that the widget and window tests need, then runs every slot.
QTEST_MAIN(TestListExport)
#include "tst_list_export.moc"
