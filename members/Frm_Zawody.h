#pragma once

#include "CompetitionStore.h"
#include "ListView.h"
#include "SaveGuard.h"
#include "UnsavedTyping.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QTreeWidgetItem;
namespace Ui {
class TF_Zawody;
}

// The competition editor: records a new competition of the active unit or changes a stored one,
// with its times, penalty points, participants (picked from the unit's members) and remarks, and
// prints its sheet. One instance per opening; the competitions page opens it.
class TF_Zawody : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Zawody(QWidget* parent = nullptr);
    ~TF_Zawody() override;
    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

    // Something changed since the competition was opened or last saved; an existing competition
    // without a change is not written.
    bool isChanged() const { return Zmiana; }

    // Fills the editor with competition `competition` of the active unit and its participants;
    // `row` is its row in the competitions list. False when the unit has no such competition.
    // Throws DbError.
    bool loadCompetition(int competition, int row);

    // The competition on the form, as a record of the active unit.
    Zawody fromWidgets() const;

    // Writes the competition (when new or changed) with its new participants, all or nothing.
    // A failure is shown and leaves the editor as it was, with the change mark set. True when the
    // competition is stored.
    bool Zapisz_Zawody();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Entry { New, Edit };

    void Laduj_Uczestnicy();
    void Oblicz_czasy();
    void ZapiszClick();
    void DrukujClick();
    void pomocClick();
    void odswiezClick();
    void Ukryj1Click();
    void CheckBox1Click();
    void r_bojoweClick();
    void nowy_uczestnikClick();
    void Usun_uczestnikClick();
    void usun_wsz2Click();
    void edit_uczestnikClick();

    std::unique_ptr<Ui::TF_Zawody> ui;
    bool isNew() const;
    int competitionId() const;
    void markChanged();
    // The town, relay and combat checks of a save or a sheet; false with the message shown.
    bool checkFields(bool restoreCollapsed);
    void showTime(bool shown, QLabel* label, QWidget* edit);
    void participantsCaption();
    void enableParticipantButtons();
    QList<Uczestnik> addedParticipants() const;
    QTreeWidgetItem* selectedParticipant() const;
    void fieldEntered(QObject* field, bool in);
    competition::Sheet sheet() const;

    Entry flaga = Entry::New;
    std::optional<int> id; // the stored competition shown
    int Item = -1;         // its row in the competitions list
    bool Zmiana = false;
    bool m_filling = false;
    bool m_activated = false;
    ListView::SortState m_sort; // the participants list keeps its own
    SaveGuard m_guard{QStringLiteral("Zawody")};
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the window opened
};

// The competition editor while it is open, for the windows that add to its lists.
extern TF_Zawody* F_Zawody;
