/*
 * Starts the application with its main window and runs the event loop.
 */
#include "Application.h"
#include "Frm_Main.h"

int main(int argc, char** argv)
{
    KestrovApplication app(argc, argv);
    TForm1 mainWindow;
    mainWindow.show();
    return app.exec();
}
