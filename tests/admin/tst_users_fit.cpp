// The users window on a laptop's 1366 x 768 screen, less a panel of 40 pixels: the window stands
// inside it in each of its modes, and the list shows every column at once.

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
#include <QScrollBar>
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

// Every column from the name to the kind is shown, as wide as its caption needs, and all of them at
// once without scrolling: a screen reader reads a row by its shown cells, so a right scrolled out of
// sight would not be heard.
void TestUsersFit::listKeepsEveryColumn()
{
    testenv::recordOutside();
    QVERIFY(gui::whileActive<TF_Users>(
        [this] { Order_UsersClick(m_main.get()); },
        [](TF_Users* users) {
            auto* list = gui::child<QTreeWidget>(users, "Lista");
            QTRY_COMPARE(list->topLevelItemCount(), 1);
            QHeaderView* header = list->header();
            QVERIFY(users->rect().contains(QRect(list->mapTo(users, QPoint(0, 0)), list->size())));
            QStringList widths;
            for (int c = users_list::Name; c <= users_list::U; ++c)
                widths << QString::number(header->sectionSize(c));
            QVERIFY2(list->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QString("%1 px of columns (%2) in a list of %3 px")
                                    .arg(header->length())
                                    .arg(widths.join(' '))
                                    .arg(list->viewport()->width())));
            for (int c = users_list::Name; c <= users_list::U; ++c) {
                const QString caption = list->headerItem()->text(c);
                QVERIFY2(!list->isColumnHidden(c), qPrintable(caption));
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(caption));
                const QRect cell(header->sectionViewportPosition(c), 0, header->sectionSize(c), 1);
                QVERIFY2(list->viewport()->rect().contains(cell), qPrintable(caption));
            }
        }));
}

int main(int argc, char** argv)
{
    return runOnLaptopScreen<TestUsersFit>(argc, argv);
}

#include "tst_users_fit.moc"
