#pragma once

#include "CalendarStore.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <memory>

class QMenu;
namespace Ui {
class TF_Kalendarium;
}

// "Terminarz - Kalendarium": one month of the working year as a grid of week rows, the days with a
// note of the active unit marked, the note and the name days of a clicked day, and the search,
// next note, all notes and bulk delete of notes. Its year list switches the working year.
class TF_Kalendarium : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Kalendarium(QWidget* parent = nullptr);
    ~TF_Kalendarium() override;

    // Option 19 "Terminarz" once its row's checks passed: the window for today, shown modally.
    static void open(QWidget* parent);

    QMenu* menu_not = nullptr;

    // The dates ("yyyy-MM-dd") and texts of the notes of the shown month, kept parallel.
    QStringList Lista_dat;
    QStringList Lista_notatek;

    // The name days and the important-date text of the day `key` ("-MM-dd"), or of the month cursor.
    void Laduj_Imieniny(const QString& key = QString());
    // Loads the shown month into the grid.
    void LadujClick();
    // Shows the month chosen in the month list.
    void cmb_miesiaceClick();
    // The month chosen in the month list, 1-12 (0 with none chosen).
    int shownMonth() const;
    void Notatki_Miesiac();
    // `month` 1-12 sets the month's count, -1 the year's.
    void Statystyka_miesiac(int month);

    void SG1Click();
    // The note dialog for the selected cell (double-click, Enter, "Notatka").
    void NotatkaClick();
    void Usun_notatkeClick();
    void szukajClick();
    void znajdzClick();
    void wszystkieClick();
    void usun_kreatorClick();
    void Usun_notatkiClick();
    void Anuluj_usunClick();
    // A choice in the year list (an index of cmb_rok).
    void cmb_rokChange(int index);
    void PomocClick();

    // Shows `month` of `year` (the found-notes window leads here); another year becomes the shown
    // and working year first.
    void showMonth(int year, int month);

    // What the note dialog and the found-notes window changed, shown without reading the month again.
    void noteStored(const QString& date, const QString& text, int column, int row, const QString& day);
    void noteGone(const QString& date);

    // The whole note of the shown month's day a grid cell's text stands for; "" for a day without one.
    QString noteOfCell(const QString& cell) const;

    QString shownYear() const { return m_year; }
    // The month cursor's month, 1-12.
    int cursorMonth() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Kalendarium> ui;
    void fillYears();
    // Makes `year` the shown and working year; listed in the year list, which selects it.
    void useYear(const QString& year);
    void selectShownYear();
    void setPreview(const QColor& font, const QString& text, bool white = false);
    void openFound(const QList<calendar::FoundNote>& rows);
    // The cell of a date of the shown month, or (-1, -1).
    QPoint cellOf(const QString& date) const;
    void unmarkCell(int row, int column);
    // The month's and the year's note counts as the database holds them now.
    void showCounts();

    calendar::NoteStore m_store;
    QString m_year;
    int m_todayMonth = 0;
    bool m_loaded = false;
};

// The open calendar; null while it is closed.
extern TF_Kalendarium* F_Kalendarium;
