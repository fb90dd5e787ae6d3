#include "CountTeller.h"

#include "Announcement.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <utility>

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
    if (!changedHere)
        return;
    // An editor that saved the row may still be open: the count is told in the window it was changed
    // in, once that window is active again, and only as it stands then.
    m_untold = count;
    if (m_waiting)
        return;
    m_waiting = true;
    const auto tellWhenActive = [this] {
        if (!m_count->window()->isActiveWindow())
            return;
        disconnect(qApp, nullptr, this, nullptr);
        m_waiting = false;
        accessible::sayOnReturn(m_count, std::exchange(m_untold, QString()));
    };
    connect(qApp, &QApplication::focusChanged, this, tellWhenActive);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, tellWhenActive);
    tellWhenActive();
}
