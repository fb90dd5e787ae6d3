// XmlGlance: shows one XML file as a tree and as its indented text, finds, saves and prints it.

#include "Frm_XML_TreeView.h"
#include "Startup.h"
#include "TmpObj.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    xmlview::setUpApplication();
    tmp_obj::make();

    TF_XML_TreeView viewer;
    viewer.useArguments(QApplication::arguments().mid(1));
    viewer.exec();
    return 0;
}
