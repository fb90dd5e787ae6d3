#include "WebView.h"

#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

// Exported by QtGui (declared in its private qopenglcontext_p.h): how QGuiApplication installs the
// shared context it creates when Qt::AA_ShareOpenGLContexts is set before it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

// Qt WebEngine renders through the application's shared OpenGL context, which QGuiApplication creates
// only when the attribute is set before it; creating it there would cost every start-up. The module is
// loaded after the application exists (the loader sets the attribute first), so it creates the context,
// as QGuiApplication would, before the first view. It lives as long as the process.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

// Hands the page's alerts to the view's handler; without one the browser shows them itself.
class Page : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    std::function<void(const QString&)> alert;

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override
    {
        if (alert)
            alert(message);
        else
            QWebEnginePage::javaScriptAlert(origin, message);
    }
};

class View : public QWebEngineView, public WebView
{
public:
    explicit View(QWidget* parent) : QWebEngineView(parent), m_page(new Page(this)) { setPage(m_page); }

    QWidget* widget() override { return this; }
    void setUrl(const QUrl& url) override { QWebEngineView::setUrl(url); }
    QUrl url() const override { return QWebEngineView::url(); }
    void setHtml(const QString& html, const QUrl& baseUrl) override
    {
        QWebEngineView::setHtml(html, baseUrl);
    }
    void back() override { QWebEngineView::back(); }
    void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& answer) override
    {
        m_page->runJavaScript(script, answer);
    }
    void onLoadProgress(const std::function<void(int)>& handler) override
    {
        connect(this, &QWebEngineView::loadProgress, this, handler);
    }
    void onLoadFinished(const std::function<void(bool)>& handler) override
    {
        connect(this, &QWebEngineView::loadFinished, this, handler);
    }
    void onAlert(const std::function<void(const QString&)>& handler) override { m_page->alert = handler; }

private:
    Page* m_page;
};

} // namespace

class WebEnginePlugin : public QObject, public WebViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewFactory_iid)
    Q_INTERFACES(WebViewFactory)
public:
    WebView* create(QWidget* parent) override
    {
        ensureShareContext();
        return new View(parent);
    }
};

#include "WebEnginePlugin.moc"
