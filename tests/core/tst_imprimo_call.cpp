/*
 * Tests imprimo::start, which hands a document to the Imprimo program through Launcher. Each row
 * pairs a document with a set of codes and the arguments that set must produce after the document
 * path. Launcher::calls() records each start, and the test reads the verb, the program path and
 * the arguments from it. Imprimo counts as present when a file by that name lies in the program
 * folder; without it nothing is started.
 */
#include "Imprimo.h"
#include "Launcher.h"
#include "TestEnv.h"

#include <QFile>
#include <QtTest>

// The documents of the program and the codes each one hands to Imprimo.
class TestImprimoCall : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void argumentsPerDocument_data();
    void argumentsPerDocument();
    void missingProgramStartsNothing();
};

void TestImprimoCall::init()
{
    testenv::recordOutside();
}

void TestImprimoCall::argumentsPerDocument_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char* name, const QString& doc, const QStringList& codes,
                        const QStringList& tail) { QTest::newRow(name) << doc << codes << tail; };
    row("board", "tmp_obj/zarzad.htm", imprimo::PreviewPortrait, {"0", "NIE"});
    row("member sheet", "tmp_obj/czlonek_rep.htm", imprimo::PreviewPortrait, {"0", "NIE"});
    row("referral", "tmp_obj/bad_lekarskie.htm", imprimo::PreviewLandscape, {"0", "TAK"});
    row("referral from the reminder window", "tmp_obj/bad_lekarskie.htm", imprimo::PrintNow, {"1"});
    row("road card", "tmp_obj/tankowania_raport.htm", imprimo::PrintPortrait, {"1", "NIE"});
    // This set gives one argument with its codes joined by a comma, rather than two.
    row("equipment card: one joined argument", "tmp_obj/sprzet.htm", imprimo::PreviewLandscapeJoined,
        {"0,TAK"});
    // NoCodes adds nothing after the document path.
    row("report without codes", "tmp_obj/reports.htm", imprimo::NoCodes, {});
    row("help page", "Help/index.htm", imprimo::PreviewPortrait, {"0", "NIE"});
}

void TestImprimoCall::argumentsPerDocument()
{
    QFETCH(QString, document);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, expected);
    // An empty file named Imprimo in the program folder is enough for the start to go ahead.
    testenv::ProgramFolder folder(false);
    QFile program(folder.file("Imprimo"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();

    QVERIFY(imprimo::start(folder.file(document), codes));
    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().first();
    QCOMPARE(call.verb, QString("start"));
    QCOMPARE(call.target, folder.file("Imprimo"));
    QCOMPARE(call.arguments, QStringList{folder.file(document)} + expected);
}

void TestImprimoCall::missingProgramStartsNothing()
{
    testenv::ProgramFolder folder(false);
    QVERIFY(!imprimo::exists());
    QVERIFY(!imprimo::start(folder.file("tmp_obj/zarzad.htm"), imprimo::PreviewPortrait));
    // start returns false before reaching Launcher, so no call is recorded.
    QVERIFY(Launcher::calls().isEmpty());
}

QTEST_MAIN(TestImprimoCall)
#include "tst_imprimo_call.moc"
