#pragma once

#include "PageStack.h"
#include "Shell.h"

#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>

class CountTeller;
class DbError;
class QLabel;
class QProgressBar;
class ActionsPage;
class DesktopPage;
class LogPage;
class NewsPage;
class MembersPage;
class StartupPage;
class UpdateNotice;
namespace tasks {
struct Task;
}
namespace Ui {
class TForm1;
}

// The main window: menus, tool bar, side panel, header, status bar and the stack of pages, and the
// start-up sequence. The working state it shows lives in state().
class TForm1 : public QMainWindow, public Shell
{
    Q_OBJECT
public:
    // The program builds the pages its first screen does not show on first use, or else once the
    // window is on screen; a window made all at once has them from the start.
    enum class Pages { AllAtOnce, OnFirstUse };
    explicit TForm1(QWidget* parent = nullptr, Pages pages = Pages::AllAtOnce);
    ~TForm1() override;

    StartupPage* m_startup = nullptr;
    // The other pages are built on first use.
    PageOnFirstUse<DesktopPage> desktop{this};
    PageOnFirstUse<MembersPage> members{this};
    PageOnFirstUse<ActionsPage> actions{this};
    PageOnFirstUse<LogPage> logs{this};
    PageOnFirstUse<NewsPage> news{this};
    // The update check: its worker, notice, watchdog and the updater.
    UpdateNotice* updates = nullptr;

    // --- start-up ---
    // Shows the window as the program starts: maximised on its screen, never larger than the
    // screen's working area, before the login as after it.
    void showAtStart();
    static QString Bledna_SysData(const QString& shortDateText);
    void FormActivate();
    void Timer1Timer();
    void Zamknij1Click();
    bool Polaczenie_do_bazy_JET();
    bool Polaczenie_do_MySQL();
    void Ladowanie_danych();
    void Wstaw_Head_ID();
    void Laduj_Lista_Archiwow(const QString& nip);
    void Odczyt_Ustawien();

    void Oprogramie1Click();
    void ustawieniaClick();
    void Ustawienia1Click();
    // Opens the settings form with a group blinking ("2" reminders, "3" mail, "4" start-up).
    void openSettings(const QString& group);

    // --- navigation and task dispatch (Navigation.cpp) ---
    void p1Click();
    void p2Click();
    void p3Click();
    void p4Click();
    void P5Click();
    void P7Click();
    void Panel_wszClick();
    void Zaladuj_Liste_menu(int group);
    void lista_menuClick();
    void lista_menuKeyPress(int key);
    void Wykonaj_zadanie(int option);
    void PC1Change(int page);
    void Pomoc2Click();
    void Cofnij_Pulpit1Click();
    void raportyClick();
    void sprzetClick();
    void wynajem_saliClick();
    void et_OSPClick();
    void StatusBar1DblClick();
    void Panel4Click();
    void zmien_jednostkeClick();
    void JednostkaOSP1Click();
    void n_UserClick();
    void Order_UsersClick();
    void change_passClick();
    void UnLog_MeClick();

    // --- Shell ---
    QMainWindow* window() override { return this; }
    void setStatus(int panel, const QString& text) override;
    void runTask(int option) override { Wykonaj_zadanie(option); }
    void showPage(Page* page) override;
    void showDesktop() override;
    void returnToDesktop() override { Cofnij_Pulpit1Click(); }
    // The pages built so far.
    QList<Page*> pages() const override;
    Page* pageOfType(const std::type_info& type) const override;
    QProgressBar* progressBar() override;
    void showProgressPanel(const QString& caption) override;
    void hideProgressPanel() override;
    QAction* producerAction() override;
    void closeProgram() override { close(); }

    // Status bar panels 0-2.
    QLabel* statusPanel(int index) const;

    QTimer Timer1;

signals:
    // The start-up sequence has run to its end state.
    void startupFinished();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override; // FormKeyPress / FormKeyDown
    // A failed read of the start-up, shown as the program's error message.
    void showStartupError(const DbError& e);
    // Escape, F1 and Ctrl+Z of the window, whichever of its controls has the focus; true when taken.
    bool windowKey(QKeyEvent* e);
    void resizeEvent(QResizeEvent* e) override; // FormResize

private:
    std::unique_ptr<Ui::TForm1> ui;
    void buildPages(Pages pages);
    // Connects the actions of the task table's rows found under `root`.
    void connectTaskActions(QObject* root);
    void connectDesktop(DesktopPage* page);
    void registerTasks();
    void connectTasks();
    // Runs a row of the task table after the checks it names.
    void run(const tasks::Task& task);
    bool showGroup(class QPushButton* panel, int group, bool needsUnit);
    // The keyboard's place once a group has opened: the page's list, or the options list of a group
    // without a list page of its own; a screen reader hears the list by the place it shows.
    void focusGroupList(class QAbstractItemView* list);
    // The work starts in the side panel: its first group takes the focus.
    void focusFirstGroup();
    void closeOptionList();
    void fitColumns();
    // Whether a key event of an Alt typed alone that reached the window is a screen reader's late
    // copy of an Alt the menu bar has already taken (Navigation.cpp).
    bool isTakenAltCopy(const QEvent* e);

    void unitChanged();
    void setCaptionState(const QString& label, const QColor& colour);
    void lockAfterFailure(bool localFileMissing, bool hideSidePanel);
    // The failure state of a connection: caption, state code, loading page and locked controls.
    void connectionFailed(int connectionState, const QString& message, bool fileMissing);
    void setProgress(int stage, const QString& what);
    void readBuildNumber();
    // Records in the local database the account that this new installation joined through
    // HEAD_ID.dat, once one of the account's users has logged in.
    void keepJoinedAccount();

    PageStack* m_pages = nullptr;
    QLabel* m_status[3] = {};
    CountTeller* m_countTeller = nullptr; // tells panel 2's count as it changes
    QString m_caption;                    // the window title while a service's notice replaces it
    bool m_activatedOnce = false;
    bool m_localFileInUse = false; // the local file was held by another program at the start-up
    QString m_hostedError;         // why the hosted database did not open at the start-up
    QString m_hostedProblem;       // the same in the program's words, where it has words for it
    bool m_tasksConnected = false; // a page built from now on connects its own actions
    bool m_joiningAccount = false; // the account comes from HEAD_ID.dat; the local database has none

    bool m_barHadKeyboardAtAlt = false; // the menu bar held the keyboard when Alt was last typed alone
    bool m_altCopyDropped = false;      // the copy of that Alt's press was dropped; so is its release
};

extern TForm1* Form1;
