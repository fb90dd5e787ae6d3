/*
 * Helpers that drive Qt widgets through QTest as a user would, waiting with QTest::qWaitFor until
 * the event a step caused has arrived. focus builds on activate and leave on focus, so every focus
 * change first makes the field's top-level window active. NextModal and ModalCloser poll
 * QApplication::activeModalWidget every 5 ms from a QTimer, which fires only while an event loop
 * runs, such as the one a modal exec or a qWaitFor spins.
 */
#include "GuiDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace gui {

bool activate(QWidget* window, int timeout)
{
    // Activation belongs to the top-level window, so a child widget is replaced by its window; a
    // window that is already active returns at once without waiting.
    window = window->window();
    if (QApplication::activeWindow() == window)
        return true;
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, timeout);
}

bool focus(QWidget* field, int timeout)
{
    if (!activate(field, timeout))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([field] { return field->hasFocus(); }, timeout);
}

bool leave(QWidget* field, QWidget* next, int timeout)
{
    if (!focus(field, timeout))
        return false;
    return focus(next, timeout);
}

void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->clear();
    // Letters beyond ASCII (the Polish ones) have no key code: they go in as the text of a key.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void type(const QObject* root, const QString& name, const QString& text)
{
    type(child<QLineEdit>(root, name), text);
}

void click(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->click();
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void click(const QObject* root, const QString& name)
{
    // An action of this name wins over a widget of the same name; when there is no action, child
    // ends the program unless exactly one widget has the name.
    if (auto* action = root->findChild<QAction*>(name)) {
        action->trigger();
        return;
    }
    click(child<QWidget>(root, name));
}

QStringList rows(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (column >= 0) {
            texts << item->text(column);
            continue;
        }
        QStringList cells;
        for (int c = 0; c < item->columnCount(); ++c)
            cells << item->text(c);
        // Example: an item with the cells "Kowalski" and "12" gives "Kowalski 12".
        texts << cells.join(QLatin1Char(' '));
    }
    return texts;
}

NextModal::NextModal(std::function<bool(QWidget*)> act)
{
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_shown || !modal || !modal->isVisible())
            return;
        // Set before act runs, because the timer keeps firing in any event loop act spins (a
        // nested modal, a qWaitFor), and this flag makes those ticks return at once.
        m_shown = true;
        if (!act(modal)) {
            m_shown = false; // another window: wait for ours
            return;
        }
        m_poll.stop();
        // The window may have been closed and deleted by `act`; look it up again.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog == modal) {
            dialog->reject();
            // An editor holding typing stays after its question; the test is done with it.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        }
    });
    m_poll.start();
}

NextModal::~NextModal() = default;

ModalCloser::ModalCloser(const QStringList& leaveAlone)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this, leaveAlone] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || leaveAlone.contains(modal->objectName()))
            return;
        // Each closed window adds one entry to classes and captions but adds to groups only when
        // it has the ktora_grupa property, so groups may be shorter and need not line up with the
        // other two lists.
        classes << QString::fromLatin1(modal->metaObject()->className());
        captions << modal->windowTitle();
        if (const QVariant group = modal->property("ktora_grupa"); group.isValid())
            groups << group.toString();
        // done bypasses reject, so none of the dialog's own cancel handling runs; a modal widget
        // that is not a QDialog is only hidden.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    });
    m_timer.start();
}

ModalCloser::~ModalCloser() = default;

} // namespace gui

#include "PageList.h"

namespace gui {

QStringList rowTexts(const PageList* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->text(row, column).toString();
    return texts;
}

// Example: rows ("A","1") and ("B","2") give {"A","B"} for column 0 and {"A 1","B 2"} for -1.
QStringList rows(const PageList* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << (column >= 0 ? list->text(row, column).toString()
                              : rowTexts(list, row).join(QLatin1Char(' ')));
    return texts;
}

} // namespace gui
