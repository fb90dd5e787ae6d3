// The clickable parts of the main window and the options run by number, each run with and without the
// connection and a unit (the table is in NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationClicks : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::ClickEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationClicks)
#include "tst_navigation_clicks.moc"
