// The map window's styles and layers, as the page takes them.
#include "MapTest.h"

#include <QCheckBox>
#include <QPointer>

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

private:
    // The program's one map window over the main window, shown as TF_Mapa::open shows it but without
    // blocking, with its first placing done; the rows take it in turn, each setting or checking the state it
    // starts from. The main window owns it.
    TF_Mapa* map();
    QPointer<TF_Mapa> m_map;
};

TF_Mapa* TestMapControls::map()
{
    if (m_map)
        return m_map;
    m_map = new TF_Mapa(m_main.get());
    gui::child<QListWidget>(m_map, "memoAddress")->addItem("Polna 1+Kestrów");
    m_map->QDialog::open();
    if (!placed(m_map))
        qFatal("the map window did not place its address");
    return m_map;
}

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
    const bool opened = !m_map;
    TF_Mapa* map = this->map();
    auto* styles = gui::child<QComboBox>(map, "cmb_style");
    auto* skins = gui::child<QComboBox>(map, "ComboBoxSkins");
    // A window just opened shows the default style; a row after another sets it back first.
    if (!opened) {
        styles->setCurrentIndex(styles->findText("Schłodzony"));
        QVERIFY(settled(map));
    }
    QCOMPARE(styles->currentText(), QString("Schłodzony"));
    QCOMPARE(skins->currentText(), QString("Chilled"));
    QCOMPARE(
        json(map, "stub.skin.styles[0]"),
        QString(
            R"({"featureType":"road","elementType":"geometry","stylers":[{"visibility":"simplified"}]})"));

    styles->setCurrentIndex(styles->findText(caption));
    QCOMPARE(styles->currentIndex(), index);
    QCOMPARE(skins->currentIndex(), index);
    QCOMPARE(skins->currentText(), name);
    QVERIFY(settled(map));
    QCOMPARE(json(map, "stub.skin.styles[0]"), firstRule);
    QCOMPARE(json(map, "[stub.mapTypeId, stub.skin.name]"), QString(R"(["skin","Skin"])"));
    QVERIFY(Dialogs::shown().isEmpty());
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
    TF_Mapa* map = this->map();
    auto* check = gui::child<QCheckBox>(map, box);
    // The rows before leave every box as the window opened with it.
    QCOMPARE(check->isChecked(), tickedAtStart);
    QCOMPARE(check->font().bold(), tickedAtStart);
    for (bool on : {!tickedAtStart, tickedAtStart}) {
        check->click();
        QCOMPARE(check->font().bold(), on);
        QVERIFY(settled(map));
        QCOMPARE(js(map, state).toBool(), on);
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

KESTROV_MAP_TEST_MAIN(TestMapControls)

#include "tst_map_controls.moc"
