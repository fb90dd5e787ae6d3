#pragma once

#include "Shell.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>

class PageList;
class QFrame;
class QLabel;

namespace bench {

// The main window of a page benchmark: it gives the page what the program's shell gives it (the
// status bar, the progress panel over the page, painted at once) and reaches the benchmark's
// database on the test server through a settings file of its own.
class ShellWindow : public QMainWindow, public Shell
{
public:
    // Points the program at `database` and starts from a fresh working state.
    explicit ShellWindow(const QString& database);

    // Shows `page` as the window's content, connects to the database and makes `nip` the active
    // unit; the window is then idle, as before the user's first click.
    void start(Page* page, const QString& nip);

    struct Timing
    {
        qint64 filled = -1;  // ns until the model handed the list its rows
        qint64 painted = -1; // ns until the list had laid them out and painted them once
    };
    // Runs `load` and times it. The model's last reset of a load hands the view all its rows; until
    // then the view shows none. Painting the list at once there is what the event loop does next.
    static Timing timeLoad(PageList* list, const std::function<void()>& load);

    // --- Shell ---
    QMainWindow* window() override { return this; }
    void setStatus(int, const QString&) override {}
    void runTask(int) override {}
    void showPage(Page*) override {}
    QList<Page*> pages() const override { return {m_page}; }
    void showDesktop() override {}
    void returnToDesktop() override {}
    QProgressBar* progressBar() override { return m_bar; }
    void showProgressPanel(const QString& caption) override;
    void hideProgressPanel() override;
    QAction* producerAction() override { return nullptr; }
    void closeProgram() override { close(); }

private:
    QTemporaryDir m_home;
    Page* m_page = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_caption = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace bench
