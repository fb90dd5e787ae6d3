#include "ImprimoCore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>
#include <utility>

// The preview used by keys and heard by screen readers.

namespace imprimo {

namespace {

// The tool bar's action whose text Qt gives as `source`, as the tool bar shows it (translated).
QAction* previewAction(const QToolBar* bar, const char* source)
{
    const QString text = QPrintPreviewDialog::tr(source);
    for (QAction* action : bar->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The control of the tool bar a key reaches for `action`: its button, or the field of a widget it holds.
QWidget* reachedFor(const QToolBar* bar, QAction* action)
{
    QWidget* w = bar->widgetForAction(action);
    if (!w || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))
        return w;
    return w->findChild<QLineEdit*>();
}

const char* const ZoomField = "imprimoZoom";

// The zoom field heard by its name, its percentage as its value: Qt's own interface of an editable
// combo answers the name with the text on Linux.
class AccessibleZoom : public QAccessibleWidget
{
public:
    explicit AccessibleZoom(QComboBox* zoom) : QAccessibleWidget(zoom, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        return s;
    }
};

QAccessibleInterface* zoomInterface(const QString&, QObject* object)
{
    auto* zoom = qobject_cast<QComboBox*>(object);
    return zoom && zoom->property(ZoomField).toBool() ? new AccessibleZoom(zoom) : nullptr;
}

const char* const PageNote = "imprimoPageNote";         // the page last named
const char* const PageNoteText = "imprimoPageNoteText"; // what the notification says

// The notification of the page reached: a small object of the window that sighted users never see,
// heard as the program's own, as a notification of the desktop is.
class AccessiblePageNote : public QAccessibleWidget
{
public:
    explicit AccessiblePageNote(QWidget* note) : QAccessibleWidget(note, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->property(PageNoteText).toString();
        return QAccessibleWidget::text(t);
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface* pageNoteInterface(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->objectName() == QLatin1String(PageNote))
        return new AccessiblePageNote(static_cast<QWidget*>(object));
    return nullptr;
}

// Tells `text` by the notification `note` of the window.
void tell(QWidget* note, const QString& text)
{
    note->setProperty(PageNoteText, text);
    if (note->isHidden()) {
        note->show(); // which tells it
        return;
    }
    QAccessibleEvent event(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

// The zoom as the zoom field shows it ("150.0%"), written as Polish writes a percentage: "150%",
// "87,3%".
QString zoomText(const QComboBox* zoom)
{
    QString shown = zoom->currentText().trimmed();
    shown.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = shown.toDouble(&ok);
    if (!ok)
        return zoom->currentText();
    QLocale polish(QLocale::Polish);
    polish.setNumberOptions(QLocale::OmitGroupSeparator);
    return polish.toString(percent, 'f', QLocale::FloatingPointShortest) + QLatin1Char('%');
}

// Return and Enter press a tool button of the preview that has the focus, as Space does.
class PressOnEnter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        button->click();
        return true;
    }
};

} // namespace

void Preview::useByKeys()
{
    auto* bar = m_dialog.findChild<QToolBar*>();
    auto* pages = m_dialog.findChild<QPrintPreviewWidget*>();
    m_pages = pages ? pages->findChild<QGraphicsView*>() : nullptr;
    if (!bar || !pages || !m_pages)
        return;
    // The usual keys of a document viewer; in the page and zoom fields Home and End stay the fields'.
    const std::initializer_list<std::pair<const char*, QList<QKeySequence>>> keys = {
        {"Print", {QKeySequence::Print}},    {"Next page", {Qt::Key_PageDown}},
        {"Previous page", {Qt::Key_PageUp}}, {"First page", {Qt::Key_Home}},
        {"Last page", {Qt::Key_End}},
    };
    for (const auto& [source, sequences] : keys) {
        if (QAction* action = previewAction(bar, source))
            action->setShortcuts(sequences);
    }
    // The zoom acts from its buttons' clicks (which repeat while held), not from its actions.
    const std::initializer_list<std::pair<const char*, QList<QKeySequence>>> zooms = {
        {"Zoom in", {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
        {"Zoom out", {QKeySequence::ZoomOut}},
    };
    for (const auto& [source, sequences] : zooms) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(previewAction(bar, source)));
        for (const QKeySequence& sequence : sequences) {
            if (button)
                QObject::connect(new QShortcut(sequence, &m_dialog), &QShortcut::activated, button,
                                 &QToolButton::click);
        }
    }
    // Tab goes from the pages through the tool bar in its order; its buttons take the focus.
    QLineEdit* pageLine = nullptr;
    QComboBox* zoomField = nullptr;
    auto* enter = new PressOnEnter(&m_dialog);
    QWidget* previous = m_pages;
    for (QAction* action : bar->actions()) {
        QWidget* control = reachedFor(bar, action);
        if (!control)
            continue;
        if (auto* button = qobject_cast<QToolButton*>(control)) {
            button->setFocusPolicy(Qt::TabFocus);
            button->installEventFilter(enter);
        }
        if (auto* zoom = qobject_cast<QComboBox*>(control)) {
            static const bool heard = (QAccessible::installFactory(zoomInterface), true);
            Q_UNUSED(heard);
            zoomField = zoom;
            zoom->setProperty(ZoomField, true);
            // Qt made the field's interface as it filled the field; it is made anew.
            if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(zoom))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            zoom->setAccessibleName(QStringLiteral("Powiększenie"));
            // The field a screen reader meets is the combo's line, where the focus is.
            if (zoom->lineEdit())
                zoom->lineEdit()->setAccessibleName(zoom->accessibleName());
        }
        if (auto* page = qobject_cast<QLineEdit*>(control)) {
            pageLine = page;
            page->setAccessibleName(QStringLiteral("Numer strony"));
        }
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // The window opens on its pages, called by the page shown, which a screen reader hears again as
    // the keys turn the pages.
    m_pages->setFocusPolicy(Qt::StrongFocus);
    m_pages->setFocus();
    // A screen reader passes over a new name of the pages it is on: the page reached is told as a
    // notification of the window, as the program tells the outcome of a key.
    static const bool told = (QAccessible::installFactory(pageNoteInterface), true);
    Q_UNUSED(told);
    auto* note = new QWidget(&m_dialog);
    note->setObjectName(QString::fromLatin1(PageNote));
    note->setFocusPolicy(Qt::NoFocus);
    note->setGeometry(0, 0, 0, 0);
    // Shown with the first page turned, so that the window does not open on an empty notification.
    note->hide();
    const auto namePages = [this, pages, note] {
        const int page = pages->currentPage();
        const QString where = QStringLiteral("strona %1 z %2").arg(page).arg(pages->pageCount());
        const QString name = QStringLiteral("Podgląd wydruku, ") + where;
        if (m_pages && m_pages->accessibleName() != name)
            m_pages->setAccessibleName(name);
        // What the page says, read after its name: the text drawn on it, in the order drawn.
        const QString text = m_texts.value(page - 1);
        if (m_pages && m_pages->accessibleDescription() != text)
            m_pages->setAccessibleDescription(text);
        // Told as the page turns, not as the pages are counted while they are laid out.
        const QVariant before = note->property(PageNote);
        note->setProperty(PageNote, page);
        if (!before.isValid() || before.toInt() == page || !m_dialog.isVisible())
            return;
        tell(note, text.isEmpty() ? where : where + QStringLiteral(": ") + text);
    };
    // The tool bar turns the pages without telling; scrolling to another page tells it.
    QObject::connect(pages, &QPrintPreviewWidget::previewChanged, m_pages, namePages, Qt::QueuedConnection);
    for (const char* turn : {"Next page", "Previous page", "First page", "Last page"}) {
        if (QAction* action = previewAction(bar, turn))
            QObject::connect(action, &QAction::triggered, m_pages, namePages, Qt::QueuedConnection);
    }
    if (pageLine)
        QObject::connect(pageLine, &QLineEdit::editingFinished, m_pages, namePages, Qt::QueuedConnection);
    // The zoom a key or a button set is told once, as the zoom field shows it when it has settled: a
    // fitted page is fitted again as the scroll bars it no longer needs go. "Powiększenie: 150%".
    if (!zoomField)
        return;
    auto* settled = new QTimer(zoomField);
    settled->setSingleShot(true);
    settled->setInterval(150);
    QObject::connect(settled, &QTimer::timeout, note, [zoomField, note] {
        tell(note, zoomField->accessibleName() + QStringLiteral(": ") + zoomText(zoomField));
    });
    const auto asked = [settled] { settled->start(); };
    for (const char* source : {"Zoom in", "Zoom out"}) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(previewAction(bar, source))))
            QObject::connect(button, &QToolButton::clicked, settled, asked);
    }
    for (const char* source : {"Fit width", "Fit page"}) {
        if (QAction* action = previewAction(bar, source))
            QObject::connect(action, &QAction::triggered, settled, asked);
    }
    if (zoomField->lineEdit())
        QObject::connect(zoomField->lineEdit(), &QLineEdit::textChanged, settled, [settled] {
            if (settled->isActive())
                settled->start();
        });
}

} // namespace imprimo
