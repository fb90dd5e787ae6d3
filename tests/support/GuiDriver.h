#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTreeWidget;

// Drives the real windows as a user would: finds a control by its name, types, clicks, and acts on
// the modal window that the next step opens.
namespace gui {

// The child of `root` with this objectName and type; a missing control ends the test program with
// its name, since every later step would fail for the same reason, and so does a name that two
// controls of that type share, since the test might drive the wrong one.
template <class T = QWidget> T* child(const QObject* root, const QString& name)
{
    const QList<T*> found = root->findChildren<T*>(name);
    if (found.isEmpty())
        qFatal("no control %s of the expected type under %s", qPrintable(name),
               qPrintable(root->objectName()));
    if (found.size() > 1)
        qFatal("%lld controls named %s under %s", qlonglong(found.size()), qPrintable(name),
               qPrintable(root->objectName()));
    return found.first();
}
template <class T = QWidget, class R> T* child(const std::unique_ptr<R>& root, const QString& name)
{
    return child<T>(root.get(), name);
}

// Makes `window` the application's active window and waits until it is: only then does a focus
// change inside it send the focus events that fields act on when they are left. Waiting for the
// platform window alone is not enough: a dialog counts as active while its owner is, before the
// activation reaches it. False when it does not become active within `timeout` milliseconds.
bool activate(QWidget* window, int timeout = 5000);

// Gives `field` the focus, its window made active first, and waits until the focus is there.
bool focus(QWidget* field, int timeout = 5000);

// Leaves `field` for `next`, as a click into another field does, and waits until the focus has
// moved: the field has then seen its focus-out. False when the focus did not move.
bool leave(QWidget* field, QWidget* next, int timeout = 5000);

// Types into an edit key by key (masks and change signals see the keys), after emptying it.
void type(QLineEdit* edit, const QString& text);
void type(const QObject* root, const QString& name, const QString& text);

// A button is pressed, an action triggered, any other widget clicked in its middle.
void click(QWidget* widget);
void click(const QObject* root, const QString& name);

// The texts of a column of a list, or of whole rows joined by blanks when `column` is -1.
QStringList rows(const QTreeWidget* list, int column = -1);

// Acts on the next modal window of class T as soon as it shows. Create it just before the step that
// opens the window; unless `act` closed the window, it is rejected afterwards so that the step
// returns. shown() tells whether it came.
class NextModal
{
public:
    template <class T> static std::unique_ptr<NextModal> of(std::function<void(T*)> act)
    {
        return std::unique_ptr<NextModal>(new NextModal([act](QWidget* w) {
            if (T* t = qobject_cast<T*>(w)) {
                act(t);
                return true;
            }
            return false;
        }));
    }
    ~NextModal();
    bool shown() const { return m_shown; }

private:
    explicit NextModal(std::function<bool(QWidget*)> act);
    QTimer m_poll;
    bool m_shown = false;
};

// Runs `open`, which shows a modal T, and hands the window to `act` while it is shown. True when it
// was shown.
template <class T> bool whileShown(const std::function<void()>& open, std::function<void(T*)> act)
{
    auto next = NextModal::of<T>(std::move(act));
    open();
    return next->shown();
}

// As whileShown, with the window made the active one first (what focus and key tests need); a
// window that does not become active fails the test.
template <class T> bool whileActive(const std::function<void()>& open, const std::function<void(T*)>& act)
{
    return whileShown<T>(open, [&act](T* w) {
        if (activate(w))
            act(w);
        else
            QTest::qFail("the window did not become the active one", __FILE__, __LINE__);
    });
}

// Closes every modal dialog that opens while it lives (without the dialog's own cancel questions),
// except those whose objectName is listed, remembering the class, caption and settings group of
// each.
class ModalCloser
{
public:
    explicit ModalCloser(const QStringList& leaveAlone = {});
    ~ModalCloser();

    QStringList classes, captions, groups;

private:
    QTimer m_timer;
};

} // namespace gui

class PageList;

namespace gui {

// The texts of a row of a page list, column by column.
QStringList rowTexts(const PageList* list, int row);
// The texts of a column of a page list, or of whole rows joined by blanks when `column` is -1.
QStringList rows(const PageList* list, int column = -1);

} // namespace gui
