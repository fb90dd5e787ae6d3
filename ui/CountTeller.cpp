#include "CountTeller.h"

#include "Announcement.h"

#include <QLabel>
#include <QTimer>

CountTeller::CountTeller(QLabel* place, QLabel* count, QObject* parent)
    : QObject(parent), m_place(place), m_count(count)
{
}

void CountTeller::written()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        settle();
    });
}

void CountTeller::settle()
{
    const QString place = m_place->text();
    const QString count = m_count->text();
    const bool changedHere = place == m_lastPlace && !count.isEmpty() && count != m_lastCount;
    m_lastPlace = place;
    m_lastCount = count;
    // An editor that saved the row may still be closing: the count is told in the window it was
    // changed in, once that window is active again.
    if (changedHere)
        accessible::sayOnReturn(m_count, count);
}
