#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The callout statistics of a member are a window of the equipment subsystem, a later library; the
// main window connects this request to it.
class MemberStatistics : public QObject
{
    Q_OBJECT
public:
    // Asks for the statistics of member `memberId` of the active unit over `owner`, modally.
    void open(QWidget* owner, int memberId, const QString& surname, const QString& firstName);

signals:
    void requested(QWidget* owner, int memberId, const QString& caption);
};

MemberStatistics& memberStatistics();

// "Statystka wyjazdów - akcji dla członka: [surname first-name]".
QString memberStatisticsCaption(const QString& surname, const QString& firstName);
