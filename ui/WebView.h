#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

class QUrl;
class QVariant;
class QWidget;

// A web page in a window. The browser behind it is a module of the program folder loaded on the first
// page shown, so that its start-up cost stays out of the program's. Header-only: the module implements
// it without linking the program's libraries.
class WebView
{
public:
    virtual ~WebView() = default;

    // The page's widget; the view lives as long as it does.
    virtual QWidget* widget() = 0;
    virtual void setUrl(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    // Back in the history; nothing when there is no page to go back to.
    virtual void back() = 0;
    // Runs a script in the page; `answer` gets its value, or an invalid one when the page went away.
    virtual void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& answer) = 0;

    virtual void onLoadProgress(const std::function<void(int percent)>& handler) = 0;
    virtual void onLoadFinished(const std::function<void(bool ok)>& handler) = 0;
    // The page's alert() goes to `handler` instead of the browser's own message box.
    virtual void onAlert(const std::function<void(const QString& message)>& handler) = 0;
};

// What the browser module exports.
class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;
    virtual WebView* create(QWidget* parent) = 0;
};

#define WebViewFactory_iid "org.kestrov.KestrovDesk.WebViewFactory/1"
Q_DECLARE_INTERFACE(WebViewFactory, WebViewFactory_iid)

namespace web_view {

// The browser module's file name, without the platform's suffix.
inline constexpr const char* ModuleName = "kestrov_web";

// Loads the browser module on first use: from the "plugins" folder beside the program, else from Qt's
// library paths. Null, with the reason in `error`, when it cannot be loaded.
WebViewFactory* factory(QString* error = nullptr);

// A web view added to `area`'s layout. When the browser module cannot be loaded, a message saying so
// stands in the page's place and the result is null.
WebView* addTo(QWidget* area, const QString& objectName, const QString& accessibleName);

} // namespace web_view
