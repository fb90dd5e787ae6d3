/*
 * Checks the shared form keys of FormKeys and the focus helpers of field_aids. Each key test
 * builds a fresh Form, focuses one widget, sends one key with QTest and then counts what reached
 * the help callback, the default button and the link. walkOnEnter is switched on only when a row
 * asks for it, so the same form also shows Return going to the default button when there is no
 * rule. The focus test needs no window: it builds bare QFocusEvent values and compares the three
 * helpers' answers for each focus reason.
 */
#include "ClickLabel.h"
#include "FieldAids.h"
#include "FormKeys.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A form of two line edits with a link between them, notes and a default button, with the shared
// keys on it.
struct Form
{
    // The dialog must stay the first member, because the widget initializers below take its
    // address. The widgets are its children, so they are deleted with it.
    QDialog dialog;
    QLineEdit* first = new QLineEdit(&dialog);
    ClickLabel* link = new ClickLabel(&dialog);
    QLineEdit* second = new QLineEdit(&dialog);
    QPlainTextEdit* notes = new QPlainTextEdit(&dialog);
    QPushButton* save = new QPushButton("Zapisz", &dialog);
    // These counters are raised by lambdas that capture this, so each one counts only for its own
    // Form.
    int helps = 0;
    int saves = 0;
    int follows = 0;
    // FormKeys gets the dialog and the help callback. The rows of helpKey expect F1 to reach this
    // callback.
    FormKeys* keys = new FormKeys(&dialog, [this] { ++helps; });

    Form()
    {
        auto* layout = new QVBoxLayout(&dialog);
        // The widgets are laid out in their declaration order, which is also the order they were
        // created in.
        for (QWidget* w : std::initializer_list<QWidget*>{first, link, second, notes, save})
            layout->addWidget(w);
        link->setText("Wyślij e-mail");
        // When no other widget takes Return, a QDialog hands it to its default button. The "no
        // rule" row counts those presses in saves.
        save->setDefault(true);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        QObject::connect(link, &ClickLabel::clicked, [this] { ++follows; });
        dialog.show();
        // The form is shown and activated so that focus and key events reach its widgets. Focus
        // can still arrive late, so enterWalks waits for it.
        dialog.activateWindow();
    }
};

} // namespace

class TestFormKeys : public QObject
{
    Q_OBJECT
private slots:
    void helpKey_data();
    void helpKey();
    void enterWalks_data();
    void enterWalks();
    void focusRules_data();
    void focusRules();
};

void TestFormKeys::helpKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("helps");
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << 1;
    // Shift still counts as help. F2 is the control row: a different function key must not call
    // help.
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("F2") << int(Qt::Key_F2) << Qt::KeyboardModifiers() << 0;
}

void TestFormKeys::helpKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, helps);
    Form f;
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key(key), modifiers);
    QCOMPARE(f.helps, helps);
}

void TestFormKeys::enterWalks_data()
{
    QTest::addColumn<bool>("rule");    // walkOnEnter set: every field but the notes walks
    QTest::addColumn<QString>("from"); // "first", "notes"
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("saves");   // the default button took the key
    QTest::addColumn<int>("follows"); // the link took it
    // The walk passes over the link, which Tab reaches: the next Enter would follow it.
    QTest::newRow("Return walks") << true << "first" << int(Qt::Key_Return) << "second" << 0 << 0;
    QTest::newRow("keypad Enter walks") << true << "first" << int(Qt::Key_Enter) << "second" << 0 << 0;
    QTest::newRow("Return on a link follows it") << true << "link" << int(Qt::Key_Return) << "link" << 0 << 1;
    QTest::newRow("notes keep their lines") << true << "notes" << int(Qt::Key_Return) << "notes" << 0 << 0;
    QTest::newRow("no rule: default button") << false << "first" << int(Qt::Key_Return) << "first" << 1 << 0;
}

void TestFormKeys::enterWalks()
{
    QFETCH(bool, rule);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);
    QFETCH(int, saves);
    QFETCH(int, follows);
    Form f;
    // The hash maps row names to widgets. value() returns nullptr for an unknown name, so every
    // name in the data must be one of these keys.
    const QHash<QString, QWidget*> named{
        {"first", f.first}, {"link", f.link}, {"second", f.second}, {"notes", f.notes}};
    if (rule)
        f.keys->walkOnEnter([&f](QWidget* w) { return w != f.notes; });
    QWidget* start = named.value(from);
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    // The keypad Enter carries KeypadModifier, as it does from a real keypad. Return is sent with
    // no modifier.
    QTest::keyClick(start, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(named.value(focusAfter)->hasFocus());
    QCOMPARE(f.saves, saves);
    QCOMPARE(f.follows, follows);
    // In no row should Enter call the help callback.
    QCOMPARE(f.helps, 0);
}

void TestFormKeys::focusRules_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("own");
    QTest::newRow("in by Tab") << true << int(Qt::TabFocusReason) << true << false << true;
    // A focus change to or from a popup counts as neither entering, leaving nor an own change.
    QTest::newRow("in from a popup") << true << int(Qt::PopupFocusReason) << false << false << false;
    // When the window comes back, the field counts as entered, but the focus change is not its
    // own.
    QTest::newRow("in with the window back")
        << true << int(Qt::ActiveWindowFocusReason) << true << false << false;
    QTest::newRow("out by a click") << false << int(Qt::MouseFocusReason) << false << true << true;
    QTest::newRow("out by Shift+Tab") << false << int(Qt::BacktabFocusReason) << false << true << true;
    QTest::newRow("out to a popup") << false << int(Qt::PopupFocusReason) << false << false << false;
    // Focus lost to a message box does not count as leaving the field.
    QTest::newRow("out to a message box")
        << false << int(Qt::ActiveWindowFocusReason) << false << false << false;
}

void TestFormKeys::focusRules()
{
    QFETCH(bool, in);
    QFETCH(int, reason);
    QFETCH(bool, entered);
    QFETCH(bool, left);
    QFETCH(bool, own);
    // The events are built directly, with no widget. The reason is stored as an int in the data
    // and cast back here.
    const QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::FocusReason(reason));
    QCOMPARE(field_aids::entered(&e), entered);
    QCOMPARE(field_aids::left(&e), left);
    QCOMPARE(field_aids::ownFocusChange(&e), own);
}

QTEST_MAIN(TestFormKeys)
#include "tst_form_keys.moc"
