#pragma once

#include "ActionConsumablesGroup.h"
#include "ActionDataGroup.h"
#include "ActionEquipmentGroup.h"
#include "ActionListsHost.h"
#include "ActionParticipantsGroup.h"
#include "ActionReport.h"
#include "ActionStore.h"
#include "BusyCursor.h"
#include "ListView.h"
#include "SaveGuard.h"
#include "UnsavedTyping.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AssignParticipantsPanel;
class QTreeWidget;
namespace Ui {
class TF_Nowa_Akcja;
} // namespace Ui

// The action editor: records a new action (callout) of the active unit, or shows and changes a
// stored one, with its participants and the equipment used. A new window is made for every opening
// and freed after it (openNewAction, openAction). A stored action is read 100 ms after the window
// shows, so that the window is seen while it loads.
//
// The window is a frame around its groups (ActionDataGroup, ActionConsumablesGroup,
// ActionParticipantsGroup, ActionEquipmentGroup, and the AssignParticipantsPanel over them): it
// holds the header, the notes, the buttons, the edit lock and the change marks, and it loads, saves
// and prints the action.
class TF_Nowa_Akcja : public QDialog, private ActionListsHost
{
    Q_OBJECT
public:
    explicit TF_Nowa_Akcja(QWidget* owner = nullptr);
    ~TF_Nowa_Akcja() override;
    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

    // `flaga`: a new action, or one stored before the window opened.
    enum class Entry { New, Stored };

    // True once anything of the action or its lists was changed since the window showed or the
    // action was loaded; an existing action's own row is written only then.
    bool isChanged() const { return Zmieniono; }
    // True once a date or time of the action was changed: every new duration then goes to every
    // participant too.
    bool timesMarkedChanged() const { return Zmieniono_czasy; }

    // --- set by the opener before showing ---
    void prepareNew();
    // `item` is the action's row in the actions list, -1 for none.
    void prepareExisting(int actionId, int item);
    // A read-only opening: nothing can be changed or saved.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    bool isNew() const { return flaga == Entry::New; }
    // The action's row in the actions list, which a save rewrites; empty for none.
    std::optional<int> listRow() const { return Item; }

    // Whether the stored action has been read (a new action counts as read).
    bool isLoaded() const { return m_loaded; }

    // Recomputes the duration into `godz` and `min`; while the times are marked changed, every
    // participant takes the action's times and duration.
    void Oblicz_godziny();
    // Writes the action with its participants and equipment, all in one transaction, after the
    // checks of a save. A failed save keeps the editor open with the input. True when written.
    bool Zapisz_Akcje();

    // --- what the dialogs over the editor read ---
    // The action on the form as a record of the active unit.
    Akcja fromWidgets() const;
    // The save rule over the action's row, which stands for its lists as well: the commands that
    // write a stored row at once make their change as this editor's own.
    SaveGuard& guard() override { return m_guard; }
    QTreeWidget* participantList() const { return m_participants->list(); }
    QTreeWidget* equipmentList() const override { return m_equipment->list(); }
    // The stored action's id; empty for a new action until it is saved.
    std::optional<int> actionId() const override { return id; }
    // The action's dates, times and duration in the fields of a participant row.
    ParticipantRow actionTimes() const override { return m_data->actionTimes(); }
    QString town() const { return m_data->town(); }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // FormClose: the change marks go with the window.
    void done(int r) override;

private:
    // --- what the list groups ask (ActionListsHost) ---
    bool listsEditable() const override;
    bool mayChangeLists() override;
    bool removeStoredRow(const std::function<void()>& remove, const QString& what) override;

    // --- handlers ---
    void FormShow();
    void Timer1Timer();
    void ZapiszClick();
    void AnulujClick();
    void pomocClick();
    void klodkaClick();
    void D_wyjazdChange();
    void D_przyjazdChange();
    void rozlicz_aClick();
    // The action's address and town on the map.
    void MapaClick();
    void DrukujClick();

    // Paints the required fields that are empty red; true when one is.
    bool Pola_nieuzupelnione() { return m_data->paintMissing(isNew()); }
    // Both throw DbError.
    void laduj_Uczestnikow();
    void laduj_Sprzety();
    // The action's report as the editor shows it, rows added since the last save included.
    action_report::Report report() const;
    // Writes the report into tmp_obj, replacing the previous one; its path. Throws
    // std::runtime_error when the file cannot be written.
    QString Generuj_Raport();

    QString kindShown() const;
    void markChanged();
    void listsChanged();
    void timesChanged();
    void connectParts();
    void load();
    void paintParticipants();
    void applyEditLock();
    void showAssignment(const ActionEquipmentRow& item);
    void showAssignmentPanel(bool on);
    void editParticipantTimes(int index);
    void repairParticipantDates();
    void afterSave(const ActionSave& s, bool isNewAction);

    std::unique_ptr<Ui::TF_Nowa_Akcja> ui;
    ActionDataGroup* m_data = nullptr;
    ActionConsumablesGroup* m_consumables = nullptr;
    ActionParticipantsGroup* m_participants = nullptr;
    ActionEquipmentGroup* m_equipment = nullptr;
    AssignParticipantsPanel* m_assign = nullptr;
    Entry flaga = Entry::New;
    std::optional<int> id;   // the stored action's; a new one's once it is saved
    std::optional<int> Item; // the action's row in the actions list
    bool Zmieniono = false;
    bool Zmieniono_czasy = false;
    bool m_filling = false; // the program, not the user, is filling the form
    bool m_readOnly = false;
    bool m_loaded = false;
    bool m_badDates = false; // a participant's stored date is not written as the program writes dates
    QTimer m_loadTimer;
    std::optional<BusyCursor> m_loading; // the hourglass while a stored action loads
    ListView::SortState m_sort;          // shared by both lists
    SaveGuard m_guard{QStringLiteral("Akcje")};
    QStringList m_computedTimes;               // the times the duration shown was computed from
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the window opened
};

// The editor while it is open.
extern TF_Nowa_Akcja* F_Nowa_Akcja;

// Opens the editor for a new action of the active unit: locked actions, a read-only user and a user
// without the right to add are refused.
void openNewAction(QWidget* owner);

// Opens the stored action `id` of the active unit: locked actions refuse, a read-only user sees it
// without saving, a user without the edit right is refused. `item` is its row in the actions list,
// -1 for none (the list is then left alone after a save).
void openAction(QWidget* owner, int id, int item);
