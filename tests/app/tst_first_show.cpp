#include "Dialogs.h"
#include "Frm_Main.h"
#include "LaptopScreen.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

// The main window on a 1366 x 768 screen, as the program shows it when it starts, before any login.
class TestFirstShow : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheScreenBeforeTheLogin();
};

void TestFirstShow::fitsTheScreenBeforeTheLogin()
{
    testenv::ProgramFolder folder(false);
    testenv::recordOutside();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    // The start-up sequence is held back: only the window is looked at.
    state().Zamykanie = 1;
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    w.showAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect room = w.screen()->availableGeometry();
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QVERIFY2(room.contains(w.frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                              .arg(w.frameGeometry().x())
                                                              .arg(w.frameGeometry().y())
                                                              .arg(w.frameGeometry().width())
                                                              .arg(w.frameGeometry().height())));
    QCOMPARE(w.frameGeometry().size(), room.size());
    state().Zamykanie = 0;
}

int main(int argc, char** argv)
{
    return runOnLaptopScreen<TestFirstShow>(argc, argv);
}

#include "tst_first_show.moc"
