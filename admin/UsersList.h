#pragma once

// The rows of the users list and the strength of a typed password, apart from the users form that
// shows them.

#include "Users.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QTreeWidgetItem;

#include <array>

// How strong a typed password looks. Advisory only: saving never depends on it.
struct PasswordStrength
{
    bool capitals = false; // A-Z
    bool small = false;    // a-z
    bool specials = false; // the printable ASCII signs between the letters and digits
    bool digits = false;   // 0-9
    bool length = false;   // more than seven characters
    int score = 0;         // 20 for each of the above
    QColor colour;         // of the bar
    QString status;        // "BRAK HASŁA" for a blank password
};

PasswordStrength passwordStrength(const QString& password);

// The columns of the users list. The password is never listed, so the column after the unit name is
// the administrator flag.
namespace users_list {

enum Column {
    Id,                  // row caption; hidden
    Name,                // "Nazwa Użytkownika"
    Unit,                // "Gmina / Jednostka OSP"
    Admin,               // "Admin": TAK / NIE
    FirstRight,          // "CZ-Dod" .. "SP-LOCK": the fifteen rights in their fixed order, TAK / NIE
    U = FirstRight + 15, // "U": the kind, R or N
    Blocked,             // "Blok": Blokuj as text; hidden
    MemberDateLock,      // "Cz_Lock_data"; hidden
    EquipmentDateLock,   // "Sp_Lock_Data"; hidden
    Count
};

// How a flag is listed: "TAK" or "NIE".
inline const QString YesText = QStringLiteral("TAK");
inline const QString NoText = QStringLiteral("NIE");
QString yesNo(int flag);

// The rights of a row in their fixed order, and back.
std::array<int, 15> asArray(const users::Rights& r);
users::Rights fromArray(const std::array<int, 15>& a, int memberDateLock, int equipmentDateLock);

// The texts of a user's row in the list.
QStringList row(const users::User& u);

// What the columns from "Admin" to "U" mean, as the window's legend spells their abbreviations out
// ("CZ-Dod": "Członkowie OSP - Dodawanie danych"); empty for the other columns.
QString columnMeaning(int column);
// Gives the header those meanings as tool tips and as the names a screen reader reads.
void nameHeader(QTreeWidgetItem* header);
// Gives the cells of those columns of a written row the names a screen reader reads: each value with
// its column's meaning ("Członkowie OSP - Dodawanie danych: TAK", "Użytkownik/Konto: R-Vandel").
void nameCells(QTreeWidgetItem* row);

// The list draws the administrator flag, the rights and the kind in colour: granted green,
// refused red and bold, anything else blue.
class Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace users_list
