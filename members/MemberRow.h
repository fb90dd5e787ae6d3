#pragma once

#include "ListView.h"
#include "MemberStore.h"

#include <QIcon>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// A row of the members list lista_czlonek, the same whether the page's loader or the member
// editor writes it: the id, then surname, first name, function, kind, age, start of service,
// length of service and e-mail. The surname cell carries the picture of the member's group.
namespace MemberRow {

enum Column { Id, Surname, FirstName, Function, Kind, Age, ServiceStart, ServiceLength, Email, ColumnCount };

// Pictures of the surname cell: the male groups ("Mężczyzna", "Chłopiec") and all others. The
// number is kept in the cell's Qt::UserRole.
inline constexpr int MalePicture = 69;
inline constexpr int FemalePicture = 70;

// The picture number of a group: by its first letter, "M" or "C" male, anything else female.
int pictureOf(const QString& group);
QIcon pictureIcon(int picture);

// The nine cell texts. The age and the length of service are bare (no "Wiek: " prefix), counted
// by Wiek_w_latach; a date that cannot be read leaves its cell empty.
QStringList texts(const Czlonek& c);

// A row of the list. It keeps its nine texts itself, and what is the same in every row or follows
// from one number is answered by data() instead of being stored per cell: the alignments of the
// age, date and service columns, the picture of the surname cell (from its number) and the red
// text of a row (a flag). A list of thousands of rows then fills and clears with a few
// allocations per row; every role reads as it would from a row that stores it per cell.
class Item : public ListView::Item
{
public:
    Item() : ListView::Item(QStringList()) {}
    explicit Item(const QStringList& texts);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // The text of a cell without a copy into a QVariant and back.
    const QString& cellText(int column) const { return m_texts[column]; }
    void setCellText(int column, const QString& text) { m_texts[column] = text; }

    // The picture number of the surname cell (MalePicture or FemalePicture), 0 for none.
    void setPicture(int number);
    // The text of every cell red, or the list's text colour.
    void setRed(bool red);
    bool isRed() const { return m_red; }

private:
    QString m_texts[ColumnCount];
    int m_picture = 0;
    bool m_red = false;
};

// The alignment of a column's cells.
Qt::Alignment alignment(int column);

// Rewrites every cell of the row, the alignments and the picture.
void write(QTreeWidgetItem* item, const Czlonek& c);

// Appends a row at the end of the list (ages and dates sort by value).
ListView::Item* append(QTreeWidget* list, const Czlonek& c);

} // namespace MemberRow
