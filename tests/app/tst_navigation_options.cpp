// The options of the side panel's groups of the members, actions, equipment, competitions and users,
// run by a click in the list, each with and without the connection and a unit (the table is in
// NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationOptions : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::OptionEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationOptions)
#include "tst_navigation_options.moc"
