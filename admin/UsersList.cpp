/*
 * Turns users into list rows, names the list's columns for tool tips and screen readers, draws
 * flag cells in colour, and grades typed passwords. The function row builds a user's texts in the
 * order of the Column enum, using asArray for the fifteen rights, and fromArray reverses that
 * order. nameCells and the Delegate then work on a row already written with those texts.
 */
#include "UsersList.h"

#include "Colours.h"
#include "Helpers.h"

#include <QTreeWidgetItem>

using namespace colours;

// Grades the password by which character classes it contains, plus its length, at 20 points each.
// Characters outside the classes, such as Polish letters or spaces, count only toward length.
// Example: "Abc1" sets capitals, small and digits but not length (four characters), so it scores
// 60 and reads ŚREDNIE HASŁO.
PasswordStrength passwordStrength(const QString& password)
{
    PasswordStrength s;
    // A blank or whitespace-only password keeps every flag false and a score of 0. The same test
    // below, not the score, gives it its own verdict.
    if (!password.trimmed().isEmpty()) {
        for (const QChar ch : password) {
            const char16_t c = ch.unicode();
            if (c >= 65 && c <= 90)
                s.capitals = true;
            else if (c >= 97 && c <= 122)
                s.small = true;
            else if (c >= 48 && c <= 57)
                s.digits = true;
            else if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96))
                s.specials = true;
        }
        s.length = password.size() > 7;
        for (bool on : {s.capitals, s.small, s.specials, s.digits, s.length})
            s.score += on ? 20 : 0;
    }
    if (password.trimmed().isEmpty()) {
        s.colour = Red;
        s.status = QStringLiteral("BRAK HASŁA");
    } else if (s.score <= 20) {
        s.colour = Red;
        s.status = QStringLiteral("BARDZO SŁABE HASŁO");
    } else if (s.score <= 40) {
        s.colour = QColor(255, 128, 0);
        s.status = QStringLiteral("SŁABE HASŁO");
    } else if (s.score <= 60) {
        s.colour = QColor(128, 128, 255);
        s.status = QStringLiteral("ŚREDNIE HASŁO");
    } else if (s.score <= 80) {
        s.colour = QColor(163, 209, 209);
        s.status = QStringLiteral("SILNE HASŁO");
    } else {
        s.colour = Lime;
        s.status = QStringLiteral("BARDZO SILNE HASŁO");
    }
    return s;
}

namespace users_list {

void Delegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Styling starts at the Admin column and includes the hidden trailing columns. A kind such as
    // R is neither TAK nor NIE, so it is drawn blue.
    if (index.column() < Admin)
        return;
    option->displayAlignment = Qt::AlignCenter;
    const QString text = index.data().toString();
    option->palette.setColor(QPalette::Text, text == YesText ? Green : (text == NoText ? Red : Blue));
    if (text == NoText)
        option->font.setBold(true);
}

namespace {

// The legend's words for the parts of a right's caption: area, then right.
const std::array<QString, 3> AreaMeanings = {QStringLiteral("Członkowie OSP"),
                                             QStringLiteral("Akcje - wyjazdy"), QStringLiteral("Sprzęt")};
const std::array<QString, 5> RightMeanings = {
    QStringLiteral("Dodawanie danych"), QStringLiteral("Edycja danych"), QStringLiteral("Usuwanie danych"),
    QStringLiteral("Dane tylko do doczytu"), QStringLiteral("Dostęp zablokowany")};
const QString KindMeaning = QStringLiteral("Użytkownik/Konto");

} // namespace

QString columnMeaning(int column)
{
    if (column == Admin)
        return QStringLiteral("Wbudowane konto Administratora");
    if (column == U)
        return KindMeaning;
    if (column < FirstRight || column >= U)
        return {};
    // Example: column FirstRight + 7 gives right 7, area 7 / 5 = 1 ("Akcje - wyjazdy") and right 7
    // % 5 = 2 ("Usuwanie danych"). This relies on the rights keeping asArray's order.
    const int right = column - FirstRight;
    return AreaMeanings.at(right / 5) + QStringLiteral(" - ") + RightMeanings.at(right % 5);
}

void nameHeader(QTreeWidgetItem* header)
{
    for (int c = Admin; c <= U; ++c) {
        header->setToolTip(c, columnMeaning(c));
        header->setData(c, Qt::AccessibleTextRole, columnMeaning(c));
    }
}

void nameCells(QTreeWidgetItem* row)
{
    for (int c = Admin; c <= U; ++c) {
        QString value = row->text(c);
        // The R and N expansion goes only into the screen-reader text; the visible cell keeps the
        // letter.
        if (c == U && value == QLatin1String("R"))
            value = QStringLiteral("R-Vandel");
        else if (c == U && value == QLatin1String("N"))
            value = QStringLiteral("N-Lumenta");
        row->setData(c, Qt::AccessibleTextRole, columnMeaning(c) + QStringLiteral(": ") + value);
    }
}

QString yesNo(int flag)
{
    return flag != 0 ? YesText : NoText;
}

std::array<int, 15> asArray(const users::Rights& r)
{
    // The rights go in a fixed order: members, actions, then equipment, each as Add, Edt, Del, RO,
    // LOCK. fromArray and columnMeaning depend on this same order.
    return {r.Cz_Add, r.Cz_Edt,  r.Cz_Del, r.Cz_RO,  r.Cz_LOCK, r.Ak_Add, r.Ak_Edt, r.Ak_Del,
            r.Ak_RO,  r.Ak_LOCK, r.Sp_Add, r.Sp_Edt, r.Sp_Del,  r.Sp_RO,  r.Sp_LOCK};
}

users::Rights fromArray(const std::array<int, 15>& a, int memberDateLock, int equipmentDateLock)
{
    users::Rights r;
    r.Cz_Add = a[0], r.Cz_Edt = a[1], r.Cz_Del = a[2], r.Cz_RO = a[3], r.Cz_LOCK = a[4];
    r.Ak_Add = a[5], r.Ak_Edt = a[6], r.Ak_Del = a[7], r.Ak_RO = a[8], r.Ak_LOCK = a[9];
    r.Sp_Add = a[10], r.Sp_Edt = a[11], r.Sp_Del = a[12], r.Sp_RO = a[13], r.Sp_LOCK = a[14];
    r.Cz_Lock_Data = memberDateLock;
    r.Sp_Lock_Data = equipmentDateLock;
    return r;
}

QStringList row(const users::User& u)
{
    // Produces 4 + 15 + 4 = 23 texts, one per Column before Count. The U column holds User_Wersja,
    // and the date locks are written as numbers.
    QStringList row{QString::number(u.id), Popraw_polskie_znaki(u.Nazwa),
                    Popraw_polskie_znaki(u.Jednostka_OSP), yesNo(u.Czy_admin)};
    for (int flag : asArray(u.rights))
        row.append(yesNo(flag));
    row << u.User_Wersja << QString::number(u.Blokuj) << QString::number(u.rights.Cz_Lock_Data)
        << QString::number(u.rights.Sp_Lock_Data);
    return row;
}

} // namespace users_list
