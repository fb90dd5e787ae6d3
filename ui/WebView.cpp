/*
 * Loads the browser plugin once and builds views from it, or a message label when it cannot.
 * factory() tries the plugins folder beside the program, then Qt's library paths, and caches the
 * first WebViewFactory it loads in a static. A failure is not cached, so each later call searches
 * again. addTo() names the resulting widget and adds it to the area's layout.
 */
#include "WebView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPluginLoader>

namespace web_view {

WebViewFactory* factory(QString* error)
{
    static WebViewFactory* loaded = nullptr;
    if (loaded)
        return loaded;
    // Qt WebEngine, loaded with the module, expects views to share their OpenGL contexts; the module
    // creates the shared context itself (see there), which the attribute alone would do at start-up.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")};
    folders += QCoreApplication::libraryPaths();
    QString reason =
        QStringLiteral("nie znaleziono pliku %1 w folderze plugins programu").arg(QLatin1String(ModuleName));
    for (const QString& folder : folders) {
        QPluginLoader loader(folder + QLatin1Char('/') + QLatin1String(ModuleName));
        // QPluginLoader leaves fileName empty when no library by that name exists in the folder,
        // so the search moves on to the next folder.
        if (loader.fileName().isEmpty())
            continue;
        QObject* instance = loader.instance();
        if (auto* f = qobject_cast<WebViewFactory*>(instance)) {
            loaded = f;
            return loaded;
        }
        reason = instance
                     ? QStringLiteral("plik %1 nie jest modułem przeglądarki programu").arg(loader.fileName())
                     : loader.errorString();
        // The first file found ends the search even when it fails to load, and its reason replaces
        // the not-found message.
        break;
    }
    if (error)
        *error = reason;
    return nullptr;
}

WebView* addTo(QWidget* area, const QString& objectName, const QString& accessibleName)
{
    QString error;
    WebView* view = nullptr;
    QWidget* widget = nullptr;
    if (WebViewFactory* f = factory(&error)) {
        view = f->create(area);
        widget = view->widget();
    } else {
        auto* label = new QLabel(QStringLiteral("Nie można wyświetlić strony: brak modułu przeglądarki "
                                                "internetowej programu (%1).")
                                     .arg(error),
                                 area);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        widget = label;
    }
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
    if (area->layout())
        area->layout()->addWidget(widget);
    // Null when the label stands in, so callers must check the result before using the view.
    return view;
}

} // namespace web_view
