#pragma once

#include "ParticipantStore.h"
#include "UnsavedTyping.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;
class TF_Nowa_Akcja;
namespace Ui {
class TF_Czlonek_czasy;
}

// One participant's own departure, arrival, duration and vehicle, edited over the action editor.
// "Zapisz" rewrites the participant's row of the editor and, for a participant already stored with
// an action already stored, the database row at once.
class TF_Czlonek_czasy : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Czlonek_czasy(TF_Nowa_Akcja* editor);
    ~TF_Czlonek_czasy() override;

    // Fills the dialog from the participant row `index` of the editor. A date of the row that is no
    // date leaves the dialog unfit to show: false, with the reason in `error`.
    bool prepare(int index, QString& error);

    // The times on the dialog; nothing while a time is no time of day.
    std::optional<participant_store::Times> times() const;

    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // --- handlers ---
    // The duration from the two moments into `godz` and `min`; nothing while a time is blank. A time
    // that is no time of day is told and the duration stays as it was.
    void Oblicz_godziny();
    // The same on the user's own step: a duration it changes is told.
    void recomputeAndTell();
    void ZapiszClick();
    void FormActivate();
    void cmb_sprzetyChange(int index);

    std::unique_ptr<Ui::TF_Czlonek_czasy> ui;
    void timeEntered(QLineEdit* field);
    void timeLeft(QLineEdit* field);

    TF_Nowa_Akcja* m_editor;
    int item = -1;                             // the participant's row in the editor's list
    std::optional<int> id;                     // the participant's stored row; empty for one not yet saved
    QString sprzet;                            // the vehicle he rides
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the dialog opened
};

// The dialog while it is open.
extern TF_Czlonek_czasy* F_Czlonek_czasy;
