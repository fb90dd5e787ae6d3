#include "FormKeys.h"

#include "AccessibleToggle.h"
#include "ClickLabel.h"
#include "FieldAids.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// focusNextChild() is protected; a pointer to it taken through a derived class calls it on any widget.
struct FocusChain : QWidget
{
    static void next(QWidget* w) { (w->*&FocusChain::focusNextChild)(); }
};

// Return, or Enter of the keypad, without another modifier.
bool isPressKey(const QEvent* e)
{
    return field_aids::isReturnKey(e) &&
           !(static_cast<const QKeyEvent*>(e)->modifiers() & ~Qt::KeypadModifier);
}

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

// Presses the focused button on Return or Enter. A push button that is its dialog's default, or
// becomes it on focus (autoDefault), is pressed by Qt itself.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!isPressKey(e))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || qobject_cast<QCheckBox*>(button) ||
            qobject_cast<QRadioButton*>(button))
            return false;
        if (auto* push = qobject_cast<QPushButton*>(button);
            push && (push->autoDefault() || push->isDefault()))
            return false;
        if (!static_cast<QKeyEvent*>(e)->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

// Down on an editable combo that holds no text opens its list, as Alt+Down does: Qt would put its
// next entry into the field unseen.
class EmptyComboDown : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Down || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            combo = qobject_cast<QComboBox*>(edit->parentWidget());
        if (!combo || !combo->isEditable() || !combo->currentText().isEmpty() || combo->count() == 0 ||
            combo->view()->isVisible())
            return false;
        combo->showPopup();
        return true;
    }
};

// The combo box whose open list `view` is: Qt puts the list in a frame of its own, a child of the combo.
QComboBox* comboOfList(const QAbstractItemView* view)
{
    const QWidget* frame = view->parentWidget();
    auto* combo = frame ? qobject_cast<QComboBox*>(frame->parentWidget()) : nullptr;
    return combo && combo->view() == view ? combo : nullptr;
}

// See FormKeys::openListsTellAndTab.
class OpenListKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::KeyPress)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        QComboBox* combo = view ? comboOfList(view) : nullptr;
        if (!combo)
            return false;
        if (e->type() == QEvent::Show) {
            tellEntries(view);
            return false;
        }
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) ||
            (k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return false;
        // Chosen as Return chooses it (the list's frame takes Return before the list sees it), then
        // the key moves on from the closed combo.
        QKeyEvent choose(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &choose);
        combo->hidePopup();
        const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
        if (QWidget* next = neighbour(combo, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    // The control Tab (or Shift+Tab) reaches from the combo, outside the combo and its list.
    static QWidget* neighbour(QComboBox* combo, bool forward)
    {
        QWidget* w = combo;
        for (;;) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == combo)
                return nullptr;
            if (w->window() == combo->window() && !combo->isAncestorOf(w) &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled())
                return w;
        }
    }

    static void tellEntries(QAbstractItemView* view)
    {
        const char* const Telling = "tellsEntries";
        if (!view->selectionModel() || view->selectionModel()->property(Telling).toBool())
            return;
        view->selectionModel()->setProperty(Telling, true);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                [view](const QModelIndex& at) {
                    if (view->isVisible() && view->hasFocus())
                        accessible::announceCell(view, at, QAccessible::Focus);
                });
    }
};

// See FormKeys::browseBeforeChoosing.
class ComboBrowsing : public QObject
{
public:
    explicit ComboBrowsing(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        m_chosen = combo->currentIndex();
        combo->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this](int index) { m_chosen = index; });
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A combo box being destroyed loses its focus when it is only a QWidget any more.
        if (!qobject_cast<QComboBox*>(watched))
            return false;
        if (e->type() == QEvent::FocusIn && field_aids::entered(e)) {
            m_chosen = m_combo->currentIndex();
        } else if (e->type() == QEvent::FocusOut && field_aids::left(e)) {
            chooseBrowsed();
        } else if (e->type() == QEvent::KeyPress && !m_combo->view()->isVisible()) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (isPressKey(e))
                return chooseBrowsed();
            if (k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
                return false;
            if (typedAhead(k))
                return true;
            if (k->modifiers() & Qt::ShiftModifier)
                return false;
            const int to = browsedTo(k->key());
            if (to == NoMove)
                return false;
            if (to >= 0 && to < m_combo->count())
                m_combo->setCurrentIndex(to);
            return true;
        }
        return false;
    }

private:
    static constexpr int NoMove = -2;

    int browsedTo(int key) const
    {
        const int at = m_combo->currentIndex();
        switch (key) {
        case Qt::Key_Down:
            return at + 1;
        case Qt::Key_Up:
            return at < 0 ? m_combo->count() - 1 : at - 1;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            return 0;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            return m_combo->count() - 1;
        default:
            return NoMove;
        }
    }

    // Letters typed on the closed combo browse to the first entry that begins with them, as Qt's
    // own search does, but choose nothing: the same letter again goes on to the next such entry.
    bool typedAhead(const QKeyEvent* k)
    {
        const QString typed = k->text();
        if (m_combo->isEditable() || typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isSpace())
            return false;
        if (!m_typing.isValid() || m_typing.hasExpired(QApplication::keyboardInputInterval()))
            m_search.clear();
        m_typing.start();
        m_search += typed;
        // One letter pressed again and again walks the entries that begin with it.
        const bool sameLetter = m_search.count(m_search.at(0)) == m_search.size();
        const QString prefix = sameLetter ? m_search.left(1) : m_search;
        const int at = m_combo->currentIndex();
        const int from = sameLetter ? at + 1 : std::max(at, 0);
        for (int i = 0; i < m_combo->count(); ++i) {
            const int row = (from + i) % m_combo->count();
            if (m_combo->itemText(row).startsWith(prefix, Qt::CaseInsensitive)) {
                m_combo->setCurrentIndex(row);
                break;
            }
        }
        return true;
    }

    // True when an entry browsed to was chosen now.
    bool chooseBrowsed()
    {
        const int at = m_combo->currentIndex();
        if (at == m_chosen || at < 0)
            return false;
        m_chosen = at;
        emit m_combo->activated(at);
        emit m_combo->textActivated(m_combo->itemText(at));
        return true;
    }

    QComboBox* m_combo;
    int m_chosen = -1;
    QString m_search;       // the letters typed so far
    QElapsedTimer m_typing; // since the last one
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

void FormKeys::enterPressesButtons()
{
    static EnterPresses* filter = nullptr;
    if (filter)
        return;
    filter = new EnterPresses(qApp);
    qApp->installEventFilter(filter);
}

void FormKeys::downOpensEmptyCombos()
{
    static EmptyComboDown* filter = nullptr;
    if (filter)
        return;
    filter = new EmptyComboDown(qApp);
    qApp->installEventFilter(filter);
}

void FormKeys::openListsTellAndTab()
{
    static OpenListKeys* filter = nullptr;
    if (filter)
        return;
    filter = new OpenListKeys(qApp);
    qApp->installEventFilter(filter);
}

void FormKeys::browseBeforeChoosing(QComboBox* combo)
{
    new ComboBrowsing(combo);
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
