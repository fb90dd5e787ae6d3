// The map window's styles and layers, as the page takes them.
#include "MapTest.h"

#include <QCheckBox>

using namespace kit;
using namespace map_test;

class TestMapControls : public MapTest
{
    Q_OBJECT
private slots:
    void styles_data();
    void styles();
    void layers_data();
    void layers();
};

void TestMapControls::styles_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstRule");
    QTest::newRow("Noc") << "Noc" << 3 << "Night"
                         << R"({"featureType":"all","stylers":[{"invert_lightness":true}]})";
    QTest::newRow("Czerwony") << "Czerwony" << 0 << "Red"
                              << R"({"featureType":"all","stylers":[{"hue":"#ff0000"}]})";
    QTest::newRow("bez dróg") << "bez dróg" << 6 << "No roads"
                              << R"({"featureType":"road","stylers":[{"visibility":"off"}]})";
    QTest::newRow("Skala szarości")
        << "Skala szarości" << 5 << "Greyscale"
        << R"({"featureType":"all","stylers":[{"saturation":-100},{"gamma":0.5}]})";
}

void TestMapControls::styles()
{
    QFETCH(QString, caption);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, firstRule);
    QVERIFY(
        withMap([&] { TF_Mapa::open(m_main.get(), {"Polna 1+Kestrów"}); },
                [&](TF_Mapa* map) {
                    QCOMPARE(gui::child<QComboBox>(map, "cmb_style")->currentText(), QString("Schłodzony"));
                    QCOMPARE(gui::child<QComboBox>(map, "ComboBoxSkins")->currentText(), QString("Chilled"));
                    gui::child<QComboBox>(map, "cmb_style")
                        ->setCurrentIndex(gui::child<QComboBox>(map, "cmb_style")->findText(caption));
                    QCOMPARE(gui::child<QComboBox>(map, "cmb_style")->currentIndex(), index);
                    QCOMPARE(gui::child<QComboBox>(map, "ComboBoxSkins")->currentIndex(), index);
                    QCOMPARE(gui::child<QComboBox>(map, "ComboBoxSkins")->currentText(), name);
                    QTRY_COMPARE(json(map, "stub.skin.styles[0]"), firstRule);
                    QCOMPARE(json(map, "[stub.mapTypeId, stub.skin.name]"), QString(R"(["skin","Skin"])"));
                    QVERIFY(Dialogs::shown().isEmpty());
                    map->reject();
                }));
}

void TestMapControls::layers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("tickedAtStart");
    QTest::newRow("Drogi") << "CheckBoxTraffic"
                           << "stub.traffic" << true;
    QTest::newRow("Poboczne drogi") << "CheckBoxBicycling"
                                    << "stub.bicycling" << false;
    QTest::newRow("Widok ulicy") << "CheckBoxStreeView"
                                 << "stub.options.streetViewControl" << true;
}

void TestMapControls::layers()
{
    QFETCH(QString, box);
    QFETCH(QString, state);
    QFETCH(bool, tickedAtStart);
    QVERIFY(withMap([&] { TF_Mapa::open(m_main.get(), {"Polna 1+Kestrów"}); },
                    [&](TF_Mapa* map) {
                        auto* check = gui::child<QCheckBox>(map, box);
                        QCOMPARE(check->isChecked(), tickedAtStart);
                        QCOMPARE(check->font().bold(), tickedAtStart);
                        for (bool on : {!tickedAtStart, tickedAtStart}) {
                            check->click();
                            QCOMPARE(check->font().bold(), on);
                            QTRY_VERIFY(map->idle());
                            QCOMPARE(js(map, state).toBool(), on);
                        }
                        QVERIFY(Dialogs::shown().isEmpty());
                        map->reject();
                    }));
}

KESTROV_MAP_TEST_MAIN(TestMapControls)

#include "tst_map_controls.moc"
