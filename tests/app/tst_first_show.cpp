#include "Dialogs.h"
#include "Frm_Main.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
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

// The offscreen screen is made as large as a common laptop's before the application starts.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestFirstShow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_first_show.moc"
