// "Drukuj" of the export dialog with Imprimo in the program folder: the print of a long list shows one
// progress window, and its "Anuluj" ends the print.
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Launcher.h"
#include "Printers.h"
#include "TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestExportPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onePrintWindowWhoseCancelEndsThePrint();

private:
    QString printerFile() const { return m_folder->file(QStringLiteral("drukarka.pdf")); }
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    QWidget* m_dialogShown = nullptr; // the export dialog, which stays open under the print
};

void TestExportPrint::init()
{
    testenv::recordOutside();
    // The print goes to the printing of Dialogs, which runs Imprimo.
    Launcher::setRecording(false);
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    printers::setForTests([] { return true; }, printerFile());
    const QString imprimo = qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/Imprimo");
    QVERIFY(QFile::link(imprimo, m_folder->file(QStringLiteral("Imprimo"))));
}

void TestExportPrint::cleanup()
{
    printers::setForTests({});
    m_folder.reset();
    Launcher::setRecording(true);
}

// The list was printed under two progress windows: "Drukowanie..." and, below it, "Eksport danych..."
// with an empty bar and an enabled "Anuluj" that did nothing, while the job printed on. While
// Imprimo prints only "Drukowanie..." shows now, and its "Anuluj" ends the print: nothing is printed
// and nothing is said.
void TestExportPrint::onePrintWindowWhoseCancelEndsThePrint()
{
    ListTable list;
    list.columns = {{"Lp.", Qt::AlignLeft, 30}, {"Miejsce", Qt::AlignLeft, 120}};
    for (int r = 1; r <= 500; ++r)
        list.rows.append({QString::number(r), QStringLiteral("Zalesie %1").arg(r)});

    QStringList windowsDuringThePrint;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (!progress || progress->objectName() != u"Drukowanie" || !progress->isVisible())
                continue;
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other->isVisible() && other != m_dialogShown)
                    windowsDuringThePrint << other->windowTitle();
            QPushButton* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Anuluj"));
            cancel->click();
            watch.stop();
        }
    });
    watch.start(20);

    TF_Export dialog;
    m_dialogShown = &dialog;
    dialog.setHeader(QStringLiteral("Lista akcji"));
    dialog.setList(list);
    dialog.show();
    dialog.SpeedButton1Click();
    watch.stop();

    QCOMPARE(windowsDuringThePrint, QStringList{QStringLiteral("Drukowanie...")});
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QVERIFY(!QFile::exists(printerFile()));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestExportPrint)
#include "tst_export_print.moc"
