/*
 * A single MemberStatistics object, created on first use, turns each request for a member's
 * callout statistics into the requested signal, with a caption built from the member's names.
 */
#include "MemberStatistics.h"

MemberStatistics& memberStatistics()
{
    static MemberStatistics requests;
    return requests;
}

void MemberStatistics::open(QWidget* owner, int memberId, const QString& surname, const QString& firstName)
{
    emit requested(owner, memberId, memberStatisticsCaption(surname, firstName));
}

QString memberStatisticsCaption(const QString& surname, const QString& firstName)
{
    return QStringLiteral("Statystka wyjazdów - akcji dla członka: [") + surname + QStringLiteral(" ") +
           firstName + QStringLiteral("]");
}
