// The main menu's entries of the local database, the settings, the reminders, the outside programs and
// the web pages, each run with and without the connection and a unit (the table is in
// NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationTools : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::ToolMenuEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationTools)
#include "tst_navigation_tools.moc"
