#include "Application.h"
#include "Connections.h"
#include "EmbeddedServer.h"
#include "FolderClaimAtStart.h"
#include "Frm_Main.h"
#include "Ini.h"
#include "WebViews.h"

#include <QLockFile>
#include <QTimer>

int main(int argc, char** argv)
{
    allowWebViewsForUser();
    KestrovApplication app(argc, argv);
    const std::unique_ptr<QLockFile> folder = claimFolderAtStart();
    if (!folder)
        return 1;
    // The other forms are built when first opened, and so are the pages the first screen does not show.
    TForm1 mainWindow(nullptr, TForm1::Pages::OnFirstUse);
    // Once the window is on its way to the screen, an installed private server starts, so that it is
    // up by the time the start-up sequence connects, which waits for it. An installation that could
    // not reach it leaves it to that sequence.
    QTimer::singleShot(0, &app, [] {
        if (!checkSettingsFile() && connections::localFileExists() && readHostedSettings().embedded())
            EmbeddedServer::instance().launchAhead();
    });
    mainWindow.showAtStart();
    return app.exec();
}
