#pragma once

#include "MemberContactPanel.h"
#include "MemberPersonalPanel.h"
#include "MemberReferralBar.h"
#include "MemberServicePanel.h"
#include "MemberSheet.h"
#include "MemberStore.h"
#include "SaveGuard.h"
#include "UnsavedTyping.h"

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>
#include <utility>

#include <stdexcept>

class RecordEditor;
namespace referral {
struct Person;
}
namespace Ui {
class TF_Nowy_czlonek;
}

// A stored date of the member that is not a date: the member cannot be shown until it is repaired.
class BadDate : public std::runtime_error
{
public:
    explicit BadDate(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// How loading a member into the editor went.
enum class MemberLoad { Loaded, Missing, Failed };

// The member editor: registers a new member of the active unit, shows and changes a stored one.
// One instance lives for the whole run (memberEditor()); every opening shows it modally.
class TF_Nowy_czlonek : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nowy_czlonek(QWidget* parent = nullptr);
    ~TF_Nowy_czlonek() override;
    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

    // Fills the editor with the member `memberId` of the active unit; `row` is the member's row in
    // the main window's members list ("" or "-1": none) and `servicePrefix` the text before the
    // length of service. False when the unit has no such member. Throws DbError when the database
    // fails and BadDate for a stored date that is not a date; the editor is then left as it was.
    bool Wczytaj_czlonka(const QString& memberId, const QString& row, const QString& servicePrefix);
    // Wczytaj_czlonka under the busy cursor. A read error or a stored date the editor cannot read is
    // shown over `owner` and gives Failed; a member that is gone gives Missing, for the caller's own
    // message.
    MemberLoad load(QWidget* owner, const QString& memberId, const QString& row,
                    const QString& servicePrefix);

    // Prepares an empty form for a new member (dates today, boxes unticked, reminder panels).
    void prepareNew();

    // A read-only opening: nothing can be saved until the editor closes.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // A new member, not yet stored (`flaga`).
    bool isNew() const;
    // The member's row in the main window's members list; none when he has none.
    std::optional<int> listRow() const { return item; }
    // Something on the member page changed since the member was opened or last saved.
    bool isChanged() const { return Zmiana; }
    void setChanged(bool on) { Zmiana = on; }
    // The text before a stored member's name in the header for this opening; closing the editor puts
    // back "Podgląd: ".
    void setHeadingPrefix(const QString& prefix) { m_headingPrefix = prefix; }

    // The member on the form as a record of the active unit.
    Czlonek fromWidgets() const;

    // The save itself; closes the editor after a successful save when `closeAfterSave`. A failed save
    // keeps the editor open with the input and the change mark set. True when the member is stored.
    bool Zapisz_Czlonka(bool closeAfterSave);

    // The buttons "Zapisz" and "Drukuj", also for a caller that has no click to give.
    void ZapiszClick();
    void DrukujClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // FormClose: whatever closes the window clears it for the next opening.
    void done(int r) override;

private:
    enum class Check { Save, Other, History };

    void FormActivate(bool opening);
    void AnulujClick();
    void NowyClick();
    void OK2Click();
    void PC1Change(int page);
    void Inne_ustClick();
    void HistoriaClick();
    void StatystykiClick();
    // The member's street address, postal code and town on the map.
    void MapaClick();
    void pomocClick();

    void showTab(int page);
    bool checkEmail(bool showFirstTab);
    bool checkRequired(Check check);
    void writeListRow(const Czlonek& c, bool isNewMember);
    // A member deleted elsewhere leaves the members list.
    void dropListRow(int memberId);
    // After the user kept another installation's save: the editor and the members list show the
    // member as he is stored now, and the change mark is cleared.
    void showStoredMember();
    QList<std::pair<QString, QWidget*>> textFields() const;
    QWidget* fieldOf(const QString& column) const;
    QString fieldName(const QString& column) const;
    void refuseTooLong(const QString& column);
    QString refusal(const DbError& e) const;
    referral::Person referralPerson() const;  // the member as the referrals print him
    member_sheet::Fields sheetFields() const; // the member as the data sheet shows him

    std::unique_ptr<Ui::TF_Nowy_czlonek> ui;
    std::optional<int> id;   // the stored member shown
    std::optional<int> item; // his row in the members list
    int Rok = 0;             // the year the editor was made, stored with a new member
    bool Zmiana = false;
    // Goes before the window's controls, so that none of their last events reaches it.
    std::unique_ptr<RecordEditor> m_record;
    MemberPersonalPanel* m_personal;
    MemberContactPanel* m_contact;
    MemberServicePanel* m_service;
    MemberReferralBar* m_referrals;
    bool m_changingTab = false;
    bool m_readOnly = false;
    SaveGuard m_guard{QStringLiteral("Czlonkowie"),
                      SaveGuard::AfterNo::ShowsStored}; // the stored member shown and his stamp
    QString m_servicePrefix;
    static inline const QString ViewPrefix = QStringLiteral("Podgląd: ");
    QString m_headingPrefix = ViewPrefix;
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the window opened
};

// The member editor of the run.
extern TF_Nowy_czlonek* F_Nowy_czlonek;

// F_Nowy_czlonek, created on first use as a child of the main window.
TF_Nowy_czlonek* memberEditor();

// Loads member `id` into the run's editor, as every opening from a list does (TF_Nowy_czlonek::load).
MemberLoad loadMember(QWidget* owner, const QString& id, const QString& item, const QString& servicePrefix);
