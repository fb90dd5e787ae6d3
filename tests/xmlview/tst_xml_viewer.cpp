#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "Frm_XML_TreeView.h"
#include "GuiDriver.h"
#include "ListExport.h"
#include "ListTable.h"
#include "TestEnv.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The example of a small document: the root a with the attribute x, the text element b and the
// empty element c.
const QByteArray Example = "<?xml version=\"1.0\"?>\n<a x=\"1\">\n  <b>t</b>\n  <c/>\n</a>\n";

const QByteArray Handmade =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<j:raport xmlns:j=\"urn:kestrov:raport\" xmlns:m=\"urn:kestrov:mapa\">\n"
    "  <j:jednostka m:gmina=\"Łęczyca\">OSP Żółkiewka</j:jednostka>\n"
    "  <!-- wyjazdy roku -->\n"
    "  <j:wyjazd nr=\"7\"><j:miejsce>Świętochłowice, ul. Źródlana</j:miejsce></j:wyjazd>\n"
    "</j:raport>\n";

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList texts(const QTreeView* tree, const QModelIndex& parent = {})
{
    QStringList out;
    for (int r = 0; r < tree->model()->rowCount(parent); ++r)
        out << tree->model()->index(r, 0, parent).data().toString();
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void dropOn(QWidget* target, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // A drop arrives on the widget its drag entered.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestXmlViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsEmpty_data();
    void startsEmpty();
    void showsArgumentFile();
    void drop_data();
    void drop();
    void failedRead_data();
    void failedRead();
    void search();
    void searchOnTextPage();
    void expandAndCollapse();
    void saveAs_data();
    void saveAs();
    void saveTextCopy();
    void saveFailure();
    void textCopyOnAFullDisk();
    void print_data();
    void print();
    void exportAndHandmade_data();
    void exportAndHandmade();
    void closingWhileLoading();
    void refusesCostlyFiles_data();
    void refusesCostlyFiles();
    void cancelStopsALoad();
    void cutsALongTextOnScreenOnly_data();
    void cutsALongTextOnScreenOnly();
    void worksByKeys();

private:
    // A shown viewer, with the file of the argument loaded when there is one.
    std::unique_ptr<TF_XML_TreeView> viewer(const QStringList& arguments = {});
    QString file(const QString& name, const QByteArray& bytes);
    static bool waitLoaded(TF_XML_TreeView* v);

    std::unique_ptr<testenv::ProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestXmlViewer::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    QDir(m_folder->path()).mkpath("tmp_obj");
    m_files = std::make_unique<QTemporaryDir>();
    testenv::recordOutside();
}

void TestXmlViewer::cleanup()
{
    Dialogs::clearAnswers();
    m_files.reset();
    m_folder.reset();
}

std::unique_ptr<TF_XML_TreeView> TestXmlViewer::viewer(const QStringList& arguments)
{
    auto v = std::make_unique<TF_XML_TreeView>();
    v->useArguments(arguments);
    v->show();
    if (!waitLoaded(v.get()))
        qWarning("the viewer did not finish loading");
    return v;
}

QString TestXmlViewer::file(const QString& name, const QByteArray& bytes)
{
    const QString path = m_files->filePath(name);
    if (!write(path, bytes))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

bool TestXmlViewer::waitLoaded(TF_XML_TreeView* v)
{
    // A busy machine under the sanitizers takes over 20 s for the 100,000-row file, a few seconds
    // without them; the wait ends as soon as the file is loaded.
#ifdef KESTROV_SANITIZE
    constexpr int Longest = 180000;
#else
    constexpr int Longest = 30000;
#endif
    return QTest::qWaitFor([v] { return !v->isLoading(); }, Longest);
}

void TestXmlViewer::startsEmpty_data()
{
    QTest::addColumn<QString>("argument"); // "%DIR" stands for a folder that exists
    QTest::newRow("no argument") << "";
    QTest::newRow("missing file") << "/nie/ma/takiego/pliku.xml";
    QTest::newRow("a folder") << "%DIR";
}

void TestXmlViewer::startsEmpty()
{
    QFETCH(QString, argument);
    const QStringList args =
        argument.isEmpty() ? QStringList() : QStringList{argument.replace("%DIR", m_files->path())};
    auto v = viewer(args);
    QCOMPARE(v->windowTitle(), QString("XmlGlance"));
    QCOMPARE(v->shownFile(), QString());
    QCOMPARE(gui::child<QTreeView>(v.get(), "Drzewo")->model()->rowCount(), 0);
    QVERIFY(Dialogs::shown().isEmpty());
    // With nothing loaded, search, save and print do nothing.
    Dialogs::queueAnswer(QString("a"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();
    v->setPdfOutput(m_files->filePath("wydruk.pdf"));
    gui::child<QAction>(v.get(), "drukuj_XML")->trigger();
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!QFile::exists(m_files->filePath("wydruk.pdf")));
}

void TestXmlViewer::showsArgumentFile()
{
    const QString path = file("przyklad.xml", Example);
    auto v = viewer({path, "--drugi", "trzeci"});
    QCOMPARE(v->windowTitle(), "Plik: " + path);
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    QCOMPARE(texts(tree), QStringList{"a"});
    const QModelIndex root = tree->model()->index(0, 0);
    QCOMPARE(texts(tree, root), (QStringList{"[x = \"1\"]", "b = t", "c"}));
    // Collapsed (the pressed button) and then the first node opened by one level.
    QVERIFY(tree->isExpanded(root));
    QCOMPARE(QFile(v->textCopyPath()).exists(), true);
    QCOMPARE(readAll(v->textCopyPath()), QByteArray("a\r\n\t[x = \"1\"]\r\n\tb = t\r\n\tc\r\n"));

    // The text page shows the copy; its colour box appears, the tree buttons rest.
    auto* pages = gui::child<QTabWidget>(v.get(), "PC1");
    pages->setCurrentIndex(1);
    QCOMPARE(gui::child<QPlainTextEdit>(v.get(), "Memo1")->toPlainText(),
             QString("a\n\t[x = \"1\"]\n\tb = t\n\tc"));
    QVERIFY(gui::child<QComboBox>(v.get(), "ColorBox1")->isVisible());
    QCOMPARE(gui::child<QComboBox>(v.get(), "ColorBox1")->currentData().value<QColor>(), QColor(Qt::red));
    QVERIFY(!gui::child<QAction>(v.get(), "rozwin_drzewo")->isEnabled());
    QVERIFY(!gui::child<QAction>(v.get(), "zwin_drzewo")->isEnabled());
    pages->setCurrentIndex(0);
    QVERIFY(!gui::child<QComboBox>(v.get(), "ColorBox1")->isVisible());
    QVERIFY(gui::child<QAction>(v.get(), "rozwin_drzewo")->isEnabled());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestXmlViewer::drop_data()
{
    QTest::addColumn<QStringList>("names"); // files made in the test folder; "dir/" a folder, "-" missing
    QTest::addColumn<QString>("caption");   // the refusal, empty when none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("loads");
    QTest::newRow("two files") << QStringList{"a.xml", "b.xml"} << "Za dużo plików..."
                               << "Można upuścić tylko jeden plik" << false;
    QTest::newRow("a folder") << QStringList{"katalog.xml/"} << "Błędny wybór..."
                              << "Wybrany objekt nie jest plikiem XML" << false;
    QTest::newRow("not .xml") << QStringList{"lista.txt"} << "Błędny plik..."
                              << "Wybrany plik nie jest plikiem XML" << false;
    QTest::newRow("no extension") << QStringList{"lista"} << "Błędny plik..."
                                  << "Wybrany plik nie jest plikiem XML" << false;
    QTest::newRow("missing file") << QStringList{"-brak.xml"} << ""
                                  << "" << false;
    QTest::newRow("extension in capitals") << QStringList{"EKSPORT.XML"} << ""
                                           << "" << true;
    QTest::newRow("lower case") << QStringList{"eksport.xml"} << ""
                                << "" << true;
}

void TestXmlViewer::drop()
{
    QFETCH(QStringList, names);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, loads);
    QStringList paths;
    for (const QString& n : names) {
        if (n.endsWith('/'))
            QVERIFY(QDir(m_files->path()).mkpath(n));
        else if (n.startsWith('-'))
            paths << m_files->filePath(n.mid(1));
        else
            file(n, Example);
        if (!n.startsWith('-'))
            paths << m_files->filePath(n.endsWith('/') ? n.chopped(1) : n);
    }
    auto v = viewer();
    dropOn(v.get(), paths);
    QVERIFY(waitLoaded(v.get()));
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    if (caption.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, caption);
        QCOMPARE(Dialogs::shown().at(0).text, text);
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);
    }
    QCOMPARE(tree->model()->rowCount(), loads ? 1 : 0);
    QCOMPARE(v->shownFile(), loads ? paths.first() : QString());
    QCOMPARE(v->windowTitle(), loads ? paths.first() : QString("XmlGlance"));
}

void TestXmlViewer::failedRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textStart");
    QTest::newRow("open dialog") << "open"
                                 << "Błąd parsera..."
                                 << "Błąd parsera XML: \r\n";
    QTest::newRow("drop") << "drop"
                          << "XmlGlance"
                          << "";
}

// A damaged file leaves an empty tree and no text copy of the file shown before.
void TestXmlViewer::failedRead()
{
    QFETCH(QString, how);
    QFETCH(QString, caption);
    QFETCH(QString, textStart);
    auto v = viewer({file("dobry.xml", Example)});
    QVERIFY(QFile::exists(v->textCopyPath()));
    const QString bad = file("zly.xml", "<a><b></a>");
    if (how == "open") {
        Dialogs::queueAnswer(bad);
        gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    } else {
        dropOn(v.get(), {bad});
    }
    QVERIFY(waitLoaded(v.get()));
    if (how == "open") {
        QCOMPARE(Dialogs::shown().at(0).kind, Dialogs::Kind::OpenFile);
        QVERIFY(Dialogs::shown().size() > 1);
    }
    QVERIFY(!Dialogs::shown().isEmpty());
    const Dialogs::Shown box = Dialogs::shown().last();
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(textStart) && box.text.size() > textStart.size(), qPrintable(box.text));
    QCOMPARE(gui::child<QTreeView>(v.get(), "Drzewo")->model()->rowCount(), 0);
    QCOMPARE(v->shownFile(), bad);
    QVERIFY(!QFile::exists(v->textCopyPath()));
    gui::child<QTabWidget>(v.get(), "PC1")->setCurrentIndex(1);
    QCOMPARE(gui::child<QPlainTextEdit>(v.get(), "Memo1")->toPlainText(), QString());

    // A cancelled open dialog changes nothing.
    Dialogs::clearShown();
    gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    QVERIFY(!v->isLoading());
    QCOMPARE(v->shownFile(), bad);
}

void TestXmlViewer::search()
{
    auto v = viewer({file("przyklad.xml", Example)});
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    QApplication::setActiveWindow(v.get());
    QVERIFY(QTest::qWaitForWindowActive(v.get()));

    Dialogs::queueAnswer(QString("B"));
    QTest::keyClick(v.get(), Qt::Key_F3);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).kind, Dialogs::Kind::InputBox);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Wpisz frazę..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Wpisz w polu szukaną frazę..."));
    QCOMPARE(tree->currentIndex().data().toString(), QString("b = t"));
    QCOMPARE(QApplication::focusWidget(), tree);

    // F3 again goes on from the hit: nothing further, no question, the selection stays.
    QTest::keyClick(v.get(), Qt::Key_F3);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(tree->currentIndex().data().toString(), QString("b = t"));

    // A click in the tree ends the search: the next F3 asks again; an empty answer finds nothing.
    const QModelIndex root = tree->model()->index(0, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(root).center());
    QCOMPARE(tree->currentIndex(), root);
    Dialogs::queueAnswer(QString(""));
    QTest::keyClick(v.get(), Qt::Key_F3);
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(tree->currentIndex(), root);

    // A phrase deep in a collapsed tree opens the way to its node.
    gui::child<QAction>(v.get(), "zwin_drzewo")->trigger();
    QVERIFY(!tree->isExpanded(root));
    Dialogs::queueAnswer(QString("X = \"1"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    QCOMPARE(tree->currentIndex().data().toString(), QString("[x = \"1\"]"));
    QVERIFY(tree->isExpanded(root));
}

// A file is opened, saved, searched and printed by keys alone: Tab reaches every button of the tool
// bar in its order, and Ctrl+O, Ctrl+S, Ctrl+F and Ctrl+P do what their buttons do.
void TestXmlViewer::worksByKeys()
{
    auto v = viewer({});
    QApplication::setActiveWindow(v.get());
    QVERIFY(QTest::qWaitForWindowActive(v.get()));
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    QCOMPARE(QApplication::focusWidget(), tree);
    const QString opened = file("przyklad.xml", Example);
    Dialogs::queueAnswer(opened);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(waitLoaded(v.get()));
    QCOMPARE(v->shownFile(), opened);

    // The buttons reached by Tab from the tree, once round the window.
    tree->setFocus();
    QStringList reached;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == tree)
            break;
        if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
            button && button->defaultAction())
            reached << button->defaultAction()->objectName();
    }
    QCOMPARE(reached, (QStringList{"Laduj_XML", "Zapisz_XML", "drukuj_XML", "rozwin_drzewo", "zwin_drzewo",
                                   "szukaj_XML", "Zamknij_App"}));
    // Enter on a button presses it: "Zwiń" closes the tree.
    tree->setFocus();
    tree->expandAll();
    for (int i = 0; i < 20 && !(qobject_cast<QToolButton*>(QApplication::focusWidget()) &&
                                qobject_cast<QToolButton*>(QApplication::focusWidget())->defaultAction() ==
                                    gui::child<QAction>(v.get(), "zwin_drzewo"));
         ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!tree->isExpanded(tree->model()->index(0, 0)));

    tree->setFocus();
    const QString saved = m_files->filePath("kopia.xml");
    Dialogs::queueAnswer(saved);
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readAll(saved), Example);

    Dialogs::queueAnswer(QString("B"));
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(tree->currentIndex().data().toString(), QString("b = t"));

    const QString pdf = m_files->filePath("wydruk.pdf");
    v->setPdfOutput(pdf);
    QTest::keyClick(tree, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 30000);
    QVERIFY2(runTool("pdftotext", {pdf, "-"}).contains("b = t"), qPrintable(pdf));
}

void TestXmlViewer::searchOnTextPage()
{
    auto v = viewer({file("przyklad.xml", "<r><cb>B</cb><d>abc</d></r>")});
    gui::child<QTabWidget>(v.get(), "PC1")->setCurrentIndex(1);
    auto* colours = gui::child<QComboBox>(v.get(), "ColorBox1");
    colours->setCurrentIndex(colours->findData(QColor(Qt::blue)));
    Dialogs::queueAnswer(QString("b"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    auto* memo = gui::child<QPlainTextEdit>(v.get(), "Memo1");
    const QString text = memo->toPlainText();
    QCOMPARE(text, QString("r\n\tcb = B\n\td = abc"));
    QList<int> marked;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().fontWeight() == QFont::Bold) {
                QCOMPARE(f.charFormat().foreground().color(), QColor(Qt::blue));
                for (int i = 0; i < f.length(); ++i)
                    marked << f.position() + i;
            }
        }
    }
    QCOMPARE(marked, (QList<int>{int(text.indexOf("cb")) + 1, int(text.indexOf("= B")) + 2,
                                 int(text.indexOf("abc")) + 1}));
    // The text page never keeps a running search: the next search asks again.
    Dialogs::queueAnswer(QString("d"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    QCOMPARE(Dialogs::shown().size(), 2);
}

void TestXmlViewer::expandAndCollapse()
{
    auto v = viewer({file("drzewo.xml", "<a><b><c><d/></c></b><e/></a>")});
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    auto* expand = gui::child<QAction>(v.get(), "rozwin_drzewo");
    auto* collapse = gui::child<QAction>(v.get(), "zwin_drzewo");
    const QModelIndex a = tree->model()->index(0, 0);
    const QModelIndex b = tree->model()->index(0, 0, a);
    const QModelIndex c = tree->model()->index(0, 0, b);
    QVERIFY(tree->isExpanded(a) && !tree->isExpanded(b));

    expand->trigger();
    QVERIFY(tree->isExpanded(a) && tree->isExpanded(b) && tree->isExpanded(c));
    QVERIFY(expand->isChecked() && !collapse->isChecked());
    // The pressed button decides how the next file shows.
    dropOn(v.get(), {file("drugi.xml", "<a><b><c><d/></c></b></a>")});
    QVERIFY(waitLoaded(v.get()));
    QVERIFY(
        tree->isExpanded(tree->model()->index(0, 0, tree->model()->index(0, 0, tree->model()->index(0, 0)))));

    collapse->trigger();
    QVERIFY(!tree->isExpanded(tree->model()->index(0, 0)));
    QVERIFY(collapse->isChecked() && !expand->isChecked());
}

void TestXmlViewer::saveAs_data()
{
    QTest::addColumn<QString>("chosen");    // the name given in the save dialog, "" = cancelled
    QTest::addColumn<QByteArray>("before"); // what the completed name held before, "" = no file
    QTest::addColumn<int>("answer");        // to the replace question, 0 = not asked
    QTest::addColumn<QString>("saved");     // the file the viewer shows afterwards, "" = unchanged

    QTest::newRow("extension added") << "kopia" << QByteArray() << 0 << "kopia.xml";
    QTest::newRow("extension not doubled") << "kopia.xml" << QByteArray() << 0 << "kopia.xml";
    QTest::newRow("capital extension kept") << "KOPIA.XML" << QByteArray() << 0 << "KOPIA.XML";
    QTest::newRow("name picked in the dialog replaced")
        << "kopia.xml" << QByteArray("stare") << 0 << "kopia.xml";
    QTest::newRow("completed name replaced after asking")
        << "kopia" << QByteArray("stare") << int(QMessageBox::Yes) << "kopia.xml";
    QTest::newRow("completed name kept") << "kopia" << QByteArray("stare") << int(QMessageBox::No) << "";
    QTest::newRow("cancelled") << "" << QByteArray() << 0 << "";
}

// Save as copies the shown file, leaves the original where it was and shows the copy.
void TestXmlViewer::saveAs()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, before);
    QFETCH(int, answer);
    QFETCH(QString, saved);
    const QString original = file("lista.xml", Example);
    QDir(m_files->path()).mkpath("cel");
    const QString targetDir = m_files->filePath("cel");
    const QString completed = chosen.endsWith(".xml", Qt::CaseInsensitive) ? chosen : chosen + ".xml";
    if (!before.isEmpty())
        QVERIFY(write(targetDir + "/" + completed, before));
    auto v = viewer({original});

    Dialogs::queueAnswer(chosen.isEmpty() ? QString() : targetDir + "/" + chosen);
    if (answer)
        Dialogs::queueAnswer(answer);
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();

    QCOMPARE(Dialogs::shown().at(0).kind, Dialogs::Kind::SaveFile);
    QCOMPARE(Dialogs::shown().size(), answer ? 2 : 1);
    if (answer) {
        QCOMPARE(Dialogs::shown().at(1).caption, QString("Zapisz jako..."));
        QCOMPARE(Dialogs::shown().at(1).buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(readAll(original), Example);
    QCOMPARE(QDir(targetDir).entryList(QDir::Files | QDir::Hidden).size(),
             chosen.isEmpty() && before.isEmpty() ? 0 : 1);
    if (saved.isEmpty()) {
        QCOMPARE(v->shownFile(), original);
        if (!before.isEmpty())
            QCOMPARE(readAll(targetDir + "/" + completed), before);
        return;
    }
    const QString target = targetDir + "/" + saved;
    QCOMPARE(readAll(target), Example);
    QCOMPARE(v->shownFile(), target);
    QCOMPARE(v->windowTitle(), "Plik: " + target);
}

void TestXmlViewer::saveTextCopy()
{
    const QString original = file("lista.xml", Example);
    auto v = viewer({original});
    gui::child<QTabWidget>(v.get(), "PC1")->setCurrentIndex(1);
    Dialogs::queueAnswer(m_files->filePath("tekst"));
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();
    QCOMPARE(readAll(m_files->filePath("tekst.txt")), QByteArray("a\r\n\t[x = \"1\"]\r\n\tb = t\r\n\tc\r\n"));
    QVERIFY(QFile::exists(v->textCopyPath()));
    QCOMPARE(v->shownFile(), original);
}

void TestXmlViewer::saveFailure()
{
    const QString original = file("lista.xml", Example);
    auto v = viewer({original});
    Dialogs::queueAnswer(m_files->filePath("nie/ma/folderu/kopia.xml"));
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Błąd zapisu..."));
    QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Critical);
    QCOMPARE(v->shownFile(), original);
    QCOMPARE(readAll(original), Example);
}

// A text copy the disk has no room for is reported with the system's words; neither a part of it
// nor the copy of the file shown before stays to be printed or saved as this file's text. The copy
// is far under the 16 KB a file buffers before writing, so it meets the full disk only when closed.
void TestXmlViewer::textCopyOnAFullDisk()
{
    const QString earlier = file("wczesniejszy.xml", "<?xml version=\"1.0\"?>\n<z><y>w</y></z>\n");
    const QString original = file("lista.xml", Example);
    std::unique_ptr<TF_XML_TreeView> v;
    {
        auto first = viewer({earlier});
        QCOMPARE(readAll(first->textCopyPath()), QByteArray("z\r\n\ty = w\r\n"));
    }
    {
        testenv::FileSizeLimit fullDisk(16);
        v = viewer({original});
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
    QVERIFY2(Dialogs::shown().at(0).text.contains("print_txt.txt") &&
                 Dialogs::shown().at(0).text.contains(testenv::FileSizeLimit::reason()),
             qPrintable(Dialogs::shown().at(0).text));
    QVERIFY(!QFile::exists(v->textCopyPath()));
    QCOMPARE(texts(gui::child<QTreeView>(v.get(), "Drzewo")), QStringList{"a"});
    QCOMPARE(QDir(m_folder->file("tmp_obj")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestXmlViewer::print_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("tree page") << 0;
    QTest::newRow("text page") << 1;
}

// Both pages print the tree's text, one node a line.
void TestXmlViewer::print()
{
    QFETCH(int, page);
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    auto v = viewer({file("przyklad.xml", "<a x=\"1\"><b>t</b><c>Żółw</c></a>")});
    gui::child<QTabWidget>(v.get(), "PC1")->setCurrentIndex(page);
    const QString pdf = m_files->filePath("wydruk.pdf");
    v->setPdfOutput(pdf);
    gui::child<QAction>(v.get(), "drukuj_XML")->trigger();
    QVERIFY(Dialogs::shown().isEmpty());
    const QStringList lines =
        runTool("pdftotext", {"-enc", "UTF-8", "-layout", pdf, "-"}).split('\n', Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            trimmed << l.trimmed();
    // The node lines, then the page number.
    QCOMPARE(trimmed, (QStringList{"a", "[x = \"1\"]", "b = t", "c = Żółw", "1"}));
    // The children stand indented under their root.
    QVERIFY(!lines.at(0).startsWith(' ') && lines.at(1).startsWith(' '));
}

void TestXmlViewer::exportAndHandmade_data()
{
    ListTable list;
    list.columns = {{"Nazwisko", Qt::AlignLeft, 100}, {"Miejscowość", Qt::AlignLeft, 100}};
    list.rows = {{"Nowak", "Łódź"}, {"Żółkiewski", "Gdańsk"}};
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("found");
    QTest::newRow("list export") << ListExport::xml(list, "Lista członków", {}).document << "ŻÓŁK"
                                 << "Nazwisko = Żółkiewski";
    QTest::newRow("namespaces and Polish text") << Handmade << "źródlana"
                                                << "j:miejsce = Świętochłowice, ul. Źródlana";
}

// An export of the program and a hand-made file open, a node is found, a copy saved and the text
// printed.
void TestXmlViewer::exportAndHandmade()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, phrase);
    QFETCH(QString, found);
    const QString path = file("plik.xml", xml);
    auto v = viewer();
    Dialogs::queueAnswer(path);
    gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    QVERIFY(waitLoaded(v.get()));
    QCOMPARE(Dialogs::shown().size(), 1);
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    QCOMPARE(tree->model()->rowCount(), 1);

    Dialogs::queueAnswer(phrase);
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    QCOMPARE(tree->currentIndex().data().toString(), found);

    Dialogs::queueAnswer(m_files->filePath("kopia"));
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();
    QCOMPARE(readAll(m_files->filePath("kopia.xml")), xml);

    const QString pdf = m_files->filePath("wydruk.pdf");
    v->setPdfOutput(pdf);
    gui::child<QAction>(v.get(), "drukuj_XML")->trigger();
    const QString printed = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    QVERIFY2(printed.contains(found), qPrintable(printed));
    QCOMPARE(Dialogs::shown().size(), 3);
}

// A file loads on a worker while the window shows the progress and offers nothing that touches the
// document; closing the window then stops the reading.
void TestXmlViewer::closingWhileLoading()
{
    QByteArray big = "<xml>";
    for (int i = 0; i < 100000; ++i)
        big +=
            "<Wiersz><Nazwisko>Nowak " + QByteArray::number(i) + "</Nazwisko><Uwagi>brak</Uwagi></Wiersz>\n";
    big += "</xml>";
    auto v = std::make_unique<TF_XML_TreeView>();
    v->useArguments({file("duzy.xml", big)});
    v->show();
    QVERIFY(v->isLoading());
    QVERIFY(gui::child<QWidget>(v.get(), "Postep")->isVisible());
    for (const char* name : {"Laduj_XML", "Zapisz_XML", "drukuj_XML", "szukaj_XML", "rozwin_drzewo"})
        QVERIFY2(!gui::child<QAction>(v.get(), name)->isEnabled(), name);
    QVERIFY(gui::child<QAction>(v.get(), "Zamknij_App")->isEnabled());
    gui::child<QAction>(v.get(), "Zamknij_App")->trigger();
    v.reset();
    QVERIFY(Dialogs::shown().isEmpty());

    // Left alone, the same file loads and the window is whole again.
    v = viewer({m_files->filePath("duzy.xml")});
    QVERIFY(v->tree());
    QCOMPARE(v->tree()->size(), 1 + 100000 * 3);
    QVERIFY(!gui::child<QWidget>(v.get(), "Postep")->isVisible());
    QVERIFY(gui::child<QAction>(v.get(), "szukaj_XML")->isEnabled());
}

void TestXmlViewer::refusesCostlyFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QByteArray nested;
    for (int i = 0; i < 300; ++i)
        nested += "<a>";
    for (int i = 0; i < 300; ++i)
        nested += "</a>";
    QByteArray expanding = "<!DOCTYPE a [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>\n<a>";
    for (int i = 0; i < 17000; ++i)
        expanding += "&e;";
    expanding += "</a>";
    QByteArray attributes = "<a";
    for (int i = 0; i < 1500; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    attributes += "/>";
    QTest::newRow("300 nested elements")
        << nested << "Przekroczony limit zagnieżdżenia: elementy głębiej niż 256 poziomów (wiersz 1)";
    QTest::newRow("entity expanding past 64 MB")
        << expanding << "Przekroczony limit tekstu: dokument rozwija się do ponad 64 MB (wiersz 2)";
    QTest::newRow("1,500 attributes")
        << attributes << "Przekroczony limit atrybutów: element ma ponad 1000 atrybutów (wiersz 1)";
}

// A file asking more than the viewer allows gets the parser's message naming the limit; the window
// stays whole and opens the next file.
void TestXmlViewer::refusesCostlyFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    auto v = viewer({file("dobry.xml", Example)});
    Dialogs::queueAnswer(file("kosztowny.xml", xml));
    gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    QVERIFY(waitLoaded(v.get()));
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Błąd parsera..."));
    QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Critical);
    QCOMPARE(Dialogs::shown().at(1).text, "Błąd parsera XML: \r\n" + message);
    QCOMPARE(gui::child<QTreeView>(v.get(), "Drzewo")->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(v->textCopyPath()));

    Dialogs::queueAnswer(m_files->filePath("dobry.xml"));
    gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    QVERIFY(waitLoaded(v.get()));
    QCOMPARE(Dialogs::shown().size(), 3);
    QCOMPARE(texts(gui::child<QTreeView>(v.get(), "Drzewo")), QStringList{"a"});
}

// "Anuluj" stops a load that is still reading. The file is a pipe whose writer lets the reading go
// on only after the click, so the load is running when it is cancelled.
void TestXmlViewer::cancelStopsALoad()
{
    auto v = viewer({file("dobry.xml", Example)});
    QVERIFY(QFile::exists(v->textCopyPath()));
    const QString pipe = m_files->filePath("potok.xml");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    auto* cancel = gui::child<QPushButton>(v.get(), "Anuluj");
    QVERIFY(!cancel->isVisible());

    Dialogs::queueAnswer(pipe);
    gui::child<QAction>(v.get(), "Laduj_XML")->trigger();
    QVERIFY(v->isLoading());
    QVERIFY(cancel->isVisible());
    // Opening the writing end waits until the viewer's worker opens the reading end.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    QSignalSpy finished(v.get(), &TF_XML_TreeView::loadFinished);
    QTest::mouseClick(cancel, Qt::LeftButton);

    // The worker stops after the first part it reads and closes the pipe: what is not read then is refused.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    QByteArray rows = "<?xml version=\"1.0\"?>\n<xml>";
    while (rows.size() < 512 * 1024)
        rows += "<Wiersz><Nazwisko>Nowak</Nazwisko></Wiersz>\n";
    for (qsizetype at = 0; at < rows.size();) {
        const ssize_t written = ::write(fd, rows.constData() + at, size_t(rows.size() - at));
        if (written <= 0)
            break;
        at += written;
    }
    ::close(fd);
    std::signal(SIGPIPE, previous);

    QVERIFY(waitLoaded(v.get()));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!cancel->isVisible());
    QVERIFY(Dialogs::shown().size() == 1);
    QCOMPARE(gui::child<QTreeView>(v.get(), "Drzewo")->model()->rowCount(), 0);
    // The copy of the file shown before is not left as this file's text.
    QVERIFY(!QFile::exists(v->textCopyPath()));
    QVERIFY(gui::child<QAction>(v.get(), "Laduj_XML")->isEnabled());
}

void TestXmlViewer::cutsALongTextOnScreenOnly_data()
{
    QTest::addColumn<QByteArray>("value"); // the element's content as the file holds it
    QTest::addColumn<QString>("text");     // its text in the tree
    QTest::addColumn<QString>("length");   // of the node's text, as the note gives it
    const QByteArray mb(1024 * 1024, 'x');
    QTest::newRow("text node") << mb + "Igła" << QString::fromLatin1(mb) + QStringLiteral("Igła")
                               << "1 048 584";
    QTest::newRow("CDATA section") << "<![CDATA[<" + mb + "Igła&]]>"
                                   << u'<' + QString::fromLatin1(mb) + QStringLiteral("Igła&") << "1 048 586";
}

// One element holding a megabyte of text: the tree and the text page lay out only its first 4,000
// characters, marked as cut, while copying, searching and saving take all of it.
void TestXmlViewer::cutsALongTextOnScreenOnly()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(QString, length);
    const QString node = QStringLiteral("a = ") + text;
    const QString note = QStringLiteral("… [pokazano 4 000 z %1 znaków]").arg(length);
    auto v = viewer({file("dlugi.xml", "<r><a>" + value + "</a><b>krótki</b></r>")});
    auto* tree = gui::child<QTreeView>(v.get(), "Drzewo");
    const QModelIndex a = tree->model()->index(0, 0, tree->model()->index(0, 0));
    QCOMPARE(a.data().toString(), node.left(4000) + note);

    // Ctrl+C on the row copies the element's whole text.
    QVERIFY(gui::focus(tree));
    tree->setCurrentIndex(a);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), node);

    // The search finds a phrase past the cut.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    Dialogs::queueAnswer(QStringLiteral("IGŁA"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    QCOMPARE(tree->currentIndex(), a);

    // The text page: the same cut line, its note marked for the phrase it hides, and a copy of
    // everything gives the whole text.
    gui::child<QTabWidget>(v.get(), "PC1")->setCurrentIndex(1);
    auto* memo = gui::child<QPlainTextEdit>(v.get(), "Memo1");
    const QTextBlock line = memo->document()->findBlockByNumber(1);
    QCOMPARE(line.text(), u'\t' + node.left(4000) + note);
    QCOMPARE(memo->document()->blockCount(), 3);
    Dialogs::queueAnswer(QStringLiteral("igła"));
    gui::child<QAction>(v.get(), "szukaj_XML")->trigger();
    QTextCursor marked(memo->document());
    marked.setPosition(line.position() + 1 + 4000 + 1);
    QCOMPARE(marked.charFormat().fontWeight(), int(QFont::Bold));
    marked.setPosition(line.position() + 1 + 3999);
    QVERIFY(marked.charFormat().fontWeight() != QFont::Bold);
    QGuiApplication::clipboard()->clear();
    memo->selectAll();
    memo->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), "r\n\t" + node + "\n\tb = krótki");

    // Saved from the text page, the copy holds the whole line too.
    Dialogs::queueAnswer(m_files->filePath("tekst"));
    gui::child<QAction>(v.get(), "Zapisz_XML")->trigger();
    QCOMPARE(xmlview::decodeTextCopy(readAll(m_files->filePath("tekst.txt"))),
             "r\n\t" + node + "\n\tb = krótki");
}

QTEST_MAIN(TestXmlViewer)
#include "tst_xml_viewer.moc"
