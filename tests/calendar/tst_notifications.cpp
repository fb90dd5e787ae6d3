/*
 * Tests the e-mail notification form. It covers the member list read from Czlonkowie for the
 * current unit, ticking rows, the checks run before sending, the Gmail warning, and delivery to a
 * loopback SMTP server with login, TLS, attachment and priority headers. It also covers the
 * per-mail report and the SMTP-password guard before opening. initTestCase seeds six members once.
 * init builds a new folder, opens the databases, resets the working state and writes an attachment
 * file. Sending cases call unitSmtp and then useServer before openForm, and read back both the
 * report in "mem" and the mails the server received.
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Dialogs.h"
#include "Frm_Powiadomienia.h"
#include "GuiDriver.h"
#include "SmtpServer.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The NIP_ID of five of the seeded members; the sixth belongs to 2222222222 and must never be
// listed.
const QString Unit = QStringLiteral("1111111111");
// The line of 35 dashes the report writes after each mail.
const QString Dashes = QString(35, QLatin1Char('-'));

} // namespace

class TestNotifications : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsMembersWithAnAddress();
    void ticking();
    void refusals_data();
    void refusals();
    void gmailQuestion_data();
    void gmailQuestion();
    void sendsOneMailPerTickedMemberWithTheAttachment();
    void priorityAndMissingAttachment_data();
    void priorityAndMissingAttachment();
    void failedMailIsReportedAndTheNextGoesOut();
    void openingNeedsTheMailPassword();

private:
    // The form with its list loaded, as the user sees it once it is shown.
    std::unique_ptr<TF_Powiadomienia> openForm();
    // Points the settings at the loopback server.
    void useServer(const testenv::SmtpServer& smtp, const QString& from = "Jednostka OSP <osp@kestrov.test>");
    // Matches column 1, which holds the surname followed by the first name ("Nowak Anna"). A name
    // with no row is ignored, and rows not named keep their state.
    void tick(TF_Powiadomienia* f, const QStringList& names);
    // The unit's mail server, started once and shared by every case; each case finds it without
    // the mails of the cases before.
    testenv::SmtpServer& unitSmtp();

    // A file inside the per-case folder, rewritten by init, because priorityAndMissingAttachment
    // deletes it.
    QString m_attachment;
    std::unique_ptr<testenv::SmtpServer> m_smtp;
};

testenv::SmtpServer& TestNotifications::unitSmtp()
{
    // The first call starts the server with the login osp/tajne; later calls only reset it. That
    // reset is what keeps earlier cases' mails out of messages().
    if (m_smtp)
        m_smtp->reset();
    else
        m_smtp =
            std::make_unique<testenv::SmtpServer>(testenv::SmtpOptions{.user = "osp", .password = "tajne"});
    return *m_smtp;
}

void TestNotifications::initTestCase()
{
    m_database = std::make_unique<testenv::Database>("notifications");
    // Rows 1 to 3 have addresses, row 4 only spaces, row 5 NULL and row 6 another unit, so exactly
    // three rows are expected in the list.
    m_database->exec("INSERT INTO Czlonkowie (id, NIP_ID, Nazwisko, Imie, e_mail) VALUES "
                     "(1, '" +
                     Unit +
                     "', 'Nowak', 'Anna', 'anna@kestrov.test'), "
                     "(2, '" +
                     Unit +
                     "', 'Adamski', 'Jan', 'jan@kestrov.test'), "
                     "(3, '" +
                     Unit +
                     "', 'Żak', 'Ewa', 'ewa@kestrov.test'), "
                     "(4, '" +
                     Unit +
                     "', 'Blank', 'Piotr', '   '), "
                     "(5, '" +
                     Unit +
                     "', 'Brak', 'Adam', NULL), "
                     "(6, '2222222222', 'Obcy', 'Jan', 'obcy@kestrov.test')");
}

void TestNotifications::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    openDatabases(Hosted);
    resetState();
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    // Set here because the form's opening guard checks this password, and
    // openingNeedsTheMailPassword clears it.
    state().Password_SMTP = "tajne";
    testenv::recordOutside();
    m_attachment = m_folder->file("protokol.pdf");
    QFile f(m_attachment);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The non-ASCII bytes are compared byte for byte in the received attachment.
    f.write("%PDF-1.4 protokół\n");
}

void TestNotifications::cleanup()
{
    m_folder.reset();
}

std::unique_ptr<TF_Powiadomienia> TestNotifications::openForm()
{
    auto f = std::make_unique<TF_Powiadomienia>();
    f->show();
    // On timeout this only warns, leaving the case's own comparisons to report the empty list.
    if (!QTest::qWaitFor([&] { return gui::child<QTreeWidget>(f, "Lista")->topLevelItemCount() > 0; }))
        qWarning("the member list did not load");
    return f;
}

void TestNotifications::useServer(const testenv::SmtpServer& smtp, const QString& from)
{
    state().Host_SMTP = smtp.host();
    state().Port_SMTP = smtp.port();
    state().User_SMTP = "osp";
    state().Password_SMTP = "tajne";
    state().Email_SMTP = from;
    // The CA file lets the form accept the loopback server's certificate for the TLS that
    // sendsOne… checks.
    m_folder->setIni("Poczta/CaFile", smtp.caFile());
}

void TestNotifications::tick(TF_Powiadomienia* f, const QStringList& names)
{
    for (int i = 0; i < gui::child<QTreeWidget>(f, "Lista")->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = gui::child<QTreeWidget>(f, "Lista")->topLevelItem(i);
        if (names.contains(row->text(1)))
            row->setCheckState(0, Qt::Checked);
    }
}

// Blank and missing addresses and other units' members are left out; the rest by surname, unticked.
void TestNotifications::listsMembersWithAnAddress()
{
    auto f = openForm();
    auto* Lista = gui::child<QTreeWidget>(f, "Lista");
    // Sorted by surname with Polish letters after Latin ones: Adamski, Nowak, Żak. The address
    // column follows the same order.
    QCOMPARE(gui::rows(Lista, 1), (QStringList{"Adamski Jan", "Nowak Anna", "Żak Ewa"}));
    QCOMPARE(gui::rows(Lista, 2), (QStringList{"jan@kestrov.test", "anna@kestrov.test", "ewa@kestrov.test"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Lista->topLevelItem(i)->checkState(0), Qt::Unchecked);
    // "Normalna" is the default priority, which sends no priority header.
    QCOMPARE(gui::child<QComboBox>(f, "cmb_prio")->currentText(), QString("Normalna"));
    QCOMPARE(f->windowTitle(), QString("Powiadomienia e-mail"));
}

// The pop-up ticks all, unticks all and inverts; a double-click toggles one row; ticked rows are bold.
void TestNotifications::ticking()
{
    auto f = openForm();
    // One character per row: 'x' ticked and bold, '.' unticked and plain, '?' when the tick and
    // the bold font disagree.
    auto ticks = [&] {
        QString s;
        for (int i = 0; i < gui::child<QTreeWidget>(f, "Lista")->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = gui::child<QTreeWidget>(f, "Lista")->topLevelItem(i);
            const bool on = row->checkState(0) == Qt::Checked;
            // A ticked row not drawn in bold, or an unticked one in bold, shows as "?".
            s += row->font(1).bold() != on ? '?' : on ? 'x' : '.';
        }
        return s;
    };
    QTreeWidgetItem* second = gui::child<QTreeWidget>(f, "Lista")->topLevelItem(1);
    gui::child<QTreeWidget>(f, "Lista")->setCurrentItem(second);
    // The signal is emitted directly, so only the second row changes: ".x.".
    emit gui::child<QTreeWidget>(f, "Lista")->itemDoubleClicked(second, 1);
    QCOMPARE(ticks(), QString(".x."));
    // Inverting ".x." gives "x.x"; tick-all and untick-all then give "xxx" and "...".
    gui::child<QAction>(f, "Odwrzaznaczenie1")->trigger();
    QCOMPARE(ticks(), QString("x.x"));
    gui::child<QAction>(f, "Zaznaczwszystkich1")->trigger();
    QCOMPARE(ticks(), QString("xxx"));
    gui::child<QAction>(f, "Odznaczwszystkich1")->trigger();
    QCOMPARE(ticks(), QString("..."));
    // The pop-up offers exactly these three actions.
    QCOMPARE(f->popup()->actions().size(), 3);
}

void TestNotifications::refusals_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no subject") << ""
                                << "Zbiórka" << true << "Wpisz tamat..."
                                << "Pole: Temat wiadomości nie może być puste"
                                << "Temat";
    QTest::newRow("blank subject") << "   "
                                   << "Zbiórka" << true << "Wpisz tamat..."
                                   << "Pole: Temat wiadomości nie może być puste"
                                   << "Temat";
    QTest::newRow("no text") << "Zbiórka"
                             << "" << true << "Wpisz treść..."
                             << "Nic nie wpisano w treści wiadomości"
                             << "Memo_mail";
    QTest::newRow("nobody ticked") << "Zbiórka"
                                   << "W sobotę" << false << "Wybierz..."
                                   << "Nie zaznaczono żadnego członka do wysłania waidomości"
                                   << "Lista";
}

// Each refusal says why, leads to the field and sends nothing; the report of a previous run is gone.
void TestNotifications::refusals()
{
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(bool, ticked);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    testenv::SmtpServer& smtp = unitSmtp();
    useServer(smtp);
    auto f = openForm();
    // The window must be active for QApplication::focusWidget to report the field the refusal
    // moved to.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // Old report text, which must be cleared even when the send is refused.
    gui::child<QPlainTextEdit>(f, "mem")->setPlainText("stary raport");
    gui::child<QLineEdit>(f, "Temat")->setText(subject);
    gui::child<QPlainTextEdit>(f, "Memo_mail")->setPlainText(text);
    if (ticked)
        tick(f.get(), {"Nowak Anna"});
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    QCOMPARE(Dialogs::shown()[0].text, message);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    // The focus names the field the message refers to, for example "Lista" when nobody is ticked.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(gui::child<QPlainTextEdit>(f, "mem")->toPlainText(), QString());
    // No refusal reaches the server.
    QVERIFY(smtp.messages().isEmpty());
}

void TestNotifications::gmailQuestion_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("sent");
    // The sender is matched regardless of case; answering Yes stops, so nothing is sent.
    QTest::newRow("capitals, yes stops") << "OSP@GMAIL.COM" << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("no goes on") << "osp@gmail.com" << int(QMessageBox::No) << true << 1;
    // A non-Gmail sender gets no question and one mail goes out.
    QTest::newRow("other provider") << "osp@kestrov.test" << int(QMessageBox::Yes) << false << 1;
}

// A Gmail sender is warned before sending, whatever the case of its letters.
void TestNotifications::gmailQuestion()
{
    QFETCH(QString, from);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, sent);
    testenv::SmtpServer& smtp = unitSmtp();
    useServer(smtp, from);
    auto f = openForm();
    gui::child<QLineEdit>(f, "Temat")->setText("Zbiórka");
    gui::child<QPlainTextEdit>(f, "Memo_mail")->setPlainText("W sobotę");
    tick(f.get(), {"Nowak Anna"});
    // Queues the answer to the next question; it is simply left unused when no question is asked.
    Dialogs::queueAnswer(answer);
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));
    QCOMPARE(Dialogs::shown().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(Dialogs::shown()[0].caption, QString("Poczta informacje"));
        QVERIFY(Dialogs::shown()[0].text.startsWith("UWAGA! Próbujesz wysłać pocztę za pomocą gmail\r\n"));
        QVERIFY(Dialogs::shown()[0].text.endsWith("\r\nCzy przerwać wysyłanie poczty?"));
        // Only Yes and No are offered.
        QCOMPARE(Dialogs::shown()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(smtp.messages().size(), sent);
}

// Three ticked members get one mail each over TLS with the login, the attachment once in each; the
// report has a line and the dashes per mail and the end line.
void TestNotifications::sendsOneMailPerTickedMemberWithTheAttachment()
{
    testenv::SmtpServer& smtp = unitSmtp();
    useServer(smtp);
    auto f = openForm();
    gui::child<QLineEdit>(f, "Temat")->setText("Zbiórka w sobotę");
    gui::child<QPlainTextEdit>(f, "Memo_mail")->setPlainText("Druhowie,\nzbiórka o 10:00.\n\nPrezes");
    // The queued path answers the open-file dialog raised by szukaj_zal.
    Dialogs::queueAnswer(m_attachment);
    gui::click(gui::child<QToolButton>(f, "szukaj_zal"));
    QCOMPARE(gui::child<QLineEdit>(f, "Zal")->text(), m_attachment);
    gui::child<QAction>(f, "Zaznaczwszystkich1")->trigger();
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));

    // One success line and one dash line per recipient in list order (Jan, Anna, Ewa), then the
    // end line.
    QCOMPARE(gui::child<QPlainTextEdit>(f, "mem")->toPlainText().split('\n'),
             (QStringList{"Poczta do: jan@kestrov.test - Wysłana z powodzeniem", Dashes,
                          "Poczta do: anna@kestrov.test - Wysłana z powodzeniem", Dashes,
                          "Poczta do: ewa@kestrov.test - Wysłana z powodzeniem", Dashes,
                          "KONIEC RAPORTU WYSYŁANIA"}));
    const QList<testenv::ReceivedMail> mails = smtp.messages();
    QCOMPARE(mails.size(), 3);
    QStringList to;
    for (const testenv::ReceivedMail& m : mails) {
        to << m.rcptTo;
        QVERIFY(m.tls);
        QCOMPARE(m.login, QString("osp"));
        QCOMPARE(m.subject, QString("Zbiórka w sobotę"));
        QCOMPARE(m.header("From"), QString("Jednostka OSP <osp@kestrov.test>"));
        // Trailing whitespace and CR LF line ends are normalised, so the text is compared as
        // typed.
        QCOMPARE(m.body.trimmed().replace("\r\n", "\n"), QString("Druhowie,\nzbiórka o 10:00.\n\nPrezes"));
        // With "Normalna" chosen, no X-Priority header is added.
        QCOMPARE(m.header("X-Priority"), QString());
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments[0].fileName, QString("protokol.pdf"));
        QCOMPARE(m.attachments[0].data, QByteArray("%PDF-1.4 protokół\n"));
        // defects lists structural faults the server found in the message; its joined text is
        // printed if any.
        QVERIFY2(m.defects.isEmpty(), qPrintable(m.defects.join(", ")));
    }
    QCOMPARE(to, (QStringList{"jan@kestrov.test", "anna@kestrov.test", "ewa@kestrov.test"}));
    // The file dialog is the only dialog of the run.
    QVERIFY(Dialogs::shown().size() == 1 && Dialogs::shown()[0].kind == Dialogs::Kind::OpenFile);
}

void TestNotifications::priorityAndMissingAttachment_data()
{
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("xPriority");
    QTest::addColumn<QString>("importance");
    // "Niska" maps to X-Priority 5 with Importance Low, and "Wysoka" to 1 with High.
    QTest::newRow("Niska") << "Niska"
                           << "5"
                           << "Low";
    QTest::newRow("Wysoka") << "Wysoka"
                            << "1"
                            << "High";
}

// The chosen priority goes with every mail; a chosen file that is gone since leaves the mail without
// an attachment.
void TestNotifications::priorityAndMissingAttachment()
{
    QFETCH(QString, priority);
    QFETCH(QString, xPriority);
    QFETCH(QString, importance);
    testenv::SmtpServer& smtp = unitSmtp();
    useServer(smtp);
    auto f = openForm();
    gui::child<QLineEdit>(f, "Temat")->setText("Zbiórka");
    gui::child<QPlainTextEdit>(f, "Memo_mail")->setPlainText("W sobotę");
    gui::child<QComboBox>(f, "cmb_prio")->setCurrentText(priority);
    gui::child<QLineEdit>(f, "Zal")->setText(m_attachment);
    // Removed after being chosen, so the path is still in the field but the file is gone at send
    // time.
    QVERIFY(QFile::remove(m_attachment));
    tick(f.get(), {"Nowak Anna", "Żak Ewa"});
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));
    const QList<testenv::ReceivedMail> mails = smtp.messages();
    QCOMPARE(mails.size(), 2);
    for (const testenv::ReceivedMail& m : mails) {
        QCOMPARE(m.header("X-Priority"), xPriority);
        QCOMPARE(m.header("Importance"), importance);
        QVERIFY(m.attachments.isEmpty());
        // Without an attachment the body goes as plain text rather than as a multipart message.
        QCOMPARE(m.bodyType, QString("text/plain"));
    }
}

// A stored address that would add a header of its own is refused and reported with the reason; the
// members after it are still mailed. A refused login fails every mail, each with its line.
void TestNotifications::failedMailIsReportedAndTheNextGoesOut()
{
    // An address with CR LF and a Bcc line, which must not turn into an extra header.
    m_database->exec("INSERT INTO Czlonkowie (id, NIP_ID, Nazwisko, Imie, e_mail) VALUES (7, '" + Unit +
                     "', 'Adamczyk', 'Ola', 'ola@kestrov.test\r\nBcc: x@kestrov.test')");
    // Runs on every exit from this function, including a failed QCOMPARE, so member 7 never stays
    // for later cases.
    auto removeRow = qScopeGuard([this] { m_database->exec("DELETE FROM Czlonkowie WHERE id=7"); });
    testenv::SmtpServer& smtp = unitSmtp();
    useServer(smtp);
    auto f = openForm();
    gui::child<QLineEdit>(f, "Temat")->setText("Zbiórka");
    gui::child<QPlainTextEdit>(f, "Memo_mail")->setPlainText("W sobotę");
    // Adamczyk sorts before Nowak, so the refused mail is attempted first and the good one after
    // it.
    tick(f.get(), {"Adamczyk Ola", "Nowak Anna"});
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));
    QStringList report = gui::child<QPlainTextEdit>(f, "mem")->toPlainText().split('\n');
    // The report line starts with the address before the line break.
    QVERIFY2(report[0].startsWith("Poczta do: ola@kestrov.test"), qPrintable(report[0]));
    QVERIFY2(report.filter("- Błąd Niewysłana - Pole \"Do\" wiadomości e-mail nie może zawierać znaku nowego "
                           "wiersza.")
                     .size() == 1,
             qPrintable(report.join('|')));
    // The last four lines show that Anna's mail still went out after the refusal.
    QCOMPARE(report.mid(report.size() - 4),
             (QStringList{Dashes, "Poczta do: anna@kestrov.test - Wysłana z powodzeniem", Dashes,
                          "KONIEC RAPORTU WYSYŁANIA"}));
    QCOMPARE(smtp.messages().size(), 1);
    QCOMPARE(smtp.messages()[0].rcptTo, QStringList{"anna@kestrov.test"});

    // A wrong password makes the server refuse the login on the second send from the same form.
    state().Password_SMTP = "zle";
    gui::click(gui::child<QPushButton>(f, "SpeedButton1"));
    report = gui::child<QPlainTextEdit>(f, "mem")->toPlainText().split('\n');
    QCOMPARE(report.last(), QString("KONIEC RAPORTU WYSYŁANIA"));
    // Anna's line appears once with the failure prefix; the error text after it is not fixed.
    QVERIFY2(report.filter("Poczta do: anna@kestrov.test - Błąd Niewysłana - ").size() == 1,
             qPrintable(report.join('|')));
    // Still the one mail from the first send; the failed login delivers nothing.
    QCOMPARE(smtp.messages().size(), 1);
}

// With the mail password the form opens; without it the settings' mail group is offered.
void TestNotifications::openingNeedsTheMailPassword()
{
    // Opens through the menu handler with no parent, checks the object name, then rejects so
    // whileShown can return.
    QVERIFY(gui::whileShown<TF_Powiadomienia>([] { TF_Powiadomienia::Powiadomieniaemail1Click(nullptr); },
                                              [](TF_Powiadomienia* f) {
                                                  QCOMPARE(f->objectName(), QString("F_Powiadomienia"));
                                                  f->reject();
                                              }));
    QVERIFY(Dialogs::shown().isEmpty());

    state().Password_SMTP.clear();
    // Declines the offer to open the settings' mail group, so only the warning is recorded.
    Dialogs::queueAnswer(int(QMessageBox::No));
    TF_Powiadomienia::Powiadomieniaemail1Click(nullptr);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Ustawienia poczty..."));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
}

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
