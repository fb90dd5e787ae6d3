// The windows that open the map: the action editor, the member editor, and task 28 and the actions
// page with the chosen actions.
#include "MapTest.h"

#include "ActionsPage.h"
#include "Frm_Nowy_czlonek.h"
#include "PageList.h"

using namespace kit;
using namespace map_test;

// Each slot opens the map from one caller and checks three things: the map window's parent, the
// address lines the caller handed it, and the lines the page geocoded. reject then closes the map
// so that withMap can return.
class TestMapCallers : public MapTest
{
    Q_OBJECT
private slots:
    void actionEditorShowsItsAddress();
    void memberEditorShowsTheMembersAddress();
    void mapListOnTheMap();
};

void TestMapCallers::actionEditorShowsItsAddress()
{
    // The stored action's map button is not visible, yet a programmatic click opens the map under
    // the editor with the action's one line in "address+TOWN" form.
    QVERIFY(withStored(Action, [](TF_Nowa_Akcja* ed) {
        QVERIFY(!gui::child<QPushButton>(ed, "Mapa")->isVisible());
        QVERIFY(withMap([ed] { gui::child<QPushButton>(ed, "Mapa")->click(); },
                        [ed](TF_Mapa* map) {
                            QCOMPARE(map->parentWidget(), ed);
                            QCOMPARE(addressLines(map), QStringList{"Polna 1+KESTRÓW"});
                            QCOMPARE(geocoded(map), QStringList{"Polna 1+KESTRÓW"});
                            map->reject();
                        }));
        ed->reject();
    }));
}

void TestMapCallers::memberEditorShowsTheMembersAddress()
{
    TF_Nowy_czlonek* ed = memberEditor();
    auto* button = gui::child<QPushButton>(ed, "Mapa");
    QVERIFY(!button->isVisible());
    QCOMPARE(button->toolTip(), QString("Pokaż adres na mapie"));
    gui::child<QLineEdit>(ed, "adres")->setText(Awkward);
    gui::child<QLineEdit>(ed, "kod")->setText("90-001");
    gui::child<QLineEdit>(ed, "miasto")->setText(AwkwardTown);
    // The member's line joins the address, postal code and town with '+'. Unlike action lines, it
    // keeps the case in which the fields were typed.
    const QString line = Awkward + "+90-001+" + AwkwardTown;
    QVERIFY(withMap([button] { button->click(); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(map->parentWidget(), ed);
                        QCOMPARE(addressLines(map), QStringList{line});
                        QCOMPARE(geocoded(map), QStringList{line});
                        map->reject();
                    }));
}

void TestMapCallers::mapListOnTheMap()
{
    ActionsPage* page = m_main->actions;
    PageList* list = showActions();
    // Closing the map panel empties the list, so only the three actions added below are on it.
    gui::child<QToolButton>(page, "Zamknij_mapa")->click();
    // The actions are added in this order, and the lines arrive in this order: 603 has no address,
    // so its line starts with '+', and every line is upper-cased.
    for (int id : {603, 602, Action}) {
        list->setCurrentRow(list->rowOfId(id));
        page->DodajakcjdomapyMax121Click();
    }
    // The addresses of the chosen actions reach the page in list order, through task 28 as through the
    // list's own entries.
    const QStringList expected{"+KESTRÓW", Awkward.toUpper() + "+" + AwkwardTown.toUpper(),
                               "POLNA 1+KESTRÓW"};
    // Task 28 opens the map under the main window.
    QVERIFY(withMap([&] { m_main->Wykonaj_zadanie(28); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(map->parentWidget(), m_main.get());
                        QCOMPARE(addressLines(map), expected);
                        QCOMPARE(geocoded(map), expected);
                        QTRY_COMPARE(js(map, "stub.markers.length").toInt(), 3);
                        map->reject();
                    }));
    // The page's "mapa2" button passes the same lines. Neither route shows a message box.
    QVERIFY(withMap([&] { gui::child<QToolButton>(page, "mapa2")->click(); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(geocoded(map), expected);
                        map->reject();
                    }));
    QVERIFY(Dialogs::shown().isEmpty());
}

KESTROV_MAP_TEST_MAIN(TestMapCallers)

#include "tst_map_callers.moc"
