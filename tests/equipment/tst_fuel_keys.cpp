// The fuel window by keys, as a screen reader hears it: the open list of "Tankował(a)" and the
// results the window computes.
#include "AccessibleToggle.h"
#include "DatabaseTestBase.h"
#include "FuelFixture.h"
#include "GuiDriver.h"
#include "KeyboardAndReaders.h"
#include "ToldNotifications.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace fuel_fixture;

namespace {

// The entries the focus was told to reach, by their names.
QStringList& entriesTold()
{
    static QStringList t;
    return t;
}

void hear(QAccessibleEvent* e)
{
    told::hear(e);
    if (e->type() != QAccessible::Focus)
        return;
    QAccessibleInterface* iface = e->accessibleInterface();
    if (iface && iface->parent() && qobject_cast<QAbstractItemView*>(iface->parent()->object()))
        entriesTold() << iface->text(QAccessible::Name);
}

const QStringList Members{"Adamski Jan", "Bober Jan", "Kowalski Jan", "Nowak Jan", "Zieliński Jan"};

} // namespace

class TestFuelKeys : public QObject, public DatabaseTestBase
{
    Q_OBJECT

public:
    TestFuelKeys() : DatabaseTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void init();
    void openListByKeys_data();
    void openListByKeys();
    void historySumIsReachedByTab();
};

void TestFuelKeys::initTestCase()
{
    setUpKeyboardAndReaders();
    accessible::setListener(hear);
    startProgram("fuel_keys");
    openDatabases(Hosted);
}

void TestFuelKeys::init()
{
    reset(*m_database);
    int id = 300;
    for (const QString& member : Members)
        run(QStringLiteral(
                "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie) VALUES (:nip,:id,:surname,:name)"),
            {{"nip", Unit},
             {"id", ++id},
             {"surname", member.section(' ', 0, 0)},
             {"name", member.section(' ', 1)}});
    entriesTold().clear();
    told::notifications().clear();
}

void TestFuelKeys::openListByKeys_data()
{
    // Keys pressed in the open list, the entries told on the way, what the field then holds, whether
    // the list is still open, and the control the focus is on.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("heard"); // the name a screen reader gives the control with the focus
    QTest::newRow("arrows") << QStringList{"Down", "Down", "Up"}
                            << QStringList{"Bober Jan", "Kowalski Jan", "Bober Jan"} << "" << true << ""
                            << "";
    QTest::newRow("a letter jumps") << QStringList{"n", "Down"} << QStringList{"Nowak Jan", "Zieliński Jan"}
                                    << "" << true << ""
                                    << "";
    // A choice is told once more as the value of the closed combo.
    QTest::newRow("Tab chooses and moves on")
        << QStringList{"Down", "Tab"} << QStringList{"Bober Jan", "Bober Jan"} << "Bober Jan" << false
        << "odswierz"
        << "Odśwież listę członków";
    QTest::newRow("Shift+Tab chooses and moves back")
        << QStringList{"k", "Backtab"} << QStringList{"Kowalski Jan", "Kowalski Jan"} << "Kowalski Jan"
        << false << "pomoc"
        << "Pomoc";
    QTest::newRow("Return chooses and stays")
        << QStringList{"End", "Return"} << QStringList{"Zieliński Jan", "Zieliński Jan"} << "Zieliński Jan"
        << false << "cmb_czlonek"
        << "Tankował(a)";
    QTest::newRow("Escape closes the list alone")
        << QStringList{"Down", "Escape"} << QStringList{"Bober Jan"} << "" << false << "cmb_czlonek"
        << "Tankował(a)";
}

// The open list of "Tankował(a)" is used as any combo's: the arrows and letters move through it and
// each entry reached is told, Tab and Shift+Tab choose and move on, Return chooses, Escape closes the
// list and nothing else.
void TestFuelKeys::openListByKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, entries);
    QFETCH(QString, chosen);
    QFETCH(bool, open);
    QFETCH(QString, focused);
    QFETCH(QString, heard);

    auto w = fuel_fixture::open(Vehicle);
    w->P_TClick();
    auto* combo = gui::child<QComboBox>(w.get(), "cmb_czlonek");
    QCOMPARE(combo->count(), Members.size());
    QVERIFY(gui::focus(combo));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->currentIndex().row(), 0);
    entriesTold().clear();

    const QHash<QString, Qt::Key> named{{"Down", Qt::Key_Down},       {"Up", Qt::Key_Up},
                                        {"End", Qt::Key_End},         {"Tab", Qt::Key_Tab},
                                        {"Backtab", Qt::Key_Backtab}, {"Return", Qt::Key_Return},
                                        {"Escape", Qt::Key_Escape}};
    for (const QString& key : keys) {
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY2(popup, qPrintable(key));
        QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
        if (named.contains(key))
            QTest::keyClick(target, named.value(key), key == "Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
        else
            QTest::keyClicks(target, key);
    }
    QCOMPARE(entriesTold(), entries);
    QTRY_COMPARE(combo->view()->isVisible(), open);
    QCOMPARE(combo->currentText(), chosen);
    QVERIFY(w->isVisible());
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    if (!open) {
        QWidget* expected = gui::child<QWidget>(w.get(), focused);
        QTRY_VERIFY2(
            QApplication::focusWidget() == expected || expected->isAncestorOf(QApplication::focusWidget()),
            qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing"));
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name),
                 heard);
    } else {
        combo->hidePopup();
    }
}

// The fuel the history found in all, a status line under the list, is reached by Tab after the list.
void TestFuelKeys::historySumIsReachedByTab()
{
    addFuelling(Vehicle, "2024-05-01", 100);
    addFuelling(Vehicle, "2024-05-10", 20.5);
    auto w = fuel_fixture::open(Vehicle);
    w->P_HClick();
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(QDate(2024, 1, 1));
    gui::child<QDateEdit>(w.get(), "DH2")->setDate(QDate(2024, 12, 31));
    gui::click(w.get(), "Szukaj_h");
    auto* list = gui::child<QWidget>(w.get(), "Lista_h");
    QVERIFY(gui::focus(list));
    QTest::keyClick(list, Qt::Key_Tab);
    auto* sum = gui::child<QLabel>(w.get(), "StatusBar1");
    QTRY_COMPARE(QApplication::focusWidget(), sum);
    QCOMPARE(QAccessible::queryAccessibleInterface(sum)->text(QAccessible::Name),
             QString("W sumie paliwa: 120,50"));
}

QTEST_MAIN(TestFuelKeys)
#include "tst_fuel_keys.moc"
