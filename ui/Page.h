#pragma once

#include "ListView.h"
#include "Tasks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QAction;
class QLineEdit;
class QTreeView;
class QTreeWidget;

// A page of the main window's stack. A subsystem derives its page from this class, lays it out in
// its own .ui and registers it where the app builds its pages.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    // The search edit Ctrl+Z goes to; null when the page has none.
    virtual QLineEdit* searchEdit() const { return nullptr; }
    // Called when the user goes back to the desktop with "Cofnij".
    virtual void leave() {}
    // Called first on the page on screen when the user goes back to the desktop with "Cofnij".
    virtual void leaveShown() {}
    // The objectName of the page that Esc returns to; empty for the desktop.
    virtual QString escapeTo() const { return {}; }
    // The stretching columns take what the width of the pages leaves them.
    virtual void fitColumns(int width, int height)
    {
        Q_UNUSED(width);
        Q_UNUSED(height);
    }

    // The page's rows of the task table: its options and the entries of its tool bar and menus.
    virtual QList<tasks::Task> tasks() { return {}; }

    // Puts the shell's shared actions into the page's tool bars that name them in their
    // "shellActions" property: the first one in front, the last one at the end.
    void attachShellActions(QAction* back, QAction* close);

    // The sort direction and column the main window's page lists share.
    static ListView::SortState& sortState();

    // Column widths of a list; 0 hides a column that only carries an id. No column is made narrower
    // than its caption needs: a list wider than its place scrolls sideways.
    static void setColumnWidths(QTreeView* list, const QList<int>& widths);
    // Sets a column to a width, never narrower than a usable column nor than its caption needs.
    static void fitColumn(QTreeView* list, int column, int width);
    // The sum of the widths of the columns.
    static int columnsWidth(const QTreeView* list, std::initializer_list<int> columns);

    // What status panel 2 says of the page's list, given the number of its rows.
    using CountText = std::function<QString(int rows)>;
    // The label followed by the number of rows.
    static CountText countLabel(const QString& label);

protected:
    bool event(QEvent* e) override;

    // Status panel 2 counts the rows of `model`, the page's list: showCount() writes it, and a row
    // added to the list or taken from it while the page is shown writes it again in the words last
    // written (`text` until showCount() gives others), so that a save or a delete never leaves a
    // count that the list contradicts.
    void countRows(const QAbstractItemModel* model, CountText text);
    // Writes the count in these words and keeps them for the rows to come.
    void showCount(CountText text);
    void showCount(const QString& label) { showCount(countLabel(label)); }
    // Whether the page's last load read its list. After a load that failed the list keeps the rows
    // it showed, and status panel 2 says that the list could not be refreshed in place of a count,
    // until a load succeeds.
    void setLoaded(bool loaded);

    // The column widths of a page list, with the sorting of the main window's pages.
    static void layOutColumns(QTreeWidget* list, const QList<int>& widths);
    // Empties a list quickly.
    static void clearList(QTreeWidget* list);

private:
    void followCount();

    // What panel 2 says now: the count, or that the list could not be refreshed.
    QString statusText() const;

    QPointer<const QAbstractItemModel> m_countModel;
    CountText m_countText;
    bool m_loadFailed = false;
};
