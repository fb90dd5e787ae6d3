#pragma once

#include "CalendarStore.h"

#include <QDialog>

#include <memory>

class QMenu;
class TF_Kalendarium;
namespace Ui {
class TF_Kalendarium_fraza;
}

// "Wyszukano...": the notes the calendar found; a chosen note's month is shown in the calendar, and a
// note can be deleted here.
class TF_Kalendarium_fraza : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Kalendarium_fraza(TF_Kalendarium* calendar);
    ~TF_Kalendarium_fraza() override;

    QMenu* menu = nullptr;

    void fill(const QList<calendar::FoundNote>& rows);
    // "Pokaż...": the month of the only row, or of the selected one, in the calendar; then closes.
    void PokazClick();
    // "Usuń notatkę [Del]".
    void UsunClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Kalendarium_fraza> ui;
    void showCount();
    TF_Kalendarium* m_calendar;
};
