// The main window's pages and what it offers them as their shell: the page stack, the status bar
// and the progress panel.

#include "Frm_Main.h"

#include "AccessibleNames.h"
#include "ActionsPage.h"
#include "AddressMap.h"
#include "BoardPage.h"
#include "CompetitionsPage.h"
#include "CountTeller.h"
#include "DesktopPage.h"
#include "EquipmentPage.h"
#include "Format.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Mapa.h"
#include "Frm_Sprzet_statystyki.h"
#include "LogPage.h"
#include "MemberStatistics.h"
#include "MembersPage.h"
#include "NewsPage.h"
#include "ReferralsPage.h"
#include "ReminderList.h"
#include "ShellEvents.h"
#include "StartupPage.h"
#include "Tasks.h"
#include "TemplatesPage.h"
#include "WorkingState.h"
#include "ui_Frm_Main.h"

#include <QDate>
#include <QLabel>

#include <array>

// Returns one of the three status-bar labels kept in m_status; setStatus and the event filter use
// indexes 0, 1 and 2.
QLabel* TForm1::statusPanel(int index) const
{
    return m_status[index];
}

// Panels 1 and 2 also tell m_countTeller of each write, so it can follow panel 2's count; panel 0,
// which holds the working year, does not.
void TForm1::setStatus(int index, const QString& text)
{
    m_status[index]->setText(text);
    if (index > 0)
        m_countTeller->written();
}

// --- pages and the shell --------------------------------------------------------------------------

void TForm1::buildPages(Pages pages)
{
    // The order is the stack's: page numbers stay what the handlers expect.
    m_pages = new PageStack(ui->PC1, [this](Page* page) {
        // A page built after the window showed was not there when its inputs were named.
        accessible::nameInputs(page);
        // Runs for every page the stack builds, now or later: each gets the shell's
        // back-to-desktop and close actions, and the desktop also gets its group and entry
        // signals.
        page->attachShellActions(ui->Cofnij_Pulpit1, ui->Zamknij1);
        if (auto* built = qobject_cast<DesktopPage*>(page))
            connectDesktop(built);
        // Pages built before connectTasks are reached by its connectTaskActions(this), which
        // searches all of the window's children. A page built afterwards would be missed, so it
        // connects its own actions and sizes its columns to the current stack.
        if (m_tasksConnected) {
            connectTaskActions(page);
            page->fitColumns(ui->PC1->width(), ui->PC1->height());
        }
    });
    // The order of the adds fixes each page's index in PC1: the desktop is index 0, which
    // PC1Change relies on, and the start-up page is index 1.
    m_startup = new StartupPage;
    m_pages->addOnFirstUse<DesktopPage>();
    m_pages->add(m_startup);
    m_pages->addOnFirstUse<BoardPage>();
    m_pages->addOnFirstUse<MembersPage>();
    m_pages->addOnFirstUse<EquipmentPage>();
    m_pages->addOnFirstUse<ActionsPage>();
    m_pages->addOnFirstUse<TemplatesPage>();
    m_pages->addOnFirstUse<CompetitionsPage>();
    m_pages->addOnFirstUse<NewsPage>();
    m_pages->addOnFirstUse<ReferralsPage>();
    m_pages->addOnFirstUse<LogPage>();
    // With AllAtOnce every deferred page is built here; with OnFirstUse each waits until it is
    // first asked for.
    if (pages == Pages::AllAtOnce)
        m_pages->buildAll();
    // The start-up page is shown first in either mode.
    ui->PC1->setCurrentWidget(m_startup);

    // A member-statistics request from any page opens the callout statistics with the requesting
    // widget as owner.
    connect(&memberStatistics(), &MemberStatistics::requested, this,
            [](QWidget* owner, int memberId, const QString& caption) {
                openCalloutStatistics(owner, callouts::Subject::Member, memberId, caption);
            });
    connect(&addressMap(), &AddressMap::requested, this, &TF_Mapa::open);

    StateEvents& events = stateEvents();
    connect(&events, &StateEvents::unitChanged, this, &TForm1::unitChanged);
    connect(&events, &StateEvents::accountChanged, this,
            [this] { ui->et_OSP->setText(state().accountCaption); });
    connect(&events, &StateEvents::userChanged, this, [this] {
        ui->et_Uzytkownik->setText(QStringLiteral(" Zalogowany(a): ") + state().Uzytkownik);
        ui->et_Uzytkownik->repaint();
    });
    // A new working year is written both to status panel 0 and to the et_rok label.
    connect(&events, &StateEvents::workingYearChanged, this, [this](const QString& year) {
        setStatus(0, QStringLiteral("Rok: ") + year);
        ui->et_rok->setText(QStringLiteral("Rok: ") + year);
    });
    connect(&shellEvents(), &ShellEvents::unitListRequested, this, [] { unitListForm()->exec(); });
    // If et_rok shows only the bare prefix, the first four characters of today's date in
    // format::Date are added after it.
    connect(&shellEvents(), &ShellEvents::unitListClosed, this, [this] {
        const QString prefix = QStringLiteral("Rok: ");
        if (ui->et_rok->text() == prefix)
            ui->et_rok->setText(prefix + QDate::currentDate().toString(format::Date).left(4));
    });
    connect(&events, &StateEvents::workingNotice, this, [this](const QString& text) {
        // The notice stands in the title and the status bar while the work blocks the event loop.
        if (!text.isEmpty()) {
            // The title is kept before the notice replaces it; an empty notice puts the kept title
            // back and clears panel 2.
            m_caption = windowTitle();
            setStatus(2, text);
            setWindowTitle(text);
            // Painted at once, because a queued update would not be drawn until the blocking work
            // ends.
            statusPanel(2)->repaint();
        } else {
            setWindowTitle(m_caption);
            setStatus(2, QString());
        }
    });
}

void TForm1::connectDesktop(DesktopPage* page)
{
    reminders::attachDesktop(page);
    // The group number 0, 1 or 2 picks p1Click, p2Click or p3Click; std::array::at throws
    // std::out_of_range for any other number.
    connect(page, &DesktopPage::groupRequested, this, [this](int group) {
        const std::array<void (TForm1::*)(), 3> groups{&TForm1::p1Click, &TForm1::p2Click, &TForm1::p3Click};
        (this->*groups.at(group))();
    });
    // The entry goes through run(), so it gets the same connection, unit and rights checks as the
    // menus; an action name with no row does nothing.
    connect(page, &DesktopPage::entryRequested, this, [this](const QString& action) {
        if (const tasks::Task* task = tasks::byAction(action))
            run(*task);
    });
}

void TForm1::unitChanged()
{
    const WorkingState& s = state();
    // The header text is set in navy through a style sheet, and the name is indented by five
    // spaces.
    ui->Panel_Head->setStyleSheet(QStringLiteral("#Panel_Head { color: rgb(0,0,128); }"));
    ui->Panel_Head->setText(QStringLiteral("     ") + s.unitName);
    ui->Image11->show();
    setStatus(0, QStringLiteral("Rok: ") + s.Rok_roboczy);
    ui->et_rok->setText(QStringLiteral("Rok: ") + s.Rok_roboczy);
}

void TForm1::showPage(Page* page)
{
    ui->PC1->setCurrentWidget(page);
}

void TForm1::showDesktop()
{
    // The desktop is set only when it is not already the current page.
    if (ui->PC1->currentWidget() != desktop)
        ui->PC1->setCurrentWidget(desktop);
}

QList<Page*> TForm1::pages() const
{
    // Only pages already built are returned; deferred pages not yet built are missing, so
    // fitColumns and Cofnij_Pulpit1Click touch built pages only.
    return m_pages->built();
}

Page* TForm1::pageOfType(const std::type_info& type) const
{
    return m_pages->page(type);
}

QProgressBar* TForm1::progressBar()
{
    return ui->Progress;
}

void TForm1::showProgressPanel(const QString& caption)
{
    // The panel is hidden before it moves, so it is never drawn at its old place.
    ui->Panel_Progress->hide();
    accessible::relabel(ui->Panel_Progress_caption, caption);
    const int height = ui->Panel_Progress->height();
    // Placed 30 px to the right of the side panel and 60 px narrower than PC1, with its bottom
    // edge at the middle of the central widget: a 600 px high central widget and an 80 px panel
    // put its top at 220.
    ui->Panel_Progress->setGeometry(ui->Panel_L->width() + 30, ui->centralwidget->height() / 2 - height,
                                    ui->PC1->width() - 60, height);
    ui->Panel_Progress->raise();
    ui->Panel_Progress->show();
    // Raised above the page stack and painted at once, so it is visible while the work runs.
    ui->Panel_Progress->repaint();
}

void TForm1::hideProgressPanel()
{
    ui->Panel_Progress->hide();
}

QAction* TForm1::producerAction()
{
    // The producer action is the Add_dictionary action.
    return ui->Add_dictionary;
}
