#pragma once

#include "CalendarStore.h"
#include "SaveGuard.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Nowa_notatka;
}

// The one note the active unit keeps for a day: its text, priority and whether the reminders list
// it. The calendar opens it to create or edit; the reminder windows open it to show a note (without
// a cell of the calendar to update, it cannot save).
class TF_Nowa_notatka : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nowa_notatka(QWidget* parent = nullptr);
    ~TF_Nowa_notatka() override;

    // The hidden fields every caller sets: the day "yyyy-MM-dd", "0" new or "1" existing note, and
    // the calendar cell (column, row, day text) or empty texts.
    // "Usuń" off: the note opened from the reminders is edited, not deleted, there.
    void disableDelete();
    void prepare(const QString& date, const QString& flaga, const QString& column = QString(),
                 const QString& row = QString(), const QString& day = QString());

    // Prepares the dialog; runs when it is shown.
    void FormActivate();
    void Laduj_Notatke();
    void przypomClick();
    // Validates, stores, brings the calendar and the reminders up to date and closes; a failure keeps
    // the dialog open with the typed note.
    void ZapiszClick();
    void Memo1KeyPress();

    bool saved() const { return m_saved; }
    // An existing note was asked for and the unit has no note for that day (deleted elsewhere).
    bool noteMissing() const { return m_missing; }

    enum class Switch { On, Off, NotAvailable };
    Switch reminderSwitch() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Nowa_notatka> ui;
    void setSwitch(Switch s, bool onOpening = false);

    calendar::Note m_note;
    SaveGuard m_guard{QStringLiteral("Kalendarium")};
    int m_Czy_przypominaj = 0;
    bool m_prepared = false;
    bool m_saved = false;
    bool m_missing = false;
};
