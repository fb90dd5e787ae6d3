#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QListWidget;
class QScrollArea;
class QWidget;

// Calls a function on a left click of a widget that has no click of its own. `consume` keeps the
// click from the widget.
class ClickFilter : public QObject
{
public:
    ClickFilter(QWidget* target, std::function<void()> onClick, bool consume = true);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<void()> m_onClick;
    bool m_consume;
};

// Bold or normal caption font of a widget.
void setBold(QWidget* widget, bool bold);
// Bold and underlined or not; the font is left alone when it already looks so.
void setFontLook(QWidget* w, bool bold, bool underline);

// True when an item of the list, trimmed, equals the trimmed text (case-sensitive).
bool Object_Exists(const QListWidget* checkList, const QString& text);

// Puts a password field into password mode with "#" for each typed character, shown at once,
// whatever the desktop's style and theme would draw. Call it where the field is made; a style sheet
// set on the field later keeps the mask.
void maskWithHashes(QLineEdit* field);

// Scrolls the body of a form that is taller than the screen to the field that takes the focus, however
// it came there (Tab, Enter to the next field, a click, a message pointing at the field), and to the
// caret of a multi-line field as lines are typed into it.
void keepFocusInView(QScrollArea* body);

// Gives the focus to the first control of `area` that Tab reaches (of a group of radio buttons, the
// checked one), as when a wizard's page comes into view. False when the area has none.
bool focusFirstIn(QWidget* area);
