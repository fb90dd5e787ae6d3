/*
 * Tests the about box TF_about: reading a build number from a text line, the producer password
 * hash in the shipped ini, the producer view unlocked from the box, how long that view lasts, and
 * the mail link. The producer view shows as the visibility of a QAction handed to the box,
 * together with the log-out button and the NIP field, so a later box can find it again. Each test
 * reads what the box did from the records in Dialogs::shown() and Launcher::calls(). init gives
 * every test a fresh program folder whose ini holds only a hash of the producer password.
 */
#include "Dialogs.h"
#include "Frm_about.h"
#include "Launcher.h"
#include "Passwords.h"
#include "TestEnv.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void buildNumber_data();
    void buildNumber();
    void shippedProducerPasswordIsAHashOfTheProducerPassword();
    void producerSwitch_data();
    void producerSwitch();
    void producerViewLastsUntilLogOut();
    void mailLinkOpensMailto();

private:
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestAbout::init()
{
    // Runs before every test; the checks below read Dialogs::shown().first() as the first dialog
    // of the current test.
    testenv::recordOutside();
    // Resetting first destroys the old folder before the new one is built; assigning make_unique
    // directly would build the new folder while the old one still exists.
    m_folder.reset();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    // Only the hash goes into the ini, so the box can accept the password only by verifying it, as
    // it must with the shipped file.
    m_folder->setIni("Producent/Haslo", passwords::hash("kel_vorn"));
}

void TestAbout::buildNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::newRow("the build line") << " Kompilacja (Build): 2343" << 2343;
    // The "(Build)" part is optional; only the number after the colon counts.
    QTest::newRow("without (Build)") << "Kompilacja : 17" << 17;
    // A line with no number yields 0 rather than failing.
    QTest::newRow("no number") << " Kompilacja (Build): " << 0;
}

void TestAbout::buildNumber()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QCOMPARE(TF_about::buildNumber(line), number);
}

void TestAbout::shippedProducerPasswordIsAHashOfTheProducerPassword()
{
    // The path comes from the environment; when the variable is unset the file is not found, the
    // value is empty and the prefix check fails.
    QSettings shipped(qEnvironmentVariable("KESTROV_SOURCE_DIR") + "/resources/KestrovDesk.ini",
                      QSettings::IniFormat);
    const QString hash = shipped.value("Producent/Haslo").toString();
    // The stored value must be an encoded Argon2id hash, not the password text.
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(passwords::verify(hash, "kel_vorn"));
    // Verification is case-sensitive: a change to the first letter alone is refused.
    QVERIFY(!passwords::verify(hash, "Kel_vorn"));
}

void TestAbout::producerSwitch_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("producerOn");
    QTest::addColumn<bool>("refused");
    QTest::newRow("right password") << QVariant("kel_vorn") << true << false;
    // A wrong case counts as a wrong password and adds an error box; an empty answer or a cancel
    // ends silently.
    QTest::newRow("wrong case") << QVariant("KEL_VORN") << false << true;
    QTest::newRow("empty answer") << QVariant("") << false << false;
    QTest::newRow("cancelled") << QVariant() << false << false;
}

void TestAbout::producerSwitch()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, producerOn);
    QFETCH(bool, refused);
    QAction entry("Admin: Dodaj słownik akcji");
    entry.setVisible(false);
    // The box receives the NIP text and the hidden action whose visibility stands for the producer
    // view.
    TF_about box(nullptr, "1234567890", &entry);
    box.show();
    // An invalid QVariant stands for "Cancel", so no answer is queued for the input box.
    if (answer.isValid())
        Dialogs::queueAnswer(answer);
    // A double click on the et_dysk label is the way to the producer input box.
    QTest::mouseDClick(box.findChild<QLabel*>("et_dysk"), Qt::LeftButton);

    QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::InputBox);
    QCOMPARE(Dialogs::shown().first().caption, QString("Hasło Producenta..."));
    QCOMPARE(Dialogs::shown().first().text, QString("Wpisz w polu hasło Producenta"));
    QCOMPARE(entry.isVisible(), producerOn);
    QCOMPARE(box.findChild<QPushButton*>("Wyloguj")->isVisible(), producerOn);
    QCOMPARE(box.findChild<QLineEdit*>("NIP_ID")->isVisible(), producerOn);
    // The NIP text is filled whether or not the field is shown.
    QCOMPARE(box.findChild<QLineEdit*>("NIP_ID")->text(), QString("1234567890"));
    QCOMPARE(Dialogs::shown().size(), refused ? 2 : 1);
    if (refused) {
        QCOMPARE(Dialogs::shown().at(1).caption, QString("Błędne hasło"));
        QCOMPARE(Dialogs::shown().at(1).text, QString("Błędne hasło Producenta"));
        QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Critical);
    }
}

void TestAbout::producerViewLastsUntilLogOut()
{
    QAction entry("Admin: Dodaj słownik akcji");
    entry.setVisible(false);
    {
        TF_about box(nullptr, {}, &entry);
        box.show();
        Dialogs::queueAnswer(QString("kel_vorn"));
        QTest::mouseDClick(box.findChild<QLabel*>("et_dysk"), Qt::LeftButton);
        // Once the dialog is accepted and hidden, its children no longer report themselves
        // visible.
        box.accept();
        QVERIFY(!box.findChild<QLineEdit*>("NIP_ID")->isVisible());
    }
    // The box is gone, but the producer view lives on in the action it made visible.
    QVERIFY(entry.isVisible());
    TF_about again(nullptr, {}, &entry);
    again.show();
    auto* logOutButton = again.findChild<QPushButton*>("Wyloguj");
    // A new box opened with the action still visible is expected to offer the log-out button at
    // once.
    QVERIFY(logOutButton->isVisible());
    QTest::mouseClick(logOutButton, Qt::LeftButton);
    // Logging out hides the action and the button together.
    QVERIFY(!entry.isVisible());
    QVERIFY(!logOutButton->isVisible());
}

void TestAbout::mailLinkOpensMailto()
{
    // A new QAction is visible, unlike the producer entry in the other tests.
    QAction entry("x");
    TF_about box(nullptr, {}, &entry);
    box.show();
    auto* mail = box.findChild<QLabel*>("link_mail");
    QTest::mouseClick(mail, Qt::LeftButton);
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("open"));
    // Exactly one launch: the verb "open" with "mailto:" followed by the label's text.
    QCOMPARE(Launcher::calls().first().target, "mailto:" + mail->text());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
