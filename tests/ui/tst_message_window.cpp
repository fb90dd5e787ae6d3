#include "Db.h"
#include "Dialogs.h"
#include "MessageWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestMessageWindow : public QObject
{
    Q_OBJECT
private slots:
    void buttonsPerKind_data();
    void buttonsPerKind();
    void answerIsOneOnlyForYes_data();
    void answerIsOneOnlyForYes();
    void recordingAnswersFromTheQueue();
    void boxOpensOnTheSafeAnswer_data();
    void boxOpensOnTheSafeAnswer();
    void unexpectedError_data();
    void unexpectedError();
};

void TestMessageWindow::buttonsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("question");
    for (int k = 0; k <= 5; ++k)
        QTest::newRow(qPrintable(QString("kind %1").arg(k))) << k << (k >= 3);
}

void TestMessageWindow::buttonsPerKind()
{
    QFETCH(int, kind);
    QFETCH(bool, question);
    MessageWindow w("Usunięcie...", "Czy napewno?\r\nDruga linia", kind);
    QCOMPARE(w.windowTitle(), QString("Usunięcie..."));
    QCOMPARE(w.findChild<QLabel*>("tresc")->text(), QString("Czy napewno?\nDruga linia"));
    QCOMPARE(w.findChild<QPushButton*>("Tak") != nullptr, question);
    QCOMPARE(w.findChild<QPushButton*>("Nie") != nullptr, question);
    QCOMPARE(w.findChild<QPushButton*>("OK") != nullptr, !question);
}

void TestMessageWindow::answerIsOneOnlyForYes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << "Tak" << 1;
    QTest::newRow("no") << "Nie" << 0;
}

void TestMessageWindow::answerIsOneOnlyForYes()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    Dialogs::setRecording(false);
    QTimer::singleShot(0, [button] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QCOMPARE(Dialogs::Okno_Komunikatu("Zamknięcie...", "Czy napewno chcesz zamknąć Kestrov Vandel?", 3),
             result);
}

void TestMessageWindow::recordingAnswersFromTheQueue()
{
    Dialogs::setRecording(true);
    Dialogs::clearShown();
    Dialogs::queueAnswer(1);
    QCOMPARE(Dialogs::Okno_Komunikatu("Usunięcie...", "Usunąć?", 4), 1);
    QCOMPARE(Dialogs::Okno_Komunikatu("Usunięcie...", "Usunąć?", 4), 0); // empty queue: no
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::messageBox(nullptr, QMessageBox::Warning, "Połącz się...", "?",
                                 QMessageBox::Yes | QMessageBox::No),
             QMessageBox::No);
}

void TestMessageWindow::boxOpensOnTheSafeAnswer_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("answer");
    QTest::newRow("deletion: Tak, Nie")
        << int(QMessageBox::Yes | QMessageBox::No) << "Nie" << int(QMessageBox::No);
    QTest::newRow("Tak, Nie, Anuluj")
        << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << "Nie" << int(QMessageBox::No);
    QTest::newRow("information: OK") << int(QMessageBox::Ok) << "OK" << int(QMessageBox::Ok);
}

// A question of a message box is answered by Return on the button it opens on: "Nie" wherever there
// is one, so that a "Tak" that deletes is never given by a key pressed in haste.
void TestMessageWindow::boxOpensOnTheSafeAnswer()
{
    QFETCH(int, buttons);
    QFETCH(QString, focused);
    QFETCH(int, answer);
    Dialogs::setRecording(false);
    QString focusedText;
    QTimer::singleShot(0, [&focusedText] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QTRY_VERIFY(modal->focusWidget());
        focusedText = qobject_cast<QAbstractButton*>(modal->focusWidget())->text().remove('&');
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    const QMessageBox::StandardButton got = Dialogs::messageBox(
        nullptr, QMessageBox::Warning, "Usunięcie konta...", "Czy na pewno chcesz usunąć konto: Kowalski Jan",
        QMessageBox::StandardButtons(buttons));
    QCOMPARE(focusedText, focused);
    QCOMPARE(int(got), answer);
}

void TestMessageWindow::unexpectedError_data()
{
    QTest::addColumn<bool>("query"); // through showDbError
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("detail");
    QTest::newRow("query") << true << "Błąd zapytania..."
                           << "Lost connection";
    QTest::newRow("own detail") << false << "Błąd zapytania..."
                                << "Brak tabeli";
    QTest::newRow("own caption") << false << "Błąd..."
                                 << "Unable to connect to the Internet, make sure you are connected!";
}

void TestMessageWindow::unexpectedError()
{
    QFETCH(bool, query);
    QFETCH(QString, caption);
    QFETCH(QString, detail);
    Dialogs::setRecording(true);
    Dialogs::clearShown();
    QString shownDetail = detail;
    if (query) {
        const DbError e(detail);
        shownDetail = describeDbError(e);
        Dialogs::showDbError(e);
    } else if (caption == "Błąd zapytania...") {
        Dialogs::unexpectedError(detail);
    } else {
        Dialogs::unexpectedError(detail, caption);
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& w = Dialogs::shown().first();
    QCOMPARE(w.kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(w.windowKind, 2);
    QCOMPARE(w.caption, caption);
    QCOMPARE(w.text, "Wystąpił niespodziewany błąd: \r\n" + shownDetail);
    Dialogs::setRecording(false);
}

QTEST_MAIN(TestMessageWindow)
#include "tst_message_window.moc"
