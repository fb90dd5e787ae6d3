// The main menu's and main tool bar's entries of the records, reports, users and logs, each run with and
// without the connection and a unit (the table is in NavigationTest.cpp).
#include "NavigationTest.h"

#include <QtTest>

class TestNavigationRecords : public NavigationTest
{
    Q_OBJECT
private slots:
    void entries_data() { addEntryRows(navigation::RecordMenuEntries); }
    void entries() { runEntry(); }
};

QTEST_MAIN(TestNavigationRecords)
#include "tst_navigation_records.moc"
