#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// The programs of the program folder that the menus start, the web pages they open and the
// message to the producer.
namespace outside {

enum class Program {
    XmlGlance,  // the XML viewer of the system
    SystemInfo, // "System Info"
    Magnifier,  // "Lupa"
    RemoteHelp, // "Zdalna pomoc - TeamViewer"
};

// The file of the program in the program folder.
QString programFile(Program program);

// Starts the program without arguments and without waiting for it; a missing one is reported in
// the "Brak aplikacji..." window and nothing starts. True when it started.
bool start(Program program);

// The web site of the national association of volunteer fire brigades ("OSP Info").
QUrl associationSite();
// The program's web site ("Stona aplikacji").
QUrl programSite();
// A message to the producer: its subject names the unit shown in the side panel and the account.
QUrl producerMail(const QString& unitName, const QString& headId);

// Opens the message to the producer in the desktop's mail program; without one, shows the address,
// the subject and the account id in a message window.
void mailProducer(const QString& unitName, const QString& headId);

// Opens a page or a mail link with the desktop's application.
void open(const QUrl& url);

} // namespace outside
