#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MemberSubRecords.h"
#include "MembersPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// An entry of a member's equipment, trainings, decorations or dues typed and not saved is never
// lost to Escape: Escape in the entry asks first, with a question that opens on "Nie"; an entry left
// as it opened closes on Escape at once. Either way the member editor stays.
class TestSubRecordTyping : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestSubRecordTyping() : GuiTestBase(RightsArea::Members) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void escapeAsksForTypingInAnEntry_data();
    void escapeAsksForTypingInAnEntry();
    void closingTheEditorAsksForTypingInAnEntry();

private:
    // Opens member 101 from the members list, goes to the "Inne..." page, chooses `category`, opens
    // a new entry and hands the editor to `act`.
    bool onNewEntry(const QString& category, const std::function<void(TF_Nowy_czlonek*)>& act);
};

namespace {

const QString Unit = QStringLiteral("1111111111");

} // namespace

void TestSubRecordTyping::initTestCase()
{
    startProgram("subrecord_typing");
    openMainWindow(Window::constructed(HostedAndLocal));
    testenv::run("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Imie_ojca,Rodzaj,Grupa,Funkcja,Rok) "
                 "VALUES (:n,101,'Kowalski','Jan','Adam','Członek czynny','Mężczyzna','Strażak',2010)",
                 {{"n", Unit}});
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    setRights("11100");
    m_main->members->Zaladuj_czlonkow(m_main->progressBar(), false);
}

void TestSubRecordTyping::cleanupTestCase()
{
    finishProgram();
}

void TestSubRecordTyping::init()
{
    // Questions are answered from the test's queue, "Nie" when it is empty.
    testenv::recordOutside();
}

bool TestSubRecordTyping::onNewEntry(const QString& category,
                                     const std::function<void(TF_Nowy_czlonek*)>& act)
{
    m_main->members->findChild<PageList*>("lista_czlonek")->setCurrentRow(0);
    return gui::whileActive<TF_Nowy_czlonek>([this] { gui::click(m_main->members, "Edytuj_czlonka"); },
                                             [&](TF_Nowy_czlonek* ed) {
                                                 gui::click(ed, "Inne_ust");
                                                 gui::click(ed, category);
                                                 gui::click(ed, "Nowy_inne");
                                                 act(ed);
                                             });
}

void TestSubRecordTyping::escapeAsksForTypingInAnEntry_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("typed"); // into the entry's remarks; nothing for an untouched entry
    for (const char* category : {"wyposazenie", "szkolenia", "odznaczenia", "skladki"}) {
        QTest::newRow(qPrintable(QString(category) + ": typed")) << category << "Do zwrotu w maju";
        QTest::newRow(qPrintable(QString(category) + ": untouched")) << category << "";
    }
}

void TestSubRecordTyping::escapeAsksForTypingInAnEntry()
{
    QFETCH(QString, category);
    QFETCH(QString, typed);
    QVERIFY(onNewEntry(category, [&](TF_Nowy_czlonek* ed) {
        auto* sub = gui::child<MemberSubRecords>(ed, "subRecords");
        auto* remarks = gui::child<QPlainTextEdit>(ed, "Uwagi2");
        QVERIFY(sub->editing());
        QVERIFY(gui::focus(remarks));
        if (!typed.isEmpty())
            QTest::keyClicks(remarks, typed);
        Dialogs::clearShown();
        QTest::keyClick(remarks, Qt::Key_Escape); // a question is answered "Nie"
        if (typed.isEmpty()) {
            QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
            QVERIFY(!sub->editing());
            QVERIFY(ed->isVisible());
            return;
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::MessageWindow);
        QVERIFY(Dialogs::shown().first().text.contains("nie zostały zapisane"));
        QCOMPARE(Dialogs::shown().first().defaultButton, QMessageBox::No);
        QVERIFY(sub->editing());
        QCOMPARE(remarks->toPlainText(), typed);
        QVERIFY(sub->entryTyped());

        Dialogs::clearShown();
        Dialogs::queueAnswer(1);
        QTest::keyClick(remarks, Qt::Key_Escape);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(!sub->editing());
        QVERIFY(ed->isVisible());
        QCOMPARE(gui::child<QTabWidget>(ed, "PC1")->currentIndex(), 1);
    }));
}

// The member editor closed by its title bar while an entry holds typing asks as Escape in the entry
// does; "Anuluj" closes without asking, as everywhere.
void TestSubRecordTyping::closingTheEditorAsksForTypingInAnEntry()
{
    QVERIFY(onNewEntry("szkolenia", [&](TF_Nowy_czlonek* ed) {
        auto* remarks = gui::child<QPlainTextEdit>(ed, "Uwagi2");
        QVERIFY(gui::focus(remarks));
        QTest::keyClicks(remarks, "Kurs KPP");
        Dialogs::clearShown();
        QVERIFY(!ed->close()); // answered "Nie"
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().text.contains("nie zostały zapisane"));
        QVERIFY(ed->isVisible());
        QCOMPARE(remarks->toPlainText(), QString("Kurs KPP"));
        Dialogs::clearShown();
        gui::click(ed, "Anuluj");
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(!ed->isVisible());
    }));
}

QTEST_MAIN(TestSubRecordTyping)
#include "tst_subrecord_typing.moc"
