#pragma once

#include "GuiDriver.h"
#include "TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

class TForm1;

// What the navigation test programs share: the main window as they open it, the ways the user runs
// an entry (a menu item, a click, an option of the side panel) and the outcomes that are checked.
// The entries are split over several programs so that a parallel run spreads them over the cores.
namespace navigation {

inline const QString Unit = QStringLiteral("1111111111");
inline const QString AskText =
    QStringLiteral("Musisz połączyć się z którąś z Jednostek OSP\r\nCzy uruchomić okno połączenie do "
                   "jednostki OSP");
inline const QString WarnText = QStringLiteral("Musisz połączyć się z którąś Jednostką OSP");
inline const QString OnDesktop = QStringLiteral("Jesteś w: PULPIT");

// What an entry checks before its work: nothing, the connection, the connection and a unit with
// the unit-list question, or the connection and a unit with the plain warning.
enum class Check { None, Conn, Ask, Warn };

struct Entry
{
    QString how; // "akcja:<action>", "opcja:<n>", "zadanie:<n>", "klik:<widget>", "dwuklik:StatusBar1"
    Check check;
    QString outcome; // see NavigationTest::verifyOutcome
};

// The entries of the main menu and the main tool bar: the records, reports, users and logs; the
// local database, settings, reminders, outside programs and web pages; the windows of the unit, the
// calendar and help, the pop-up menus, the equipment lists and the export wizard.
extern const QList<Entry> RecordMenuEntries;
extern const QList<Entry> ToolMenuEntries;
extern const QList<Entry> WindowMenuEntries;
// The clickable parts of the window and the options run by number.
extern const QList<Entry> ClickEntries;
// The options of the side panel's lists: those of the members', actions', equipment, competitions'
// and users' groups, and those of the "Inne opcje" group.
extern const QList<Entry> OptionEntries;
extern const QList<Entry> OtherOptionEntries;
// All of them.
QList<Entry> allEntries();

} // namespace navigation

class NavigationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<TForm1> window(int connected, bool unit);
    void perform(TForm1& w, const QString& how);
    void verifyOutcome(TForm1& w, const gui::ModalCloser& closer, const QString& outcome);

    // An entries test: one row per entry, connection state and unit; the row run and checked.
    static void addEntryRows(const QList<navigation::Entry>& entries);
    void runEntry();

    std::unique_ptr<testenv::ProgramFolder> m_folder;
    std::unique_ptr<testenv::Database> m_database;
};
