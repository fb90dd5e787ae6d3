// Alt typed alone enters the menu bar once per key, also while a screen reader listens: Qt's
// accessibility bridge then holds each key until the reader answers and delivers a late copy of it
// to the window, no longer spontaneous. And an editor closed from the keyboard leaves the focus on
// the list row it was opened from, where the first Alt then enters the menu bar.

#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListKeys.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QMenuBar>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// One step of how an Alt reaches the window: "P"/"R" its press/release as typed, "p"/"r" the
// reader's late copies of them, "x" the late copy of an earlier key's release.
void deliver(QWindow* window, const QString& steps)
{
    for (const QChar step : steps) {
        if (step == 'P') {
            QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        } else if (step == 'R') {
            QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        } else {
            QKeyEvent* copy = step == 'p'   ? new QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier)
                              : step == 'r' ? new QKeyEvent(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier)
                                            : new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::postEvent(window, copy);
            QCoreApplication::sendPostedEvents();
        }
    }
}

bool menuBarHoldsTheKeyboard(QMenuBar* bar)
{
    return bar->hasFocus() && bar->activeAction() && bar->activeAction()->text() == QLatin1String("Plik");
}

} // namespace

class TestAltAfterClose : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }
    void init();

    void altMovesTheMenuBarOnce_data();
    void altMovesTheMenuBarOnce();
    void editorClosedByKeysLeavesTheFocusOnItsRow_data();
    void editorClosedByKeysLeavesTheFocusOnItsRow();

private:
    QMenuBar* bar() const { return gui::child<QMenuBar>(m_main.get(), "MainMenu1"); }
};

void TestAltAfterClose::initTestCase()
{
    // As the program does where it starts.
    ListKeys::selectCurrentOnFocus();
    startProgram("alt_after_close");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    const QString year = QString::number(QDate::currentDate().year());
    m_database->exec(
        "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,Funkcja,Data_urodzenia) VALUES "
        "('1111111111',101,'Adamski','Jan','Członek czynny','Mężczyzna','Strażak','1980-01-02'),"
        "('1111111111',102,'Bąk','Ewa','Członek czynny','Kobieta','Strażak','1985-04-12')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES "
                     "('1111111111',80,2,'Drabina','W użyciu',1), ('1111111111',81,2,'Wąż','W użyciu',1)");
    m_database->exec(QString("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Data_przyjazdu,"
                             "Godz_wyjazdu,Godz_przyjazdu) VALUES "
                             "('1111111111',180,'%1','pożar','%1-01-05','%1-01-05','10:00','11:30'),"
                             "('1111111111',181,'%1','pożar','%1-01-06','%1-01-06','10:00','10:45')")
                         .arg(year));
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = "1111111111";
    s.unitActive = true;
    s.unitName = "OSP Kestrów";
    s.HEAD_ID = "7";
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    s.Rok_roboczy = year;
    s.Lista_lat = {year};
    s.Uzytkownik = "Jan";
    s.giveFullRights();
    s.Lista_rodzajow_czlonkow = {"Członek czynny"};
    s.Lista_rodzajow_akcji = {"pożar"};
}

void TestAltAfterClose::init()
{
    testenv::recordOutside();
    m_main->Cofnij_Pulpit1Click();
    QVERIFY(gui::activate(m_main.get()));
}

void TestAltAfterClose::altMovesTheMenuBarOnce_data()
{
    QTest::addColumn<bool>("fromTheMenuBar"); // the menu bar holds the keyboard before the Alt
    QTest::addColumn<QString>("steps");
    QTest::newRow("no reader") << false << "PR";
    QTest::newRow("reader answers after the key is up") << false << "PRpr";
    QTest::newRow("reader answers while the key is down") << false << "PpRr";
    QTest::newRow("an earlier key's copy between press and release") << false << "PxRpr";
    QTest::newRow("leaving the menu bar, reader answers late") << true << "PRpr";
}

// However the reader's copies of the keys come, one Alt enters the menu bar, or leaves it.
void TestAltAfterClose::altMovesTheMenuBarOnce()
{
    QFETCH(bool, fromTheMenuBar);
    QFETCH(QString, steps);
    m_main->p1Click();
    auto* list = gui::child<PageList>(m_main.get(), "lista_czlonek");
    QVERIFY(gui::focus(list));
    if (fromTheMenuBar) {
        deliver(m_main->windowHandle(), "PR");
        QVERIFY(menuBarHoldsTheKeyboard(bar()));
    }
    deliver(m_main->windowHandle(), steps);
    if (fromTheMenuBar) {
        QVERIFY(!bar()->hasFocus());
        QVERIFY(list->hasFocus());
    } else {
        QVERIFY(menuBarHoldsTheKeyboard(bar()));
        QTest::keyClick(bar(), Qt::Key_Escape);
        QVERIFY(list->hasFocus());
    }
}

void TestAltAfterClose::editorClosedByKeysLeavesTheFocusOnItsRow_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("list");
    QTest::newRow("member") << "p1"
                            << "lista_czlonek";
    QTest::newRow("equipment") << "p3"
                               << "Lista_sprzet";
    QTest::newRow("callout") << "p2"
                             << "Lista_akcji";
}

// Return on the second row opens its editor and Escape closes it; the focus is back on that row
// of the list, and the first Alt, with the reader answering late, enters the menu bar.
void TestAltAfterClose::editorClosedByKeysLeavesTheFocusOnItsRow()
{
    QFETCH(QString, group);
    QFETCH(QString, list);
    gui::click(m_main.get(), group);
    auto* rows = gui::child<PageList>(m_main.get(), list);
    QCOMPARE(rows->rowCount(), 2);
    QVERIFY(gui::focus(rows));
    QTest::keyClick(rows, Qt::Key_Down);
    QCOMPARE(rows->currentIndex().row(), 1);

    QString closed;
    const auto escape = [&closed](QDialog* editor) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (!editor->isVisible())
            closed = editor->metaObject()->className();
    };
    const auto openRow = [rows] { QTest::keyClick(rows, Qt::Key_Return); };
    bool shown = false;
    if (list == "lista_czlonek")
        shown = gui::whileActive<TF_Nowy_czlonek>(openRow, escape);
    else if (list == "Lista_sprzet")
        shown = gui::whileActive<TF_Nowy_sprzet>(openRow, escape);
    else
        shown = gui::whileActive<TF_Nowa_Akcja>(openRow, [&](TF_Nowa_Akcja* editor) {
            QTRY_VERIFY(editor->isLoaded());
            escape(editor);
        });
    QVERIFY(shown);
    QVERIFY2(!closed.isEmpty(), "Escape did not close the editor");

    // The window manager gives the window back; the window gives the focus back to its row.
    QVERIFY(gui::activate(m_main.get()));
    QTRY_COMPARE(QApplication::focusWidget(), rows);
    QCOMPARE(rows->currentIndex().row(), 1);
    deliver(m_main->windowHandle(), "PRpr");
    QVERIFY(menuBarHoldsTheKeyboard(bar()));
    QTest::keyClick(bar(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), rows);
}

QTEST_MAIN(TestAltAfterClose)
#include "tst_alt_after_close.moc"
