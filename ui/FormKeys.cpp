#include "FormKeys.h"

#include "ClickLabel.h"
#include "FieldAids.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// focusNextChild() is protected; a pointer to it taken through a derived class calls it on any widget.
struct FocusChain : QWidget
{
    static void next(QWidget* w) { (w->*&FocusChain::focusNextChild)(); }
};

bool isLink(const QWidget* w)
{
    return qobject_cast<const ClickLabel*>(w) && !qobject_cast<const TogglePanel*>(w);
}

// Sets each text area up as it is first polished, so areas a form builds later are covered too.
class TextAreaTabs : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto* text = qobject_cast<QTextEdit*>(watched))
                text->setTabChangesFocus(true);
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                plain->setTabChangesFocus(true);
        }
        return false;
    }
};

} // namespace

FormKeys::FormKeys(QWidget* form, std::function<void()> help)
    : QObject(form), m_form(form), m_help(std::move(help))
{
    form->installEventFilter(this);
}

void FormKeys::tabLeavesTextAreas()
{
    static TextAreaTabs* filter = nullptr;
    if (filter)
        return;
    filter = new TextAreaTabs(qApp);
    qApp->installEventFilter(filter);
}

void FormKeys::walkOnEnter(std::function<bool(QWidget* focused)> walks)
{
    m_walks = std::move(walks);
}

void FormKeys::focusNext(QWidget* form)
{
    FocusChain::next(form);
}

bool FormKeys::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_form || e->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, e);
    if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        if (m_help)
            m_help();
        return true;
    }
    if (m_walks && field_aids::isReturnKey(e) && m_walks(m_form->focusWidget())) {
        // Enter walks the fields: a link on the way is passed over, or the next Enter would follow it.
        const QWidget* const from = m_form->focusWidget();
        do
            focusNext(m_form);
        while (from && isLink(m_form->focusWidget()) && m_form->focusWidget() != from);
        return true;
    }
    return QObject::eventFilter(watched, e);
}
