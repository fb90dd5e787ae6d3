#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Export.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "Printers.h"
#include "TestEnv.h"
#include "WorkingState.h"
#include "XlsxReader.h"
#include "ui_Frm_Export.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

ListTable abc()
{
    ListTable t;
    t.columns = {{"A", Qt::AlignLeft, 40}, {"B", Qt::AlignLeft, 80}, {"C", Qt::AlignRight, 60}};
    t.rows = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}};
    return t;
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

QStringList launched()
{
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
    void textFormatChoosesFirstSeparator();
    void chosenColumnIsWrittenAlone();
    void backFromColumnPage();
    void printingWithoutPrinter();
    void printingLeavesDialogOpen();
    void writeErrorKeepsDialogOpen();
    void showForOpensModally();

private:
    std::unique_ptr<TF_Export> open();
    std::unique_ptr<testenv::ProgramFolder> folder;
    QString tmp(const QString& name) const { return folder->file("tmp_obj/" + name); }
};

void TestExportDialog::init()
{
    testenv::recordOutside();
    folder = std::make_unique<testenv::ProgramFolder>(false);
    state().Jest_Word = 1;
    state().Jest_Excel = 1;
    printers::setForTests([] { return true; });
}

void TestExportDialog::cleanup()
{
    printers::setForTests({});
    folder.reset();
}

std::unique_ptr<TF_Export> TestExportDialog::open()
{
    auto d = std::make_unique<TF_Export>();
    d->setHeader("Lista członków");
    d->setList(abc());
    d->show();
    return d;
}

void TestExportDialog::opensOnTheFirstPage()
{
    auto d = open();
    QCOMPARE(d->windowTitle(), QString("Drukuj / Eksportuj..."));
    QCOMPARE(d->size(), QSize(480, 263));
    QVERIFY(QFileInfo(tmp("")).isDir());
    QCOMPARE(d->ui->Pc1->currentIndex(), 0);
    QVERIFY(d->ui->r_export->isChecked());
    QVERIFY(d->ui->r_html_ex->isChecked());
    QVERIFY(!d->ui->czy_kolorowac->isChecked());
    QVERIFY(!d->ui->czy_kolorowac2->isChecked());
    QCOMPARE(d->ui->Dalej_export->text(), QString("Dalej >"));
    QVERIFY(d->ui->Dalej_export->isVisible());
    QVERIFY(!d->ui->Drukuj_export->isVisible());
    QVERIFY(!d->ui->Cofnij_export->isVisible());
    QCOMPARE(d->ui->naglowek->text(), QString("Lista członków"));
    QCOMPARE(d->ui->Grupa5->title(), QString(" Co chesz zrobić ? "));
    QStringList separators;
    for (int i = 0; i < d->ui->cmb_format->count(); ++i)
        separators << d->ui->cmb_format->itemText(i);
    QCOMPARE(separators,
             (QStringList{" * ", " : ", " . ", " / ", " \\ ", " & ", " $ ", " % ", "Wybierz kolumnę..."}));

    // Choosing to print swaps the Next button for the Print button.
    gui::click(d->ui->r_drukuj);
    QVERIFY(!d->ui->Dalej_export->isVisible());
    QVERIFY(d->ui->Drukuj_export->isVisible());
    QVERIFY(d->ui->img_druk->isVisible());
    QVERIFY(!d->ui->img_zapisz->isVisible());
    gui::click(d->ui->r_export);
    QVERIFY(d->ui->Dalej_export->isVisible());
    QVERIFY(!d->ui->Drukuj_export->isVisible());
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
    state().Jest_Word = word;
    state().Jest_Excel = excel;
    auto d = open();
    QCOMPARE(d->ui->r_word_ex->isEnabled(), word == 1);
    QCOMPARE(d->ui->r_excel_ex->isEnabled(), excel == 1);
    QVERIFY(d->ui->r_html_ex->isEnabled());
    QCOMPARE(d->ui->r_word_ex->text(), QString("Eksportuj do formatu: OpenDocument (*.odt)"));
    QCOMPARE(d->ui->r_excel_ex->text(), QString("Eksportuj do formatu: Microsoft Excel (*.xlsx)"));
}

void TestExportDialog::nextAndBack()
{
    auto d = open();
    gui::click(d->ui->Dalej_export);
    QCOMPARE(d->ui->Pc1->currentIndex(), 1);
    QCOMPARE(d->ui->Dalej_export->text(), QString("OK"));
    QVERIFY(d->ui->Cofnij_export->isVisible());
    QCOMPARE(d->ui->Grupa5->x(), 0); // back in place after its slide

    gui::click(d->ui->Cofnij_export);
    QCOMPARE(d->ui->Pc1->currentIndex(), 0);
    QCOMPARE(d->ui->Dalej_export->text(), QString("Dalej >"));
    QVERIFY(!d->ui->Cofnij_export->isVisible());
    QCOMPARE(d->ui->Grupa7->x(), 8);
    QVERIFY(d->isVisible());
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportDialog::escapeGoesBackAPage()
{
    auto d = open();
    gui::click(d->ui->Dalej_export);
    gui::click(d->ui->r_txt_ex);
    d->ui->cmb_format->setCurrentIndex(8);
    QCOMPARE(d->ui->Pc1->currentIndex(), 2);

    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->ui->Pc1->currentIndex(), 1);
    QCOMPARE(d->ui->cmb_format->currentIndex(), 8); // nothing else changes
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->ui->Pc1->currentIndex(), 0);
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
    gui::click(d->ui->Dalej_export);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->ui->Pc1->currentIndex(), 0);
    QCOMPARE(d->ui->Dalej_export->text(), QString("OK"));
    gui::click(d->ui->Dalej_export);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp("report.htm"))});
}

void TestExportDialog::colourBoxesMirror()
{
    auto d = open();
    gui::click(d->ui->czy_kolorowac2);
    QVERIFY(d->ui->czy_kolorowac->isChecked());
    gui::click(d->ui->Dalej_export);
    gui::click(d->ui->czy_kolorowac);
    QVERIFY(!d->ui->czy_kolorowac2->isChecked());
    gui::click(d->ui->czy_kolorowac);
    QVERIFY(d->ui->czy_kolorowac2->isChecked());

    // The export reads the box of the format page.
    gui::click(d->ui->Dalej_export);
    QVERIFY(QString::fromLatin1(testenv::fileBytes(tmp("report.htm"))).contains("<tr bgcolor=yellow>"));
}

void TestExportDialog::formatsWriteTheirFile_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("colourShown");
    QTest::addColumn<QByteArray>("contains");
    QTest::newRow("HTML") << "r_html_ex"
                          << "report.htm" << true << QByteArray("Lista cz\xB3onk\xF3w");
    QTest::newRow("XML") << "r_xml_ex"
                         << "report.xml" << false << QByteArray("<Sample>");
    QTest::newRow("TXT") << "r_txt_ex"
                         << "report.txt" << false << QByteArray("A * a1 * B * b1 * C * c1 * ");
    QTest::newRow("ODT") << "r_word_ex"
                         << "export_report.odt" << true << QByteArray("PK");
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
    gui::click(d->ui->Dalej_export);
    gui::click(gui::child(d.get(), radio));
    QCOMPARE(d->ui->czy_kolorowac->isVisible(), colourShown);
    gui::click(d->ui->Dalej_export);

    QVERIFY(!d->isVisible());
    QVERIFY(testenv::fileBytes(tmp(file)).contains(contains));
    QCOMPARE(Launcher::calls().size(), 1);
    if (file == "report.xlsx")
        QCOMPARE(XlsxSheet::read(tmp(file)).cell(0, 0).text, QString("Lista członków"));
}

void TestExportDialog::textFormatChoosesFirstSeparator()
{
    auto d = open();
    gui::click(d->ui->Dalej_export);
    d->ui->cmb_format->setCurrentIndex(3);
    gui::click(d->ui->r_txt_ex);
    QVERIFY(d->ui->cmb_format->isVisible());
    QVERIFY(d->ui->et_format->isVisible());
    QCOMPARE(d->ui->cmb_format->currentText(), QString(" * "));
    QCOMPARE(d->ui->img_txt_ex->width(), 24);
    QCOMPARE(d->ui->img_html_ex->width(), 18);

    d->ui->cmb_format->setCurrentIndex(6); // " $ "
    gui::click(d->ui->Dalej_export);
    QCOMPARE(testenv::fileBytes(tmp("report.txt")),
             Documents::toWindows1250(
                 "Lista członków\r\nA $ a1 $ B $ b1 $ C $ c1 $ \r\nA $ a2 $ B $ b2 $ C $ c2 $ \r\n"));

    gui::click(d->ui->r_html_ex);
    QVERIFY(!d->ui->cmb_format->isVisible());
}

void TestExportDialog::chosenColumnIsWrittenAlone()
{
    auto d = open();
    gui::click(d->ui->Dalej_export);
    gui::click(d->ui->r_txt_ex);
    d->ui->cmb_format->setCurrentIndex(8);
    QCOMPARE(d->ui->Pc1->currentIndex(), 2);
    QStringList offered;
    for (int i = 0; i < d->ui->Lista_kolumn->count(); ++i)
        offered << d->ui->Lista_kolumn->item(i)->text();
    QCOMPARE(offered, (QStringList{"B", "C"}));

    // Nothing happens without a choice.
    gui::click(d->ui->Dalej_export);
    QVERIFY(Launcher::calls().isEmpty());

    d->ui->Lista_kolumn->setCurrentRow(1);
    gui::click(d->ui->Dalej_export);
    QCOMPARE(testenv::fileBytes(tmp("report.txt")), QByteArray("C\r\nc1\r\nc2\r\n"));
    QCOMPARE(launched(), QStringList{"open " + fileUrl(tmp("report.txt"))});
    QVERIFY(d->isVisible());
    QCOMPARE(d->ui->Pc1->currentIndex(), 2);
}

void TestExportDialog::backFromColumnPage()
{
    auto d = open();
    gui::click(d->ui->Dalej_export);
    gui::click(d->ui->r_txt_ex);
    d->ui->cmb_format->setCurrentIndex(8);
    const QRect full = d->ui->Lista_kolumn->geometry();

    gui::click(d->ui->Cofnij_export);
    QCOMPARE(d->ui->Pc1->currentIndex(), 1);
    QCOMPARE(d->ui->cmb_format->currentIndex(), 0);
    QCOMPARE(d->ui->Dalej_export->text(), QString("Dalej >"));
    QCOMPARE(d->ui->Lista_kolumn->geometry(), full);

    gui::click(d->ui->Dalej_export);
    QCOMPARE(d->ui->Pc1->currentIndex(), 1);
    QCOMPARE(d->ui->Dalej_export->text(), QString("OK"));
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportDialog::printingWithoutPrinter()
{
    printers::setForTests([] { return false; });
    auto d = open();
    gui::click(d->ui->r_drukuj);
    gui::click(d->ui->Drukuj_export);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak drukarki..."));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Nie można wydrukować. nie masz zainstalowanej żadnej drukarki"));
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(!QFile::exists(tmp("report.htm")));
    QVERIFY(d->isVisible());
    QCOMPARE(d->ui->Pc1->currentIndex(), 0);
}

void TestExportDialog::printingLeavesDialogOpen()
{
    auto d = open();
    gui::click(d->ui->czy_kolorowac2);
    gui::click(d->ui->r_drukuj);
    gui::click(d->ui->Drukuj_export);
    gui::click(d->ui->Drukuj_export);
    QCOMPARE(launched(), (QStringList{"print " + tmp("report.htm"), "print " + tmp("report.htm")}));
    QVERIFY(QString::fromLatin1(testenv::fileBytes(tmp("report.htm"))).contains("<tr bgcolor=yellow>"));
    QVERIFY(d->isVisible());
    QVERIFY(Dialogs::shown().isEmpty());
}

// A file that cannot be written is reported with its reason and the dialog stays for another try.
void TestExportDialog::writeErrorKeepsDialogOpen()
{
    auto d = open();
    QVERIFY(QDir().mkpath(tmp("report.htm/inside")));
    gui::click(d->ui->Dalej_export);
    gui::click(d->ui->Dalej_export);
    QVERIFY(d->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
    QVERIFY2(Dialogs::shown()[0].text.contains("report.htm"), qPrintable(Dialogs::shown()[0].text));
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportDialog::showForOpensModally()
{
    QWidget owner;
    const bool shown = gui::whileShown<TF_Export>([&] { TF_Export::showFor(&owner, abc(), "Nagłówek"); },
                                                  [&owner](TF_Export* d) {
                                                      QVERIFY(d->isModal());
                                                      QCOMPARE(d->parentWidget(), &owner);
                                                      QCOMPARE(d->ui->naglowek->text(), QString("Nagłówek"));
                                                      QCOMPARE(d->list().rows.size(), 2);
                                                      gui::click(d->ui->Anuluj);
                                                  });
    QVERIFY(shown);
    QVERIFY(Launcher::calls().isEmpty());
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
