#include "Widgets.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleFactory>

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

void keepFocusInView(QScrollArea* body)
{
    QObject::connect(qApp, &QApplication::focusChanged, body, [body](QWidget*, QWidget* now) {
        if (now && body->widget() && body->widget()->isAncestorOf(now))
            body->ensureWidgetVisible(now);
    });
}
