#pragma once

#include <QList>
#include <QString>

#include <typeinfo>

class Page;
class QAction;
class QMainWindow;
class QProgressBar;
class QWidget;

// The main window as the forms of every subsystem see it: the status bar, the stack of pages, the
// options of the task table and the end of the program. The program's main window registers
// itself; while none exists, get() is null.
class Shell
{
public:
    static Shell* get();
    // The main window as the parent of a form, or null while none exists.
    static QWidget* parentWindow();

    virtual QMainWindow* window() = 0;
    // Status bar panels 0-2.
    virtual void setStatus(int panel, const QString& text) = 0;
    // Runs an option of the task table by its number, with the checks of its row.
    virtual void runTask(int option) = 0;
    // Shows a page of the stack.
    virtual void showPage(Page* page) = 0;
    virtual QList<Page*> pages() const = 0;
    // Back to the desktop page.
    virtual void showDesktop() = 0;
    // Back to the desktop as "Idź do Pulpit" goes: the page on screen left, the option list closed,
    // the reminders searched again, the tool bar and the search edits reset, the desktop named in the
    // status bar.
    virtual void returnToDesktop() = 0;
    // The progress bar of long list loads, and the panel that shows it over the pages.
    virtual QProgressBar* progressBar() = 0;
    virtual void showProgressPanel(const QString& caption) = 0;
    virtual void hideProgressPanel() = 0;
    // The hidden dictionaries entry that the about box's producer view reveals.
    virtual QAction* producerAction() = 0;
    // Closes the main window, which ends the program.
    virtual void closeProgram() = 0;

    // The page of exactly this class, built now when the shell builds its pages on first use; null
    // when there is none.
    virtual Page* pageOfType(const std::type_info& type) const;

    // The page of this class, or null.
    template <class T> T* page() const { return static_cast<T*>(pageOfType(typeid(T))); }

protected:
    Shell();
    virtual ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
};
