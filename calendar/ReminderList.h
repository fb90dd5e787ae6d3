#pragma once

#include <QString>

class DesktopPage;
class QWidget;

// The desktop's reminder list: the search that fills it, its refresh, and the opening of a row in
// the detail window or, for a calendar note, in the note dialog.
namespace reminders {

// Wires the list, its pop-up menu, its sorting, the refresh after a unit switch and after the
// reminders are switched on.
void attachDesktop(DesktopPage* desktop);

// Rebuilds the list for the active unit and sets the header, status bar and panel. The end state is
// set also when a statement fails; the DbError then reaches the caller.
void Szukaj_przypomnien(DesktopPage* desktop);

// The refresh: searches while connected, with a unit and with reminders on; otherwise nothing.
// A failure is shown as an error message.
void Odwieprzypomnienia1Click(DesktopPage* desktop);

// Opens the selected row; nothing without one.
void przypom_szczClick(DesktopPage* desktop);

// Shows the unit's note of day `date` ("yyyy-MM-dd") in the note dialog, without its delete button.
void openNote(QWidget* owner, const QString& date);

} // namespace reminders

namespace reminders {

// Opens member `id` of the active unit in the member editor as the reminder windows do: the members
// rights first, no list row to rewrite, "Staż: " before the service. True when the editor was shown.
bool openMember(QWidget* owner, int id);
// Opens equipment item `id` in the equipment editor with the equipment rights and no list row. True
// when the editor was shown.
bool openEquipment(QWidget* owner, int id);

} // namespace reminders
