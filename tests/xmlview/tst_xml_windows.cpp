// XmlGlance's own windows in the program's language: the file dialogs that open and save a document.

#include "Frm_XML_TreeView.h"
#include "GuiDriver.h"
#include "Startup.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Checks that the open and save-as dialogs reached from the viewer's actions show Polish texts and
// none of their English counterparts.
class TestXmlWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileDialogsSpeakPolish_data();
    void fileDialogsSpeakPolish();

private:
    // Set up once in initTestCase and kept for every data row.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    // Holds the XML document each row writes before opening the viewer.
    QTemporaryDir m_files;
};

void TestXmlWindows::initTestCase()
{
    // A failed check here stops initTestCase, so no data row runs without a place to write its
    // document.
    QVERIFY(m_files.isValid());
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    QDir(m_folder->path()).mkpath("tmp_obj");
    // As XmlGlance's main sets its application up.
    xmlview::setUpApplication();
}

void TestXmlWindows::fileDialogsSpeakPolish_data()
{
    // Each row names an action by its object name, the texts that must appear and the English
    // texts that must not.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("polish");
    QTest::addColumn<QStringList>("english");
    QTest::newRow("open") << "Laduj_XML" << QStringList{"&Otwórz", "Anuluj", "Szukaj w:", "Nazwa &pliku:"}
                          << QStringList{"&Open", "Cancel", "Look in:", "File &name:"};
    QTest::newRow("save as") << "Zapisz_XML"
                             << QStringList{"&Zachowaj", "Anuluj", "Szukaj w:", "Nazwa &pliku:"}
                             << QStringList{"&Save", "Cancel", "Look in:", "File &name:"};
}

void TestXmlWindows::fileDialogsSpeakPolish()
{
    QFETCH(QString, action);
    QFETCH(QStringList, polish);
    QFETCH(QStringList, english);
    // A small one-element document gives the viewer something loaded, so both open and save-as
    // have a document to act on.
    const QString document = m_files.filePath(QStringLiteral("jednostka.xml"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<jednostka nazwa=\"OSP Żółkiewka\"/>\n");
    file.close();

    TF_XML_TreeView viewer;
    viewer.useArguments({document});
    viewer.show();
    // Waits at most 20 seconds for loading to end; the row fails if it is still loading.
    QVERIFY(QTest::qWaitFor([&viewer] { return !viewer.isLoading(); }, 20000));

    QStringList shown;
    QTimer watch;
    // The timer has a zero interval, so it also fires inside the modal dialog's own event loop
    // while trigger() is still blocked. On the first pass that finds an active QFileDialog it
    // stops itself, gathers every button and label text, and rejects the dialog so trigger() can
    // return.
    QObject::connect(&watch, &QTimer::timeout, [&shown, &watch] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch.stop();
        for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            shown << b->text();
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            shown << l->text();
        dialog->reject();
    });
    watch.start(0);
    gui::child<QAction>(&viewer, action)->trigger();
    // A timer still running means no file dialog ever became the active modal widget.
    QVERIFY(!watch.isActive());
    // Texts are compared whole, including the ampersand that marks a mnemonic.
    for (const QString& text : polish)
        QVERIFY2(shown.contains(text), qPrintable(text + " not in: " + shown.join(" | ")));
    for (const QString& text : english)
        QVERIFY2(!shown.contains(text), qPrintable(text + " in: " + shown.join(" | ")));
}

QTEST_MAIN(TestXmlWindows)
#include "tst_xml_windows.moc"
