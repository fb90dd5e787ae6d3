#pragma once

#include "Page.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;

class QVBoxLayout;
namespace Ui {
class DesktopPage;
}

// The desktop: the callout counts of the month and the year, the tiles of the account's units and
// the reminders panel.
class DesktopPage : public Page
{
    Q_OBJECT
public:
    explicit DesktopPage(QWidget* parent = nullptr);
    ~DesktopPage() override;

    // The counts of the active unit in the working year: this month and the whole year.
    void Laduj_Statystyke_wyjazdow();
    // The year's count of actions as the desktop shows it.
    QString yearActionCount() const;
    void Odwiestatystyk1Click();
    // The counts on every unit tile read again: actions in the working year, equipment, members.
    void recountTiles();

    // The reminders header as the reminders switch leaves it: grey while on; while off purple with
    // "Brak ustawionych przypomnień!" and the panel collapsed to `collapsedHeight`.
    void showRemindersSetting(bool on, int collapsedHeight);
    // The reminders panel as a strip of `height` pixels at the bottom (toggle "/\"), or filling its
    // place with the list (toggle "\/").
    void collapseReminders(int height);
    void expandReminders();
    void close_przypomClick();
    // The reminder panel's controls, which the reminder list fills and connects.
    QTreeWidget* reminderList() const;
    QLabel* reminderHeader() const;
    QAction* reminderDetailsAction() const;
    QAction* reminderRefreshAction() const;
    QMenu* reminderMenu() const;

    // The tiles of the account's units and the clicks on them.
    QWidget* tileBox() const;
    QVBoxLayout* tileLayout() const;
    void dyn_et_Click(int n);
    void dyn_et_Czlonkowie_Click(int n);
    void dyn_et_Akcje_Click(int n);
    void dyn_et_Sprzet_Click(int n);

    void fitColumns(int width, int height) override;

    // The month name in capitals, 1-12.
    static QString monthName(int month);

signals:
    // A tile switched the unit and asks for a side-panel group: 0 members, 1 actions, 2 equipment.
    void groupRequested(int group);
    // A click on the desktop runs the main window's entry of this action. The page's own actions
    // run through the main window's options directly.
    void entryRequested(const QString& action);
    // The reminders setting was applied (at start-up and after the settings are saved): on or off.
    void remindersSwitched(bool on);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    std::unique_ptr<Ui::DesktopPage> ui;
    // Another page was shown since the tiles were counted: records may have been saved meanwhile.
    bool m_left = false;
    void unitChanged(const QString& nip);
    bool switchFromTile(int n);
};

// The count of actions ("A"), equipment ("S") or members ("C") of a unit in the working year, or
// "" when it cannot be read.
QString Znajdz_Ilosci(const QString& kind, const QString& nip);
