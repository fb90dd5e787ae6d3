// The floor of bench_startup: the least a Qt Widgets program does to put a main window on screen.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bench_startup_bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("Kestrov")));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
