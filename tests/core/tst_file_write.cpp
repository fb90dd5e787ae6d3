#include "FileSizeLimit.h"
#include "FileWrite.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesAndCopies_data();
    void writesAndCopies();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
};

namespace {

const QByteArray Earlier = "the file an earlier run wrote\n";

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes `bytes` to `target` as the file's users do: whole ("write"), or copied from a file ("copy").
bool run(const QString& how, const QString& folder, const QString& target, const QByteArray& bytes,
         QString* error)
{
    if (how == "write")
        return file_write::writeWhole(target, bytes, error);
    const QString source = folder + "/source";
    if (!write(source, bytes))
        qFatal("cannot write %s", qPrintable(source));
    return file_write::copy(source, target, error);
}

void sizes()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("size");
    for (const char* how : {"write", "copy"}) {
        QTest::addRow("%s, empty", how) << QString(how) << qint64(0);
        QTest::addRow("%s, under the buffer", how) << QString(how) << qint64(1000);
        QTest::addRow("%s, over the buffer", how) << QString(how) << qint64(100 * 1024);
    }
    // The copy reads 256 KiB at a time: its last piece is short enough to wait in the buffer.
    QTest::addRow("copy, a short last piece") << QString("copy") << qint64(256 * 1024 + 4096);
    QTest::addRow("copy, whole pieces") << QString("copy") << qint64(512 * 1024);
}

} // namespace

void TestFileWrite::writesAndCopies_data()
{
    sizes();
}

// The new bytes replace the earlier file; nothing else is left in the folder.
void TestFileWrite::writesAndCopies()
{
    QFETCH(QString, how);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    QVERIFY(write(target, Earlier));
    const QByteArray bytes = pattern(size);
    QString error;
    QVERIFY2(run(how, dir.path(), target, bytes, &error), qPrintable(error));
    QCOMPARE(testenv::fileBytes(target), bytes);
    const QStringList left = how == "copy" ? QStringList{"source", "target"} : QStringList{"target"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), left);
}

void TestFileWrite::fullDiskKeepsTheEarlierFile_data()
{
    sizes();
}

// A disk with room for part of the file only: the failure is told in the system's words whether it
// comes while writing or when the last buffered bytes go out at the end, and the earlier file stays.
void TestFileWrite::fullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, how);
    QFETCH(qint64, size);
    if (size == 0)
        QSKIP("an empty file needs no room");
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    QVERIFY(write(target, Earlier));
    const QByteArray bytes = pattern(size);
    const QString source = dir.filePath("source");
    if (how == "copy")
        QVERIFY(write(source, bytes));
    QString error = "<none>";
    bool written = false;
    {
        testenv::FileSizeLimit fullDisk(rlim_t(size - 100));
        written = how == "write" ? file_write::writeWhole(target, bytes, &error)
                                 : file_write::copy(source, target, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error, testenv::FileSizeLimit::reason());
    QCOMPARE(testenv::fileBytes(target), Earlier);
    const QStringList left = how == "copy" ? QStringList{"source", "target"} : QStringList{"target"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), left);
}

QTEST_MAIN(TestFileWrite)
#include "tst_file_write.moc"
