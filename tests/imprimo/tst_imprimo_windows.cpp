// Imprimo's own windows as the user meets them: the preview and its tool bar, the print dialog, the
// progress window while a long list is laid out, and the messages of a printout that fails.

#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Paper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace imprimo_test;

namespace {

// A list as the program's list printouts are: a table with a head repeated on every page.
QByteArray headedList(int rows)
{
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>Lista członków</title></head><body>"
                      "<p>Członkowie OSP Żółkiewka</p><table border=\"1\"><thead><tr><th>Lp.</th>"
                      "<th>Nazwisko i imię</th><th>Funkcja</th></tr></thead><tbody>";
    for (int r = 1; r <= rows; ++r)
        html += "<tr><td>" + QByteArray::number(r) + "</td><td>Brzęczyszczykiewicz Grzegorz " +
                QByteArray::number(r) + "</td><td>strażak ratownik</td></tr>";
    html += "</tbody></table><p>Pozycji na liście: " + QByteArray::number(rows) + "</p></body></html>";
    return html;
}

// The texts a window shows: its buttons, labels and actions (with their tool tips).
QStringList textsOf(const QWidget* window)
{
    QStringList texts;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        texts << b->text();
    for (const QLabel* l : window->findChildren<QLabel*>())
        texts << l->text();
    for (const QAction* a : window->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    texts << window->windowTitle();
    return texts;
}

// Hands the modal window up at each pass of the event loop (also the passes a long layout makes) to
// `act` until it returns true: a test reads and closes the windows Imprimo opens as a user would.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<bool(QWidget*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_act(QApplication::activeModalWidget()))
                m_timer.stop();
        });
        m_timer.start(0);
    }

private:
    std::function<bool(QWidget*)> m_act;
    QTimer m_timer;
};

} // namespace

class TestImprimoWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void speaksPolishInItsWindows_data();
    void speaksPolishInItsWindows();

    void namesTheReasonOfAFailedPrintout_data();
    void namesTheReasonOfAFailedPrintout();

    void showsProgressWhileALongListIsLaidOut();
    void cancelEndsThePreviewOfALongList();

    void previewIsUsedByKeys();
    void printsByKeys_data();
    void printsByKeys();

private:
    QString list(int rows);
    // The preview of a list of several pages, on the screen with its pages laid out; null if it fails.
    std::unique_ptr<imprimo::Preview> shownPreview(imprimo::Document& doc);
    QTemporaryDir m_tmp;
};

void TestImprimoWindows::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // As Imprimo's main sets its application up.
    imprimo::setUpApplication();
}

QString TestImprimoWindows::list(int rows)
{
    const QString path = m_tmp.filePath(QStringLiteral("lista-%1.htm").arg(rows));
    if (!QFile::exists(path))
        writeFile(path, headedList(rows));
    return path;
}

void TestImprimoWindows::speaksPolishInItsWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("polish");
    QTest::addColumn<QStringList>("english");
    QTest::newRow("preview's tool bar")
        << "preview" << QStringList{"Następna strona", "Wydrukuj", "Poprzednia strona", "Ustawienia strony"}
        << QStringList{"Next page", "Print", "Previous page", "Page setup"};
    const QStringList polishPrint{"Drukowanie", "Wy&drukuj",    "Anuluj",
                                  "&Opcje >>",  "&Właściwości", "&Nazwa:"};
    const QStringList englishPrint{"Print", "&Print", "Cancel", "&Options >>", "&Properties", "&Name:"};
    QTest::newRow("print dialog") << "print dialog" << polishPrint << englishPrint;
}

void TestImprimoWindows::speaksPolishInItsWindows()
{
    QFETCH(QString, window);
    QFETCH(QStringList, polish);
    QFETCH(QStringList, english);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, list(3), &error), qPrintable(error));
    imprimo::Preview preview(doc, false);
    preview.dialog().show();
    auto* pages = preview.dialog().findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);
    QTRY_VERIFY(pages->pageCount() > 0);

    QStringList shown;
    if (window == u"preview") {
        shown = textsOf(&preview.dialog());
    } else {
        // The print dialog the preview's "Wydrukuj" opens for the preview's own printer.
        QPrintDialog dialog(preview.dialog().printer(), &preview.dialog());
        const ModalWatch watch([&shown, &dialog](QWidget* modal) {
            if (modal != &dialog)
                return false;
            shown = textsOf(modal);
            modal->close();
            return true;
        });
        dialog.exec();
    }
    preview.dialog().close();
    for (const QString& text : polish)
        QVERIFY2(shown.contains(text), qPrintable(text + " not in: " + shown.join(" | ")));
    for (const QString& text : english)
        QVERIFY2(!shown.contains(text), qPrintable(text + " in: " + shown.join(" | ")));
}

void TestImprimoWindows::namesTheReasonOfAFailedPrintout_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("printed from the preview") << true;
    QTest::newRow("printed at once") << false;
}

// A printout that goes to a folder nobody can write to fails; the message says where it went and why.
void TestImprimoWindows::namesTheReasonOfAFailedPrintout()
{
    QFETCH(bool, fromPreview);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, list(3), &error), qPrintable(error));
    const QString target = QStringLiteral("/nonexistent/lista.pdf");
    const QString expected =
        QStringLiteral("Drukowanie do pliku %1 nie powiodło się: nie można rysować na stronach.").arg(target);

    if (!fromPreview) {
        imprimo::Paper paper(doc);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(target);
        QVERIFY(!imprimo::printOnPrinter(paper, printer, &error));
        QCOMPARE(error, expected);
        return;
    }

    imprimo::Preview preview(doc, false);
    preview.dialog().show();
    auto* pages = preview.dialog().findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);
    QTRY_VERIFY(pages->pageCount() > 0);
    preview.dialog().printer()->setOutputFileName(target);
    QString said;
    const ModalWatch watch([&said](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        said = box->text();
        box->close();
        return true;
    });
    pages->print();
    preview.dialog().close();
    QCOMPARE(said, expected);
}

// The pages of a long list are laid out before the preview shows; a progress window says how far that
// has come, and the preview comes up with every page once it ends.
void TestImprimoWindows::showsProgressWhileALongListIsLaidOut()
{
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, list(400), &error), qPrintable(error));
    imprimo::Preview preview(doc, false);
    auto* pages = preview.dialog().findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);

    QString title, label;
    QStringList buttons;
    bool previewUp = true;
    int pagesThen = -1;
    const ModalWatch watch([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        if (!progress)
            return false;
        title = progress->windowTitle();
        label = progress->labelText();
        for (const QPushButton* b : progress->findChildren<QPushButton*>())
            buttons << b->text();
        previewUp = preview.dialog().isVisible();
        pagesThen = pages->pageCount();
        return true;
    });
    preview.dialog().show();
    QTRY_VERIFY(pages->pageCount() > 0);
    const int all = pages->pageCount();
    preview.dialog().close();

    QCOMPARE(title, QStringLiteral("Lista członków - Imprimo"));
    QVERIFY2(label.startsWith(QStringLiteral("Przygotowanie podglądu wydruku... Strona ")),
             qPrintable(label));
    QCOMPARE(buttons, QStringList{QStringLiteral("Anuluj")});
    QVERIFY(!previewUp);
    QCOMPARE(pagesThen, 0);
    QVERIFY2(all > 3, qPrintable(QString::number(all)));
    QVERIFY(!preview.cancelled());
}

// "Anuluj" in the progress window ends the preview: the rest of the pages are not laid out and the
// preview window never reaches the screen.
void TestImprimoWindows::cancelEndsThePreviewOfALongList()
{
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, list(400), &error), qPrintable(error));
    imprimo::Preview preview(doc, false);
    auto* pages = preview.dialog().findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);

    bool clicked = false;
    const ModalWatch watch([&](QWidget* modal) {
        if (!modal)
            return false;
        auto* cancel = qobject_cast<QProgressDialog*>(modal) ? modal->findChild<QPushButton*>() : nullptr;
        if (cancel) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        } else {
            // No progress window to cancel: the preview is closed so that the test ends.
            modal->close();
        }
        return true;
    });
    const int result = preview.dialog().exec();
    QVERIFY(clicked);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(preview.cancelled());
    // Stopped at the page after the click: the preview holds at most the page being laid out then.
    QVERIFY2(pages->pageCount() <= 1, qPrintable(QString::number(pages->pageCount())));
}

// The preview opens on its pages, heard by the page shown; the keys of a document viewer turn the
// pages and zoom, and its fields are named.
void TestImprimoWindows::previewIsUsedByKeys()
{
    imprimo::Document doc;
    const std::unique_ptr<imprimo::Preview> preview = shownPreview(doc);
    QVERIFY(preview);
    QPrintPreviewDialog& window = preview->dialog();
    auto* pages = window.findChild<QPrintPreviewWidget*>();
    const int all = pages->pageCount();
    const auto heard = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };

    // What the page shown says is read after its name.
    const auto read = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };

    QWidget* view = QApplication::focusWidget();
    QVERIFY(view);
    QVERIFY(pages->isAncestorOf(view));
    QCOMPARE(heard(view), QStringLiteral("Podgląd wydruku, strona 1 z %1").arg(all));
    QVERIFY2(
        read(view).startsWith("Członkowie OSP Żółkiewka Lp. Nazwisko i imię Funkcja 1 Brzęczyszczykiewicz "
                              "Grzegorz 1 strażak ratownik 2 "),
        qPrintable(read(view).left(200)));
    QStringList names;
    for (QWidget* field : window.findChild<QToolBar*>()->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(field) ||
            (qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field->parentWidget())))
            names << heard(field);
    }
    QCOMPARE(names, (QStringList{"Powiększenie", "Numer strony"}));

    // The page reached is told as a notification of the window.
    QAccessibleInterface* note =
        QAccessible::queryAccessibleInterface(window.findChild<QWidget*>("imprimoPageNote"));
    QVERIFY(note);
    QCOMPARE(note->role(), QAccessible::Notification);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(pages->currentPage(), 2);
    QTRY_COMPARE(heard(view), QStringLiteral("Podgląd wydruku, strona 2 z %1").arg(all));
    // The second page: the list's head again, then rows that are not the first page's.
    const QString second = read(view);
    QVERIFY2(second.startsWith("Lp. Nazwisko i imię Funkcja ") && !second.contains("Grzegorz 1 ") &&
                 second.contains("strażak ratownik"),
             qPrintable(second.left(200)));
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("strona 2 z %1: ").arg(all) + second);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(pages->currentPage(), all);
    QTRY_COMPARE(heard(view), QStringLiteral("Podgląd wydruku, strona %1 z %1").arg(all));
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(pages->currentPage(), all - 1);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(pages->currentPage(), 1);
    QTRY_VERIFY(
        note->text(QAccessible::Name).startsWith(QStringLiteral("strona 1 z %1: Członkowie OSP").arg(all)));

    const qreal zoom = pages->zoomFactor();
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(pages->zoomFactor() > zoom);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(pages->zoomFactor() < zoom);
    QVERIFY(view->hasFocus());
    window.close();
}

void TestImprimoWindows::printsByKeys_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+P") << "Ctrl+P";
    QTest::newRow("Tab to Wydrukuj, Space") << "Space";
    QTest::newRow("Tab to Wydrukuj, Enter") << "Enter";
}

// Tab goes from the pages through every control of the tool bar, in its order, to "Wydrukuj"; it and
// Ctrl+P open the print dialog, whose "Wydrukuj" prints the pages.
void TestImprimoWindows::printsByKeys()
{
    QFETCH(QString, way);
    imprimo::Document doc;
    const std::unique_ptr<imprimo::Preview> preview = shownPreview(doc);
    QVERIFY(preview);
    QPrintPreviewDialog& window = preview->dialog();
    const QString pdf = m_tmp.filePath("wydruk-" + way + ".pdf");
    window.printer()->setOutputFileName(pdf);

    bool asked = false;
    QString chosen;
    const ModalWatch watch([&asked, &chosen, &pdf](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog)
            return false;
        asked = true;
        // The dialog opens on the machine's default printer, where there is one: the pages go to the
        // file instead, as a user picks "Drukuj do pliku", so that nothing reaches a printer.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (printers && file) {
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(pdf);
        }
        chosen = printers ? printers->currentText() : QString();
        dialog->accept();
        return true;
    });
    QWidget* focused = QApplication::focusWidget();
    if (way == u"Ctrl+P") {
        QTest::keyClick(focused, Qt::Key_P, Qt::ControlModifier);
    } else {
        QStringList reached;
        while (reached.size() < 30) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focused = QApplication::focusWidget();
            const auto* button = qobject_cast<QToolButton*>(focused);
            reached << (button ? button->text()
                               : QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
            if (reached.last() == u"Wydrukuj")
                break;
        }
        // On the first page, "Pierwsza strona" and "Poprzednia strona" are unavailable.
        const QStringList expected{"Dopasuj szerokość",
                                   "Dopasuj stronę",
                                   "Powiększenie",
                                   "Pomniejsz",
                                   "Powiększ",
                                   "Portret",
                                   "Pejzaż",
                                   "Numer strony",
                                   "Następna strona",
                                   "Ostatnia strona",
                                   "Pokaż pojedynczą stronę",
                                   "Pokaż sąsiednie strony",
                                   "Pokaż wszystkie strony",
                                   "Ustawienia strony",
                                   "Wydrukuj"};
        QCOMPARE(reached, expected);
        QTest::keyClick(focused, way == u"Space" ? Qt::Key_Space : Qt::Key_Return);
    }
    QTRY_VERIFY(asked);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // Printed into the file, never on a printer the machine may have.
    QVERIFY2(chosen.contains(QStringLiteral("PDF")), qPrintable(chosen));
    QCOMPARE(window.printer()->outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(window.printer()->outputFileName(), pdf);
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
}

std::unique_ptr<imprimo::Preview> TestImprimoWindows::shownPreview(imprimo::Document& doc)
{
    QString error;
    if (!imprimo::loadDocument(doc, list(200), &error))
        return nullptr;
    auto preview = std::make_unique<imprimo::Preview>(doc, false);
    QPrintPreviewDialog& window = preview->dialog();
    // Wide enough for the whole tool bar, as Imprimo sizes the window to the screen.
    window.resize(1100, 700);
    window.show();
    auto* pages = window.findChild<QPrintPreviewWidget*>();
    if (!pages || !QTest::qWaitFor([pages] { return pages->pageCount() > 2; }) ||
        !QTest::qWaitForWindowActive(&window))
        return nullptr;
    return preview;
}

QTEST_MAIN(TestImprimoWindows)
#include "tst_imprimo_windows.moc"
