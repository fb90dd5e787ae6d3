// bench_startup [runs [program]]: how long the program takes from launch to its main window on screen and to
// the first window of the start-up sequence that asks the user something (the login window, or the
// registration window of an installation without an account), and its peak memory up to then.
//
// Needs an X server in DISPLAY (Xvfb is fine, with or without a window manager): a window counts when
// the X server maps it, seen as a MapNotify on the root window, so the program runs unchanged.
// Every run starts from a fresh copy of a program folder whose private database server is already
// installed (the first run of an installation installs it once, which is not start-up).
// The floors, measured in the same rounds: bench_startup_bare (QApplication + QMainWindow) to its
// window, and that window plus the private server's own start (mariadbd with the program's options on
// a copy of the same data, until its socket greets a client).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int WindowTimeoutMs = 120000;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(what));
    std::exit(1);
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The noise: the median distance from the median.
double spread(const QList<double>& v)
{
    const double m = median(v);
    QList<double> d;
    for (double x : v)
        d << std::abs(x - m);
    return median(d);
}

// The X server's view: which top-level windows get mapped, by title.
class XWatch
{
public:
    XWatch()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            fail(QStringLiteral("no X server in DISPLAY (run under Xvfb)"));
        m_root = DefaultRootWindow(m_display);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, True); // nothing mapped before the launch counts
    }
    ~XWatch() { XCloseDisplay(m_display); }

    void forget()
    {
        XSync(m_display, True);
        seen.clear();
    }

    // The titles of the other windows mapped since the launch: what came up instead.
    QStringList seen;

    // Waits until a window whose title `matches` is mapped; the milliseconds since `clock` started, or
    // nothing when `alive` says the process ended or the time ran out.
    template <typename Match, typename Alive>
    std::optional<double> waitFor(const QElapsedTimer& clock, Match matches, Alive alive)
    {
        const int fd = ConnectionNumber(m_display);
        while (clock.elapsed() < WindowTimeoutMs) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type != MapNotify)
                    continue;
                const QString title = titleWithin(e.xmap.window);
                if (matches(title))
                    return clock.nsecsElapsed() / 1e6;
                if (!title.isEmpty())
                    seen << title;
            }
            if (!alive())
                return std::nullopt;
            fd_set in;
            FD_ZERO(&in);
            FD_SET(fd, &in);
            timeval tick{0, 2000};
            select(fd + 1, &in, nullptr, nullptr, &tick);
        }
        return std::nullopt;
    }

private:
    QString title(Window w)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        QString text;
        if (XGetWindowProperty(m_display, w, m_netName, 0, 1024, False, m_utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
            XFree(data);
        }
        return text;
    }

    // A window manager maps its frame around the program's window: the title is a child's.
    QString titleWithin(Window w, int depth = 0)
    {
        const QString own = title(w);
        if (!own.isEmpty() || depth > 2)
            return own;
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &n))
            return {};
        QString found;
        for (unsigned int i = 0; i < n && found.isEmpty(); ++i)
            found = titleWithin(children[i], depth + 1);
        if (children)
            XFree(children);
        return found;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_utf8 = 0;
    Atom m_netName = 0;
};

pid_t launch(const QString& program, const QStringList& args, const QByteArrayList& extraEnv)
{
    QByteArrayList env;
    for (char** e = environ; *e; ++e)
        env << QByteArray(*e);
    env << extraEnv;
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArrayList argl{QFile::encodeName(program)};
    for (const QString& a : args)
        argl << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& a : argl)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        fail(QStringLiteral("cannot start %1").arg(program));
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool alive(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Peak resident memory so far, in MB.
double peakMb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void end(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The private server of the program ends with it (it is told to when its parent dies): the next
// round starts once its pid file is gone.
void waitForServerEnd(const QString& folder)
{
    QElapsedTimer t;
    t.start();
    while (QFile::exists(folder + QStringLiteral("/mysql/mysqld.pid")) && t.elapsed() < 60000)
        usleep(20000);
}

void copyFolder(const QString& from, const QString& to)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    if (!cp.waitForFinished(120000) || cp.exitCode() != 0)
        fail(QStringLiteral("cannot copy %1").arg(from));
}

bool isStartQuestion(const QString& title)
{
    return title == QLatin1String("Logowanie...") || title == QStringLiteral("Zarządca OSP - Rejestracja");
}

bool isMainWindow(const QString& title)
{
    return title.startsWith(QLatin1String("Kestrov Vandel"));
}

// The server greets a client as soon as it takes connections.
bool greets(const QByteArray& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.constData());
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        char buf[4];
        ok = read(fd, buf, sizeof buf) == sizeof buf;
    }
    close(fd);
    return ok;
}

// The private server's own start on `folder`'s data, with the options the program gives it.
double serverStart(const QString& server, const QString& folder)
{
    const QString run = folder + QStringLiteral("/bare-run");
    QDir().mkpath(run + QStringLiteral("/files"));
    const QString socketPath = run + QStringLiteral("/s");
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + folder + QStringLiteral("/mysql/data"),
                     QStringLiteral("--socket=") + socketPath,
                     QStringLiteral("--skip-networking"),
                     QStringLiteral("--secure-file-priv=") + run + QStringLiteral("/files"),
                     QStringLiteral("--pid-file=") + run + QStringLiteral("/pid"),
                     QStringLiteral("--log-error=") + run + QStringLiteral("/error.log"),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_polish_ci")};
    if (geteuid() == 0)
        args << QStringLiteral("--user=root");
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = launch(server, args, {});
    const QByteArray path = QFile::encodeName(socketPath);
    while (!greets(path)) {
        if (!alive(pid) || clock.elapsed() > WindowTimeoutMs)
            fail(QStringLiteral("the bare mariadbd did not start on %1").arg(folder));
        usleep(1000);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

struct ProgramRun
{
    double mainWindow = 0;
    double question = 0;
    double peak = 0;
};

ProgramRun runProgram(XWatch& screen, const QString& program, const QString& folder)
{
    screen.forget();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid =
        launch(program, {}, {"KESTROV_HOME=" + QFile::encodeName(folder), "QT_QPA_PLATFORM=xcb"});
    ProgramRun r;
    const auto up = [pid] { return alive(pid); };
    const std::optional<double> main = screen.waitFor(clock, isMainWindow, up);
    if (!main)
        fail(QStringLiteral("the main window did not come up"));
    r.mainWindow = *main;
    const std::optional<double> question = screen.waitFor(clock, isStartQuestion, up);
    if (!question)
        fail(QStringLiteral("neither the login nor the registration window came up; shown: ") +
             screen.seen.join(QStringLiteral(", ")));
    r.question = *question;
    r.peak = peakMb(pid);
    end(pid);
    waitForServerEnd(folder);
    return r;
}

struct BareRun
{
    double window = 0;
    double peak = 0;
};

BareRun runBare(XWatch& screen, const QString& bare)
{
    screen.forget();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = launch(bare, {}, {"QT_QPA_PLATFORM=xcb"});
    const std::optional<double> shown = screen.waitFor(
        clock, [](const QString& t) { return t == QLatin1String("bench_startup_bare"); },
        [pid] { return alive(pid); });
    if (!shown)
        fail(QStringLiteral("the bare window did not come up"));
    BareRun r{*shown, peakMb(pid)};
    end(pid);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString tools = QCoreApplication::applicationDirPath();
    const QString bin = QDir(tools).absoluteFilePath(QStringLiteral("../bin"));
    // Another build of the program (a copy kept from before a change) may be named second.
    const QString program = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()
                                     : bin + QStringLiteral("/KestrovDesk");
    const QString bare = tools + QStringLiteral("/bench_startup_bare");
    QString server = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
    if (server.isEmpty())
        server = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
    if (!QFileInfo(program).isExecutable() || !QFileInfo(bare).isExecutable() || server.isEmpty())
        fail(QStringLiteral("needs %1, %2 and mariadbd").arg(program, bare));

    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary folder"));
    XWatch screen;

    // The program folder: the build's data files, then one start that installs the private server.
    const QString templ = work.filePath(QStringLiteral("template"));
    QDir().mkpath(templ);
    for (const QFileInfo& f : QDir(bin).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isFile() && f.isExecutable())
            continue;
        copyFolder(f.absoluteFilePath(), templ);
    }
    std::printf("preparing the program folder (installs the private database server once)...\n");
    std::fflush(stdout);
    runProgram(screen, program, templ);
    QFile::remove(templ + QStringLiteral("/KestrovDesk.lock"));

    QList<double> mainWindow, question, peak, bareWindow, barePeak, serverOwn, floorQuestion;
    QList<double> ratioMain, ratioQuestion;
    for (int i = 0; i < runs; ++i) {
        const QString folder = work.filePath(QStringLiteral("run"));
        copyFolder(templ, folder);
        const BareRun b = runBare(screen, bare);
        const double s = serverStart(server, folder);
        QDir(folder + QStringLiteral("/bare-run")).removeRecursively();
        const ProgramRun p = runProgram(screen, program, folder);
        QDir(folder).removeRecursively();
        mainWindow << p.mainWindow;
        question << p.question;
        peak << p.peak;
        bareWindow << b.window;
        barePeak << b.peak;
        serverOwn << s;
        floorQuestion << b.window + s;
        ratioMain << p.mainWindow / b.window;
        ratioQuestion << p.question / (b.window + s);
        std::printf("run %2d: main window %7.1f ms, first question %7.1f ms, peak %6.1f MB | bare window "
                    "%6.1f ms %5.1f MB, mariadbd %6.1f ms\n",
                    i + 1, p.mainWindow, p.question, p.peak, b.window, b.peak, s);
        std::fflush(stdout);
    }

    std::printf("\n%d runs, medians (noise: median distance from the median); the ratio is the median of "
                "each run's ratio\n",
                runs);
    std::printf("launch -> main window shown:      %7.1f ms (±%.1f)  floor: bare Qt Widgets window %7.1f ms "
                "(±%.1f)  ratio %.2fx\n",
                median(mainWindow), spread(mainWindow), median(bareWindow), spread(bareWindow),
                median(ratioMain));
    std::printf("launch -> login/registration:     %7.1f ms (±%.1f)  floor: bare window + mariadbd start "
                "%7.1f ms (±%.1f; mariadbd %.1f)  ratio %.2fx\n",
                median(question), spread(question), median(floorQuestion), spread(floorQuestion),
                median(serverOwn), median(ratioQuestion));
    std::printf("peak RSS to login/registration:   %7.1f MB (±%.1f)  floor: bare Qt Widgets window %7.1f MB  "
                "ratio %.2fx\n",
                median(peak), spread(peak), median(barePeak), median(peak) / median(barePeak));
    return 0;
}
