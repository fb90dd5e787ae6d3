#pragma once

#include "CalendarStore.h"
#include "SaveGuard.h"

#include <QDialog>

#include <memory>
#include <optional>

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
    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

    enum class Entry { New, Edit }; // `Flaga` "0" / "1"

    // What every caller sets: the day "yyyy-MM-dd", a new or an existing note, and the calendar
    // cell (column, row, day text) or none.
    void prepare(const QString& date, Entry flaga, std::optional<int> column = std::nullopt,
                 std::optional<int> row = std::nullopt, const QString& day = QString());
    // The day of the note, "yyyy-MM-dd".
    const QString& date() const { return Data; }
    // "Usuń" off: the note opened from the reminders is edited, not deleted, there.
    void disableDelete();

    bool saved() const { return m_saved; }
    // An existing note was asked for and the unit has no note for that day (deleted elsewhere).
    bool noteMissing() const { return m_missing; }

    enum class Switch { On, Off, NotAvailable };
    Switch reminderSwitch() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void przypomClick();
    // Validates, stores, brings the calendar and the reminders up to date and closes; a failure keeps
    // the dialog open with the typed note.
    void ZapiszClick();

private:
    std::unique_ptr<Ui::TF_Nowa_notatka> ui;
    // Prepares the dialog; runs when it is shown.
    void FormActivate();
    void Laduj_Notatke();
    void Memo1KeyPress();
    void setSwitch(Switch s, bool onOpening = false);

    QString Data;
    Entry Flaga = Entry::New;
    std::optional<int> aCol;
    std::optional<int> ARow;
    QString SG_Liczba;

    calendar::Note m_note;
    SaveGuard m_guard{QStringLiteral("Kalendarium")};
    int m_Czy_przypominaj = 0;
    bool m_prepared = false;
    bool m_saved = false;
    bool m_missing = false;
};
