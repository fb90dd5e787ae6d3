/*
 * Builds the accessible names of inputs from the visible text of the labels that introduce them,
 * and keeps those names in step as labels change. nameOfLabel cleans a label text, nameFromLabel
 * chooses between a label's own accessible name and that cleaned text, and nameBuddy writes the
 * result onto the buddy. nameInputs, relabel and setBuddy call nameBuddy directly. followLabels
 * installs one application-wide filter that renames a window's inputs after it shows or activates,
 * and renames an input again when it takes the focus.
 */
#include "AccessibleNames.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace accessible {

// Worked through: "&Nazwisko *:" loses the '&' in the loop and then " *:" at its end, giving
// "Nazwisko". "* Imię" loses its leading mark, giving "Imię". simplified() then collapses any
// inner runs of whitespace.
QString nameOfLabel(const QString& labelText)
{
    QString name;
    name.reserve(labelText.size());
    for (qsizetype i = 0; i < labelText.size(); ++i) {
        // "&x" marks a mnemonic, "&&" stands for "&".
        if (labelText.at(i) == QLatin1Char('&') && i + 1 < labelText.size()) {
            // Skips the '&' so that the next character is copied unexamined: "A&&B" gives "A&B". A
            // '&' at the very end has nothing after it and is kept.
            ++i;
        }
        name += labelText.at(i);
    }
    // Drops any run of whitespace, '*' and ':' at the end, so "Kwota: *" becomes "Kwota".
    static const QRegularExpression marks(QStringLiteral("[\\s*:]+$"));
    name.remove(marks);
    // A required mark placed before the text goes too.
    static const QRegularExpression leadingMarks(QStringLiteral("^[\\s*]+"));
    name.remove(leadingMarks);
    return name.simplified();
}

QString nameFromLabel(const QLabel* label)
{
    if (!label->accessibleName().isEmpty())
        return label->accessibleName();
    // Rich text gives an empty name, and nameBuddy then leaves the input's name as it stands.
    return label->textFormat() == Qt::RichText ? QString() : nameOfLabel(label->text());
}

namespace {

void nameBuddy(const QLabel* label)
{
    QWidget* input = label->buddy();
    if (!input)
        return;
    const QString name = nameFromLabel(label);
    // An empty name never overwrites a name the input already has.
    if (!name.isEmpty() && input->accessibleName() != name)
        input->setAccessibleName(name);
    // The focus of an editable combo is in its line edit, which a screen reader then names.
    if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->lineEdit() && !name.isEmpty())
        combo->lineEdit()->setAccessibleName(name);
}

class LabelFollower : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) {
            // Once the window's own handlers have run: forms set their labels as they show or activate.
            auto* w = qobject_cast<QWidget*>(watched);
            // The zero-time timer runs after the window's own handlers for this event. With w as
            // the context, the call is dropped if the window is destroyed first.
            if (w && w->isWindow())
                QTimer::singleShot(0, w, [w] { nameInputs(w); });
        } else if (e->type() == QEvent::FocusIn) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && !w->isWindow()) {
                // Scans the whole window for labels whose buddy is the focused widget. A label
                // whose text changed after the window showed therefore still names its input when
                // the user reaches it.
                for (const QLabel* label : w->window()->findChildren<QLabel*>()) {
                    if (label->buddy() == w)
                        nameBuddy(label);
                }
            }
        }
        // The filter only watches: every event goes on to its target.
        return false;
    }
};

} // namespace

void nameInputs(QWidget* root)
{
    for (const QLabel* label : root->findChildren<QLabel*>())
        nameBuddy(label);
    // Qt calls a group inside another by the outer group's title; it is called by its own.
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        // Group titles carry mnemonics and marks like labels, so they are cleaned the same way.
        const QString title = nameOfLabel(group->title());
        if (group->accessibleName().isEmpty() && !title.isEmpty() &&
            qobject_cast<QGroupBox*>(group->parentWidget()))
            group->setAccessibleName(title);
    }
}

void relabel(QLabel* label, const QString& text)
{
    label->setText(text);
    nameBuddy(label);
}

void setBuddy(QLabel* label, QWidget* input)
{
    label->setBuddy(input);
    nameBuddy(label);
}

// Example: a column label "Obliczenia" and a row label "Olej" name that row's field "Obliczenia -
// Olej".
void nameColumn(const QLabel* column, std::initializer_list<std::pair<const QLabel*, QWidget*>> rows)
{
    for (const auto& [row, field] : rows)
        field->setAccessibleName(nameFromLabel(column) + QStringLiteral(" - ") + nameFromLabel(row));
}

void followLabels()
{
    // The static pointer makes repeated calls install nothing more. The filter is parented to the
    // application, which deletes it.
    static LabelFollower* follower = nullptr;
    if (follower)
        return;
    follower = new LabelFollower;
    follower->setParent(qApp);
    qApp->installEventFilter(follower);
}

} // namespace accessible
