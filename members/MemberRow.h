#pragma once

#include "MemberStore.h"
#include "PageList.h"

#include <QIcon>
#include <QStringList>

// A row of the members list lista_czlonek, the same whether the page's loader or the member
// editor writes it: the id, then surname, first name, function, kind, age, start of service,
// length of service and e-mail. The surname cell carries the picture of the member's group, and
// the whole row is red for an age the age rule marks.
namespace MemberRow {

enum Column { Id, Surname, FirstName, Function, Kind, Age, ServiceStart, ServiceLength, Email, ColumnCount };

// Pictures of the surname cell (RowLook::icon): the male groups ("Mężczyzna", "Chłopiec") and all
// others.
inline constexpr int MalePicture = 69;
inline constexpr int FemalePicture = 70;

// The picture number of a group: by its first letter, "M" or "C" male, anything else female.
int pictureOf(const QString& group);

// The column captions, the alignments of the age, date and service columns, the pictures of the
// surname column and the id column. The rows go.
void setUp(ListModel* model);

// The nine cell texts. The age and the length of service are bare (no "Wiek: " prefix), counted
// by Wiek_w_latach; a date that cannot be read leaves its cell empty.
QStringList texts(const Czlonek& c);

// Appends the member's row at the end of the list and returns its row.
int append(ListModel* model, const Czlonek& c);
// Rewrites every cell of the row and its look; the row stays where it is.
void write(ListModel* model, int row, const Czlonek& c);

} // namespace MemberRow
