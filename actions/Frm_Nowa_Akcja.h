#pragma once

#include "ActionReport.h"
#include "ActionStore.h"
#include "BusyCursor.h"
#include "Durations.h"
#include "ListView.h"
#include "SaveGuard.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class TF_Nowa_Akcja;
class AssignParticipantsPanel;
} // namespace Ui

// The action editor: records a new action (callout) of the active unit, or shows and changes a
// stored one, with its participants and the equipment used. A new window is made for every opening
// and freed after it (openNewAction, openAction). A stored action is read 100 ms after the window
// shows, so that the window is seen while it loads.
class TF_Nowa_Akcja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nowa_Akcja(QWidget* owner = nullptr);
    ~TF_Nowa_Akcja() override;

    std::unique_ptr<Ui::TF_Nowa_Akcja> ui;

    // True once anything of the action or its lists was changed since the window showed or the
    // action was loaded; an existing action's own row is written only then.
    bool Zmieniono = false;
    // True once a date or time of the action was changed: every new duration then goes to every
    // participant too.
    bool Zmieniono_czasy = false;

    // --- set by the opener before showing ---
    void prepareNew();
    // `item` is the action's row in the actions list, -1 for none.
    void prepareExisting(int id, int item);
    // A read-only opening: nothing can be changed or saved.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    bool isNew() const;

    // Whether the stored action has been read (a new action counts as read).
    bool isLoaded() const { return m_loaded; }

    // The duration of the action from its dates and times; nothing while a time is blank or no time
    // of day.
    std::optional<durations::Duration> duration() const;
    // Recomputes the duration into `godz` and `min`; while the times are marked changed, every
    // participant takes the action's times and duration.
    void Oblicz_godziny();
    // Paints the required fields that are empty red; true when one is.
    bool Pola_nieuzupelnione();
    // True when no participant has the allowance mark.
    bool Nie_zaznaczono_uczestnik() const;
    // Both throw DbError.
    void laduj_Uczestnikow();
    void laduj_Sprzety();
    // Writes the action with its participants and equipment, all in one transaction, after the
    // checks of a save. A failed save keeps the editor open with the input. True when written.
    bool Zapisz_Akcje();

    // The action on the form as a record of the active unit.
    Akcja fromWidgets() const;
    // The save rule over the action's row, which stands for its lists as well: the commands that
    // write a stored row at once make their change as this editor's own.
    SaveGuard& guard() { return m_guard; }

    // --- handlers ---
    void FormShow();
    void Timer1Timer();
    void ZapiszClick();
    void AnulujClick();
    void pomocClick();
    void klodkaClick();
    void ch_poza_rejonemClick();
    void cmb_Interwencje_newChange();
    void D_wyjazdChange();
    void D_przyjazdChange();
    void godzExit(QLineEdit* field); // godz_wyjazduExit, godz_przyjazduExit
    void zaz_wszClick();
    void odz_wszClick();
    void Lista_uczestnikDblClick(QTreeWidgetItem* row);
    void nowy_uczestnikClick();
    void Nowy_sprzetClick();
    void Lista_uczestnikSelectItem();
    void Lista_sprzetySelectItem();
    void Menu_uczestnikPopup(const QPoint& pos);
    void Menu_sprzetyPopup(const QPoint& pos);

    // --- the participant and equipment commands ---
    // A stored row is deleted from the database at once, before and apart from the editor's save.
    void Usun_uczestnikClick();
    void Usun_sprzetClick();
    // The assignment panel: the participants ticked there ride the selected equipment item.
    void add_usersClick();
    void PrzypiszClick();
    void Anuluj_panelClick();
    void edit_uczestnikClick();
    void edit_sprzet2Click();
    void stat_paliwoClick();
    void rozlicz_aClick();
    // The selected participant's own times and vehicle.
    void edit_czlClick();

    // The action's address and town on the map.
    void MapaClick();

    // --- the report ---
    void DrukujClick();
    // The action's report as the editor shows it, rows added since the last save included.
    action_report::Report report() const;
    // Writes the report into tmp_obj, replacing the previous one; its path. Throws
    // std::runtime_error when the file cannot be written.
    QString Generuj_Raport();

    // The assignment panel over the editor's groups.
    std::unique_ptr<Ui::AssignParticipantsPanel> panelUi;
    QFrame* panel_Users = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // FormClose: the change marks go with the window.
    void done(int r) override;

private:
    // Runs the deletion of a stored row with the busy cursor; reports a failure, or logs the removal
    // of `what` and returns true.
    bool removeStoredRow(const std::function<void()>& remove, const QString& what);
    QString kindText() const;
    // The kind as the editor shows it: the chosen kind of a new action, else the kind field.
    QString kindShown() const;
    QString actionDate(bool departure) const;
    QString actionTime(bool departure) const;
    ParticipantRow actionTimes() const;
    // The action's dates and times as shown: departure date and time, arrival date and time.
    QStringList timesShown() const;
    void markChanged();
    void timesChanged();
    void connectChanges();
    void fillLists();
    void load();
    void showCounts();
    void paintParticipants();
    void applyEditLock();
    bool consumablesAreNumbers();
    void fieldEntered(QWidget* field);
    void fieldLeft(QWidget* field);
    bool mayChangeLists();
    // Whether the user may change the lists at all: an editable, unlocked action.
    bool listsEditable() const;
    void buildAssignmentPanel();
    void showAssignmentPanel(bool on);
    void repairParticipantDates();
    int selectedIndex(QTreeWidget* list) const;
    void afterSave(const ActionSave& s, bool isNewAction);

    bool m_filling = false; // the program, not the user, is filling the form
    bool m_readOnly = false;
    bool m_loaded = false;
    bool m_painting = false;
    bool m_badDates = false; // a participant's stored date is not written as the program writes dates
    QTimer m_loadTimer;
    std::optional<BusyCursor> m_loading; // the hourglass while a stored action loads
    ListView::SortState m_sort;          // shared by both lists
    SaveGuard m_guard{QStringLiteral("Akcje")};
    QStringList m_computedTimes; // the times the duration shown was computed from
    QList<QWidget*> m_fields;    // the fields with focus aids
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
