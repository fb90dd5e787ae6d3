#pragma once

#include "Page.h"

#include <QTimer>

#include <memory>

class QUrl;
class WebView;
namespace Ui {
class NewsPage;
}

// Page 8, the news feed: the titles of an RSS feed over an embedded browser that opens their links.
// The list panel can slide up after a click and be shown again.
class NewsPage : public Page
{
    Q_OBJECT
public:
    explicit NewsPage(QWidget* parent = nullptr);
    ~NewsPage() override;

    QTimer Timer_RSS; // slides the list panel up 20 pixels a tick

    void fitColumns(int width, int height) override;
    // The browser is sent to an empty page: the page left behind would go on running.
    void leaveShown() override;
    // Option 26 and the e-mail notices of option 15, which have no page of their own.
    // They reach the page through the shell, so the page need not exist yet.
    static QList<tasks::Task> taskRows();
    QList<tasks::Task> tasks() override { return taskRows(); }

    // Shows the page, loading the feed first while the list is empty; refused without the Internet.
    void KanayRSS1Click();
    // Downloads the feed again and lists its titles; false when the download failed.
    bool odswiez_kanalyClick();
    // Opens the chosen title's link (http and https only) in the page's browser or the desktop's.
    void Lista_RSSClick();
    void Timer_RSSTimer();
    void Pokaz_RSSClick();
    void ukryj_rssClick(bool pressed);
    void Cofnij_webClick();

    // The list panel's height: under 30 pixels it counts as collapsed.
    int panelHeight() const;
    // The embedded browser, created for the first page it shows; null until then, and when the browser
    // module cannot be loaded (a message stands in its place).
    WebView* web() const { return m_web; }

private:
    std::unique_ptr<Ui::NewsPage> ui;
    void setPanelHeight(int height);
    void expandWhenCollapsed();
    void navigate(const QUrl& url);

    WebView* m_web = nullptr;
    bool m_webTried = false; // the browser was asked for once
    bool m_slidUp = false;   // the list was slid up and not shown again since
};
