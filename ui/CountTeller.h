#pragma once

#include <QObject>
#include <QString>

class QLabel;

// Tells screen readers, once, a count of a status bar that changes while the clerk stays where he
// is: a row saved, deleted or found changes "Wszystkich akcji: N" under a sighted clerk's eyes. A
// count that comes with another place (another page, the desktop) is read with that place and is
// not told. Changes made in one go (a list emptied and filled again) are told as their end.
class CountTeller : public QObject
{
public:
    // `place` names where the clerk is ("Jesteś w: ..."), `count` holds the count.
    CountTeller(QLabel* place, QLabel* count, QObject* parent);

    // To be called after `count` or `place` was written.
    void written();

private:
    void settle();

    QLabel* m_place;
    QLabel* m_count;
    QString m_lastPlace;
    QString m_lastCount;
    QString m_untold;       // the count to tell once the window is active
    bool m_pending = false; // a settling is on its way
    bool m_waiting = false; // for the window to become active
};
