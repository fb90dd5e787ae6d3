/*
 * Supplies the member rows of the element picker and the age mark that colours them. MemberRows
 * builds the unit's member query and fills the cells from each result row. On the first row it
 * creates one AgeMarks from the working state's server date and the computer's year. read returns
 * true for an age-marked member, and foreground then paints the row red. AgeMarks caches its
 * verdicts, so members who share a birth year and birthday side, or an odd stored text, are judged
 * once.
 */
#include "MemberPickerRows.h"

#include "Format.h"
#include "Helpers.h"
#include "MemberList.h"
#include "WorkingState.h"

#include <QBrush>
#include <QColor>

namespace picker {
namespace {

// The digits of text[from, to) as a number, or -1.
int digits(const QString& text, int from, int to)
{
    // A non-digit gives -1; an empty range gives 0.
    int n = 0;
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace

AgeMarks::AgeMarks(const QString& serverDate, int currentYear)
    : m_serverDate(serverDate), m_server(QDate::fromString(serverDate.trimmed(), format::Date)),
      m_year(currentYear)
{
}

QString AgeMarks::mark(const QString& stored)
{
    const auto old = [this](const QDate& birth) {
        return MemberList::ageIsRed(Wiek_w_latach(QString(), birth, m_serverDate, m_year));
    };
    bool isOld = false;
    // Only the exact yyyy-MM-dd shape takes the fast path. For example, "1990-07-15" gives y 1990,
    // m 7, d 15. A year of 0 or any non-digit falls to the slower branch.
    const int y = stored.size() == 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-')
                      ? digits(stored, 0, 4)
                      : -1;
    const int m = y > 0 ? digits(stored, 5, 7) : -1;
    const int d = y > 0 ? digits(stored, 8, 10) : -1;
    if (y > 0 && QDate::isValid(y, m, d) && m_server.isValid()) {
        // The age depends only on the year and on whether that day of the year has come.
        const bool before = m_server.month() < m || (m_server.month() == m && m_server.day() < d);
        // Born 1990-07-15, server date 2024-03-01: March comes before July, so before is true and
        // the key is 1990*2+1 = 3981. Every member born in 1990 on a later day of the year shares
        // this entry.
        const int key = y * 2 + (before ? 1 : 0);
        auto it = m_byYear.constFind(key);
        if (it == m_byYear.constEnd())
            it = m_byYear.insert(key, old(QDate(y, m, d)));
        isOld = *it;
    } else if (!stored.trimmed().isEmpty()) {
        auto it = m_otherForms.constFind(stored);
        if (it == m_otherForms.constEnd()) {
            const QDate birth = QDate::fromString(Konwertuj_date(stored.trimmed()), format::Date);
            it = m_otherForms.insert(stored, birth.isValid() && old(birth));
        }
        isOld = *it;
    }
    return isOld ? QStringLiteral("T") : QStringLiteral("N");
}

QStringList MemberRows::headers() const
{
    return {QString(),
            QStringLiteral("ID czł"),
            QStringLiteral("Nazwisko Imię"),
            QStringLiteral("Urodzony"),
            QStringLiteral("Funkcja"),
            QStringLiteral("Imię ojca"),
            QStringLiteral("Old")};
}

QList<int> MemberRows::widths() const
{
    // The id, the father's name and the age mark are not to be seen.
    return {20, 0, 180, 100, 230, 0, 0};
}

db::Statement MemberRows::statement(const QString& nip, const QList<int>& excluded) const
{
    return unitStatement(
        QStringLiteral("SELECT id,Nazwisko,Imie,Data_urodzenia,Funkcja,Imie_ojca FROM Czlonkowie "
                       "WHERE NIP_ID=:nip"),
        nip, excluded, QStringLiteral(" ORDER BY Nazwisko,Imie"));
}

bool MemberRows::read(const Sql& q, Cells& cells)
{
    // Created on the first row, so the server date is read as loading starts; later rows reuse the
    // same caches.
    if (!m_ages)
        m_ages.emplace(state().Data_serwera, QDate::currentDate().year());
    cells[Id] = q.value(0).toString();
    cells[Name] = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    cells[MemberBirthDate] = q.value(3).toString();
    cells[MemberFunction] = q.value(4).toString();
    cells[Fifth] = q.value(5).toString();
    cells[AgeMark] = m_ages->mark(cells[MemberBirthDate]);
    // The return value marks the row, and foreground turns the mark into red text.
    return cells[AgeMark] == QLatin1String("T");
}

QVariant MemberRows::foreground(bool marked) const
{
    return QBrush(marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

} // namespace picker
