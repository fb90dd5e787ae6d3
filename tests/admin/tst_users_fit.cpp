// The users window on a laptop's 1366 x 768 screen, less a panel of 40 pixels: the window stands
// inside it in each of its modes, and the list keeps every column, reached by scrolling the list
// sideways where the window is narrower than the list.

#include "Frm_Users.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "LaptopScreen.h"
#include "TestEnv.h"
#include "UsersList.h"
#include "WorkingState.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

namespace {

// What a window may take of the screen: the panel takes 40 pixels at the bottom.
QRect room(const QWidget* w)
{
    return w->screen()->availableGeometry().intersected(QRect(0, 0, 1366, 728));
}

QString text(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestUsersFit : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }

    void fitsTheScreen_data();
    void fitsTheScreen();
    void listKeepsEveryColumn();
};

void TestUsersFit::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    startProgram("users_fit");
    // The main window as the program shows it on such a screen, filling the room the panel leaves.
    openMainWindow({.startup = Startup::HeldBack, .size = QSize(1366, 728), .connect = Hosted});
    m_main->move(0, 0);
    WorkingState& s = state();
    s.Polaczono = 1;
    s.HEAD_ID = QStringLiteral("7");
    s.Uzytkownik = QStringLiteral("Administrator");
    s.Czy_admin = 1;
    s.giveFullRights();
    testenv::insertRow("Users", {{"Head_ID", 7},
                                 {"NIP_ID", QString()},
                                 {"Czy_admin", 1},
                                 {"Jednostka_OSP", "Gmina Żółkiewka"},
                                 {"Nazwa", "Administrator"},
                                 {"Haslo", "x"},
                                 {"User_Wersja", "R"},
                                 {"Blokuj", 0}});
}

void TestUsersFit::fitsTheScreen_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("Zarządzaj użytkownikami") << "list";
    QTest::newRow("Nowy użytkownik") << "new";
    QTest::newRow("Zmień hasło dostępu") << "password";
}

// The window, frame and all, lies inside the room the screen leaves it.
void TestUsersFit::fitsTheScreen()
{
    QFETCH(QString, mode);
    testenv::recordOutside();
    QRect frame;
    QRect inside;
    QVERIFY(gui::whileActive<TF_Users>(
        [&] {
            if (mode == "list")
                Order_UsersClick(m_main.get());
            else if (mode == "new")
                n_UserClick(m_main.get());
            else
                change_passClick(m_main.get());
        },
        [&](TF_Users* users) {
            frame = users->frameGeometry();
            inside = room(users);
        }));
    QVERIFY2(inside.contains(frame), qPrintable(text(frame) + " outside " + text(inside)));
}

// Every column from the name to the kind is shown, as wide as its caption needs; those the window
// has no room for come into view as the list scrolls to them.
void TestUsersFit::listKeepsEveryColumn()
{
    testenv::recordOutside();
    QVERIFY(gui::whileActive<TF_Users>(
        [this] { Order_UsersClick(m_main.get()); },
        [](TF_Users* users) {
            auto* list = gui::child<QTreeWidget>(users, "Lista");
            QTRY_COMPARE(list->topLevelItemCount(), 1);
            QHeaderView* header = list->header();
            for (int c = users_list::Name; c <= users_list::U; ++c) {
                QVERIFY2(!list->isColumnHidden(c), qPrintable(list->headerItem()->text(c)));
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                         qPrintable(list->headerItem()->text(c)));
            }
            QVERIFY(users->rect().contains(QRect(list->mapTo(users, QPoint(0, 0)), list->size())));
            QTreeWidgetItem* row = list->topLevelItem(0);
            for (int c : {int(users_list::Name), int(users_list::FirstRight) + 14, int(users_list::U)}) {
                list->scrollToItem(row);
                list->setCurrentItem(row, c);
                list->scrollTo(list->currentIndex());
                QCoreApplication::processEvents();
                const QRect cell = list->visualItemRect(row).intersected(
                    QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c),
                          list->viewport()->height()));
                QVERIFY2(list->viewport()->rect().contains(cell), qPrintable(list->headerItem()->text(c)));
            }
        }));
}

int main(int argc, char** argv)
{
    return runOnLaptopScreen<TestUsersFit>(argc, argv);
}

#include "tst_users_fit.moc"
