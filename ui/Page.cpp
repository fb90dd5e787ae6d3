#include "Page.h"

#include "Shell.h"
#include "ToolBarKeys.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Columns narrower than this are of no use; the width rules of the pages can reach zero or less.
constexpr int NarrowestColumn = 50;

// What the list's header needs to draw the column's caption uncut, with the sort mark; nothing for a
// hidden column or one without a caption (a column of pictures). Lists take their sorting after
// their widths, so the mark is counted before the header shows it.
int captionWidth(const QTreeView* list, int column)
{
    if (list->model()->headerData(column, Qt::Horizontal).toString().trimmed().isEmpty())
        return 0;
    QHeaderView* header = list->header();
    if (header->isSortIndicatorShown())
        return header->sectionSizeHint(column);
    const QSignalBlocker quiet(header);
    header->setSortIndicatorShown(true);
    const int needs = header->sectionSizeHint(column);
    header->setSortIndicatorShown(false);
    return needs;
}

} // namespace

Page::Page(QWidget* parent) : QWidget(parent) {}

bool Page::event(QEvent* e)
{
    // A page is polished once, when it first shows, after its class has laid it out: its tool bars
    // are complete but for the shell's actions, which join as they show.
    if (e->type() == QEvent::Polish)
        ToolBarKeys::reachAll(this);
    return QWidget::event(e);
}

Page::CountText Page::countLabel(const QString& label)
{
    return [label](int rows) { return label + QString::number(rows); };
}

Page::~Page()
{
    // The list's model goes with the page's children, after the page itself is gone: its last reset
    // must not reach the count.
    if (m_countModel)
        disconnect(m_countModel, nullptr, this, nullptr);
}

void Page::countRows(const QAbstractItemModel* model, CountText text)
{
    m_countModel = model;
    m_countText = std::move(text);
    connect(model, &QAbstractItemModel::rowsInserted, this, &Page::followCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &Page::followCount);
    // A load fills the list anew in one reset, also when it fails part way.
    connect(model, &QAbstractItemModel::modelReset, this, &Page::followCount);
}

QString Page::statusText() const
{
    if (m_loadFailed)
        return ListView::notRefreshedText();
    return m_countModel ? m_countText(m_countModel->rowCount()) : QString();
}

void Page::showCount(CountText text)
{
    m_countText = std::move(text);
    if (Shell* shell = Shell::get(); shell && m_countModel)
        shell->setStatus(2, statusText());
}

void Page::setLoaded(bool loaded)
{
    const bool wasFailed = m_loadFailed;
    m_loadFailed = !loaded;
    Shell* shell = Shell::get();
    if (!shell || (loaded && !wasFailed) || !isVisibleTo(window()))
        return;
    // A page without a count says nothing there once its list is read again.
    shell->setStatus(2, statusText());
}

void Page::followCount()
{
    // Panel 2 speaks of the page on screen; another page's list changes it only when that page shows.
    Shell* shell = Shell::get();
    if (!shell || !m_countModel || !isVisibleTo(window()))
        return;
    shell->setStatus(2, statusText());
}

void Page::attachShellActions(QAction* back, QAction* close)
{
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        const QStringList names =
            bar->property("shellActions").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (names.contains(back->objectName())) {
            const QList<QAction*> present = bar->actions();
            bar->insertAction(present.isEmpty() ? nullptr : present.first(), back);
        }
        if (names.contains(close->objectName()))
            bar->addAction(close);
    }
}

ListView::SortState& Page::sortState()
{
    static ListView::SortState shared;
    return shared;
}

void Page::setColumnWidths(QTreeView* list, const QList<int>& widths)
{
    int column = 0;
    for (int width : widths) {
        list->setColumnHidden(column, width == 0);
        if (width > 0)
            list->setColumnWidth(column, std::max(width, captionWidth(list, column)));
        ++column;
    }
}

void Page::layOutColumns(QTreeWidget* list, const QList<int>& widths)
{
    setColumnWidths(list, widths);
    ListView::attach(list, &sortState());
}

void Page::fitColumn(QTreeView* list, int column, int width)
{
    list->setColumnWidth(column, std::max({width, NarrowestColumn, captionWidth(list, column)}));
}

int Page::columnsWidth(const QTreeView* list, std::initializer_list<int> columns)
{
    int sum = 0;
    for (int c : columns)
        sum += list->columnWidth(c);
    return sum;
}

void Page::clearList(QTreeWidget* list)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->setUpdatesEnabled(true);
}
