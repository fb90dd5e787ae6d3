#pragma once

#include "UnitStore.h"
#include "UnsavedTyping.h"

#include <QDialog>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
namespace Ui {
class TF_Jednostka;
}

// The editor of the managing account and of its units. The mode is `Typ` with `flaga`: Account/New
// registers the account, Account/Edit edits it, NewUnit/New creates a unit, EditUnit/Edit edits a
// unit. `id` holds the account id, or the unit's id_osp when a unit is edited.
class TF_Jednostka : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Account, NewUnit, EditUnit }; // `Typ` "R", "NN", "NE"
    enum class Entry { New, Edit };                 // `flaga` "0", "1"
    Q_ENUM(Mode)
    Q_ENUM(Entry)

    explicit TF_Jednostka(QWidget* parent = nullptr);
    ~TF_Jednostka() override;

    // The sixteen provinces in the order of the combo.
    static const QStringList Provinces;
    // Selects the province; "KUJAWSKO-POMORSKIE" when the name is empty or not among them.
    void selectProvince(const QString& name);

    // Fills the form for the managing account: its row for editing, or registration when the id is
    // empty or has no row. Throws DbError.
    void prepareAccount(const QString& headId);
    // Fills the form for a new unit of the working state's account.
    void prepareNewUnit(const QString& province);
    // Fills the form for a unit of the working state's account; false when there is no such unit.
    // The unit's password is not loaded. Throws DbError.
    bool prepareUnitEdit(int unitId);

    Mode kind() const { return Typ; }
    Entry flag() const { return flaga; }
    // The account's id, or the unit's id_osp when a unit is edited; empty while registering.
    std::optional<int> recordId() const { return id; }
    bool registering() const; // registering the account

    // Prepares the form for its mode before it is laid out and shown.
    void setVisible(bool visible) override;

public slots:
    // The window's close: as "Anuluj" while registering; elsewhere typing not saved is lost only
    // when the clerk says so. "Anuluj" closes without asking.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void ZapiszClick();
    void AnulujClick();
    void pomocClick();
    void about_kstvClick();
    void et_pasClick();
    void NIPEnter();
    void NIPExit();
    void kodExit();

private:
    std::unique_ptr<Ui::TF_Jednostka> ui;
    void FormActivate();
    bool validate();
    bool mailAccepted();
    bool nipAccepted();
    unit_store::Details fromWidgets() const;
    QString nipId() const;
    // The saves (UnitEditorSave.cpp).
    void saveRegistration();
    void saveAccount();
    void saveNewUnit();
    void saveUnit();
    void copyAccountToState(const unit_store::Details& d);
    // Fills the fields with a stored account or unit, whose name the form shows as `name`, and
    // remembers what it loaded: a save writes over another installation's save only once asked.
    void showRecord(const unit_store::Details& d, const QString& name);
    // True when the save wrote the row. Otherwise says what stopped it: a row deleted meanwhile is
    // told, and one whose other save the user kept is shown as it is stored now.
    bool written(SaveGuard::Outcome outcome);
    void showStored();
    // An activity-log row naming the old and the new address, when the e-mail address changed.
    static void logMailChange(const QString& kind, const QString& owner, const QString& previous,
                              const QString& current);
    void showSaveError(const QString& caption, const QString& error);
    // A failed account or unit write, with the message its cause calls for.
    void showSaveError(const std::exception& e);
    QLabel* labelOf(const QWidget* field) const;
    void focusIn(QWidget* field);
    void focusOut(QWidget* field);
    void setFieldColour(QWidget* field, const QColor& colour);
    void setLabelColour(QLabel* label, const QColor& colour);

    // The name the account's own user is registered under.
    static const QString AdministratorName;

    Mode Typ = Mode::Account;
    Entry flaga = Entry::New;
    std::optional<int> id;
    unit_store::Details m_loaded; // the stored account or unit as the form loaded it
    bool m_postalCodeChanged = false;
    QString m_nipRejected;                     // the complete tax number whose refusal was just shown
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the window opened
};

// The editor while it is open.
extern TF_Jednostka* F_Jednostka;

// The unit list's entries: each creates the editor owned by `owner`, fills it and shows it modally.
// A new unit needs the administrator; otherwise the "USER" refusal is shown.
void createUnit(QWidget* owner);
// Returns false when the account has no unit with this id_osp. Throws DbError.
bool editUnit(QWidget* owner, int unitId);
