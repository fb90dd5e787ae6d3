#include "Widgets.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>

ClickFilter::ClickFilter(QWidget* target, std::function<void()> onClick, bool consume)
    : QObject(target), m_onClick(std::move(onClick)), m_consume(consume)
{
    target->installEventFilter(this);
}

bool ClickFilter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        m_onClick();
        return m_consume;
    }
    return QObject::eventFilter(watched, e);
}

void setBold(QWidget* widget, bool bold)
{
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

void setFontLook(QWidget* w, bool bold, bool underline)
{
    QFont f = w->font();
    if (f.bold() == bold && f.underline() == underline)
        return;
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
}

bool Object_Exists(const QListWidget* checkList, const QString& text)
{
    if (!checkList)
        return false;
    const QString wanted = text.trimmed();
    for (int i = 0; i < checkList->count(); ++i) {
        if (checkList->item(i)->text().trimmed() == wanted)
            return true;
    }
    return false;
}

namespace {

// The application's kind of style, except that password fields mask with "#" and never show the
// last typed character: desktop themes choose their own mask (often a bullet) and delay.
class HashMaskStyle : public QProxyStyle
{
public:
    HashMaskStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void maskWithHashes(QLineEdit* field)
{
    // One style for every password field, owned by the application.
    static QPointer<HashMaskStyle> style;
    if (!style) {
        style = new HashMaskStyle;
        style->setParent(qApp);
    }
    field->setStyle(style);
    field->setEchoMode(QLineEdit::Password);
}

namespace {

// The caret of a multi-line field in the coordinates of the body of `area`; empty for other fields.
QRect caretIn(const QScrollArea* area, QWidget* field)
{
    QRect caret;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        caret = plain->cursorRect();
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        caret = rich->cursorRect();
    else
        return {};
    auto* scrolled = static_cast<QAbstractScrollArea*>(field);
    return QRect(scrolled->viewport()->mapTo(area->widget(), caret.topLeft()), caret.size());
}

void showFocused(QScrollArea* body, QWidget* field)
{
    if (!field || !body->widget() || !body->widget()->isAncestorOf(field))
        return;
    body->ensureWidgetVisible(field);
    // A field taller than what shows of the body: the caret, with a line below it, is what counts.
    const QRect caret = caretIn(body, field);
    if (!caret.isEmpty())
        body->ensureVisible(caret.center().x(), caret.center().y(), 50, caret.height() * 2);
}

} // namespace

void keepFocusInView(QScrollArea* body)
{
    QObject::connect(qApp, &QApplication::focusChanged, body, [body](QWidget*, QWidget* now) {
        if (!now || !body->widget() || !body->widget()->isAncestorOf(now))
            return;
        showFocused(body, now);
        // Again once the field's own focus handlers have laid it out anew.
        QTimer::singleShot(0, body, [body, field = QPointer<QWidget>(now)] {
            if (field && field->hasFocus())
                showFocused(body, field);
        });
        // Lines typed, or the caret moved, in a multi-line field keep the caret in view.
        if (now->property("keepsCaretInView").toBool())
            return;
        now->setProperty("keepsCaretInView", true);
        const auto follow = [body, field = QPointer<QWidget>(now)] {
            if (field && field->hasFocus())
                showFocused(body, field);
        };
        if (auto* plain = qobject_cast<QPlainTextEdit*>(now))
            QObject::connect(plain, &QPlainTextEdit::cursorPositionChanged, body, follow);
        else if (auto* rich = qobject_cast<QTextEdit*>(now))
            QObject::connect(rich, &QTextEdit::cursorPositionChanged, body, follow);
    });
}

bool focusFirstIn(QWidget* area)
{
    QWidget* const window = area->window();
    const auto reachable = [area](const QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(area);
    };
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w) || !reachable(w))
            continue;
        if (qobject_cast<QRadioButton*>(w)) {
            const QList<QRadioButton*> group =
                w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            for (QRadioButton* radio : group) {
                if (radio->isChecked() && radio->autoExclusive() && reachable(radio)) {
                    w = radio;
                    break;
                }
            }
        }
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
