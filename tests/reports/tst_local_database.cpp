#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "Frm_Main.h"
#include "Frm_kompresja_pl.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "LocalDatabase.h"
#include "Maintenance.h"
#include "Settings.h"
#include "SmtpServer.h"
#include "StagedFile.h"
#include "StartupLoad.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString Password = QStringLiteral("TajneHasloSmtp-7319");
const QString OldPassword = QStringLiteral("PoprzednieHaslo-2288");
const QString UnitName = QStringLiteral("OSP Kestrov Lumenta");
const QString Recipient = QStringLiteral("analiza@kestrov.example");

// The bytes of one zlib stream, inflated without knowing the size beforehand; empty on any error.
QByteArray inflateStream(const QByteArray& packed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = static_cast<uInt>(packed.size());
    QByteArray out;
    char buffer[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A value of another SQLite file, read on a connection of its own.
QString readValue(const QString& path, const QString& statement)
{
    QString value;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "tst_read");
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(statement) && q.next())
                value = q.value(0).toString();
            else
                value = "<" + q.lastError().text() + ">";
        }
        d.close();
    }
    QSqlDatabase::removeDatabase("tst_read");
    return value;
}

void setLocal(const QString& statement)
{
    Sql(db::local(), statement).exec();
}

// Runs the statements on another SQLite file, made when missing.
void change(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "tst_change");
        d.setDatabaseName(path);
        if (!d.open())
            qFatal("cannot open %s", qPrintable(path));
        for (const QString& s : statements) {
            QSqlQuery q(d);
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        d.close();
    }
    QSqlDatabase::removeDatabase("tst_change");
}

// Copies `source` to `target` with the side file of its journal mode (WAL or DELETE) while a writer
// is in the middle of its work: in WAL mode a template row is committed in the log only; in DELETE
// mode a transaction too large for the page cache has written part of its pages into the file, with
// their earlier contents in the rollback journal.
void copyInTheMiddleOfAWrite(const QString& source, const QString& target, const QString& journalMode)
{
    QTemporaryDir work;
    const QString live = work.filePath("live.db");
    if (!QFile::copy(source, live))
        qFatal("cannot copy %s", qPrintable(source));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "tst_live");
        d.setDatabaseName(live);
        if (!d.open())
            qFatal("cannot open %s", qPrintable(live));
        QSqlQuery q(d);
        const bool wal = journalMode == "WAL";
        const QStringList statements =
            wal ? QStringList{"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                              "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('wal.odt', 'Z dziennika')"}
                : QStringList{
                      "PRAGMA cache_size=5", "BEGIN",
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                      "INSERT INTO Szablony (Nazwa_pliku, Opis) SELECT 'pol.odt', printf('%.500c', 'p') "
                      "FROM n"};
        for (const QString& s : statements)
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        const QString side = wal ? "-wal" : "-journal";
        if (!QFile::copy(live, target) || !QFile::copy(live + side, target + side))
            qFatal("cannot copy %s with its %s", qPrintable(live), qPrintable(side));
        if (!wal)
            q.exec("ROLLBACK");
        q.finish();
        d.close();
    }
    QSqlDatabase::removeDatabase("tst_live");
}

// The statements that make the tables of a SQLite file.
QStringList definitions(const QString& path)
{
    QStringList statements;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "tst_definitions");
        d.setDatabaseName(path);
        QSqlQuery q(d);
        if (!d.open() ||
            !q.exec("SELECT sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"))
            qFatal("cannot read the tables of %s", qPrintable(path));
        while (q.next())
            statements << q.value(0).toString();
        d.close();
    }
    QSqlDatabase::removeDatabase("tst_definitions");
    return statements;
}

// Overwrites the first page of a table's data, as a damaged disk would: the catalogue still
// names the table with its columns, but reading its rows fails.
void damageTable(const QString& path, const QString& table)
{
    const int pageSize = readValue(path, "PRAGMA page_size").toInt();
    const int root = readValue(path, "SELECT rootpage FROM sqlite_master WHERE name='" + table + "'").toInt();
    QFile f(path);
    if (pageSize <= 0 || root < 2 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * pageSize) ||
        f.write(QByteArray(pageSize, '\xFF')) != pageSize)
        qFatal("cannot damage %s in %s", qPrintable(table), qPrintable(path));
}

// Opens the pipe at `path` for writing once `after` has passed while `done` is not yet set, again and
// again until it is: a reader waiting in its opening of the pipe is then let go, reading nothing.
// `released` tells whether a reader was waiting.
class PipeRelease
{
public:
    PipeRelease(const QString& path, std::chrono::milliseconds after)
        : m_path(QFile::encodeName(path)), m_thread([this, after] { run(after); })
    {
    }
    ~PipeRelease() { finish(); }
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;

    // Stops the release; whether a reader had to be let go.
    bool finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    void run(std::chrono::milliseconds after)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < after)
                continue;
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// Rewrites a local database file in a loop, as another program at work on it would: each write is one
// transaction that replaces the templates of the write before by as many of its own, all with its
// number in their description ("zapis 12"), and spans many pages of the file.
class Rewriter : public QThread
{
public:
    Rewriter(const QString& path, const QString& journalMode) : m_path(path), m_journalMode(journalMode) {}
    void stop() { m_stop = true; }
    int writes() const { return m_writes; }
    static constexpr int Rows = 200;

protected:
    void run() override
    {
        const QString name = QStringLiteral("tst_rewriter");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", name);
            d.setDatabaseName(m_path);
            if (!d.open())
                qFatal("cannot open %s", qPrintable(m_path));
            QSqlQuery q(d);
            if (!q.exec("PRAGMA journal_mode=" + m_journalMode) || !q.exec("PRAGMA cache_size=5") ||
                !q.exec("PRAGMA synchronous=OFF") || !q.exec("PRAGMA wal_autocheckpoint=1"))
                qFatal("%s", qPrintable(q.lastError().text()));
            q.finish();
            for (int n = 1; !m_stop; ++n) {
                const QString write =
                    QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                            "INSERT INTO Szablony (Nazwa_pliku, Opis) "
                            "SELECT printf('%03d-%.400c.odt', i, 'z'), 'zapis %2' FROM n")
                        .arg(Rows)
                        .arg(n);
                if (d.transaction() && q.exec("DELETE FROM Szablony WHERE Opis LIKE 'zapis %'") &&
                    q.exec(write) && d.commit())
                    m_writes = n;
                else
                    d.rollback();
                // A program at work pauses between its writes, if only briefly.
                QThread::msleep(2);
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_path;
    QString m_journalMode;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_writes{0};
};

// Makes a pipe at `path` and removes it again, every 0.3 ms, as another user who can write beside a
// file could while it is imported.
class PipeRacer
{
public:
    explicit PipeRacer(const QString& path) : m_path(QFile::encodeName(path)), m_thread([this] { run(); }) {}
    ~PipeRacer() { stop(); }
    PipeRacer(const PipeRacer&) = delete;
    PipeRacer& operator=(const PipeRacer&) = delete;

    // Also from the watchdog's thread.
    void stop()
    {
        const std::lock_guard<std::mutex> once(m_stopping);
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::unlink(m_path.constData());
    }

private:
    void run()
    {
        // The pipe stands a quarter of the time: often enough to meet an import between its look and
        // its opening, seldom enough that an import also goes through now and then.
        while (!m_stop) {
            ::mkfifo(m_path.constData(), 0600);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ::unlink(m_path.constData());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::mutex m_stopping;
    std::thread m_thread;
};

void interrupted(int) {}

// Watches the thread that made it while it is armed: once `limit` has passed, it runs `onHang` and then
// interrupts the thread every 100 ms until disarmed. An opening of a pipe that waits for a writer then
// returns, and SQLite, which opens the name again after an interruption, finds no pipe once
// `onHang` has taken it away. hung() tells whether the limit was reached.
class Watchdog
{
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> onHang)
        : m_limit(limit), m_onHang(std::move(onHang)), m_watched(::pthread_self())
    {
        struct sigaction action
        {
        };
        action.sa_handler = interrupted; // without SA_RESTART: a waiting open() returns EINTR
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_previous);
        m_thread = std::thread([this] { run(); });
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
        ::sigaction(SIGUSR1, &m_previous, nullptr);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm()
    {
        m_since = std::chrono::steady_clock::now().time_since_epoch().count();
        m_armed = true;
    }
    void disarm() { m_armed = false; }
    bool hung() const { return m_hung; }

private:
    void run()
    {
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!m_armed)
                continue;
            const auto since =
                std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_since.load()));
            if (std::chrono::steady_clock::now() - since < m_limit)
                continue;
            if (!m_hung.exchange(true))
                m_onHang();
            ::pthread_kill(m_watched, SIGUSR1);
        }
    }

    std::chrono::milliseconds m_limit;
    std::function<void()> m_onHang;
    pthread_t m_watched;
    struct sigaction m_previous
    {
    };
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_hung{false};
    std::atomic<std::chrono::steady_clock::rep> m_since{0};
    std::thread m_thread;
};

} // namespace

class TestLocalDatabase : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void compressedCopyInflatesToTheFile_data();
    void compressedCopyInflatesToTheFile();
    void compressingAMissingFileFails();
    void compressingOnAFullDiskKeepsTheEarlierFile();
    void sendsTheCopyWithoutThePassword();
    void failedSendingKeepsTheWindowAndTheFiles_data();
    void failedSendingKeepsTheWindowAndTheFiles();
    void blankUnitIsRefused();
    void port_data();
    void port();
    void import_data();
    void import();
    void importTakesOnlyTheRows_data();
    void importTakesOnlyTheRows();
    void importTakesWhatTheJournalsHold_data();
    void importTakesWhatTheJournalsHold();
    void importRefusesSideFilesThatAreNoFiles_data();
    void importRefusesSideFilesThatAreNoFiles();
    void importOfAFileAtWorkTakesOneWrite_data();
    void importOfAFileAtWorkTakesOneWrite();
    void importWithAPipeRacingBesideTheFileEnds_data();
    void importWithAPipeRacingBesideTheFileEnds();
    void importKeepsTheInstallationsAccount_data();
    void importKeepsTheInstallationsAccount();
    void importKeepsTheTemplateCounter();
    void failedReadAfterTheSwapPutsThePreviousFileBack();
    void importOnAFullDiskLeavesTheFileInUse();
    void importThatFailsLeavesTheFileInUse_data();
    void importThatFailsLeavesTheFileInUse();
    void compactingShrinksTheFile();
    void clearingTemporaryFiles_data();
    void clearingTemporaryFiles();
    void administratorEntriesOpenTheirFeatures();

private:
    QString local() const { return m_folder->file("KSTV.db"); }
    // A copy of the local file as `name` in `folder` (its path without links), in `journalMode`,
    // with one template of its own described as `description`.
    QString copyOfLocal(const QTemporaryDir& folder, const QString& name, const QString& journalMode,
                        const QString& description) const;
};

QString TestLocalDatabase::copyOfLocal(const QTemporaryDir& folder, const QString& name,
                                       const QString& journalMode, const QString& description) const
{
    const QString path = QFileInfo(folder.path()).canonicalFilePath() + "/" + name;
    if (!QFile::copy(local(), path))
        qFatal("cannot copy %s", qPrintable(local()));
    change(path, {"PRAGMA journal_mode=" + journalMode,
                  "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('wlasny.odt', '" + description + "')"});
    return path;
}

void TestLocalDatabase::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    QDir(m_folder->path()).mkpath("tmp_obj");
    openDatabases(Local);
    testenv::recordOutside();
    resetState();
}

void TestLocalDatabase::cleanup()
{
    connections::closeLocal();
    m_folder.reset();
}

// Every level writes one zlib stream (header 0x78 and the level's flag byte) that inflates to the
// file's bytes.
void TestLocalDatabase::compressedCopyInflatesToTheFile_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("flags");
    QTest::newRow("none") << 0 << 0x01;
    QTest::newRow("fastest") << 1 << 0x01;
    QTest::newRow("default") << 2 << 0x9C;
    QTest::newRow("maximum") << 3 << 0xDA;
}

void TestLocalDatabase::compressedCopyInflatesToTheFile()
{
    QFETCH(int, code);
    QFETCH(int, flags);
    const QString target = m_folder->file("KSTV_back.db.zip");
    writeFile(target, "an older file to replace");
    local_db::Kompresuj_plik(local(), target, code);
    const QByteArray packed = testenv::fileBytes(target);
    QCOMPARE(quint8(packed.at(0)), quint8(0x78));
    QCOMPARE(quint8(packed.at(1)), quint8(flags));
    const QByteArray source = testenv::fileBytes(local());
    QVERIFY(!source.isEmpty());
    QCOMPARE(inflateStream(packed), source);
    if (code == 3)
        QVERIFY(packed.size() < source.size() / 2);
}

void TestLocalDatabase::compressingAMissingFileFails()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             local_db::Kompresuj_plik(m_folder->file("brak.db"), m_folder->file("x.zip"), 3));
    QVERIFY(!QFile::exists(m_folder->file("x.zip")));
}

// A disk with room for part of the compressed copy only: the system's words, and the copy made
// before stays as it was. The copy is far under the 16 KB a file buffers before writing.
void TestLocalDatabase::compressingOnAFullDiskKeepsTheEarlierFile()
{
    const QString source = m_folder->file("KSTV_back.db");
    writeFile(source, QByteArray("Kestrov ").repeated(400));
    const QString target = m_folder->file("KSTV_back.db.zip");
    writeFile(target, "an older file to keep");
    QString error;
    {
        testenv::FileSizeLimit fullDisk(16);
        try {
            local_db::Kompresuj_plik(source, target, 3);
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    QCOMPARE(error, testenv::FileSizeLimit::reason());
    QCOMPARE(testenv::fileBytes(target), QByteArray("an older file to keep"));
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV_back*"}, QDir::Files | QDir::Hidden),
             (QStringList{"KSTV_back.db", "KSTV_back.db.zip"}));
}

// "Wyślij...": the copy travels through the user's own account over TLS to the configured address;
// the attachment inflates to a database of the program in which neither the password nor an
// earlier one is left. The local file keeps its password; the two copies are gone afterwards.
void TestLocalDatabase::sendsTheCopyWithoutThePassword()
{
    testenv::SmtpServer smtp({.user = "osp", .password = Password});
    // A longer earlier password leaves its bytes in the page's free space when the row shrinks (the
    // system's SQLite may zero freed space by default; a file written elsewhere need not be).
    setLocal("PRAGMA secure_delete=OFF");
    setLocal("UPDATE Ustawienia SET Password_SMTP='" + OldPassword + QString(300, 'x') + "' WHERE id=1");
    setLocal("UPDATE Ustawienia SET Password_SMTP='" + Password + "' WHERE id=1");
    setLocal("INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('wzor.odt', 'Wzór z bazy')");
    m_folder->setIni("Poczta/CaFile", smtp.caFile());
    m_folder->setIni("Analiza/Odbiorca", Recipient);
    WorkingState& s = state();
    s.Host_SMTP = smtp.host();
    s.Port_SMTP = smtp.port();
    s.User_SMTP = "osp";
    s.Password_SMTP = Password;
    s.Email_SMTP = "osp@kestrov.example";
    s.nazwa = UnitName;
    s.mail.clear();

    const bool shown = gui::whileShown<TF_kompresja_pl>(
        [] { TF_kompresja_pl::analiza_bazyClick(nullptr); },
        [](TF_kompresja_pl* w) {
            QCOMPARE(gui::child<QLineEdit>(w, "firma")->text(), UnitName);
            QVERIFY(gui::child<QLineEdit>(w, "firma")->isReadOnly());
            QCOMPARE(gui::child<QLineEdit>(w, "port")->text(), QString::number(state().Port_SMTP));
            gui::child<QPushButton>(w, "Wyslij")->click();
        });
    QVERIFY(shown);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Wysłano bazę..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Wysłano bazę danych do analizy z powodzeniem"));

    const QList<testenv::ReceivedMail> mails = smtp.messages();
    QCOMPARE(mails.size(), 1);
    const testenv::ReceivedMail& m = mails[0];
    QVERIFY(m.tls);
    QCOMPARE(m.login, QString("osp"));
    QCOMPARE(m.rcptTo, QStringList{Recipient});
    QCOMPARE(m.mailFrom, QString("osp@kestrov.example"));
    QCOMPARE(m.subject, UnitName);
    const QStringList body = m.body.split(QRegularExpression("\r?\n"));
    QCOMPARE(body.mid(0, 5), QStringList({"Sprawdzenie bazy danych Kestrov", "", "Firma: " + UnitName,
                                          "Lokalizacja bazy: [" + m_folder->path() + "]",
                                          "Przeslac naprawiona baze na adres: [" + UnitName + "]"}));
    QCOMPARE(m.attachments.size(), 1);
    QCOMPARE(m.attachments[0].fileName, QString("KSTV_back.db.zip"));

    const QByteArray sentFile = inflateStream(m.attachments[0].data);
    QVERIFY(sentFile.startsWith("SQLite format 3"));
    QVERIFY(!sentFile.contains(Password.toUtf8()));
    QVERIFY(!sentFile.contains(OldPassword.toUtf8()));
    QTemporaryDir out;
    writeFile(out.filePath("sent.db"), sentFile);
    QCOMPARE(readValue(out.filePath("sent.db"), "SELECT Password_SMTP FROM Ustawienia WHERE id=1"),
             QString());
    QCOMPARE(readValue(out.filePath("sent.db"), "SELECT Opis FROM Szablony"), QString("Wzór z bazy"));

    QCOMPARE(Sql(db::local(), "SELECT Password_SMTP FROM Ustawienia WHERE id=1").scalar().toString(),
             Password);
    QVERIFY(testenv::fileBytes(local()).contains(OldPassword.toUtf8()));
    QVERIFY(!QFile::exists(m_folder->file("KSTV_back.db")));
    QVERIFY(!QFile::exists(m_folder->file("KSTV_back.db.zip")));
}

// A mail that does not go leaves the window open with the last step in red and both copies on the
// disk; a second attempt sends a body that repeats the first attempt's lines.
void TestLocalDatabase::failedSendingKeepsTheWindowAndTheFiles_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("refused login") << "złe hasło" << Recipient;
    QTest::newRow("no recipient configured") << Password << "";
}

void TestLocalDatabase::failedSendingKeepsTheWindowAndTheFiles()
{
    QFETCH(QString, password);
    QFETCH(QString, recipient);
    testenv::SmtpServer smtp({.user = "osp", .password = Password});
    m_folder->setIni("Poczta/CaFile", smtp.caFile());
    m_folder->setIni("Analiza/Odbiorca", recipient);
    WorkingState& s = state();
    s.Host_SMTP = smtp.host();
    s.Port_SMTP = smtp.port();
    s.User_SMTP = "osp";
    s.Password_SMTP = password;
    s.Email_SMTP = "osp@kestrov.example";
    s.nazwa = UnitName;
    s.mail = "zarzad@kestrov.example";

    TF_kompresja_pl w;
    w.show();
    for (int attempt = 0; attempt < 2; ++attempt) {
        gui::child<QPushButton>(&w, "Wyslij")->click();
        QVERIFY(w.isVisible());
        QCOMPARE(gui::child<QLabel>(&w, "et1")->text(), QString("Wykonywanie zadania..."));
        QCOMPARE(gui::child<QLabel>(&w, "et2")->text(), QString("OK"));
        QVERIFY(gui::child<QLabel>(&w, "et3")->text().startsWith("BŁĄD"));
        QVERIFY(gui::child<QLabel>(&w, "et3")->styleSheet().contains(QColor(Qt::red).name()));
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(smtp.messages().isEmpty());
    QVERIFY(QFile::exists(m_folder->file("KSTV_back.db")));
    QVERIFY(QFile::exists(m_folder->file("KSTV_back.db.zip")));
    const QString memo = gui::child<QPlainTextEdit>(&w, "Memo1")->toPlainText();
    QCOMPARE(memo.count("Firma: " + UnitName), 2);
    QCOMPARE(memo.count("Przeslac naprawiona baze na adres: [zarzad@kestrov.example]"), 2);
}

void TestLocalDatabase::blankUnitIsRefused()
{
    state().nazwa = "   ";
    TF_kompresja_pl w;
    w.show();
    gui::child<QPushButton>(&w, "Wyslij")->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak OSP..."));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(gui::child<QLabel>(&w, "et1")->text(), QString("Oczekiwanie..."));
    QVERIFY(!QFile::exists(m_folder->file("KSTV_back.db")));
}

void TestLocalDatabase::port_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("whole number") << "465"
                                  << "465";
    QTest::newRow("blanks between digits") << " 5 8 7 "
                                           << "587";
    QTest::newRow("blank") << "   "
                           << "587";
    QTest::newRow("empty") << ""
                           << "587";
    QTest::newRow("letters") << "25a"
                             << "587";
    QTest::newRow("decimal") << "25,5"
                             << "587";
}

void TestLocalDatabase::port()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TF_kompresja_pl w;
    w.show();
    auto* port = gui::child<QLineEdit>(&w, "port");
    QVERIFY(gui::focus(port));
    port->setText(typed);
    QVERIFY(gui::leave(port, gui::child<QLineEdit>(&w, "firma")));
    QCOMPARE(gui::child<QLineEdit>(&w, "port")->text(), kept);
}

// "Importuj bazę Kestrov": the file in use is refused under any spelling of its path; a file that
// lacks a table or a column the program reads is refused with their names, and one SQLite cannot
// read at all is refused too, the local file left as it was, byte for byte; a copy from elsewhere
// replaces the file in use and the program works on it at once.
void TestLocalDatabase::import_data()
{
    QTest::addColumn<QString>("chosen");      // "" cancels; names below are made by the test
    QTest::addColumn<QStringList>("changes"); // statements run on a copy of the local file
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("windowKind"); // -1 for a message box
    QTest::addColumn<QString>("text");   // the message's text, "" not compared
    QTest::addColumn<bool>("replaced");

    const QString refused = "Wskazana baza danych nie jest poprawną bazą Kestrov Vandel\r\n";
    QTest::newRow("cancelled") << "" << QStringList{} << "" << -1 << "" << false;
    QTest::newRow("the file in use") << "@/KSTV.db" << QStringList{} << "Ta sama baza..." << -1 << ""
                                     << false;
    QTest::newRow("the file in use by another path")
        << "@/tmp_obj/../KSTV.db" << QStringList{} << "Ta sama baza..." << -1 << "" << false;
    QTest::newRow("a link to the file in use")
        << "link" << QStringList{} << "Ta sama baza..." << -1 << "" << false;
    QTest::newRow("a hard link to the file in use")
        << "hardlink" << QStringList{} << "Ta sama baza..." << -1 << "" << false;
    QTest::newRow("only KSTV_Key")
        << "new"
        << QStringList{"CREATE TABLE KSTV_Key (id INTEGER PRIMARY KEY, HEAD_ID INTEGER)",
                       "INSERT INTO KSTV_Key VALUES (1, 7)"}
        << "Błędna baza..." << 2
        << refused + "Brakuje w niej tabel: Ustawienia, Kody_pocztowe, Imieniny, Szablony" << false;
    QTest::newRow("another program's database")
        << "new" << QStringList{"CREATE TABLE ustawienia (ID INTEGER, Host TEXT)"} << "Błędna baza..." << 2
        << refused + "Brakuje w niej tabel: Kody_pocztowe, Imieniny, Szablony, KSTV_Key\r\n"
                     "Brakuje w niej kolumn: Ustawienia.czy_kolorowac_liste, Ustawienia.kolor_listy, "
                     "Ustawienia.Przypomnienia, Ustawienia.ile_dni, Ustawienia.Port_SMTP, Ustawienia.e_mail, "
                     "Ustawienia.User_Name, Ustawienia.Password_SMTP, Ustawienia.Laduj_slowniki"
        << false;
    QTest::newRow("a table missing") << "copy" << QStringList{"DROP TABLE Imieniny"} << "Błędna baza..." << 2
                                     << refused + "Brakuje w niej tabel: Imieniny" << false;
    QTest::newRow("a column missing")
        << "copy"
        << QStringList{"ALTER TABLE Szablony DROP COLUMN Opis", "ALTER TABLE KSTV_Key DROP COLUMN HEAD_ID"}
        << "Błędna baza..." << 2 << refused + "Brakuje w niej kolumn: Szablony.Opis, KSTV_Key.HEAD_ID"
        << false;
    QTest::newRow("a view in place of a table")
        << "copy"
        << QStringList{"DROP TABLE Kody_pocztowe",
                       "CREATE VIEW Kody_pocztowe AS SELECT '' AS Kod, '' AS Miasto"}
        << "Błędna baza..." << 2 << refused + "Brakuje w niej tabel: Kody_pocztowe" << false;
    QTest::newRow("an empty file") << "empty" << QStringList{} << "Błędna baza..." << 2
                                   << refused + "Brakuje w niej tabel: Ustawienia, Kody_pocztowe, Imieniny, "
                                                "Szablony, KSTV_Key"
                                   << false;
    // The connection failure's words, then what is wrong with the file.
    const QString unreadable =
        "Nie można połączyć się z wybraną bazą danych\r\nOperacja importu została przerwana\r\n";
    QTest::newRow("not a database") << "text" << QStringList{} << "Błąd połączenia..." << 2
                                    << unreadable + "Wskazany plik nie jest bazą danych SQLite." << false;
    QTest::newRow("a link to a system file")
        << "system" << QStringList{} << "Błąd połączenia..." << 2
        << unreadable + "Wskazany plik nie jest bazą danych SQLite." << false;
    QTest::newRow("a link to a device")
        << "device" << QStringList{} << "Błąd połączenia..." << 2
        << unreadable + "Wskazana ścieżka nie prowadzi do zwykłego pliku." << false;
    QTest::newRow("a folder") << "folder" << QStringList{} << "Błąd połączenia..." << 2
                              << unreadable + "Wskazana ścieżka nie prowadzi do zwykłego pliku." << false;
    QTest::newRow("a database in UTF-16")
        << "utf16" << QStringList{} << "Błędna baza..." << 2
        << refused + "Jej teksty są zapisane w kodowaniu UTF-16le; program zapisuje swoje bazy w UTF-8."
        << false;

    // Files the program's schema takes but whose values it does not: refused in the program's words.
    const QString failed = "Import bazy danych Kestrov nie został wykonany z powodzeniem\r\n";
    const QString badKey = failed + "Numer konta zarządcy w tabeli KSTV_Key (HEAD_ID) jest niepoprawny: ";
    QTest::newRow("an account id that is text")
        << "copy" << QStringList{"UPDATE KSTV_Key SET HEAD_ID='1 OR 1=1'"} << "Nie powodzenie importu..." << 1
        << badKey + "1 OR 1=1." << false;
    QTest::newRow("an account id of 0") << "copy" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=0"}
                                        << "Nie powodzenie importu..." << 1 << badKey + "0." << false;
    QTest::newRow("an account id with a fraction")
        << "copy" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=7.5"} << "Nie powodzenie importu..." << 1
        << badKey + "7.5." << false;
    QTest::newRow("an account id past the server's range")
        << "copy" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=4294967296"} << "Nie powodzenie importu..." << 1
        << badKey + "4294967296." << false;
    const QStringList plainPostalCodes{"DROP TABLE Kody_pocztowe",
                                       "CREATE TABLE Kody_pocztowe (Kod TEXT, Miasto TEXT)",
                                       "INSERT INTO Kody_pocztowe VALUES ('05-092', 'Łomianki')"};
    QTest::newRow("a row twice")
        << "copy" << plainPostalCodes + QStringList{"INSERT INTO Kody_pocztowe VALUES ('05-092', 'Łomianki')"}
        << "Nie powodzenie importu..." << 1
        << failed +
               "W tabeli Kody_pocztowe powtarzają się wiersze o tych samych wartościach kolumn: Kod, Miasto."
        << false;
    QTest::newRow("a value missing") << "copy"
                                     << plainPostalCodes +
                                            QStringList{"INSERT INTO Kody_pocztowe VALUES ('05-093', NULL)"}
                                     << "Nie powodzenie importu..." << 1
                                     << failed + "W tabeli Kody_pocztowe brakuje wartości w kolumnie Miasto."
                                     << false;
    QTest::newRow("a row id that is text")
        << "copy"
        << QStringList{"DROP TABLE KSTV_Key", "CREATE TABLE KSTV_Key (id TEXT, HEAD_ID INTEGER)",
                       "INSERT INTO KSTV_Key VALUES ('pierwszy', 7)"}
        << "Nie powodzenie importu..." << 1
        << failed + "W tabeli KSTV_Key identyfikator wiersza nie jest liczbą całkowitą." << false;
    QTest::newRow("a template counter that is text")
        << "copy" << QStringList{"UPDATE sqlite_sequence SET seq='duzo' WHERE name='Szablony'"}
        << "Nie powodzenie importu..." << 1
        << failed + "Licznik identyfikatorów tabeli Szablony ma niewłaściwą wartość: duzo." << false;
    QTest::newRow("a template counter past the range")
        << "copy" << QStringList{"UPDATE sqlite_sequence SET seq=9223372036854775807 WHERE name='Szablony'"}
        << "Nie powodzenie importu..." << 1
        << failed + "Licznik identyfikatorów tabeli Szablony ma niewłaściwą wartość: 9223372036854775807."
        << false;
    // A value far over what its column holds would be read at every start.
    QTest::newRow("a binary value in a setting")
        << "copy" << QStringList{"UPDATE Ustawienia SET Host=zeroblob(2000000)"}
        << "Nie powodzenie importu..." << 1
        << failed + "Wartość w kolumnie Ustawienia.Host jest za długa: 2000000 bajtów (najwyżej 1024)."
        << false;
    QTest::newRow("a long text in a setting")
        << "copy" << QStringList{"UPDATE Ustawienia SET Password_SMTP=printf('%.1025c', 'x')"}
        << "Nie powodzenie importu..." << 1
        << failed + "Wartość w kolumnie Ustawienia.Password_SMTP jest za długa: 1025 znaków (najwyżej 1024)."
        << false;
    QTest::newRow("a long text in a number column")
        << "copy" << QStringList{"UPDATE Ustawienia SET Port_SMTP=printf('%.33c', 'x')"}
        << "Nie powodzenie importu..." << 1
        << failed + "Wartość w kolumnie Ustawienia.Port_SMTP jest za długa: 33 znaki (najwyżej 32)." << false;
    QTest::newRow("a long template description")
        << "copy" << QStringList{"UPDATE Szablony SET Opis=printf('%.4097c', 'o')"}
        << "Nie powodzenie importu..." << 1
        << failed + "Wartość w kolumnie Szablony.Opis jest za długa: 4097 znaków (najwyżej 4096)." << false;
    QTest::newRow("a copy from elsewhere") << "copy" << QStringList{} << "Powodzenie importu..." << 0
                                           << "Import bazy danych Kestrov wykonany z powodzeniem" << true;
    // The settings reader does without the two columns files of earlier versions lack.
    QTest::newRow("a copy without the last settings columns")
        << "copy"
        << QStringList{"ALTER TABLE Ustawienia DROP COLUMN Wyswietlaj_reklamy",
                       "ALTER TABLE Ustawienia DROP COLUMN sprawdzaj_aktualizacje"}
        << "Powodzenie importu..." << 0 << "Import bazy danych Kestrov wykonany z powodzeniem" << true;
}

void TestLocalDatabase::import()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, changes);
    QFETCH(QString, caption);
    QFETCH(int, windowKind);
    QFETCH(QString, text);
    QFETCH(bool, replaced);

    QTemporaryDir elsewhere;
    QString path = chosen;
    if (chosen.startsWith('@')) {
        path = m_folder->path() + chosen.mid(1);
    } else if (chosen == "link") {
        path = elsewhere.filePath("KSTV.db");
        QVERIFY(QFile::link(local(), path));
    } else if (chosen == "hardlink") {
        path = m_folder->file("tmp_obj/KSTV.db");
        QVERIFY(::link(QFile::encodeName(local()).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (chosen == "new") {
        path = elsewhere.filePath("inna.db");
        change(path, changes);
    } else if (chosen == "empty") {
        path = elsewhere.filePath("pusta.db");
        writeFile(path, "");
    } else if (chosen == "text") {
        path = elsewhere.filePath("notatka.db");
        writeFile(path, "To nie jest baza danych, tylko notatka.\n");
    } else if (chosen == "system" || chosen == "device") {
        path = elsewhere.filePath("KSTV.db");
        QVERIFY(QFile::link(chosen == "system" ? "/etc/passwd" : "/dev/zero", path));
    } else if (chosen == "folder") {
        path = elsewhere.filePath("KSTV.db");
        QVERIFY(QDir(elsewhere.path()).mkdir("KSTV.db"));
    } else if (chosen == "utf16") {
        // The program's tables and rows in a file of the other encoding.
        path = elsewhere.filePath("utf16.db");
        change(path, QStringList{"PRAGMA encoding='UTF-16le'"} + definitions(local()));
        QCOMPARE(readValue(path, "PRAGMA encoding"), QString("UTF-16le"));
    } else if (chosen == "copy") {
        path = elsewhere.filePath("KSTV.db");
        QVERIFY(QFile::copy(local(), path));
        change(
            path,
            QStringList{"INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('stara.odt', 'Ze starej kopii')"} +
                changes);
    }
    const QByteArray before = testenv::fileBytes(local());
    if (!path.isEmpty())
        Dialogs::queueAnswer(path);

    maintenance::KSTV_ImportClick(nullptr);

    const QList<Dialogs::Shown>& shown = Dialogs::shown();
    QCOMPARE(shown.at(0).kind, Dialogs::Kind::OpenFile);
    QCOMPARE(shown.at(0).caption, QString("Baza Kestrov Vandel"));
    QCOMPARE(shown.size(), caption.isEmpty() ? 1 : 2);
    if (!caption.isEmpty()) {
        QCOMPARE(shown[1].caption, caption);
        QCOMPARE(shown[1].windowKind, windowKind);
        if (!text.isEmpty())
            QCOMPARE(shown[1].text, text);
    }
    // The program goes on with the local connection, on the new file when it was replaced.
    const int rows =
        Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Ze starej kopii'").scalar().toInt();
    QCOMPARE(rows, replaced ? 1 : 0);
    if (!replaced)
        QCOMPARE(testenv::fileBytes(local()), before);
    QVERIFY(!QFile::exists(m_folder->file("KSTV_Backup.db")));
    // Nothing of the chosen file is left beside the local one.
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files), QStringList{"KSTV.db"});
}

// The catalogue of a local file: every table, index, view and trigger, with its definition when asked.
QStringList catalogue(const QString& path, bool definitions)
{
    QStringList entries;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "tst_catalogue");
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            if (!q.exec("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"))
                qFatal("%s", qPrintable(q.lastError().text()));
            while (q.next())
                entries << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                       definitions ? q.value(3).toString() : QString()}
                               .join(" | ");
        }
        d.close();
    }
    QSqlDatabase::removeDatabase("tst_catalogue");
    return entries;
}

// An imported file brings its rows and nothing else: the triggers, views, indexes and tables of its
// own a crafted file holds are not taken in, so the next settings save keeps the installation's key,
// and the copy for analysis carries no password anywhere. A file of an earlier version, without the
// last settings columns, gets them as the program gives them to any such file it opens.
void TestLocalDatabase::importTakesOnlyTheRows_data()
{
    QTest::addColumn<QStringList>("changes"); // statements run on a copy of the local file
    QTest::addColumn<int>("checksUpdates");   // the settings columns the imported file then has
    QTest::addColumn<int>("showsAdverts");
    // Whether the tables are defined as in a new file; an earlier version's settings get the later
    // columns as the opening adds them.
    QTest::addColumn<bool>("newDefinitions");

    QTest::newRow("triggers, a view and a table of its own")
        << QStringList{"CREATE TABLE Obcy(x)",
                       "CREATE TRIGGER zly AFTER UPDATE ON Ustawienia BEGIN DELETE FROM KSTV_Key; "
                       "INSERT INTO Obcy VALUES(old.Password_SMTP); END",
                       "CREATE TRIGGER zly2 AFTER INSERT ON Szablony BEGIN DELETE FROM Imieniny; END",
                       "CREATE VIEW v AS SELECT 1", "CREATE INDEX ix_opis ON Szablony(Opis)"}
        << 1 << 0 << true;
    QTest::newRow("a table defined its own way")
        << QStringList{"ALTER TABLE KSTV_Key RENAME TO Stary_klucz",
                       "CREATE TABLE KSTV_Key (id INTEGER PRIMARY KEY, HEAD_ID INTEGER, "
                       "Kopia TEXT DEFAULT 'x' CHECK (HEAD_ID IS NULL OR HEAD_ID < 100))",
                       "INSERT INTO KSTV_Key (id, HEAD_ID) SELECT id, 42 FROM Stary_klucz",
                       "DROP TABLE Stary_klucz"}
        << 1 << 0 << true;
    QTest::newRow("an earlier version")
        << QStringList{"ALTER TABLE Ustawienia DROP COLUMN Wyswietlaj_reklamy",
                       "ALTER TABLE Ustawienia DROP COLUMN sprawdzaj_aktualizacje"}
        << 0 << 1 << false;
}

void TestLocalDatabase::importTakesOnlyTheRows()
{
    QFETCH(QStringList, changes);
    QFETCH(int, checksUpdates);
    QFETCH(int, showsAdverts);
    QFETCH(bool, newDefinitions);
    const QStringList own = catalogue(local(), newDefinitions);
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("KSTV.db");
    QVERIFY(QFile::copy(local(), path));
    change(path,
           QStringList{"UPDATE Ustawienia SET Password_SMTP='" + Password + "', Port_SMTP=465",
                       "UPDATE KSTV_Key SET HEAD_ID=42",
                       "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('stara.odt', 'Ze starej kopii')"} +
               changes);

    Dialogs::queueAnswer(path);
    maintenance::KSTV_ImportClick(nullptr);
    QCOMPARE(Dialogs::shown().size(), 2);
    QVERIFY2(Dialogs::shown()[1].caption == "Powodzenie importu...", qPrintable(Dialogs::shown()[1].text));

    // The file's rows are there, in the program's own schema.
    QCOMPARE(catalogue(local(), newDefinitions), own);
    QCOMPARE(Sql(db::local(), "SELECT HEAD_ID FROM KSTV_Key WHERE id=1").scalar().toInt(), 42);
    QCOMPARE(Sql(db::local(), "SELECT Opis FROM Szablony WHERE Nazwa_pliku='stara.odt'").scalar().toString(),
             QString("Ze starej kopii"));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Imieniny").scalar().toInt(), 366);
    QCOMPARE(Sql(db::local(), "SELECT sprawdzaj_aktualizacje FROM Ustawienia").scalar().toInt(),
             checksUpdates);
    QCOMPARE(Sql(db::local(), "SELECT Wyswietlaj_reklamy FROM Ustawienia").scalar().toInt(), showsAdverts);

    settings::Ustawienia u = settings::load();
    QCOMPARE(u.Password_SMTP, Password);
    QCOMPARE(u.Port_SMTP, 465);
    u.Port_SMTP = 587;
    settings::save(u);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Imieniny").scalar().toInt(), 366);
    QCOMPARE(Sql(db::local(), "SELECT Port_SMTP FROM Ustawienia").scalar().toInt(), 587);

    const QString copy = m_folder->file("KSTV_back.db");
    local_db::writeAnalysisCopy(copy);
    QVERIFY(!testenv::fileBytes(copy).contains(Password.toUtf8()));
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files),
             (QStringList{"KSTV.db", "KSTV_back.db"}));
}

// A database in write-ahead-log mode keeps its last rows in its -wal file until they are written
// into the file: the import takes them with the rest. A write that stopped half done (the program
// that made it ended) left part of its pages in the file and their earlier contents in the
// rollback journal: the import takes the file as it was before that write. The chosen file and the
// file beside it stay as they were. A link chosen in place of the file leads to the files beside the
// file.
void TestLocalDatabase::importTakesWhatTheJournalsHold_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<bool>("throughALink");
    QTest::addColumn<QString>("added"); // the template the write added
    QTest::addColumn<int>("imported");  // how many of its rows the import takes
    QTest::newRow("a write-ahead log") << "WAL" << false << "wal.odt" << 1;
    QTest::newRow("a link to a file with a write-ahead log") << "WAL" << true << "wal.odt" << 1;
    QTest::newRow("a write left half done") << "DELETE" << false << "pol.odt" << 0;
}

void TestLocalDatabase::importTakesWhatTheJournalsHold()
{
    QFETCH(QString, journalMode);
    QFETCH(bool, throughALink);
    QFETCH(QString, added);
    QFETCH(int, imported);
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("zapis.db");
    copyInTheMiddleOfAWrite(local(), path, journalMode);
    const QString side = path + (journalMode == "WAL" ? "-wal" : "-journal");
    const QByteArray file = testenv::fileBytes(path);
    const QByteArray sideFile = testenv::fileBytes(side);
    QVERIFY(!sideFile.isEmpty());
    QString chosen = path;
    if (throughALink) {
        QVERIFY(QDir(elsewhere.path()).mkdir("inny"));
        chosen = elsewhere.filePath("inny/KSTV.db");
        QVERIFY(QFile::link(path, chosen));
    }

    Dialogs::queueAnswer(chosen);
    maintenance::KSTV_ImportClick(nullptr);

    QCOMPARE(Dialogs::shown().size(), 2);
    QVERIFY2(Dialogs::shown()[1].caption == "Powodzenie importu...", qPrintable(Dialogs::shown()[1].text));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Nazwa_pliku=:n")
                 .bind(":n", added)
                 .scalar()
                 .toInt(),
             imported);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
    QCOMPARE(Sql(db::local(), "PRAGMA journal_mode").scalar().toString(), QString("delete"));
    QCOMPARE(testenv::fileBytes(path), file);
    QCOMPARE(testenv::fileBytes(side), sideFile);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files | QDir::Hidden), QStringList{"KSTV.db"});
}

// SQLite opens what lies beside a database under the names of its journals (-journal, -wal, -shm)
// whatever it is: a pipe there kept the import waiting for good. Anything but a regular file there
// refuses the file before SQLite opens it, also beside the file a link leads to; the local file, the
// chosen one and the file a link there leads to stay as they were.
void TestLocalDatabase::importRefusesSideFilesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("journalMode"); // the chosen file's
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("thing"); // "pipe", "folder" or "link" (to a file outside)
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("a pipe as the rollback journal") << "DELETE"
                                                    << "-journal"
                                                    << "pipe" << false;
    QTest::newRow("a pipe as the write-ahead log") << "WAL"
                                                   << "-wal"
                                                   << "pipe" << false;
    QTest::newRow("a pipe as the log's index") << "WAL"
                                               << "-shm"
                                               << "pipe" << false;
    QTest::newRow("a pipe beside the file a link leads to") << "DELETE"
                                                            << "-journal"
                                                            << "pipe" << true;
    QTest::newRow("a folder as the rollback journal") << "DELETE"
                                                      << "-journal"
                                                      << "folder" << false;
    QTest::newRow("a link as the rollback journal") << "DELETE"
                                                    << "-journal"
                                                    << "link" << false;
    QTest::newRow("a link as the write-ahead log") << "WAL"
                                                   << "-wal"
                                                   << "link" << false;
}

void TestLocalDatabase::importRefusesSideFilesThatAreNoFiles()
{
    QFETCH(QString, journalMode);
    QFETCH(QString, side);
    QFETCH(QString, thing);
    QFETCH(bool, throughALink);
    QTemporaryDir elsewhere;
    const QString path = copyOfLocal(elsewhere, "zapis.db", journalMode, "Ze starej kopii");
    const QString outside = elsewhere.filePath("poza.txt");
    writeFile(outside, "Plik spoza folderu programu.\n");
    const QString sidePath = path + side;
    if (thing == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(sidePath).constData(), 0600) == 0);
    else if (thing == "folder")
        QVERIFY(QDir().mkdir(sidePath));
    else
        QVERIFY(QFile::link(outside, sidePath));
    QString chosen = path;
    if (throughALink) {
        QVERIFY(QDir(elsewhere.path()).mkdir("inny"));
        chosen = elsewhere.filePath("inny/KSTV.db");
        QVERIFY(QFile::link(path, chosen));
    }
    const QByteArray before = testenv::fileBytes(local());
    const QByteArray file = testenv::fileBytes(path);

    Dialogs::queueAnswer(chosen);
    PipeRelease release(sidePath, std::chrono::seconds(10));
    maintenance::KSTV_ImportClick(nullptr);
    QVERIFY2(!release.finish(), "the import waited on the pipe");

    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Błąd połączenia..."));
    QCOMPARE(Dialogs::shown()[1].windowKind, 2);
    QCOMPARE(Dialogs::shown()[1].text,
             "Nie można połączyć się z wybraną bazą danych\r\nOperacja importu została przerwana\r\n"
             "Obok wskazanej bazy danych jest " +
                 sidePath +
                 ", który nie jest zwykłym plikiem (dowiązanie, folder albo plik specjalny). Usuń go i "
                 "spróbuj ponownie.");
    QCOMPARE(testenv::fileBytes(local()), before);
    QCOMPARE(testenv::fileBytes(path), file);
    QCOMPARE(testenv::fileBytes(outside), QByteArray("Plik spoza folderu programu.\n"));
    QVERIFY(QFileInfo(sidePath).isSymLink() == (thing == "link"));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Ze starej kopii'").scalar().toInt(),
             0);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files | QDir::Hidden), QStringList{"KSTV.db"});
}

// While another program rewrites the chosen file, every import that reports success holds the rows
// of one of its writes, whole: the file is read as one committed state, in both journal modes.
void TestLocalDatabase::importOfAFileAtWorkTakesOneWrite_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::newRow("rollback journal") << "DELETE";
    QTest::newRow("write-ahead log") << "WAL";
}

void TestLocalDatabase::importOfAFileAtWorkTakesOneWrite()
{
    QFETCH(QString, journalMode);
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("praca.db");
    QVERIFY(QFile::copy(local(), path));
    // Templates the writes leave alone make the file long to read.
    change(path,
           {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
            "INSERT INTO Szablony (Nazwa_pliku, Opis) SELECT i || '.odt', printf('%.4000c', 't') FROM n"});
    Rewriter writer(path, journalMode);
    writer.start();
    QTRY_VERIFY_WITH_TIMEOUT(writer.writes() > 0, 30000);

    constexpr int Imports = 30;
    int imported = 0;
    QStringList mixed;
    for (int i = 0; i < Imports; ++i) {
        Dialogs::clearShown();
        Dialogs::queueAnswer(path);
        maintenance::KSTV_ImportClick(nullptr);
        if (Dialogs::shown().size() != 2 || Dialogs::shown()[1].caption != "Powodzenie importu...")
            continue;
        ++imported;
        Sql q(db::local(), "SELECT COUNT(*), COUNT(DISTINCT Opis), MIN(Opis), MAX(Opis) FROM Szablony "
                           "WHERE Opis LIKE 'zapis %'");
        q.exec();
        QVERIFY(q.next());
        if (q.value(0).toInt() != Rewriter::Rows || q.value(1).toInt() != 1)
            mixed << QString("%1 rows of %2 writes (%3 .. %4)")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toInt())
                         .arg(q.value(2).toString(), q.value(3).toString());
    }
    writer.stop();
    writer.wait();
    QVERIFY2(mixed.isEmpty(),
             qPrintable(QString("%1 of %2 imports: ").arg(mixed.size()).arg(imported) + mixed.join("; ")));
    QVERIFY2(imported > 0, "no import succeeded while the file was written");
    QVERIFY(writer.writes() > 1);
}

void TestLocalDatabase::importWithAPipeRacingBesideTheFileEnds_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<QString>("side");
    QTest::newRow("rollback journal") << "DELETE"
                                      << "-journal";
    QTest::newRow("write-ahead log") << "WAL"
                                     << "-wal";
}

// Another user who can write beside the chosen file makes a pipe at the name of its journal and
// removes it again, every 0.3 ms, while "Importuj bazę Kestrov" runs: the look beside the file found
// no pipe, SQLite then opened the one put there after it by its name and waited on it for good (a
// third of the imports froze the window). The file and its side files are now opened once, each only
// when it is a regular file, and SQLite opens only a private copy: every import ends, with the rows
// of the file or with the refusal naming the pipe, within the watchdog's limit.
void TestLocalDatabase::importWithAPipeRacingBesideTheFileEnds()
{
    QFETCH(QString, journalMode);
    QFETCH(QString, side);
    QTemporaryDir elsewhere;
    const QString path = copyOfLocal(elsewhere, "race.db", journalMode, "Z wyścigu");
    const QString refusal =
        "Obok wskazanej bazy danych jest " + path + side + ", który nie jest zwykłym plikiem";

    PipeRacer racer(path + side);
    // An import takes well under a second; a busy machine under the sanitizers takes some more.
    Watchdog watchdog(std::chrono::seconds(30), [&racer] { racer.stop(); });
    // At least 25 imports, and more until one has gone through (each is a draw against the pipe,
    // and a slow build's import is often met by it), up to 100.
    constexpr int Imports = 25;
    constexpr int MostImports = 100;
    int imported = 0;
    int refused = 0;
    int attempts = 0;
    QStringList other;
    for (; (attempts < Imports || imported == 0) && attempts < MostImports && !watchdog.hung(); ++attempts) {
        Dialogs::clearShown();
        Dialogs::queueAnswer(path);
        watchdog.arm();
        maintenance::KSTV_ImportClick(nullptr);
        watchdog.disarm();
        const Dialogs::Shown told = Dialogs::shown().value(1);
        if (told.caption == "Powodzenie importu..." &&
            Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Z wyścigu'").scalar().toInt() == 1)
            ++imported;
        else if (told.caption == "Błąd połączenia..." && told.text.contains(refusal))
            ++refused;
        else
            other << told.caption + ": " + told.text;
    }
    racer.stop();

    QVERIFY2(!watchdog.hung(), "an import waited on the pipe beside the chosen file");
    QVERIFY2(other.isEmpty(), qPrintable(other.join("; ")));
    QCOMPARE(imported + refused, attempts);
    QVERIFY2(imported > 0, qPrintable(QString("%1 imports refused, none went through").arg(refused)));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files | QDir::Hidden), QStringList{"KSTV.db"});
}

// A copy made before the installation's account was registered names no account (HEAD_ID NULL, or
// no key row at all): the installation keeps its own and the message says so, for the next start
// would otherwise offer the registration. An installation without an account has none to keep.
void TestLocalDatabase::importKeepsTheInstallationsAccount_data()
{
    QTest::addColumn<QString>("own");         // the installation's HEAD_ID, SQL
    QTest::addColumn<QStringList>("changes"); // statements run on the copy imported
    QTest::addColumn<QString>("kept");        // HEAD_ID after the import, "" NULL
    QTest::addColumn<QString>("note");        // the line after the success text, "" none

    const QString note = "Wybrana baza nie wskazuje konta zarządcy; instalacja zachowuje swoje konto nr 7.";
    QTest::newRow("no account in the copy")
        << "7" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=NULL"} << "7" << note;
    QTest::newRow("no key row in the copy") << "7" << QStringList{"DELETE FROM KSTV_Key"} << "7" << note;
    QTest::newRow("another account in the copy")
        << "7" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=42"} << "42"
        << "";
    QTest::newRow("no account on either side")
        << "NULL" << QStringList{"UPDATE KSTV_Key SET HEAD_ID=NULL"} << ""
        << "";
}

void TestLocalDatabase::importKeepsTheInstallationsAccount()
{
    QFETCH(QString, own);
    QFETCH(QStringList, changes);
    QFETCH(QString, kept);
    QFETCH(QString, note);
    setLocal("UPDATE KSTV_Key SET HEAD_ID=" + own + " WHERE id=1");
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("KSTV.db");
    QVERIFY(QFile::copy(local(), path));
    change(path,
           QStringList{"INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('stara.odt', 'Ze starej kopii')"} +
               changes);

    Dialogs::queueAnswer(path);
    maintenance::KSTV_ImportClick(nullptr);

    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Powodzenie importu..."));
    QCOMPARE(Dialogs::shown()[1].text, QString("Import bazy danych Kestrov wykonany z powodzeniem") +
                                           (note.isEmpty() ? QString() : "\r\n" + note));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Ze starej kopii'").scalar().toInt(),
             1);
    // What the next start reads.
    const std::optional<QVariant> key = startup::installationAccountId();
    QVERIFY(key);
    QCOMPARE(key->isNull() ? QString() : key->toString(), kept);
}

// The ids of deleted templates are not given again after an import: the counter comes with the rows.
void TestLocalDatabase::importKeepsTheTemplateCounter()
{
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("KSTV.db");
    QVERIFY(QFile::copy(local(), path));
    change(path, {"INSERT INTO Szablony (id, Nazwa_pliku, Opis) VALUES (5, 'stara.odt', 'Ze starej kopii')",
                  "INSERT INTO Szablony (id, Nazwa_pliku, Opis) VALUES (40, 'usunieta.odt', 'Usunięty')",
                  "DELETE FROM Szablony WHERE id=40"});

    Dialogs::queueAnswer(path);
    maintenance::KSTV_ImportClick(nullptr);
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Powodzenie importu..."));

    setLocal("INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('nowa.odt', 'Nowy')");
    QCOMPARE(Sql(db::local(), "SELECT id FROM Szablony WHERE Nazwa_pliku='nowa.odt'").scalar().toInt(), 41);
}

// A file that passed every check but cannot be read once it has taken the local file's place (its
// settings page went bad on the disk meanwhile): the previous file is put back from the safety copy,
// byte for byte, and the program works on it; the safety copy stays.
void TestLocalDatabase::failedReadAfterTheSwapPutsThePreviousFileBack()
{
    const QByteArray before = testenv::fileBytes(local());
    QString error;
    {
        StagedFile staged(local());
        QFile::remove(staged.path());
        QVERIFY(QFile::copy(local(), staged.path()));
        change(staged.path(),
               {"INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('stara.odt', 'Ze starej kopii')"});
        damageTable(staged.path(), "Ustawienia");
        QVERIFY(!local_db::putInPlace(staged, &error));
    }
    QCOMPARE(error, QString("Wskazana baza danych jest uszkodzona."));
    QCOMPARE(testenv::fileBytes(local()), before);
    QCOMPARE(testenv::fileBytes(m_folder->file("KSTV_Backup.db")), before);
    QCOMPARE(Sql(db::local(), "SELECT Port_SMTP FROM Ustawienia WHERE id=1").scalar().toInt(), 587);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Ze starej kopii'").scalar().toInt(),
             0);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files | QDir::Hidden),
             (QStringList{"KSTV.db", "KSTV_Backup.db"}));
}

// The disk has no room for the whole of the chosen file's copy: the file is copied in pieces of
// 256 KiB, and its last piece, a page or two, goes out only when the copy is closed. The import is
// refused in the system's words and the file in use stays as it was.
void TestLocalDatabase::importOnAFullDiskLeavesTheFileInUse()
{
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("KSTV.db");
    QVERIFY(QFile::copy(local(), path));
    constexpr qint64 Piece = 256 * 1024;
    for (int i = 0; QFileInfo(path).size() % Piece == 0 || QFileInfo(path).size() % Piece > 16 * 1024; ++i)
        change(path, {QString("INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('w%1.odt', '%2')")
                          .arg(i)
                          .arg(QString(3000, 'x'))});
    const qint64 size = QFileInfo(path).size();
    const QByteArray before = testenv::fileBytes(local());

    Dialogs::queueAnswer(path);
    {
        testenv::FileSizeLimit fullDisk(rlim_t(size - size % Piece + 100));
        maintenance::KSTV_ImportClick(nullptr);
    }
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Nie powodzenie importu..."));
    QVERIFY2(Dialogs::shown()[1].text.endsWith("\r\n" + testenv::FileSizeLimit::reason()),
             qPrintable(Dialogs::shown()[1].text));
    QCOMPARE(testenv::fileBytes(local()), before);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files | QDir::Hidden), QStringList{"KSTV.db"});
}

// An import that fails on the way is reported, never as a success, and leaves the file in use as it
// was, byte for byte, with the program working on it: when the safety copy cannot be written (its
// name is taken by a folder), and when the copied file passes the check (its catalogue is whole) but
// its rows cannot be read (its settings page is damaged); no safety copy is then needed.
void TestLocalDatabase::importThatFailsLeavesTheFileInUse_data()
{
    QTest::addColumn<bool>("backupBlocked");
    QTest::addColumn<QString>("damaged"); // a table of the chosen file whose page is overwritten
    QTest::newRow("no safety copy") << true << "";
    QTest::newRow("settings unreadable") << false << "Ustawienia";
}

void TestLocalDatabase::importThatFailsLeavesTheFileInUse()
{
    QFETCH(bool, backupBlocked);
    QFETCH(QString, damaged);
    if (backupBlocked)
        QVERIFY(QDir(m_folder->path()).mkpath("KSTV_Backup.db/zajete"));
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("KSTV.db");
    QVERIFY(QFile::copy(local(), path));
    change(path, {"INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('stara.odt', 'Ze starej kopii')"});
    if (!damaged.isEmpty())
        damageTable(path, damaged);
    QCOMPARE(local_db::checkImportable(local_db::ChosenCopy(path)).kind, local_db::Importable::Yes);
    const QByteArray before = testenv::fileBytes(local());

    Dialogs::queueAnswer(path);
    maintenance::KSTV_ImportClick(nullptr);

    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Nie powodzenie importu..."));
    QCOMPARE(Dialogs::shown()[1].windowKind, 1);
    QVERIFY2(
        Dialogs::shown()[1].text.startsWith("Import bazy danych Kestrov nie został wykonany z powodzeniem"),
        qPrintable(Dialogs::shown()[1].text));
    QCOMPARE(testenv::fileBytes(local()), before);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM Szablony WHERE Opis='Ze starej kopii'").scalar().toInt(),
             0);
    QCOMPARE(Sql(db::local(), "SELECT Port_SMTP FROM Ustawienia WHERE id=1").scalar().toInt(), 587);
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
    QCOMPARE(QDir(m_folder->path()).entryList({"KSTV*"}, QDir::Files), QStringList{"KSTV.db"});
}

// "Napraw bazę": the checked file is rebuilt without the space deleted rows left behind.
void TestLocalDatabase::compactingShrinksTheFile()
{
    {
        DbTransaction tx(db::local());
        for (int i = 0; i < 400; ++i)
            Sql(db::local(), "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES ('x.odt', :o)")
                .bind(":o", QString(2000, QLatin1Char('a' + i % 26)))
                .exec();
        tx.commit();
    }
    setLocal("DELETE FROM Szablony");
    const qint64 before = QFileInfo(local()).size();
    maintenance::Naprawbaz1Click(nullptr);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Napraw bazę..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 0);
    QVERIFY2(QFileInfo(local()).size() < before / 4,
             qPrintable(QString("%1 -> %2").arg(before).arg(QFileInfo(local()).size())));
    QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
}

// "Oczyść tymczasowe pliki": files go, folders stay; an empty folder or a "No" shows nothing more.
void TestLocalDatabase::clearingTemporaryFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message"); // "" none
    QTest::addColumn<int>("left");

    QTest::newRow("two files and a folder")
        << QStringList{"report.htm", "zarzad.htm"} << int(QMessageBox::Yes)
        << "Usunięto z powodzeniem: [2] zbędnych plików tymczasowych" << 1;
    QTest::newRow("already empty") << QStringList{} << int(QMessageBox::Yes) << "" << 1;
    QTest::newRow("no") << QStringList{"report.htm"} << int(QMessageBox::No) << "" << 2;
}

void TestLocalDatabase::clearingTemporaryFiles()
{
    QFETCH(QStringList, files);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(int, left);
    for (const QString& f : files)
        writeFile(m_folder->file("tmp_obj/" + f), "x");
    QVERIFY(QDir(m_folder->path()).mkpath("tmp_obj/folder"));
    Dialogs::queueAnswer(answer);
    maintenance::Oczytymczasowepliki1Click(nullptr);

    const QList<Dialogs::Shown>& shown = Dialogs::shown();
    QCOMPARE(shown[0].caption, QString("Czyszczenie..."));
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty()) {
        QCOMPARE(shown[1].caption, QString("Kompunikat..."));
        QCOMPARE(shown[1].text, message);
    }
    QCOMPARE(QDir(m_folder->file("tmp_obj"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             left);
}

// For the administrator the menu entries open their features.
void TestLocalDatabase::administratorEntriesOpenTheirFeatures()
{
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    GuiTestBase::holdBackStartup(w);
    state().Czy_admin = 1;
    testenv::recordOutside();

    QVERIFY(gui::whileShown<TF_kompresja_pl>([&] { w.findChild<QAction*>("analiza_bazy")->trigger(); },
                                             [](TF_kompresja_pl* f) { f->reject(); }));
    w.findChild<QAction*>("KSTV_Import")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Baza Kestrov Vandel"));
    w.findChild<QAction*>("Naprawbaz1")->trigger();
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Napraw bazę..."));
}

QTEST_MAIN(TestLocalDatabase)
#include "tst_local_database.moc"
