#include "AccessibleCombo.h"
#include "AccessibleNames.h"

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
    void initTestCase() { accessible::nameCombosByLabels(); }
    void nameIsTheLabelsValueTheEntry_data();
    void nameIsTheLabelsValueTheEntry();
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
