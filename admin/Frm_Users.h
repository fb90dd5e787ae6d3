#pragma once

#include "ListView.h"
#include "RightsPanel.h"
#include "UnsavedTyping.h"
#include "Users.h"
#include "UsersList.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QTimer>

#include <memory>
#include <optional>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
namespace Ui {
class TF_Users;
}

// The users form: an administrator creates, lists, edits, blocks and deletes the users of the
// managing account and sets their rights; any user changes his own password. The mode is `flaga`:
// "NU" new user, "ZAZ" the list, "EDT" a listed user, "PAS" own password; empty until it is set.
class TF_Users : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { New, List, Edit, Password }; // `flaga` "NU", "ZAZ", "EDT", "PAS"
    Q_ENUM(Mode)

    explicit TF_Users(QWidget* parent = nullptr);
    ~TF_Users() override;

    QTimer Timer1;        // the deferred load after the form is shown
    QTimer Timer_licznik; // blinks the rights group of an area left without any right

    // Sets the mode (New, List, Password) as the menu entries open the form: blocking is offered
    // only with the list; an own password change shows neither the kind, the unit nor the rights.
    void prepareMode(Mode mode);
    std::optional<Mode> mode() const { return flaga; }
    // The user being edited (`id`): empty for a new user or while the list is shown.
    std::optional<int> userId() const { return id; }
    // The unit the user belongs to (`NIP`): the chosen unit's NIP_ID, empty for the whole account.
    QString unitId() const { return NIP; }

    // The list's pop-up menu.
    QMenu* popup() const { return m_popup; }
    // The fifteen rights panels in their fixed order.
    const std::array<RightsPanel*, 15>& rightsPanels() const { return m_panels; }
    // The filter the pop-up menu has check-marked.
    users::Filter filter() const;

    // Escape and the window's close: what the clerk typed into the editor page since it showed the
    // user is lost only when he says so; "Zamknij" throws it away without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void Timer1Timer();
    void Timer_licznikTimer();
    void NowyClick();
    void EdytujClick();
    void ListaDblClick();
    void ZapiszClick();
    void Del_UserClick();
    void user_gminaClick();
    void cmb_OSPChange(int index);
    void ch_blok_userClick(bool checked);
    void et_pasClick();
    void HasloChange();

private:
    std::unique_ptr<Ui::TF_Users> ui;
    void FormActivate();
    void Edit_User();
    void Odswiez_Users(users::Filter filter = users::Filter::All);
    // Shows the user of a list row in the editor.
    void editRow(const QTreeWidgetItem* row);
    // The list row of a user; null when the list does not show him.
    QTreeWidgetItem* rowOf(int userId) const;
    // Saves a new user or the edited one (UsersFormSave.cpp, with showStored and userGone).
    void saveUser();
    // A refused save: the message, and the focus to the field to correct.
    void refuse(const QString& caption, const QString& text, QWidget* focus);
    // True, after saying so, when the repeated password is not the typed one.
    bool passwordsDiffer();
    // After "no" to the question whether to write over a save made elsewhere: the editor and the
    // user's list row show him as he is stored now, in place of the input.
    void showStored();
    void fillUnits();
    void selectUnit(const QString& name);
    void applyKind();
    void setNameEditable(bool editable);
    void setRights(const users::Rights& r);
    users::Rights rightsFromPanels() const;
    void rightsPanelClick(int area, area_rights::Right right);
    bool validate();
    // Tells that the edited user is no longer in the database, and takes him off the list.
    void userGone();
    void blink(QGroupBox* group);
    void showPasswordNote(bool show);
    void setRightsGroupReadOnly(bool readOnly);

    std::array<RightsPanel*, 15> m_panels{};
    std::array<QGroupBox*, 3> m_areas{};
    QMenu* m_popup = nullptr;
    ListView::SortState m_sort;
    QGroupBox* m_blinking = nullptr;
    int m_ticks = 0;
    QString m_rowUnit; // the unit name of the edited row
    std::optional<Mode> flaga;
    std::optional<int> id;
    QString NIP;
    QHash<int, users::User> m_listed;          // the users as the list loaded them, by id
    std::optional<users::User> m_loaded;       // the edited user as the editor loaded him
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the editor page was filled
};

// The users form while it is open.
extern TF_Users* F_Users;

// The main window's entries (and the settings form's "Zmień hasło", which is change_passClick).
// Each opens the form modally as a child of `owner` and frees it afterwards.
void n_UserClick(QWidget* owner);      // "Nowy użytkownik": administrators only
void Order_UsersClick(QWidget* owner); // "Zarządzaj użytkownikami": administrators only
void change_passClick(QWidget* owner); // "Zmień hasło dostępu": the logged-in user's own password
