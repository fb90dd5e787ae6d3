/*
 * Runs the news page: an RSS title list in a top panel over a panel with an embedded browser.
 * odswiez_kanalyClick downloads the feed into a file in the program folder and parses it into rows
 * of a title and a hidden link. A click on a title opens its link in the desktop browser or in the
 * embedded one, which is created on first use. With auto-hide on, Timer_RSS slides the list panel
 * up after a click, and m_slidUp stops fitColumns from resizing it back. Pokaz_RSSClick restores
 * the panel to a third of the parent's height.
 */
#include "NewsPage.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Feed.h"
#include "Format.h"
#include "Frm_Powiadomienia.h"
#include "Helpers.h"
#include "Launcher.h"
#include "Pace.h"
#include "ProgramFolder.h"
#include "Shell.h"
#include "WebView.h"
#include "ui_NewsPage.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// LinkColumn holds the link and gets width 0 in layOutColumns.
enum Column { TitleColumn, LinkColumn };

// A panel lower than 30 pixels counts as collapsed and is shown again by expandWhenCollapsed.
constexpr int CollapsedBelow = 30;
// The slide keeps going while the height is above 5 pixels.
constexpr int HiddenAt = 5;
// Pixels taken off per tick. From 110, the height runs 90, 70, and so on down to 10; the next tick
// clamps -10 to 0, and the tick after that stops the timer.
constexpr int SlideStep = 20;

// The file is removed before each download, so an old feed is never parsed after a failed one.
const QString FeedFile = QStringLiteral("temp.osp_rss.xml");

} // namespace

NewsPage::NewsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::NewsPage>())
{
    ui->setupUi(this);
    layOutColumns(ui->Lista_RSS, {500, 0});
    // Titles look like links: a hand over the list.
    ui->Lista_RSS->viewport()->setCursor(Qt::PointingHandCursor);
    QFont bold = ui->Lista_RSS->font();
    bold.setBold(true);
    ui->Lista_RSS->setFont(bold);

    // A repeating timer, stopped only by Timer_RSSTimer once the panel is down.
    Timer_RSS.setInterval(pace::ms(50));
    connect(&Timer_RSS, &QTimer::timeout, this, &NewsPage::Timer_RSSTimer);
    connect(ui->Lista_RSS, &QTreeWidget::itemClicked, this, &NewsPage::Lista_RSSClick);
    connect(ui->odswiez_kanaly, &QAction::triggered, this, &NewsPage::odswiez_kanalyClick);
    connect(ui->Cofnij_web, &QAction::triggered, this, &NewsPage::Cofnij_webClick);
    connect(ui->Pokaz_RSS, &QAction::triggered, this, &NewsPage::Pokaz_RSSClick);
    connect(ui->ukryj_rss, &QAction::triggered, this, &NewsPage::ukryj_rssClick);
}

NewsPage::~NewsPage() = default;

QList<tasks::Task> NewsPage::taskRows()
{
    tasks::Task feedPage;
    feedPage.number = 26;
    feedPage.actions = QStringList{QStringLiteral("KanayRSS1")};
    feedPage.needsConnection = true;
    // Both tasks reach the page through the shell when they run.
    feedPage.run = [] { Shell::get()->page<NewsPage>()->KanayRSS1Click(); };

    tasks::Task notices;
    notices.number = 15;
    notices.actions = QStringList{QStringLiteral("Powiadomieniaemail1")};
    notices.needsConnection = true;
    notices.unit = tasks::UnitRule::Warn;
    notices.run = [] { TF_Powiadomienia::Powiadomieniaemail1Click(Shell::parentWindow()); };
    return {feedPage, notices};
}

void NewsPage::fitColumns(int width, int height)
{
    fitColumn(ui->Lista_RSS, 0, width - 14);
    // A list the user slid up stays up.
    if (!m_slidUp && !Timer_RSS.isActive())
        setPanelHeight(height / 3);
}

int NewsPage::panelHeight() const
{
    return ui->Panel_RSS_g->maximumHeight();
}

void NewsPage::setPanelHeight(int height)
{
    // Negative heights clamp to 0. A fixed height sets the maximum, which panelHeight reads back.
    ui->Panel_RSS_g->setFixedHeight(qMax(0, height));
}

void NewsPage::expandWhenCollapsed()
{
    if (panelHeight() < CollapsedBelow)
        Pokaz_RSSClick();
}

void NewsPage::KanayRSS1Click()
{
    // Without the Internet, nothing is loaded and the page is not shown.
    if (!net2()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak sieci Internet"),
                            QStringLiteral("Kanały RSS niedostępne! Nie wykryto połączenia z Internetem"));
        return;
    }
    BusyCursor busy;
    // Downloads only when the list is empty; titles already listed are shown as they are.
    if (ui->Lista_RSS->topLevelItemCount() == 0) {
        if (m_web)
            m_web->setUrl(QUrl(QStringLiteral("about:blank")));
        // After a failed download the page is not shown.
        if (!odswiez_kanalyClick())
            return;
    }
    expandWhenCollapsed();
    if (Shell* shell = Shell::get())
        shell->showPage(this);
}

bool NewsPage::odswiez_kanalyClick()
{
    BusyCursor busy;
    ui->Lista_RSS->setUpdatesEnabled(false);
    ui->Lista_RSS->clear();
    const QString path = QDir(programFolder()).filePath(FeedFile);
    QFile::remove(path);
    // On failure the list stays empty, and updates are turned back on before the error box
    // appears.
    if (!Pobierz_plik_URL(feed::address(), path)) {
        ui->Lista_RSS->setUpdatesEnabled(true);
        expandWhenCollapsed();
        // What the program's handler of unexpected errors shows.
        Dialogs::unexpectedError(
            QStringLiteral("Unable to connect to the Internet, make sure you are connected!"),
            QStringLiteral("Błąd..."));
        return false;
    }
    QFile file(path);
    // A file that cannot be opened gives an empty list, yet the call still returns true.
    if (file.open(QIODevice::ReadOnly)) {
        QList<QTreeWidgetItem*> rows;
        for (const feed::Item& item : feed::scan(feed::lines(file.readAll())))
            rows.append(new QTreeWidgetItem(QStringList{item.title, item.link}));
        ui->Lista_RSS->addTopLevelItems(rows);
    }
    ui->Lista_RSS->setUpdatesEnabled(true);
    expandWhenCollapsed();
    return true;
}

void NewsPage::Lista_RSSClick()
{
    const QTreeWidgetItem* row = ui->Lista_RSS->currentItem();
    if (!row)
        return;
    // A feed is outside text: only web addresses are opened, never files or programs.
    const QUrl url = feed::webLink(row->text(LinkColumn));
    // With the desktop browser chosen, the panel is never slid up.
    if (ui->ch_IE->isChecked()) {
        if (!url.isEmpty())
            Launcher::open(url);
        return;
    }
    if (url.isEmpty())
        return;
    navigate(url);
    if (ui->ch_autoukrywanie->isChecked())
        Timer_RSS.start();
}

void NewsPage::navigate(const QUrl& url)
{
    // addTo is attempted only once. If it gave null, every later call returns here without a
    // browser.
    if (!m_webTried) {
        m_webTried = true;
        m_web = web_view::addTo(ui->Panel_web, QStringLiteral("Web"), QStringLiteral("Strona wiadomości"));
        if (m_web) {
            // Through the QPointer, the callback does nothing once the bar has been destroyed.
            QPointer<QProgressBar> bar = ui->Pasek_web;
            m_web->onLoadProgress([bar](int percent) {
                if (bar)
                    bar->setValue(percent);
            });
            // After each load, the panel's text shows the address that was actually loaded.
            m_web->onLoadFinished([this](bool) {
                ui->Panel_RSS->setText(QStringLiteral("Adres RSS: [") + m_web->url().toString() +
                                       QStringLiteral("]"));
            });
        }
    }
    if (!m_web)
        return;
    m_web->setUrl(url);
}

void NewsPage::Timer_RSSTimer()
{
    // Each tick makes the panel 20 pixels lower and marks it slid up, until it is 5 pixels or
    // less.
    if (panelHeight() > HiddenAt) {
        m_slidUp = true;
        setPanelHeight(panelHeight() - SlideStep);
        return;
    }
    Timer_RSS.stop();
    // Once the slide ends, the panel can be shown again.
    ui->Pokaz_RSS->setEnabled(true);
}

void NewsPage::Pokaz_RSSClick()
{
    // Uses a third of the parent's height, or of the page's own height when it has no parent.
    const QWidget* pages = parentWidget() ? parentWidget() : this;
    setPanelHeight(pages->height() / 3);
    m_slidUp = false;
    ui->Pokaz_RSS->setEnabled(false);
}

void NewsPage::ukryj_rssClick(bool pressed)
{
    // Keeps the checkbox in step with the action.
    ui->ch_autoukrywanie->setChecked(pressed);
    if (pressed) {
        ui->Pokaz_RSS->setEnabled(true);
        // The slide starts only from a panel taller than 30 pixels.
        if (panelHeight() > CollapsedBelow)
            Timer_RSS.start();
    } else {
        // Turning auto-hide off brings a collapsed panel back.
        expandWhenCollapsed();
    }
}

void NewsPage::leaveShown()
{
    if (m_web)
        m_web->setUrl(QUrl(QStringLiteral("about:blank")));
}

void NewsPage::Cofnij_webClick()
{
    // With no page to go back to nothing happens.
    if (m_web)
        m_web->back();
}
