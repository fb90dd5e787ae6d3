#include "Application.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Ustawienia.h"

int main(int argc, char** argv)
{
    KestrovApplication app(argc, argv);
    TForm1 mainWindow;
    settingsForm();
    unitListForm();
    memberEditor();
    mainWindow.show();
    return app.exec();
}
