/*
 * Tests the message windows and the Dialogs functions that show them: the buttons, text and icon
 * each window kind gets, the answer returned for each button, and which button a window opens on.
 * Tests that need a real window switch recording off and answer it from a zero-delay timer, which
 * fires once the modal window's own event loop runs. Tests that switch recording on read answers
 * from a queue and inspect the list of shown windows instead. Recording is a global setting, so
 * every test sets it itself. Another test scans the program's sources for every question and
 * compares the button it opens on with a fixed table, and the last checks how unexpected and
 * database errors are reported.
 */
#include "Db.h"
#include "Dialogs.h"
#include "MessageWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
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
    void boxOpensOnItsDefault_data();
    void boxOpensOnItsDefault();
    void everyQuestionsDefault_data();
    void everyQuestionsDefault();
    void unexpectedError_data();
    void unexpectedError();
};

void TestMessageWindow::buttonsPerKind_data()
{
    // Kinds 0 to 5 are tried; kind 3 and above are questions with Tak and Nie, and the lower kinds
    // inform with a single OK.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("question");
    for (int k = 0; k <= 5; ++k)
        QTest::newRow(qPrintable(QString("kind %1").arg(k))) << k << (k >= 3);
}

void TestMessageWindow::buttonsPerKind()
{
    QFETCH(int, kind);
    QFETCH(bool, question);
    // The text uses \r\n, which the label must show as a single \n.
    MessageWindow w("Usunięcie...", "Czy napewno?\r\nDruga linia", kind);
    QCOMPARE(w.windowTitle(), QString("Usunięcie..."));
    QCOMPARE(w.findChild<QLabel*>("tresc")->text(), QString("Czy napewno?\nDruga linia"));
    // Buttons are looked up by object name: Tak and Nie must exist only for questions, and OK only
    // for the other kinds.
    QCOMPARE(w.findChild<QPushButton*>("Tak") != nullptr, question);
    QCOMPARE(w.findChild<QPushButton*>("Nie") != nullptr, question);
    QCOMPARE(w.findChild<QPushButton*>("OK") != nullptr, !question);
    // The icon is a picture of a message window's size, not a few pixels' title-bar drawing.
    const QSize icon = w.findChild<QLabel*>("ikona")->pixmap().deviceIndependentSize().toSize();
    // deviceIndependentSize divides out the device pixel ratio, so the 32 to 40 range holds on
    // scaled screens as well.
    QVERIFY2(icon.width() >= 32 && icon.height() >= 32 && icon.width() <= 40 && icon.height() <= 40,
             qPrintable(QString("%1x%2").arg(icon.width()).arg(icon.height())));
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
    // With recording off, Okno_Komunikatu opens a real modal window; the timer queued first runs
    // inside that window's event loop and clicks the button the row names.
    Dialogs::setRecording(false);
    QTimer::singleShot(0, [button] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    // Kind 3 is a question; the call must return 1 for Tak and 0 for Nie.
    QCOMPARE(Dialogs::Okno_Komunikatu("Zamknięcie...", "Czy napewno chcesz zamknąć Kestrov Vandel?", 3),
             result);
}

void TestMessageWindow::recordingAnswersFromTheQueue()
{
    // With recording on nothing is shown: each call takes the next queued answer, or the no-answer
    // once the queue is empty, and appends what it would have shown to shown().
    Dialogs::setRecording(true);
    Dialogs::clearShown();
    Dialogs::queueAnswer(1);
    // The single queued 1 answers this call, so the next question finds the queue empty.
    QCOMPARE(Dialogs::Okno_Komunikatu("Usunięcie...", "Usunąć?", 4, Dialogs::OpensOn::No), 1);
    QCOMPARE(Dialogs::Okno_Komunikatu("Wylogowanie...", "Wylogować?", 4), 0); // empty queue: no
    // Kind 0 only informs, so it returns 0 with no question to answer.
    QCOMPARE(Dialogs::Okno_Komunikatu("Uwaga...", "Tekst", 0, Dialogs::OpensOn::No), 0);
    QCOMPARE(Dialogs::shown().size(), 3);
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    // The answer each window opens on is recorded: the one named, "Tak" unnamed, "OK" informing.
    QCOMPARE(Dialogs::shown().at(0).defaultButton, QMessageBox::No);
    QCOMPARE(Dialogs::shown().at(1).defaultButton, QMessageBox::Yes);
    QCOMPARE(Dialogs::shown().at(2).defaultButton, QMessageBox::Ok);
    // With the queue empty, messageBox also gives No for a Yes and No box.
    QCOMPARE(Dialogs::messageBox(nullptr, QMessageBox::Warning, "Połącz się...", "?",
                                 QMessageBox::Yes | QMessageBox::No),
             QMessageBox::No);
}

// Each row gives the buttons, the default passed in (NoButton for none), the text of the button
// that must hold focus when the box opens, and so what Return answers.
void TestMessageWindow::boxOpensOnItsDefault_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("answer");
    QTest::newRow("deletion: Tak, Nie on Nie")
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No) << "Nie" << int(QMessageBox::No);
    QTest::newRow("other question: Tak, Nie") << int(QMessageBox::Yes | QMessageBox::No)
                                              << int(QMessageBox::NoButton) << "Tak" << int(QMessageBox::Yes);
    QTest::newRow("Tak, Nie, Anuluj on Nie") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                             << int(QMessageBox::No) << "Nie" << int(QMessageBox::No);
    QTest::newRow("information: OK") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << "OK"
                                     << int(QMessageBox::Ok);
}

// Return answers the button a box opens on, and the recording tells which one that is.
void TestMessageWindow::boxOpensOnItsDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, focused);
    QFETCH(int, answer);
    Dialogs::setRecording(false);
    QString focusedText;
    // Runs once the box's event loop starts: it waits until a button has focus, records that
    // button's text without the & mnemonic marker, and presses Return on it.
    QTimer::singleShot(0, [&focusedText] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QTRY_VERIFY(modal->focusWidget());
        focusedText = qobject_cast<QAbstractButton*>(modal->focusWidget())->text().remove('&');
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    const QMessageBox::StandardButton got = Dialogs::messageBox(
        nullptr, QMessageBox::Warning, "Usunięcie konta...", "Czy na pewno chcesz usunąć konto: Kowalski Jan",
        QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton));
    QCOMPARE(focusedText, focused);
    QCOMPARE(int(got), answer);

    // The same box in recording mode must record as its default the button that Return chose
    // above.
    Dialogs::setRecording(true);
    Dialogs::clearShown();
    Dialogs::messageBox(nullptr, QMessageBox::Warning, "Usunięcie konta...", "?",
                        QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton));
    // value(0) yields a default Shown when nothing was recorded, so a missing record fails the
    // compare instead of reading out of range.
    QCOMPARE(int(Dialogs::shown().value(0).defaultButton), answer);
    Dialogs::setRecording(false);
}

namespace {

// The arguments of a call whose opening parenthesis is at `open`, split at its own commas.
QStringList callArguments(const QString& source, qsizetype open)
{
    QStringList args;
    QString current;
    // depth counts parentheses: the call's own opening one raises it to 1 and is not kept, commas
    // split only at depth 1, and the parenthesis that brings it back to 0 ends the call.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Inside a string every character is kept, and a backslash takes the next character with
        // it, so an escaped quote does not end the string.
        if (inString) {
            current += c;
            if (c == '\\' && i + 1 < source.size())
                current += source.at(++i);
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '/' && source.mid(i, 2) == QLatin1String("//")) {
            i = source.indexOf(u'\n', i); // a comment: its commas and brackets are words
            // With no newline after the comment, the rest of the source is comment, so scanning
            // stops there.
            if (i < 0)
                break;
            // The loop's ++i then steps past the newline.
            continue;
        }
        // A character literal is copied whole, so a quoted comma or parenthesis counts as text:
        // for ',' the closing quote is searched from i + 2, and for an escape such as '\n' from i
        // + 3.
        if (c == '\'' && i + 2 < source.size()) {
            const qsizetype close = source.indexOf(u'\'', i + (source.at(i + 1) == '\\' ? 3 : 2));
            if (close < 0)
                break;
            current += source.mid(i, close - i + 1); // a character
            i = close;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '(') {
            // depth++ == 0 holds only for the call's own parenthesis, which is skipped; inner
            // parentheses are kept as text.
            if (depth++ == 0)
                continue;
        } else if (c == ')') {
            if (--depth == 0) {
                args << current.trimmed();
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // Reached only when the source ends before the call closes; the unfinished last argument is
    // not added.
    return args;
}

// Returns the contents of the first double-quoted literal in an argument, with escapes left as
// written, so a \r\n in the source stays as four characters; an argument with no literal, such as
// a named constant, is returned whole.
QString firstLiteral(const QString& argument)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch m = literal.match(argument);
    return m.hasMatch() ? m.captured(1) : argument;
}

// Whether a message window's kind argument asks: a literal kind 3 to 5, or one the source computes.
bool asks(const QString& kind)
{
    // Matches a kind that only informs: a literal 0, 1 or 2, or a conditional whose two results
    // are both 0 to 2, as in x ? 1 : 2; anything else, including 3 to 5 and other expressions,
    // counts as a question.
    static const QRegularExpression informs(QStringLiteral("^[012]$|^[^?]*\\? *[012] *: *[012]$"));
    return !informs.match(kind).hasMatch();
}

// Every question of the program's sources, by its file, its caption and the start of its text, with
// the answer it opens on: a message box that offers "Nie", and a message window of a question kind.
QMap<QString, QString> questionsInTheSources()
{
    QMap<QString, QString> found;
    // The root comes from an environment variable; the test below fails when nothing is found
    // under it.
    const QString root = qEnvironmentVariable("KESTROV_SOURCE_DIR");
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // mid(root.size() + 1) drops the root and the separator after it, so keys start with a
        // folder such as admin/.
        const QString relative = path.mid(root.size() + 1);
        // Test, build and tools folders are left out, so only the program's own calls are
        // collected.
        if (relative.startsWith(QLatin1String("tests/")) || relative.startsWith(QLatin1String("build")) ||
            relative.startsWith(QLatin1String("tools/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        // Each occurrence of the name followed by a parenthesis is examined, and searching from at
        // + 1 moves on to the next one.
        for (qsizetype at = source.indexOf(QLatin1String("messageBox(")); at >= 0;
             at = source.indexOf(QLatin1String("messageBox("), at + 1)) {
            // The 15 characters before the name are compared with StandardButton and a space,
            // exactly 15 characters, which marks the function's own definition.
            if (source.mid(qMax<qsizetype>(0, at - 15), 15).endsWith(QLatin1String("StandardButton ")))
                continue; // the definition
            // at + 10 is the parenthesis, since messageBox is 10 characters long.
            const QStringList args = callArguments(source, at + 10);
            // The arguments are parent, icon, caption, text, buttons and default; only boxes whose
            // buttons mention No are counted as questions.
            if (args.size() < 5 || !args.at(4).contains(QLatin1String("QMessageBox::No")))
                continue;
            // The key joins the file, the caption literal and the first 40 characters of the text
            // with " | ", and the table below must use the same form; two calls with the same key
            // leave one entry, from the later call.
            const QString key = relative + QStringLiteral(" | ") + firstLiteral(args.at(2)) +
                                QStringLiteral(" | ") + firstLiteral(args.at(3)).left(40);
            // Nie only when the sixth argument is exactly QMessageBox::No; no default, or any
            // other default, records the box as opening on Tak.
            found.insert(key, args.size() > 5 && args.at(5) == QLatin1String("QMessageBox::No")
                                  ? QStringLiteral("Nie")
                                  : QStringLiteral("Tak"));
        }
        for (qsizetype at = source.indexOf(QLatin1String("Okno_Komunikatu(")); at >= 0;
             at = source.indexOf(QLatin1String("Okno_Komunikatu("), at + 1)) {
            // When the four characters before the name are int and a space, the match is a
            // definition.
            if (source.mid(qMax<qsizetype>(0, at - 4), 4) == QLatin1String("int "))
                continue; // a definition
            // at + 15 is the parenthesis, since Okno_Komunikatu is 15 characters long; its
            // arguments are caption, text, kind and the button the window opens on.
            const QStringList args = callArguments(source, at + 15);
            if (args.size() < 3 || args.at(2) == QLatin1String("kind") || !asks(args.at(2)))
                continue; // a window that informs, or the call that hands a window on
            const QString key = relative + QStringLiteral(" | ") + firstLiteral(args.at(0)) +
                                QStringLiteral(" | ") + firstLiteral(args.at(1)).left(40);
            // Nie when the fourth argument ends in OpensOn::No, so a fully or partly qualified
            // form both count; otherwise Tak.
            found.insert(key, args.size() > 3 && args.at(3).endsWith(QLatin1String("OpensOn::No"))
                                  ? QStringLiteral("Nie")
                                  : QStringLiteral("Tak"));
        }
    }
    return found;
}

// One row of the expected table: the key as questionsInTheSources builds it, and the button text,
// Tak or Nie, that the question must open on.
struct Question
{
    const char* question; // file | caption | start of the text
    const char* opensOn;
};

// Keys must match the built ones character for character: cut to 40 characters, with escapes as
// they appear in the source, and where no literal is passed, the argument expression itself.
const Question Questions[] = {
    // "Tak" deletes, overwrites or throws away what was typed: "Nie".
    {"actions/ActionEquipmentGroup.cpp | Usunięcie... | Czy napewno czcesz usunąć sprzęt: ", "Nie"},
    {"actions/ActionParticipantsGroup.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć uczes", "Nie"},
    {"admin/Frm_Jednostka.cpp | Zamkniecie... | Nie można prawować z Kestrov Vandel bez ", "Nie"},
    {"admin/Frm_Users.cpp | Usunięcie konta... | Czy na pewno chcesz usunąć konto: ", "Nie"},
    {"admin/Frm_Ustawienia.cpp | Brak portu | W polu Port poczty wychodzącej SMTP wpis", "Nie"},
    {"calendar/Frm_Kalendarium.cpp | Usunięcie notatki... | Czy napewno chcesz na stałe usunąć notat", "Nie"},
    {"calendar/Frm_Kalendarium_fraza.cpp | Usunięcie notatki... | Czy napewno chcesz na stałe usunąć notat",
     "Nie"},
    {"equipment/FuelHistoryPage.cpp | Usunięcie... | Czy napewno chcesz usunąć zaznaczony wpi", "Nie"},
    {"equipment/FuelReportPage.cpp | Usunięcie... | Czy na pewno chcesz usunąć zaznaczony wp", "Nie"},
    {"members/BoardPage.cpp | Zapytanie... | Czy przed wprowadzaniem nowego Zarządu O", "Nie"},
    {"members/Frm_Zawody.cpp | DeleteCaption | Czy napewno czcesz na stałe usunąć uczes", "Nie"},
    {"members/Frm_Zawody.cpp | DeleteCaption | Czy napewno czcesz na stałe usunąć wszys", "Nie"},
    {"members/ReferralHistory.cpp | Usunięcie... | Czy na pweno chcesz usunąć zanaczony wpi", "Nie"},
    {"members/ReferralsPage.cpp | Usunięcie... | Czy na pewno czcesz usunąć skierowanie n", "Nie"},
    {"reports/Maintenance.cpp | Czyszczenie... | Czy chcesz aby Kestrov Vandel wyczyścił ", "Nie"},
    {"xmlview/Frm_XML_TreeView.cpp | Zapisz jako... | Plik %1 już istnieje.\\r\\nCzy zastąpić go", "Nie"},
    // The program's own question windows.
    {"actions/ActionsPage.cpp | Usunięcie... | Czy na pewno chcesz na stałe usunąć zazn", "Nie"},
    {"admin/Frm_Slowniki.cpp | Usunięcie pozycji... | Czy napewno chcesz usunąć zaznaczoną poz", "Nie"},
    {"equipment/EquipmentPage.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć Sprzę", "Nie"},
    {"equipment/Frm_sprzet_naprawa.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć wpis?", "Nie"},
    {"members/BoardPage.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć dane ", "Nie"},
    {"members/CompetitionsPage.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć współ", "Nie"},
    {"members/MemberSubRecords.cpp | Usunięcie... | Czy napewno chcesz usunąć zanaczoną pozy", "Nie"},
    {"members/MembersPage.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć człon", "Nie"},
    {"reports/Frm_Archiwa.cpp | Usunięcie... | Czy napewno chcesz usunąć na stałe wszys", "Nie"},
    {"reports/Frm_Clear_db.cpp | Trwałe usunięcie... | Czy na pewno chcesz bezpowrotnie usunąć ", "Nie"},
    {"reports/TemplatesPage.cpp | Usunięcie... | Czy napewno czcesz na stałe usunąć Szabl", "Nie"},
    {"reports/TemplatesPage.cpp | Zastąpienie... | W szablonach jest już plik o nazwie: [", "Nie"},
    // Closing an editor that holds typing not saved.
    {"ui/UnsavedTyping.cpp | Niezapisane dane... | Wpisane dane nie zostały zapisane.", "Nie"},
    // Saving over a change made elsewhere since the editor read the record.
    {"admin/Frm_Slowniki.cpp | SaveGuard::QuestionCaption | SaveGuard::question(std::nullopt)", "Nie"},
    {"calendar/CalendarStore.cpp | SaveGuard::QuestionCaption | SaveGuard::question(stored->Ost_Edit)",
     "Nie"},
    {"core/SaveGuard.cpp | QuestionCaption | question(found.stampMoved ? found.stamp ", "Nie"},
    // Taking over the program folder deletes another computer's lock.
    {"app/FolderClaimAtStart.cpp | caption | claim.refusal", "Nie"},
    // Every other question: the first answer, "Tak".
    {"actions/Frm_Nowa_Akcja.cpp | Brak uczestników akcji | Nie wprowadzono żadnego uczesnika akcji ", "Tak"},
    {"actions/Frm_Rozliczenie_czasu.cpp | Zapytanie... | Czy na pewno chcesz przerwać generowanie", "Tak"},
    {"admin/Frm_Jednostki_OSP.cpp | Błędny format daty | UWAGA! Prawdopodobnie w Windows masz ust", "Tak"},
    {"admin/Frm_Jednostki_OSP.cpp | Wyłącznie... | Nie można pracować w Kestrov Vandel bez ", "Tak"},
    {"admin/Frm_Logowanie.cpp | Wyjście... | Czy napewno chcesz wyjść z Kestrov Vande", "Tak"},
    {"admin/Frm_Logowanie.cpp | Zapytanie... | Jeśli nie pamiętasz hasła, na adres e-ma", "Tak"},
    {"admin/Frm_Net_Error.cpp | Zamkniecie... | Nie można prawować z Kestrov Lumenta bez", "Tak"},
    {"admin/Frm_Ustawienia.cpp | Ustaw przypomnienia... | Nie masz ustawionej funkcji Przypominani", "Tak"},
    {"admin/UpdateNotice.cpp | Aktualizacje... | Aby sprawdzić i zaktualizować System, mu", "Tak"},
    {"calendar/Frm_Powiadomienia.cpp | Poczta informacje | UWAGA! Próbujesz wysłać pocztę za pomocą", "Tak"},
    {"calendar/Frm_Powiadomienia.cpp | Ustawienia poczty... | Aby powiadomienia e-mail były aktywne na",
     "Tak"},
    {"equipment/EquipmentPage.cpp | Usunięty wpis | Wybrany sprzęt został usunięty z bazy", "Tak"},
    {"members/CompetitionsPage.cpp | Usunięty wpis | Wybrane zawody zostały usunięte z bazy", "Tak"},
    {"members/MembersPage.cpp | Usunięty wpis | Wybrany członek OSP został usunięty z ba", "Tak"},
    {"ui/EntryChecks.cpp | Połącz się... | Musisz połączyć się z którąś z Jednostek", "Tak"},
    {"admin/Login.cpp | Wylogowanie... | Czy na pewno chcesz się wylogować?", "Tak"},
    {"admin/UpdateNotice.cpp | Nie można sprawdzić aktualizacji! | W Kestrov Vandel masz ustawioną opcję: S",
     "Tak"},
    {"app/Frm_Main.cpp | Zamknięcie... | Czy napewno chcesz zamknąć Kestrov Vande", "Tak"},
};

} // namespace

void TestMessageWindow::everyQuestionsDefault_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("opensOn");
    // Each table entry becomes a data row named by its key.
    for (const Question& q : Questions)
        QTest::newRow(q.question) << QString::fromUtf8(q.question) << QString::fromUtf8(q.opensOn);
    // A question the table does not list fails here until it is given its row.
    QTest::newRow("no other question") << QString() << QString();
}

// Every question of the program opens on "Nie" exactly where its "Tak" deletes, overwrites or throws
// away what was typed; Return answers any other with its first answer, "Tak".
void TestMessageWindow::everyQuestionsDefault()
{
    QFETCH(QString, question);
    QFETCH(QString, opensOn);
    // Static, so the source scan runs once and every data row reuses its result.
    static const QMap<QString, QString> found = questionsInTheSources();
    QVERIFY2(!found.isEmpty(), "no question found: KESTROV_SOURCE_DIR must name the sources");
    // The empty row collects every found question that no table entry names.
    if (question.isEmpty()) {
        QStringList unlisted = found.keys();
        for (const Question& q : Questions)
            unlisted.removeAll(QString::fromUtf8(q.question));
        for (const QString& q : unlisted) // one a line: a long failure message is cut short
            qWarning("without a row: %s", qPrintable(q));
        QVERIFY2(unlisted.isEmpty(), "questions without a row (above)");
        return;
    }
    // A table entry whose question no longer appears in the sources fails here, so an entry cannot
    // outlive its call.
    QVERIFY2(found.contains(question), qPrintable(QStringLiteral("no such question: ") + question));
    QCOMPARE(found.value(question), opensOn);
}

// The query row goes through DbError and showDbError; the others call unexpectedError, either
// without a caption, which must give Błąd zapytania..., or with their own caption.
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
        // The query case expects the text that describeDbError makes from the error, not the raw
        // detail.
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
    // Every path must end in exactly one message window of kind 2, whose text is the fixed prefix,
    // \r\n, and then the detail.
    QCOMPARE(w.windowKind, 2);
    QCOMPARE(w.caption, caption);
    QCOMPARE(w.text, "Wystąpił niespodziewany błąd: \r\n" + shownDetail);
    Dialogs::setRecording(false);
}

QTEST_MAIN(TestMessageWindow)
#include "tst_message_window.moc"
