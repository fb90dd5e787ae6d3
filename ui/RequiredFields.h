#pragma once

#include <QList>
#include <QString>

class QWidget;

// The fields a form paints red when they must be filled in before it saves.
namespace required {

// The fields of `window` whose background is painted red, in the order Tab reaches them.
QList<QWidget*> redFields(QWidget* window);
// A field's name as its label gives it, without the mark of a required field.
QString fieldName(QWidget* field);

// Warns that the fields painted red must not be empty, naming them, and puts the focus on the first
// of them (on its page where it stands on one the window does not show).
void warnEmpty(QWidget* window);

} // namespace required
