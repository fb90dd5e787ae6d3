#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QLabel;
class QWidget;

// Screen readers call an input by its accessible name: every input that a label introduces (the
// label's buddy) is named by that label's visible text, without the mandatory mark "*", the closing
// ":" and the keyboard mnemonic.
namespace accessible {

QString nameOfLabel(const QString& labelText);
// The name a label gives its input: the label's own accessible name where it has one (a label whose
// text repeats in its window says there which one it is: "Sekretarz komisji rewizyjnej" beside
// "Sekretarz"), else the name of its text.
QString nameFromLabel(const QLabel* label);

// Names the inputs of every label under `root` that has a buddy, and each group inside another group
// by its own title.
void nameInputs(QWidget* root);

// A label's new text, and the name its input takes from it. Forms that relabel an input while they
// are shown go through here, so that a screen reader hears the label on screen, not an earlier one.
void relabel(QLabel* label, const QString& text);
// The label introduces `input` from now on; the input takes the label's name.
void setBuddy(QLabel* label, QWidget* input);

// The fields of a column of a table of labelled rows, which have no labels of their own (the litres
// worked out for each row under the heading "Obliczenia"): each named "<column> - <row>" by the
// label of its column and that of its row, given as {row label, field} pairs.
void nameColumn(const QLabel* column, std::initializer_list<std::pair<const QLabel*, QWidget*>> rows);

// Keeps the names current in every window of the program: each window as it is shown, and an
// input again when it takes the focus (forms change their labels' texts after showing).
void followLabels();

} // namespace accessible
