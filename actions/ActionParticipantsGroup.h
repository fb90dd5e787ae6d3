#pragma once

#include "ActionRows.h"

#include <QGroupBox>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class ActionListsHost;
namespace Ui {
class ActionParticipantsGroup;
}

// The action editor's group of the action's participants: their list with the allowance marks, its
// buttons and pop-up menu, and the commands on a participant. The editor tells whether the lists
// may change and owns the action the rows belong to (ActionListsHost); the group tells it what the
// user changed by signals.
class ActionParticipantsGroup : public QGroupBox
{
    Q_OBJECT
public:
    // Participant rows the list shows without scrolling, however little room the window has.
    static constexpr int ShownRows = 4;

    explicit ActionParticipantsGroup(QWidget* parent = nullptr);
    ~ActionParticipantsGroup() override;

    void setHost(ActionListsHost* host);
    QTreeWidget* list() const;

    // The stored participants, replacing the list's rows.
    void fill(const QList<ParticipantRow>& rows);
    // The title with the number of participants.
    void showCount();
    // Participants with the allowance are bold; those whose duration differs from the action's
    // `hours` and `minutes` are blue.
    void paint(const QString& hours, const QString& minutes);
    // Every participant takes the action's dates, times and duration.
    void followTimes(const ParticipantRow& action);
    // A locked action's participants cannot be added or marked.
    void setLocked(bool locked);
    // A participant's own times can be edited only in a stored action.
    void setStoredAction(bool stored);

    // True when no participant has the allowance mark.
    bool Nie_zaznaczono_uczestnik() const;
    // "Nowy" of the group, which the editor's save offers too.
    void nowy_uczestnikClick();

signals:
    // Rows came or went, or a row's texts or mark changed.
    void listChanged();
    // A command of the user changes the action's lists: the action counts as changed.
    void changed();
    // The participant row `index` is to get its own times and vehicle.
    void timesEditRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void keepRowsInView(int rows);
    // --- handlers ---
    void zaz_wszClick();
    void odz_wszClick();
    void Lista_uczestnikDblClick(QTreeWidgetItem* row);
    void Lista_uczestnikSelectItem();
    void Menu_uczestnikPopup(const QPoint& pos);
    // A stored row is deleted from the database at once, before and apart from the editor's save.
    void Usun_uczestnikClick();
    void edit_uczestnikClick();
    // The selected participant's own times and vehicle.
    void edit_czlClick();

    std::unique_ptr<Ui::ActionParticipantsGroup> ui;
    ActionListsHost* m_host = nullptr;
    bool m_painting = false;
};
