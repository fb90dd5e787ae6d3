#pragma once

#include <QObject>

class QToolBar;
class QToolButton;
class QWidget;

// The buttons of a tool bar in the Tab order, as push buttons are: Tab and Shift+Tab reach them,
// Space and Enter press the one with the focus (a button with a drop-down menu opens it). The
// buttons a tool bar makes later, for an action added to it, join as they show.
class ToolBarKeys : public QObject
{
public:
    explicit ToolBarKeys(QToolBar* bar);

    // Every tool bar under `root`, each once.
    static void reachAll(QWidget* root);
    // From now on, the tool bars of every dialog of the program, as it shows: every button of a
    // window is in its Tab order. Once, where the program starts.
    static void reachInEveryDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void reach(QToolButton* button);
};
