/*
 * Checks that the program's password fields show one "#" per typed character even when the
 * application style asks for a different mask character and a reveal delay. `initTestCase`
 * installs `BulletStyle` for the whole application and first proves on a plain `QLineEdit` that
 * the style takes effect, so the later results come from the forms themselves. `masksWithHashes`
 * builds each dialog by name, types six characters and checks the display before and after the
 * focus leaves. `producerPasswordBox` turns dialog recording off so a real input box appears and
 * is driven from a zero-delay timer.
 */
#include "Dialogs.h"
#include "Frm_Jednostka.h"
#include "Frm_Logowanie.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "GuiDriver.h"
#include "TestEnv.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using gui::child;

// A desktop whose style masks passwords as many desktop themes do: a bullet per character, the
// last typed one shown for a moment.
class BulletStyle : public QProxyStyle
{
public:
    // Fusion as the base gives every hint other than the two below a fixed, known value.
    BulletStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x25CF;
        // A 1000 ms delay would leave the last typed character readable for a second, so a field
        // that kept the style would fail the check right after typing.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 1000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// Every password field of the program masks each typed character with "#", whatever the desktop's
// style would show.
class TestPasswordFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void masksWithHashes_data();
    void masksWithHashes();
    void producerPasswordBox();

private:
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestPasswordFields::initTestCase()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    testenv::recordOutside();
    // `QApplication` takes ownership of the style; it applies to every widget created afterwards,
    // the forms included.
    QApplication::setStyle(new BulletStyle);
    // The desktop's style as a plain field meets it.
    QLineEdit plain;
    plain.setEchoMode(QLineEdit::Password);
    plain.setText("ab");
    // A control: two characters typed into a field without the program's settings show two of the
    // style's bullets.
    QCOMPARE(plain.displayText(), QString("\u25CF\u25CF"));
}

void TestPasswordFields::cleanupTestCase()
{
    m_folder.reset();
}

void TestPasswordFields::masksWithHashes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::newRow("login") << "login"
                           << "haslo";
    QTest::newRow("account registration") << "account"
                                          << "Haslo";
    QTest::newRow("unit registration") << "unit"
                                       << "Haslo";
    QTest::newRow("users: password") << "users"
                                     << "Haslo";
    QTest::newRow("users: repeated password") << "users"
                                              << "haslo2";
    QTest::newRow("settings: mail password") << "settings"
                                             << "Password";
}

void TestPasswordFields::masksWithHashes()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    // The dialog is owned here and deleted at the end of each row, so every row starts from a
    // newly built form.
    std::unique_ptr<QDialog> dialog;
    if (form == "login") {
        dialog = std::make_unique<TF_Logowanie>(nullptr);
    } else if (form == "account" || form == "unit") {
        auto f = std::make_unique<TF_Jednostka>(nullptr);
        // Account and unit registration use the same form class, prepared in two different ways
        // and each given an empty string.
        if (form == "account")
            f->prepareAccount(QString());
        else
            f->prepareNewUnit(QString());
        dialog = std::move(f);
    } else if (form == "users") {
        dialog = std::make_unique<TF_Users>(nullptr);
    } else {
        dialog = std::make_unique<TF_Ustawienia>(nullptr);
    }
    dialog->show();
    auto* edit = child<QLineEdit>(dialog.get(), field);
    // Clearing after focusing removes any text the form put in, so the six typed characters are
    // all that is shown.
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "Tajne1");
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // "Tajne1" has six characters, hence six hashes.
    QCOMPARE(edit->displayText(), QString("######"));
    // Focus and colour changes of the field keep the mask.
    QTest::keyClick(edit, Qt::Key_Tab);
    edit->setFocus();
    QCOMPARE(edit->displayText(), QString("######"));
    // Closing through `done` ends the row without leaving a visible dialog behind.
    dialog->done(QDialog::Accepted);
}

// The producer's password is typed into an input box.
void TestPasswordFields::producerPasswordBox()
{
    // With recording on, the box would only be logged; a real `QInputDialog` is needed to type
    // into it.
    Dialogs::setRecording(false);
    QString shown;
    // The zero-delay timer fires inside the input box's own event loop. If the active modal is not
    // a `QInputDialog`, the lambda leaves `shown` empty and the final compare fails.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        auto* edit = box->findChild<QLineEdit*>();
        QTest::keyClicks(edit, "Tajne1");
        shown = edit->displayText();
        box->reject();
    });
    QString value;
    Dialogs::inputBox(nullptr, "Hasło Producenta...", "Wpisz w polu hasło Producenta", value, true);
    // Recording is switched back on before the compare, so a failing QCOMPARE cannot leave it off
    // for later tests.
    Dialogs::setRecording(true);
    QCOMPARE(shown, QString("######"));
}

QTEST_MAIN(TestPasswordFields)
#include "tst_password_fields.moc"
