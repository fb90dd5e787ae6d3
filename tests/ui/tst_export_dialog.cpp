/*
 * Drives the export dialog TF_Export as a user does, clicking its radio buttons and its Next
 * button (Dalej_export) through the pages of the stacked widget Pc1: 0 to choose export or print,
 * 1 to choose a format, 2 to choose a single column. Each case then checks the file written to
 * tmp_obj of a fresh program folder, the messages recorded by Dialogs::shown() and the calls
 * recorded by Launcher::calls(). init sets the desktop each case starts from, and a case changes
 * it before it opens the dialog. exportWith and exportChoices let the data-driven cases run every
 * way of writing a file through the same checks for a full disk, a link at the file's name and a
 * file no program opens.
 */
#include "AccessibleToggle.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FileSizeLimit.h"
#include "Frm_Export.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "Printers.h"
#include "TestEnv.h"
#include "WorkingState.h"
#include "XlsxReader.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Three columns, the last right-aligned, and two rows; the text export writes a row as "A * a1 * B
// * b1 * C * c1 * ", each column's title and cell followed by the separator.
ListTable abc()
{
    ListTable t;
    t.columns = {{"A", Qt::AlignLeft, 40}, {"B", Qt::AlignLeft, 80}, {"C", Qt::AlignRight, 60}};
    t.rows = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}};
    return t;
}

// Many rows of texts that do not repeat, so that every format writes far more than a few pages.
ListTable manyRows()
{
    ListTable t = abc();
    t.rows.clear();
    for (int i = 0; i < 20000; ++i) {
        // A hex SHA-1 has 40 characters, so left(20) and mid(20) make the first two cells of the
        // row; the third holds the row's index.
        const QString h = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1).toHex());
        t.rows.append({h.left(20), h.mid(20), QString::number(i)});
    }
    return t;
}

// Opened files are recorded as the file URL of the absolute path, so expected "open" calls are
// built the same way; printing records the plain path instead.
QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

// Every way of the dialog to write a file (see exportWith), each with the file it writes in tmp_obj.
QList<std::pair<QString, QString>> exportChoices()
{
    // Seven ways: five format radio buttons, the single-column export, which writes report.txt
    // like r_txt_ex, and printing, which writes report.htm like the HTML export.
    return {{"r_html_ex", "report.htm"}, {"r_xml_ex", "report.xml"},    {"r_txt_ex", "report.txt"},
            {"r_word_ex", "report.odt"}, {"r_excel_ex", "report.xlsx"}, {"column", "report.txt"},
            {"print", "report.htm"}};
}

QStringList launched()
{
    // Each recorded call as its verb, a blank and its target, e.g. "open " followed by the file
    // URL.
    QStringList out;
    for (const Launcher::Call& c : Launcher::calls())
        out << c.verb + " " + c.target;
    return out;
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnTheFirstPage();
    void officeFormatsFollowTheDesktop_data();
    void officeFormatsFollowTheDesktop();
    void nextAndBack();
    void escapeGoesBackAPage();
    void escapeOnPage1KeepsOk();
    void colourBoxesMirror();
    void formatsWriteTheirFile_data();
    void formatsWriteTheirFile();
    void spreadsheetDuesAddUp();
    void textFormatChoosesFirstSeparator();
    void chosenColumnIsWrittenAlone();
    void backFromColumnPage();
    void printingWithoutPrinter();
    void printingLeavesDialogOpen();
    void writeErrorKeepsDialogOpen();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
    void linkAtTheFileIsRefused_data();
    void linkAtTheFileIsRefused();
    void unopenedFileSaysWhereItIs_data();
    void unopenedFileSaysWhereItIs();
    void openedFileIsToldWhereItIs_data();
    void openedFileIsToldWhereItIs();
    void showForOpensModally();

private:
    // Defaults to the three-column list abc().
    std::unique_ptr<TF_Export> open(const ListTable& list = abc());
    void exportWith(const ListTable& list, const QString& choice);
    // Made in init and reset in cleanup, so each case gets a folder of its own; tmp() names files
    // in its tmp_obj subfolder.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    QString tmp(const QString& name) const { return m_folder->file("tmp_obj/" + name); }
};

void TestExportDialog::init()
{
    // The flags Jest_Word and Jest_Excel set to 1 enable the ODT and XLSX radio buttons (see
    // officeFormatsFollowTheDesktop), and the printer check answers true.
    testenv::recordOutside();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    state().Jest_Word = 1;
    state().Jest_Excel = 1;
    printers::setForTests([] { return true; });
    // The desktop has a program for each type the dialog writes.
    for (const char* suffix : {"htm", "xml", "txt", "odt", "xlsx"})
        Launcher::setApplicationFor(suffix, true);
}

void TestExportDialog::cleanup()
{
    // Drops the printer hook, whichever answer init or the case gave it.
    printers::setForTests({});
    // By now each case's dialog, held in a local, is gone, so the folder is reset after nothing
    // writes to it any more.
    m_folder.reset();
}

std::unique_ptr<TF_Export> TestExportDialog::open(const ListTable& list)
{
    // Shown modelessly with the header "Lista członków", which the text export writes as its first
    // line and the spreadsheet puts in cell (0, 0); the unique_ptr destroys the dialog even when a
    // check stops the case early.
    auto d = std::make_unique<TF_Export>();
    d->setHeader("Lista członków");
    d->setList(list);
    d->show();
    return d;
}

// Exports the list as the user does, in a dialog of its own: `choice` is a format's radio button,
// "column" the single-column export of column C, or "print".
void TestExportDialog::exportWith(const ListTable& list, const QString& choice)
{
    auto d = open(list);
    // Printing is chosen on page 0 and starts from Drukuj_export without passing through the
    // format page.
    if (choice == "print") {
        gui::click(gui::child<QRadioButton>(d, "r_drukuj"));
        gui::click(gui::child<QPushButton>(d, "Drukuj_export"));
        return;
    }
    // The first Next moves to the format page, index 1.
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    if (choice == "column") {
        gui::click(gui::child<QRadioButton>(d, "r_txt_ex"));
        // Entry 8, "Wybierz kolumnę...", moves to the column page; the list there offers B and C,
        // so row 1 is column C.
        gui::child<QComboBox>(d, "cmb_format")->setCurrentIndex(8);
        gui::child<QListWidget>(d, "Lista_kolumn")->setCurrentRow(1);
    } else {
        gui::click(gui::child(d.get(), choice));
    }
    // The second Next, now reading "OK", writes the file.
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
}

void TestExportDialog::opensOnTheFirstPage()
{
    auto d = open();
    QCOMPARE(d->windowTitle(), QString("Drukuj / Eksportuj..."));
    QCOMPARE(d->size(), QSize(480, 263));
    // tmp("") is the tmp_obj folder itself, which exists once the dialog is open.
    QVERIFY(QFileInfo(tmp("")).isDir());
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 0);
    QVERIFY(gui::child<QRadioButton>(d, "r_export")->isChecked());
    QVERIFY(gui::child<QRadioButton>(d, "r_html_ex")->isChecked());
    QVERIFY(!gui::child<QCheckBox>(d, "czy_kolorowac")->isChecked());
    QVERIFY(!gui::child<QCheckBox>(d, "czy_kolorowac2")->isChecked());
    auto* Dalej_export = gui::child<QPushButton>(d, "Dalej_export");
    QCOMPARE(Dalej_export->text(), QString("Dalej >"));
    QVERIFY(Dalej_export->isVisible());
    auto* Drukuj_export = gui::child<QPushButton>(d, "Drukuj_export");
    QVERIFY(!Drukuj_export->isVisible());
    QVERIFY(!gui::child<QPushButton>(d, "Cofnij_export")->isVisible());
    QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(), QString("Lista członków"));
    QCOMPARE(gui::child<QGroupBox>(d, "Grupa5")->title(), QString(" Co chesz zrobić ? "));
    // Eight separators, then the entry at index 8 that leads to the column page instead of
    // choosing a separator.
    QStringList separators;
    for (int i = 0; i < gui::child<QComboBox>(d, "cmb_format")->count(); ++i)
        separators << gui::child<QComboBox>(d, "cmb_format")->itemText(i);
    QCOMPARE(separators,
             (QStringList{" * ", " : ", " . ", " / ", " \\ ", " & ", " $ ", " % ", "Wybierz kolumnę..."}));

    // Choosing to print swaps the Next button for the Print button.
    gui::click(gui::child<QRadioButton>(d, "r_drukuj"));
    QVERIFY(!Dalej_export->isVisible());
    QVERIFY(Drukuj_export->isVisible());
    QVERIFY(gui::child<QLabel>(d, "img_druk")->isVisible());
    QVERIFY(!gui::child<QLabel>(d, "img_zapisz")->isVisible());
    gui::click(gui::child<QRadioButton>(d, "r_export"));
    QVERIFY(Dalej_export->isVisible());
    QVERIFY(!Drukuj_export->isVisible());
}

void TestExportDialog::officeFormatsFollowTheDesktop_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::newRow("both") << 1 << 1;
    QTest::newRow("no spreadsheet") << 1 << 0;
    QTest::newRow("no text processor") << 0 << 1;
    QTest::newRow("neither") << 0 << 0;
}

void TestExportDialog::officeFormatsFollowTheDesktop()
{
    QFETCH(int, word);
    QFETCH(int, excel);
    // Set before open(), as the dialog reads them when it opens.
    state().Jest_Word = word;
    state().Jest_Excel = excel;
    auto d = open();
    QCOMPARE(gui::child<QRadioButton>(d, "r_word_ex")->isEnabled(), word == 1);
    QCOMPARE(gui::child<QRadioButton>(d, "r_excel_ex")->isEnabled(), excel == 1);
    QVERIFY(gui::child<QRadioButton>(d, "r_html_ex")->isEnabled());
    QCOMPARE(gui::child<QRadioButton>(d, "r_word_ex")->text(),
             QString("Eksportuj do formatu: OpenDocument (*.odt)"));
    QCOMPARE(gui::child<QRadioButton>(d, "r_excel_ex")->text(),
             QString("Eksportuj do formatu: Microsoft Excel (*.xlsx)"));
}

void TestExportDialog::nextAndBack()
{
    auto d = open();
    auto* Dalej_export = gui::child<QPushButton>(d, "Dalej_export");
    gui::click(Dalej_export);
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 1);
    QCOMPARE(Dalej_export->text(), QString("OK"));
    auto* Cofnij_export = gui::child<QPushButton>(d, "Cofnij_export");
    QVERIFY(Cofnij_export->isVisible());
    // Grupa5 is read after the page change to show its slide has ended back at x 0.
    QCOMPARE(gui::child<QGroupBox>(d, "Grupa5")->x(), 0); // back in place after its slide

    gui::click(Cofnij_export);
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 0);
    QCOMPARE(Dalej_export->text(), QString("Dalej >"));
    QVERIFY(!Cofnij_export->isVisible());
    // Back restores page 0 with its group Grupa7 at x 8.
    QCOMPARE(gui::child<QGroupBox>(d, "Grupa7")->x(), 8);
    QVERIFY(d->isVisible());
    // Going back and forth writes and opens nothing.
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportDialog::escapeGoesBackAPage()
{
    auto d = open();
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    gui::click(gui::child<QRadioButton>(d, "r_txt_ex"));
    // Choosing entry 8 alone switches to page 2, with no press of Next.
    gui::child<QComboBox>(d, "cmb_format")->setCurrentIndex(8);
    auto* Pc1 = gui::child<QStackedWidget>(d, "Pc1");
    QCOMPARE(Pc1->currentIndex(), 2);

    // Esc steps back one page at a time, 2 to 1 to 0, and only on page 0 closes the dialog as
    // rejected.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(Pc1->currentIndex(), 1);
    QCOMPARE(gui::child<QComboBox>(d, "cmb_format")->currentIndex(), 8); // nothing else changes
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(Pc1->currentIndex(), 0);
    QVERIFY(d->isVisible());
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(Launcher::calls().isEmpty());
}

// Esc leaves the Next button reading "OK", so pressing it on the first page exports at once.
void TestExportDialog::escapeOnPage1KeepsOk()
{
    auto d = open();
    auto* Dalej_export = gui::child<QPushButton>(d, "Dalej_export");
    gui::click(Dalej_export);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 0);
    QCOMPARE(Dalej_export->text(), QString("OK"));
    // HTML is still the chosen format, so this press writes report.htm, accepts the dialog and
    // opens the file; Back (Cofnij_export) in nextAndBack by contrast sets the text back to "Dalej
    // >".
    gui::click(Dalej_export);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp("report.htm"))});
}

void TestExportDialog::colourBoxesMirror()
{
    auto d = open();
    // czy_kolorowac2 on page 0 and czy_kolorowac on the format page hold one state: checking
    // either checks the other, both ways.
    auto* czy_kolorowac2 = gui::child<QCheckBox>(d, "czy_kolorowac2");
    gui::click(czy_kolorowac2);
    auto* czy_kolorowac = gui::child<QCheckBox>(d, "czy_kolorowac");
    QVERIFY(czy_kolorowac->isChecked());
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    gui::click(czy_kolorowac);
    QVERIFY(!czy_kolorowac2->isChecked());
    gui::click(czy_kolorowac);
    QVERIFY(czy_kolorowac2->isChecked());

    // The export reads the box of the format page.
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    // Coloured HTML rows carry bgcolor=yellow.
    QVERIFY(QString::fromLatin1(testenv::fileBytes(tmp("report.htm"))).contains("<tr bgcolor=yellow>"));
}

void TestExportDialog::formatsWriteTheirFile_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("file");
    // Whether the format page shows the colour box for the format: HTML, ODT and XLSX do, XML and
    // TXT do not.
    QTest::addColumn<bool>("colourShown");
    // Bytes the file must hold; the ODT and XLSX files are zip packages, whose bytes begin with
    // "PK".
    QTest::addColumn<QByteArray>("contains");
    QTest::newRow("HTML") << "r_html_ex"
                          << "report.htm" << true << QByteArray("Lista cz\xB3onk\xF3w");
    QTest::newRow("XML") << "r_xml_ex"
                         << "report.xml" << false << QByteArray("<Sample>");
    QTest::newRow("TXT") << "r_txt_ex"
                         << "report.txt" << false << QByteArray("A * a1 * B * b1 * C * c1 * ");
    QTest::newRow("ODT") << "r_word_ex"
                         << "report.odt" << true << QByteArray("PK");
    QTest::newRow("XLSX") << "r_excel_ex"
                          << "report.xlsx" << true << QByteArray("PK");
}

void TestExportDialog::formatsWriteTheirFile()
{
    QFETCH(QString, radio);
    QFETCH(QString, file);
    QFETCH(bool, colourShown);
    QFETCH(QByteArray, contains);
    auto d = open();
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    gui::click(gui::child(d.get(), radio));
    QCOMPARE(gui::child<QCheckBox>(d, "czy_kolorowac")->isVisible(), colourShown);
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));

    // Each of these formats closes the dialog once it has written and opened its file.
    QVERIFY(!d->isVisible());
    QVERIFY(testenv::fileBytes(tmp(file)).contains(contains));
    // One launcher call: the file is opened once.
    QCOMPARE(Launcher::calls().size(), 1);
    if (file == "report.xlsx")
        QCOMPARE(XlsxSheet::read(tmp(file)).cell(0, 0).text, QString("Lista członków"));
}

// The dues report as its list shows it: a member's row, the member's dues, the total at the end.
// Exported to a spreadsheet, the amounts are numbers whose sum is the total, and the dates dates.
void TestExportDialog::spreadsheetDuesAddUp()
{
    // In the sheet, row 0 holds the header, row 1 the column titles, and list row r lands at sheet
    // row r + 2.
    ListTable dues;
    dues.columns = {{"Nazwisko Imię", Qt::AlignLeft, 220},
                    {"Typ składki", Qt::AlignLeft, 150},
                    {"Data składki", Qt::AlignHCenter, 110},
                    {"Kwota", Qt::AlignRight, 120}};
    dues.rows = {{"Adamski Adam", "", "", ""},
                 {"", "Członkowska", "2024-01-15", "1 200,00"},
                 {"", "Członkowska", "2024-06-15", "34,50"},
                 {"Bąk Barbara", "", "", ""},
                 {"", "Jednorazowa", "2024-03-01", "50,00"},
                 {"", "", "W sumie składek: ", "1 284,50"}};
    exportWith(dues, "r_excel_ex");

    const XlsxSheet sheet = XlsxSheet::read(tmp("report.xlsx"));
    QCOMPARE(sheet.cell(1, 3).text, QString("Kwota"));
    double sum = 0;
    // Sheet rows 3, 4 and 6 are list rows 1, 2 and 4, the dues lines: 1 200,00 + 34,50 + 50,00 =
    // 1284.5, the total in list row 5, sheet row 7.
    for (int row : {3, 4, 6}) {
        const XlsxCell amount = sheet.cell(row, 3);
        QCOMPARE(amount.typeName(), QString("number"));
        // Read back through its number format, the cell must show the list's text, e.g. "1 200,00"
        // with a blank between digit groups and a decimal comma.
        QCOMPARE(amount.text, dues.text(row - 2, 3));
        sum += amount.number;
        QCOMPARE(sheet.cell(row, 2).typeName(), QString("date"));
    }
    QCOMPARE(sheet.cell(4, 2).date, QDate(2024, 6, 15));
    const XlsxCell total = sheet.cell(7, 3);
    QCOMPARE(total.typeName(), QString("number"));
    QCOMPARE(total.numberFormat, QString("#,##0.00"));
    QCOMPARE(total.number, 1284.5);
    QCOMPARE(sum, total.number);
    // "W sumie składek: " stands in the date column but is no date, so it stays text.
    QCOMPARE(sheet.cell(7, 2).typeName(), QString("text"));
    // A member's name row keeps its name in column 0 of sheet row 2, list row 0.
    QCOMPARE(sheet.cell(2, 0).text, QString("Adamski Adam"));
}

void TestExportDialog::textFormatChoosesFirstSeparator()
{
    auto d = open();
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    auto* cmb_format = gui::child<QComboBox>(d, "cmb_format");
    // Index 3 is chosen before the text format; choosing r_txt_ex then sets the box back to its
    // first separator, " * ".
    cmb_format->setCurrentIndex(3);
    gui::click(gui::child<QRadioButton>(d, "r_txt_ex"));
    QVERIFY(cmb_format->isVisible());
    QVERIFY(gui::child<QLabel>(d, "et_format")->isVisible());
    QCOMPARE(cmb_format->currentText(), QString(" * "));
    QCOMPARE(gui::child<QLabel>(d, "img_txt_ex")->width(), 24);
    QCOMPARE(gui::child<QLabel>(d, "img_html_ex")->width(), 18);

    cmb_format->setCurrentIndex(6); // " $ "
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    // Every line ends in CRLF, the header first, then each row as title, separator, cell,
    // separator for each column, in the bytes Documents::toWindows1250 gives for that text.
    QCOMPARE(testenv::fileBytes(tmp("report.txt")),
             Documents::toWindows1250(
                 "Lista członków\r\nA $ a1 $ B $ b1 $ C $ c1 $ \r\nA $ a2 $ B $ b2 $ C $ c2 $ \r\n"));

    // The separator box shows only while the text format is chosen.
    gui::click(gui::child<QRadioButton>(d, "r_html_ex"));
    QVERIFY(!cmb_format->isVisible());
}

void TestExportDialog::chosenColumnIsWrittenAlone()
{
    auto d = open();
    auto* Dalej_export = gui::child<QPushButton>(d, "Dalej_export");
    gui::click(Dalej_export);
    gui::click(gui::child<QRadioButton>(d, "r_txt_ex"));
    gui::child<QComboBox>(d, "cmb_format")->setCurrentIndex(8);
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 2);
    QStringList offered;
    auto* Lista_kolumn = gui::child<QListWidget>(d, "Lista_kolumn");
    for (int i = 0; i < Lista_kolumn->count(); ++i)
        offered << Lista_kolumn->item(i)->text();
    // The first column, A, is not offered; only B and C are.
    QCOMPARE(offered, (QStringList{"B", "C"}));

    // Nothing happens without a choice.
    gui::click(Dalej_export);
    QVERIFY(Launcher::calls().isEmpty());

    Lista_kolumn->setCurrentRow(1);
    gui::click(Dalej_export);
    // The column's title, then each row's cell, each followed by CRLF.
    QCOMPARE(testenv::fileBytes(tmp("report.txt")), QByteArray("C\r\nc1\r\nc2\r\n"));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp("report.txt"))});
    // Unlike the other exports, this one leaves the dialog open on the column page, so another
    // column can be written.
    QVERIFY(d->isVisible());
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 2);
}

void TestExportDialog::backFromColumnPage()
{
    auto d = open();
    auto* Dalej_export = gui::child<QPushButton>(d, "Dalej_export");
    gui::click(Dalej_export);
    gui::click(gui::child<QRadioButton>(d, "r_txt_ex"));
    gui::child<QComboBox>(d, "cmb_format")->setCurrentIndex(8);
    const QRect full = gui::child<QListWidget>(d, "Lista_kolumn")->geometry();

    gui::click(gui::child<QPushButton>(d, "Cofnij_export"));
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 1);
    // Back from the column page sets the separator box to index 0, so the format page no longer
    // leads straight back to page 2; the column list keeps its geometry.
    QCOMPARE(gui::child<QComboBox>(d, "cmb_format")->currentIndex(), 0);
    QCOMPARE(Dalej_export->text(), QString("Dalej >"));
    QCOMPARE(gui::child<QListWidget>(d, "Lista_kolumn")->geometry(), full);

    // This press stays on page 1 and only turns the button to "OK"; nothing is written or opened.
    gui::click(Dalej_export);
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 1);
    QCOMPARE(Dalej_export->text(), QString("OK"));
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportDialog::printingWithoutPrinter()
{
    // Answering false makes the dialog find no printer.
    printers::setForTests([] { return false; });
    auto d = open();
    gui::click(gui::child<QRadioButton>(d, "r_drukuj"));
    gui::click(gui::child<QPushButton>(d, "Drukuj_export"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak drukarki..."));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Nie można wydrukować. nie masz zainstalowanej żadnej drukarki"));
    QVERIFY(Launcher::calls().isEmpty());
    // The warning comes before report.htm is written, and the dialog stays on page 0.
    QVERIFY(!QFile::exists(tmp("report.htm")));
    QVERIFY(d->isVisible());
    QCOMPARE(gui::child<QStackedWidget>(d, "Pc1")->currentIndex(), 0);
}

void TestExportDialog::printingLeavesDialogOpen()
{
    auto d = open();
    // The colour box of page 0 holds for printing as well as for export.
    gui::click(gui::child<QCheckBox>(d, "czy_kolorowac2"));
    gui::click(gui::child<QRadioButton>(d, "r_drukuj"));
    gui::click(gui::child<QPushButton>(d, "Drukuj_export"));
    // A second press prints again: the dialog stays open and each press writes report.htm and
    // hands its plain path to the launcher.
    gui::click(gui::child<QPushButton>(d, "Drukuj_export"));
    QCOMPARE(launched(), (QStringList{"print " + tmp("report.htm"), "print " + tmp("report.htm")}));
    QVERIFY(QString::fromLatin1(testenv::fileBytes(tmp("report.htm"))).contains("<tr bgcolor=yellow>"));
    QVERIFY(d->isVisible());
    QVERIFY(Dialogs::shown().isEmpty());
}

// A file that cannot be written is reported with its reason and the dialog stays for another try.
void TestExportDialog::writeErrorKeepsDialogOpen()
{
    auto d = open();
    // A folder with a child in it stands where report.htm goes, so the file cannot be written
    // there.
    QVERIFY(QDir().mkpath(tmp("report.htm/inside")));
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    gui::click(gui::child<QPushButton>(d, "Dalej_export"));
    QVERIFY(d->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
    // The message names the file; its text is printed when the check fails.
    QVERIFY2(Dialogs::shown()[0].text.contains("report.htm"), qPrintable(Dialogs::shown()[0].text));
    QVERIFY(Launcher::calls().isEmpty());
}

// An export that cannot be written whole (the disk full) is reported with the system's words; the
// file of an earlier export keeps its bytes, no part of the new one is left in tmp_obj, and nothing is
// opened or printed. A short list's file is far under the 16 KB a file buffers before writing, so
// that it meets the full disk only when it is closed. (The spreadsheet library builds its parts in
// temporary files of its own, which the limit stops first; it does not tell why they failed.)
void TestExportDialog::failedWriteKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shortList");
    QTest::addColumn<bool>("systemWords"); // whether the message gives the system's reason
    const QList<std::pair<QString, QString>> choices = exportChoices();
    for (const bool shortList : {false, true})
        for (const auto& [choice, file] : choices)
            QTest::addRow("%s, %s", qPrintable(choice), shortList ? "short list" : "many rows")
                << choice << file << shortList << (choice != "r_excel_ex");
}

void TestExportDialog::failedWriteKeepsTheEarlierFile()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QFETCH(bool, shortList);
    QFETCH(bool, systemWords);
    // A first export with no limit leaves an earlier file, no message and one launcher call to
    // compare against.
    exportWith(abc(), choice);
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(Launcher::calls().size(), 1);
    const QByteArray earlier = testenv::fileBytes(tmp(file));
    QVERIFY(!earlier.isEmpty());
    // File names in tmp_obj, hidden ones included, so a leftover of the failed export would show
    // as an extra name.
    const QStringList files = QDir(tmp("")).entryList(QDir::Files | QDir::Hidden);

    {
        // A limit of 8 for the short list, far under its file, and 64 * 1024 for the many rows;
        // the braces lift the limit before the checks read any file.
        testenv::FileSizeLimit fullDisk(shortList ? 8 : 64 * 1024);
        exportWith(shortList ? abc() : manyRows(), choice);
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
    QVERIFY2(Dialogs::shown()[0].text.contains(file), qPrintable(Dialogs::shown()[0].text));
    QVERIFY2(!systemWords || Dialogs::shown()[0].text.contains(testenv::FileSizeLimit::reason()),
             qPrintable(Dialogs::shown()[0].text));
    // The earlier file keeps its bytes and the folder its names, and the launcher count stays at
    // the first export's one call.
    QCOMPARE(testenv::fileBytes(tmp(file)), earlier);
    QCOMPARE(QDir(tmp("")).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(Launcher::calls().size(), 1);
}

void TestExportDialog::linkAtTheFileIsRefused_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dangling"); // the link's target is missing
    const QList<std::pair<QString, QString>> choices = exportChoices();
    // Seven ways, each with a link to an existing file and with one whose target is missing:
    // fourteen rows.
    for (const bool dangling : {false, true})
        for (const auto& [choice, file] : choices)
            QTest::addRow("%s, %s", qPrintable(choice), dangling ? "dangling link" : "link to a file")
                << choice << file << dangling;
}

// A link at the name of an export's file in tmp_obj would have the export replace the file it points
// to outside the program folder, or create one there: the export is refused with the file named, the
// link and its target stay as they were, and nothing is opened or printed.
void TestExportDialog::linkAtTheFileIsRefused()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QFETCH(bool, dangling);
    // The target lies in a temporary folder outside the program folder, removed with `outside`
    // when the case ends.
    QTemporaryDir outside;
    const QString target = outside.filePath("dokument.txt");
    if (!dangling) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("cudzy plik");
    }
    // tmp_obj must exist before the link can be made in it.
    QVERIFY(QDir().mkpath(tmp("")));
    QVERIFY(QFile::link(target, tmp(file)));

    exportWith(abc(), choice);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(Dialogs::shown()[0].text,
             "Nie można zapisać pliku:\r\n" + tmp(file) +
                 "\r\nW jego miejscu jest dowiązanie, folder albo plik specjalny, a nie zwykły plik. Kestrov "
                 "Vandel zapisuje tam tylko własny plik. Usuń to, co tam jest, i spróbuj ponownie.");
    // The link is left in place, still pointing at the same target.
    QCOMPARE(QFileInfo(tmp(file)).symLinkTarget(), target);
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(testenv::fileBytes(target), QByteArray("cudzy plik"));
    QVERIFY(Launcher::calls().isEmpty());
}

// An export that no program of the desktop opens tells the user the file's full path, in every
// format; one that a program opens says nothing.
void TestExportDialog::unopenedFileSaysWhereItIs_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    // The six ways that open their file with a program of the desktop; printing is not among them.
    const QList<std::pair<QString, QString>> choices = {
        {"r_html_ex", "report.htm"}, {"r_xml_ex", "report.xml"},    {"r_txt_ex", "report.txt"},
        {"r_word_ex", "report.odt"}, {"r_excel_ex", "report.xlsx"}, {"column", "report.txt"}};
    for (const auto& [choice, file] : choices)
        QTest::newRow(qPrintable(choice)) << choice << file;
}

void TestExportDialog::unopenedFileSaysWhereItIs()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    // With an application for the suffix, the first export shows no message.
    exportWith(abc(), choice);
    QVERIFY(Dialogs::shown().isEmpty());

    // Only this suffix loses its application; the file is still handed to the launcher, and the
    // message gives its absolute path.
    Launcher::setApplicationFor(QFileInfo(file).suffix(), false);
    Launcher::clearCalls();
    exportWith(abc(), choice);
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp(file))});
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Eksport danych..."));
    const QString path = QFileInfo(tmp(file)).absoluteFilePath();
    QVERIFY(QDir::isAbsolutePath(path));
    QCOMPARE(Dialogs::shown()[0].text, "Lista została zapisana w pliku:\r\n" + path);
    QVERIFY(QFileInfo(path).isFile());
}

// An export that a program of the desktop opens tells screen readers the file's full path, in every
// format, once and as a notification of the window the dialog was opened over.
void TestExportDialog::openedFileIsToldWhereItIs_data()
{
    // The same six rows as unopenedFileSaysWhereItIs.
    unopenedFileSaysWhereItIs_data();
}

void TestExportDialog::openedFileIsToldWhereItIs()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QStringList told;
    // Collects the name of every notification object shown while the case runs.
    accessible::setListener([&told](QAccessibleEvent* e) {
        QAccessibleInterface* iface = e->accessibleInterface();
        if (e->type() == QAccessible::ObjectShow && iface && iface->role() == QAccessible::Notification)
            told << iface->text(QAccessible::Name);
    });
    // The guard removes the listener even when a check ends the case early.
    const auto stopListening = qScopeGuard([] { accessible::setListener({}); });
    QWidget owner;
    owner.setWindowTitle("Lista członków");
    owner.show();
    QVERIFY(gui::activate(&owner));

    // Opened over the owner window, so the notification can belong to that window once the dialog
    // closes.
    TF_Export d(&owner);
    d.setHeader("Lista członków");
    d.setList(abc());
    d.show();
    QVERIFY(gui::activate(&d));
    // Space on the focused button presses it through the keyboard, with the dialog active.
    QTest::keyClick(gui::child<QPushButton>(&d, "Dalej_export"), Qt::Key_Space);
    if (choice == "column") {
        gui::child<QRadioButton>(&d, "r_txt_ex")->setChecked(true);
        gui::child<QComboBox>(&d, "cmb_format")->setCurrentIndex(8);
        gui::child<QListWidget>(&d, "Lista_kolumn")->setCurrentRow(1);
    } else {
        gui::child<QRadioButton>(&d, choice)->setChecked(true);
    }
    QTest::keyClick(gui::child<QPushButton>(&d, "Dalej_export"), Qt::Key_Space);

    // The told path uses native separators, unlike the message in unopenedFileSaysWhereItIs.
    const QString path = QDir::toNativeSeparators(QFileInfo(tmp(file)).absoluteFilePath());
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp(file))});
    QVERIFY(Dialogs::shown().isEmpty());
    // Only the column export keeps the dialog open; every other way closes it.
    QCOMPARE(d.isVisible(), choice == "column");
    // Told in the window that stays, once the desktop has given it back its activation (the progress
    // window of the export had it).
    QCOMPARE(told, QStringList());
    QVERIFY(gui::activate(d.isVisible() ? static_cast<QWidget*>(&d) : &owner));
    QTRY_COMPARE(told, QStringList{"Lista została zapisana w pliku: " + path});
}

void TestExportDialog::showForOpensModally()
{
    QWidget owner;
    // whileShown runs showFor and hands the shown dialog to the second function, whose press of
    // Anuluj closes it so that showFor returns; its result tells whether the dialog was seen.
    const bool shown = gui::whileShown<TF_Export>([&] { TF_Export::showFor(&owner, abc(), "Nagłówek"); },
                                                  [&owner](TF_Export* d) {
                                                      QVERIFY(d->isModal());
                                                      QCOMPARE(d->parentWidget(), &owner);
                                                      QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                                                               QString("Nagłówek"));
                                                      // The dialog holds the two rows of the list passed
                                                      // to showFor.
                                                      QCOMPARE(d->list().rows.size(), 2);
                                                      gui::click(gui::child<QPushButton>(d, "Anuluj"));
                                                  });
    QVERIFY(shown);
    // Cancelling writes and opens nothing.
    QVERIFY(Launcher::calls().isEmpty());
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
