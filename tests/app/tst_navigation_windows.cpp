// The main menu's and main tool bar's entries of the unit, calendar and help windows, the pop-up
// menus, the equipment lists and the export wizard, each run with and without the connection and a unit (the
// table is in NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationWindows : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::WindowMenuEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationWindows)
#include "tst_navigation_windows.moc"
