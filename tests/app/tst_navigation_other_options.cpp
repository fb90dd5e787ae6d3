// The options of the side panel's "Inne opcje" group, run by a click in the list, each with and
// without the connection and a unit (the table is in NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationOtherOptions : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::OtherOptionEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationOtherOptions)
#include "tst_navigation_other_options.moc"
