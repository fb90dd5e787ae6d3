// The lists of the main window's pages at the width of a small, a laptop's and a wide screen: every
// caption stands whole in its column, the column the page stretches takes what the others leave, and
// where that is less than its caption needs, the list scrolls sideways instead.

#include "ActionsPage.h"
#include "DesktopPage.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "NewsPage.h"
#include "TemplatesPage.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A list of a page, the column its page stretches and what the stretching rule leaves out of the
// width of the pages besides the list's other columns.
struct ListCase
{
    std::function<Page*(const TForm1*)> page;
    QString list;
    int stretching;
    int margin;
};

const QMap<QString, ListCase>& lists()
{
    static const QMap<QString, ListCase> cases{
        {"members",
         {[](const TForm1* w) -> Page* { return w->page<MembersPage>(); }, "lista_czlonek", 8, 60}},
        {"equipment",
         {[](const TForm1* w) -> Page* { return w->page<EquipmentPage>(); }, "Lista_sprzet", 1, 60}},
        {"actions", {[](const TForm1* w) -> Page* { return w->page<ActionsPage>(); }, "Lista_akcji", 1, 60}},
        {"reminders",
         {[](const TForm1* w) -> Page* { return w->page<DesktopPage>(); }, "Lista_przypom", 2, 346}},
        {"templates",
         {[](const TForm1* w) -> Page* { return w->page<TemplatesPage>(); }, "Lista_szablony", 1, 30}},
        {"news", {[](const TForm1* w) -> Page* { return w->page<NewsPage>(); }, "Lista_RSS", 0, 14}},
    };
    return cases;
}

// What QHeaderView needs to draw the column's caption uncut, with room for the sort mark; nothing
// for a column without a caption.
int captionNeeds(const QTreeView* list, int column)
{
    const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
    return caption.trimmed().isEmpty() ? 0 : list->header()->sectionSizeHint(column);
}

int otherColumnsWidth(const QTreeView* list, int except)
{
    int sum = 0;
    for (int c = 0; c < list->header()->count(); ++c)
        if (c != except && !list->isColumnHidden(c))
            sum += list->columnWidth(c);
    return sum;
}

} // namespace

class TestListColumns : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }

    void captionsStayWhole_data();
    void captionsStayWhole();
};

void TestListColumns::initTestCase()
{
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    openMainWindow({.startup = Startup::HeldBack, .connect = NoDatabase});
}

void TestListColumns::captionsStayWhole_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("screen"); // the width of the main window
    QTest::addColumn<bool>("scrolls");
    const struct
    {
        const char* list;
        int screen;
        bool scrolls;
    } rows[] = {
        {"members", 1024, true},    {"members", 1400, false},   {"members", 1920, false},
        {"equipment", 1024, true},  {"equipment", 1400, true},  {"equipment", 1920, false},
        {"actions", 1024, true},    {"actions", 1400, true},    {"actions", 1920, false},
        {"reminders", 1400, false}, {"templates", 1400, false}, {"news", 1400, false},
    };
    for (const auto& row : rows)
        QTest::addRow("%s, %d px", row.list, row.screen) << QString(row.list) << row.screen << row.scrolls;
}

void TestListColumns::captionsStayWhole()
{
    QFETCH(QString, list);
    QFETCH(int, screen);
    QFETCH(bool, scrolls);
    const ListCase& c = lists()[list];
    auto* pages = gui::child<QStackedWidget>(m_main.get(), "PC1");
    Page* page = c.page(m_main.get());
    pages->setCurrentWidget(page);
    m_main->resize(screen, 800);
    QTRY_COMPARE(m_main->width(), screen);
    auto* view = gui::child<QTreeView>(page, c.list);
    QScrollBar* sideways = view->horizontalScrollBar();
    // Once the list is laid out, its sideways range reaches every column.
    QTRY_COMPARE(sideways->maximum(), std::max(0, view->header()->length() - view->viewport()->width()));

    for (int column = 0; column < view->header()->count(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        QVERIFY2(view->columnWidth(column) >= captionNeeds(view, column),
                 qPrintable(QString("column %1 \"%2\": %3 px of the %4 its caption needs")
                                .arg(column)
                                .arg(view->model()->headerData(column, Qt::Horizontal).toString())
                                .arg(view->columnWidth(column))
                                .arg(captionNeeds(view, column))));
    }

    const int ruled = pages->width() - otherColumnsWidth(view, c.stretching) - c.margin;
    const int floor = std::max(50, captionNeeds(view, c.stretching));
    if (scrolls) {
        QVERIFY2(ruled < floor, qPrintable(QString("the rule gives %1 px").arg(ruled)));
        QCOMPARE(view->columnWidth(c.stretching), floor);
        QVERIFY(view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        QVERIFY(sideways->maximum() > 0);
    } else {
        QCOMPARE(view->columnWidth(c.stretching), ruled);
        QCOMPARE(sideways->maximum(), 0);
    }
}

QTEST_MAIN(TestListColumns)
#include "tst_list_columns.moc"
