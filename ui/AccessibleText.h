#pragma once

// How screen readers read the program's one-line text fields: line edits (masked ones too), spin boxes
// and date fields. Orca builds the line it speaks from the runs of the field's text attributes; Qt's
// own interfaces answer every offset with an empty run, so Orca reads a filled field one character
// short ("22-33" for "22-335"). The fields answer through interfaces of their own: one run of
// attributes covers the whole text, a date field tells a new date as a new value while the user is
// in it, so that it is read again as typed, and the line of an empty editable combo is called
// "pusty" (Orca reads such a line by its name, which would repeat the combo's label as its value). A
// masked field with nothing typed in it is empty, not the separators of its mask ("-", "---").
namespace accessible {

// Registers the fields' interfaces with Qt's accessibility; once per program, later calls do nothing.
void readFieldsWhole();

} // namespace accessible
