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

enum Column { Id, Nazwisko, Imie, Funkcja, Rodzaj, Wiek, Poczatek_sluzby, Staz, Email, ColumnCount };

// Pictures of the surname cell: the male groups ("Mężczyzna", "Chłopiec") and all others. The
// number is kept in the cell's Qt::UserRole.
inline constexpr int ObrazMeski = 69;
inline constexpr int ObrazZenski = 70;

// The picture number of a group: by its first letter, "M" or "C" male, anything else female.
int obraz(const QString& grupa);
QIcon ikona(int obraz);

// The nine cell texts. The age and the length of service are bare (no "Wiek: " prefix), counted
// by Wiek_w_latach; a date that cannot be read leaves its cell empty.
QStringList texts(const Czlonek& c);

// Rewrites every cell of the row, the alignments and the picture.
void write(QTreeWidgetItem* item, const Czlonek& c);

// Appends a row at the end of the list (ages and dates sort by value).
ListView::Item* append(QTreeWidget* list, const Czlonek& c);

} // namespace MemberRow
