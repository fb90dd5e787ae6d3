#include "Application.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "ProgramFolder.h"
#include "WebViews.h"

#include <QLockFile>

int main(int argc, char** argv)
{
    allowWebViewsForUser();
    KestrovApplication app(argc, argv);
    const std::unique_ptr<QLockFile> folder = claimProgramFolder();
    if (!folder) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Kestrov Vandel"),
                                 QStringLiteral("Kestrov Vandel jest już uruchomiony"), 0);
        return 1;
    }
    // The other forms are built when first opened, and so are the pages the first screen does not show.
    TForm1 mainWindow(nullptr, TForm1::Pages::OnFirstUse);
    mainWindow.show();
    return app.exec();
}
