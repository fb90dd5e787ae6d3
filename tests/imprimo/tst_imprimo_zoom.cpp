// Imprimo's preview tells the zoom that its keys and buttons set, as a notification of its window
// worded as the zoom field is named: "Powiększenie: 150%".

#include "ImprimoCore.h"
#include "ImprimoRun.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace imprimo_test;

class TestImprimoZoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoomIsTold_data();
    void zoomIsTold();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoZoom::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // As Imprimo's main sets its application up.
    imprimo::setUpApplication();
    writeFile(m_tmp.filePath("lista.htm"),
              "<html><head><meta charset=\"utf-8\"><title>Lista</title></head><body><p>Członkowie OSP "
              "Żółkiewka</p><p>Brzęczyszczykiewicz Grzegorz</p></body></html>");
}

void TestImprimoZoom::zoomIsTold_data()
{
    QTest::addColumn<QString>("way"); // a key, or a button of the tool bar by its text
    QTest::addColumn<int>("change");  // how the zoom goes: 1 up, -1 down, 0 fitted
    QTest::newRow("Ctrl+Plus") << "Ctrl+Plus" << 1;
    QTest::newRow("Ctrl+Minus") << "Ctrl+Minus" << -1;
    QTest::newRow("Powiększ, Space") << "Powiększ" << 1;
    QTest::newRow("Pomniejsz, Space") << "Pomniejsz" << -1;
    QTest::newRow("Dopasuj stronę, Space") << "Dopasuj stronę" << 0;
    QTest::newRow("Dopasuj szerokość, Space") << "Dopasuj szerokość" << 0;
}

// Each zoom set from the keys or the tool bar is told with the zoom the field then shows, as Polish
// writes a percentage.
void TestImprimoZoom::zoomIsTold()
{
    QFETCH(QString, way);
    QFETCH(int, change);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, m_tmp.filePath("lista.htm"), &error), qPrintable(error));
    imprimo::Preview preview(doc, false);
    QPrintPreviewDialog& window = preview.dialog();
    window.resize(1100, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* pages = window.findChild<QPrintPreviewWidget*>();
    QTRY_VERIFY(pages->pageCount() > 0);
    auto* bar = window.findChild<QToolBar*>();
    QComboBox* zoom = bar->findChild<QComboBox*>();
    QVERIFY(zoom);
    QWidget* note = window.findChild<QWidget*>("imprimoPageNote");
    QVERIFY(note);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(note);
    // A fitted preview is zoomed first, so that fitting it again changes the zoom.
    if (change == 0) {
        pages->setZoomFactor(3);
        QCoreApplication::processEvents();
    }
    const qreal before = pages->zoomFactor();

    if (way == "Ctrl+Plus" || way == "Ctrl+Minus") {
        QTest::keyClick(QApplication::focusWidget(), way == "Ctrl+Plus" ? Qt::Key_Plus : Qt::Key_Minus,
                        Qt::ControlModifier);
    } else {
        QToolButton* button = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->text() == way)
                button = b;
        }
        QVERIFY(button);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    if (change > 0)
        QVERIFY(pages->zoomFactor() > before);
    else
        QVERIFY(pages->zoomFactor() < before);

    // The field shows "150.0%"; the notification "Powiększenie: 150%", or "87,3%" for a fraction, as
    // the field shows the zoom once it has settled.
    const auto spoken = [zoom] {
        QString shown = zoom->currentText();
        shown.remove('%');
        QString percent = QString::number(shown.toDouble(), 'f', 1).replace('.', ',');
        if (percent.endsWith(",0"))
            percent.chop(2);
        return "Powiększenie: " + percent + "%";
    };
    QTRY_COMPARE(told->text(QAccessible::Name), spoken());
    QTest::qWait(300);
    QCOMPARE(told->text(QAccessible::Name), spoken());
    QVERIFY(
        QRegularExpression("^Powiększenie: \\d+(,\\d)?%$").match(told->text(QAccessible::Name)).hasMatch());
    QCOMPARE(told->role(), QAccessible::Notification);
    QVERIFY(note->isVisible());
    window.close();
}

QTEST_MAIN(TestImprimoZoom)
#include "tst_imprimo_zoom.moc"
