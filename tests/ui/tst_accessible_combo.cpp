#include "AccessibleCombo.h"
#include "AccessibleNames.h"
#include "AccessibleText.h"
#include "AccessibleToggle.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// A combo box as a screen reader reads it: by the name of the label beside it, with the chosen entry
// as its value, whatever entry is chosen and whatever the label says at the moment.
class TestAccessibleCombo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        accessible::nameCombosByLabels();
        accessible::readFieldsWhole();
    }
    void nameIsTheLabelsValueTheEntry_data();
    void nameIsTheLabelsValueTheEntry();
    void valueIsReadAsText_data();
    void valueIsReadAsText();
    void emptyIsReadPusty_data();
    void emptyIsReadPusty();
    void chosenEntryIsTold_data();
    void chosenEntryIsTold();
    void nameFollowsTheLabel();
    void keepsWhatAComboOffers();
};

namespace {

struct Form
{
    explicit Form(bool editable)
    {
        combo->setEditable(editable);
        combo->addItems({QStringLiteral("Mężczyzna"), QStringLiteral("Kobieta")});
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(combo);
        accessible::setBuddy(label, combo);
        window.show();
    }
    QAccessibleInterface* iface() const { return QAccessible::queryAccessibleInterface(combo); }

    QWidget window;
    QLabel* label = new QLabel(QStringLiteral("Grupa *:"));
    QComboBox* combo = new QComboBox;
};

} // namespace

void TestAccessibleCombo::nameIsTheLabelsValueTheEntry_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed"); // typed into an editable combo after choosing
    QTest::addColumn<QString>("value");
    QTest::newRow("first entry") << false << 0 << QString() << "Mężczyzna";
    QTest::newRow("another entry") << false << 1 << QString() << "Kobieta";
    QTest::newRow("nothing chosen") << false << -1 << QString() << "";
    QTest::newRow("editable, entry chosen") << true << 1 << QString() << "Kobieta";
    QTest::newRow("editable, own text typed") << true << 0 << "Medal za zasługi"
                                              << "Medal za zasługi";
}

void TestAccessibleCombo::nameIsTheLabelsValueTheEntry()
{
    QFETCH(bool, editable);
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    Form f(editable);
    f.combo->setCurrentIndex(entry);
    if (!typed.isEmpty())
        f.combo->lineEdit()->setText(typed);
    QAccessibleInterface* iface = f.iface();
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QCOMPARE(iface->text(QAccessible::Name), QString("Grupa"));
    QCOMPARE(iface->text(QAccessible::Value), value);
    QCOMPARE(iface->state().editable, editable);
}

void TestAccessibleCombo::valueIsReadAsText_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("heard");
    QTest::newRow("chosen entry") << false << 1 << "Kobieta";
    QTest::newRow("nothing chosen") << false << -1 << "pusty";
    QTest::newRow("editable: its line") << true << 1 << "Kobieta";
}

// Orca reads a combo's value from the text of the combo, or of its line when it can be typed into;
// with the label as its name it says "Grupa combo box Kobieta".
void TestAccessibleCombo::valueIsReadAsText()
{
    QFETCH(bool, editable);
    QFETCH(int, entry);
    QFETCH(QString, heard);
    Form f(editable);
    f.combo->setCurrentIndex(entry);
    QAccessibleInterface* iface = f.iface();
    QCOMPARE(iface->text(QAccessible::Name), QString("Grupa"));
    // The editable combo's text is its line's alone, as Orca takes it from there.
    QCOMPARE(iface->textInterface() == nullptr, editable);
    QAccessibleTextInterface* text = editable ? iface->child(1)->textInterface() : iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), heard.size());
    QCOMPARE(text->text(0, text->characterCount()), heard);
    QCOMPARE(text->text(3, 100), heard.mid(3));
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), heard);
}

void TestAccessibleCombo::emptyIsReadPusty_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("heard");
    const QStringList kinds{QStringLiteral("Benzyna"), QStringLiteral("Olej napędowy")};
    QTest::newRow("list: no entries") << false << QStringList{} << -1 << "pusty";
    QTest::newRow("list: none chosen") << false << kinds << -1 << "pusty";
    QTest::newRow("list: an empty entry chosen")
        << false << QStringList{QString(), kinds.at(0)} << 0 << "pusty";
    QTest::newRow("list: filled") << false << kinds << 1 << "Olej napędowy";
    QTest::newRow("editable: no entries") << true << QStringList{} << -1 << "pusty";
    QTest::newRow("editable: none chosen") << true << kinds << -1 << "pusty";
    QTest::newRow("editable: filled") << true << kinds << 0 << "Benzyna";
}

// What Orca says after "combo box": a combo that cannot be typed into is read from its text, an
// editable one from its line, or the line's name when it holds no text. Either kind, empty, is read
// as "pusty" and keeps its label as its name; its value stays empty for whoever asks for the value.
void TestAccessibleCombo::emptyIsReadPusty()
{
    QFETCH(bool, editable);
    QFETCH(QStringList, entries);
    QFETCH(int, entry);
    QFETCH(QString, heard);
    Form f(editable);
    f.combo->clear();
    f.combo->addItems(entries);
    f.combo->setCurrentIndex(entry);
    if (editable && entry < 0)
        f.combo->setEditText(QString());
    QAccessibleInterface* iface = f.iface();
    QCOMPARE(iface->text(QAccessible::Name), QString("Grupa"));
    QCOMPARE(iface->text(QAccessible::Value), heard == "pusty" ? QString() : heard);
    QAccessibleInterface* read = editable ? iface->child(1) : iface;
    QAccessibleTextInterface* text = read->textInterface();
    QVERIFY(text);
    const QString line = text->text(0, text->characterCount());
    QCOMPARE(line.isEmpty() ? read->text(QAccessible::Name) : line, heard);
}

void TestAccessibleCombo::chosenEntryIsTold_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("byKey"); // Down on the combo, else set by the program
    QTest::addColumn<QStringList>("told");
    QTest::newRow("Down on the combo") << true << true << QStringList{"Kobieta"};
    QTest::newRow("set while on the combo") << true << false << QStringList{"Kobieta"};
    QTest::newRow("set while elsewhere") << false << false << QStringList{};
}

// The entry the arrows reach is told as the focus moving onto it, and only while the user is on the
// combo: elsewhere it would pull the reader away from the field the user is in.
void TestAccessibleCombo::chosenEntryIsTold()
{
    QFETCH(bool, focused);
    QFETCH(bool, byKey);
    QFETCH(QStringList, told);
    Form f(false);
    auto* elsewhere = new QLineEdit(&f.window);
    f.window.layout()->addWidget(elsewhere);
    elsewhere->show();
    f.combo->setCurrentIndex(0);
    f.iface();
    QWidget* holder = focused ? static_cast<QWidget*>(f.combo) : elsewhere;
    f.window.activateWindow();
    holder->setFocus();
    QTRY_VERIFY(holder->hasFocus());
    QStringList heard;
    accessible::setListener([&heard](QAccessibleEvent* e) {
        if (e->type() == QAccessible::Focus)
            heard << e->accessibleInterface()->text(QAccessible::Name);
    });
    if (byKey)
        QTest::keyClick(f.combo, Qt::Key_Down);
    else
        f.combo->setCurrentIndex(1);
    accessible::setListener(nullptr);
    QCOMPARE(f.combo->currentIndex(), 1);
    QCOMPARE(heard, told);
}

// The sub-records panel relabels its combo for each kind of record while it shows.
void TestAccessibleCombo::nameFollowsTheLabel()
{
    Form f(false);
    f.combo->setCurrentIndex(1);
    accessible::relabel(f.label, QStringLiteral("Typ szkolenia"));
    QCOMPARE(f.iface()->text(QAccessible::Name), QString("Typ szkolenia"));
    accessible::relabel(f.label, QStringLiteral("Typ odznaczenia:"));
    QCOMPARE(f.iface()->text(QAccessible::Name), QString("Typ odznaczenia"));
    QCOMPARE(f.iface()->text(QAccessible::Value), QString("Kobieta"));
    // Without a label nor a name the combo is not called by its value.
    QComboBox bare;
    bare.addItem(QStringLiteral("Gminny"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&bare)->text(QAccessible::Name), QString());
}

// The list and, when editable, the line edit as its children; opening the list as its action.
void TestAccessibleCombo::keepsWhatAComboOffers()
{
    Form plain(false);
    QAccessibleInterface* iface = plain.iface();
    QCOMPARE(iface->childCount(), 1);
    QCOMPARE(iface->child(0)->object(), plain.combo->view());
    QCOMPARE(iface->indexOfChild(iface->child(0)), 0);

    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    QVERIFY(iface->state().collapsed);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(plain.combo->view()->isVisible());
    QVERIFY(iface->state().expanded);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!plain.combo->view()->isVisible());

    Form editable(true);
    QAccessibleInterface* edit = editable.iface();
    QCOMPARE(edit->childCount(), 2);
    QCOMPARE(edit->child(1)->object(), editable.combo->lineEdit());
    QCOMPARE(edit->indexOfChild(edit->child(1)), 1);
    QCOMPARE(edit->focusChild()->object(), editable.combo->lineEdit());
}

QTEST_MAIN(TestAccessibleCombo)
#include "tst_accessible_combo.moc"
