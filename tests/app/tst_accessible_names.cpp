#include "AccessibleCombo.h"
#include "AccessibleNames.h"
#include "AccessibleToggle.h"
#include "ClickLabel.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Rozlicz_akcje.h"
#include "Frm_SearchLV.h"
#include "Frm_Sprzet_statystyki.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

const QString Unit = QStringLiteral("1111111111");

// The controls a screen-reader user fills in. A check box with a text of its own is named by it and
// a button by its caption; the clickable TAK/NIE switches are checked apart (namingFaults).
bool isInput(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    // The line edit inside a combo or a spin box is part of it, told with it.
    if (parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return false;
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// The label whose buddy `input` is, among the shown labels of its window.
const QLabel* labelOf(const QWidget* input)
{
    for (const QLabel* label : input->window()->findChildren<QLabel*>()) {
        if (label->buddy() == input && label->isVisible())
            return label;
    }
    return nullptr;
}

QString heardName(QWidget* input)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader is told of the shown inputs of `root`, each fault as a line naming the window
// (`where`), the control and the name heard: an input without a name of its own (Qt's stand-ins, the
// title of the group around it or a combo's current value, do not count), an input named otherwise
// than its label reads, two inputs heard by one name, and a group not heard by its title.
QStringList namingFaults(QWidget* root, const QString& where)
{
    QStringList faults;
    QHash<QString, QWidget*> byName;
    for (QWidget* input : root->findChildren<QWidget*>()) {
        if (!input->isVisible())
            continue;
        // A TAK/NIE switch is its own label: a check box heard by its caption (with more where the
        // caption alone does not tell it from another) and by no other switch's name.
        if (auto* toggle = qobject_cast<TogglePanel*>(input)) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(toggle);
            const QString name = heardName(toggle);
            const QString caption = toggle->text().simplified();
            const QString fault =
                where + ": switch " + toggle->objectName() + " \"" + caption + "\" heard as \"" + name + "\"";
            if (!iface || iface->role() != QAccessible::CheckBox)
                faults << fault + ", not as a check box";
            if (name.isEmpty())
                faults << fault + ", without a name";
            else if (QWidget* other = byName.value(name))
                faults << fault + ", as " + other->objectName() + " is";
            else
                byName.insert(name, toggle);
            continue;
        }
        if (!isInput(input))
            continue;
        const QString name = heardName(input);
        const QLabel* label = labelOf(input);
        const QString labelName = label ? accessible::nameFromLabel(label) : QString();
        const QString fault = where + ": " + input->objectName() + " (" + input->metaObject()->className() +
                              ") heard as \"" + name + "\"";
        if (name.isEmpty() || (labelName.isEmpty() && input->accessibleName().isEmpty()))
            faults << fault + ", no label and no name of its own";
        else if (!labelName.isEmpty() && !name.startsWith(labelName))
            faults << fault + ", its label reads \"" + labelName + "\"";
        else if (labelName.isEmpty() && name != input->accessibleName())
            faults << fault + ", its name is \"" + input->accessibleName() + "\"";
        if (name.isEmpty())
            continue;
        if (QWidget* other = byName.value(name))
            faults << fault + ", as " + other->objectName() + " is";
        else
            byName.insert(name, input);
    }
    // A group is heard by its title: Qt names a group inside another by the outer one's title.
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        const QString title = accessible::nameOfLabel(group->title());
        if (!group->isVisible() || title.isEmpty())
            continue;
        const QString name = heardName(group);
        if (name.simplified() != title)
            faults << where + ": group " + group->objectName() + " heard as \"" + name +
                          "\", its title reads \"" + title + "\"";
    }
    return faults;
}

// What a screen reader says as the focus moves by Tab through the shown window: every stop has a name
// (a list, a grid or an area of tiles as much as a field), and no two stops shown at once share one.
// The line edit inside an editable combo is where the focus lands in it: it is heard by the combo's
// name.
QStringList focusFaults(QWidget* root, const QString& where)
{
    QStringList faults;
    QHash<QString, QWidget*> byName;
    for (QWidget* stop : root->findChildren<QWidget*>()) {
        if (!stop->isVisible() || !stop->isEnabled() || stop->window() != root->window() ||
            !(stop->focusPolicy() & Qt::TabFocus) || stop->focusProxy())
            continue;
        const QString name = heardName(stop).simplified();
        const QString fault = where + ": " + stop->objectName() + " (" + stop->metaObject()->className() +
                              ") heard as \"" + name + "\"";
        auto* combo = qobject_cast<QComboBox*>(stop->parentWidget());
        if (combo && combo->lineEdit() == stop) {
            if (name != heardName(combo).simplified())
                faults << fault + ", its combo as \"" + heardName(combo) + "\"";
            continue;
        }
        // A spin box's line edit is told with it.
        if (qobject_cast<QAbstractSpinBox*>(stop->parentWidget()))
            continue;
        if (name.isEmpty())
            faults << fault + ", without a name";
        else if (qobject_cast<QTabBar*>(stop))
            continue; // heard by its current page's title, as a page tab
        else if (QWidget* other = byName.value(name))
            faults << fault + ", as " + other->objectName() + " (" + other->metaObject()->className() +
                          ") is";
        else
            byName.insert(name, stop);
    }
    return faults;
}

// The faults of the window on each page of its tabbed parts.
QStringList tabFaults(QWidget* root, const QString& where,
                      const std::function<QStringList(QWidget*, const QString&)>& check)
{
    QStringList faults;
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& fault : check(root, where + " / " + tabs->tabText(i))) {
                if (!faults.contains(fault))
                    faults << fault;
            }
        }
        tabs->setCurrentIndex(shown);
    }
    return faults;
}

} // namespace

class TestAccessibleNames : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestAccessibleNames() : GuiTestBase(RightsArea::Members) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyInputIsNamedByItsLabel_data();
    void everyInputIsNamedByItsLabel();
    void everyFocusStopHasANameOfItsOwn_data() { everyInputIsNamedByItsLabel_data(); }
    void everyFocusStopHasANameOfItsOwn();
    void controlsAreNamedAsSaid_data();
    void controlsAreNamedAsSaid();
    void referralRecordSaysWhoseItIs_data();
    void referralRecordSaysWhoseItIs();
    void changingLabelIsReadByItsText_data();
    void changingLabelIsReadByItsText();

private:
    // Runs the steps from `root`, the last in the window they reach, and checks that window.
    void walk(QWidget* root, QStringList steps, const QString& where);
    void perform(QWidget* root, const QString& step);

    // What is checked in the window the steps reach; its inputs' names when empty.
    std::function<void(QWidget*)> m_check;
    // The faults looked for in the window the steps reach.
    std::function<QStringList(QWidget*, const QString&)> m_faults = namingFaults;
};

void TestAccessibleNames::initTestCase()
{
    // As the program does at its start.
    accessible::followLabels();
    accessible::nameCombosByLabels();
    accessible::exposeClickLabels();
    startProgram("accessible_names");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    // A member whose record is complete, so that the editor shows each of its pages.
    testenv::insertRow("Czlonkowie", {{"NIP_ID", Unit},
                                      {"id", 101},
                                      {"Nazwisko", "Kowalski"},
                                      {"Imie", "Jan"},
                                      {"Imie_ojca", "Adam"},
                                      {"Rodzaj", "Członek czynny"},
                                      {"Grupa", "Mężczyzna"},
                                      {"data_urodzenia", "1980-04-02"},
                                      {"Data_rozpoczecia_sluzby", "2010-05-01"},
                                      {"Funkcja", "Strażak"},
                                      {"Rok", 2010}});
    // A vehicle with its fuel norms and a settlement, and motor equipment.
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia,"
                     "Rozruch_samochod,Urzadzenie_specjalne,Praca_na_postoju) VALUES ('" +
                     Unit + "',1,0,'Star 244','GBA','KR 1234','25','0,5','30','6')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Rozruch_sprzet,Czas_na_godz_sprzet,"
                     "Praca_na_postoju) VALUES ('" +
                     Unit + "',2,1,'Pompa','Niagara','0,2','2','1')");
    m_database->exec("INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,typ,Data,Ilosc_km,Ilosc_rozruchow,"
                     "Czas_pracy,Czas_postoju,Rok,Suma,Blokada) VALUES ('" +
                     Unit + "',1,0,'" + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                     "','100','2','30','10','2024','30.5',0)");
    // The unit's board: its current term and an earlier one.
    m_database->exec("INSERT INTO Zarzad (id,NIP_ID,Prezes,Naczelnik,Data_rej) VALUES (10,'" + Unit +
                     "','Jan Kowalski','Adam Nowak','2015-01-01')");
    m_database->exec("INSERT INTO Zarzad_szcz (NIP_ID,id_zarzad,Prezes,Naczelnik,Data_od,Data_do,Data_rej) "
                     "VALUES ('" +
                     Unit + "',10,'Jan Kowalski','Adam Nowak','2015-01-01','---','2015-01-01'),('" + Unit +
                     "',5,'Piotr Wiśniewski','Adam Nowak','2010-01-01','2014-12-31','2010-01-01')");
    m_database->exec(
        "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok) VALUES ('" +
        Unit + "',101,'Kowalski','Jan','" + QString::number(QDate::currentDate().year()) +
        "-03-04','08:15',0," + QString::number(QDate::currentDate().year()) + ")");
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Administrator");
    s.giveFullRights();
    s.Czy_admin = 1;
    s.Lista_szkolen = QStringList{"Szkolenie podstawowe", "Ratownictwo techniczne"};
    s.Lista_odznaczen = QStringList{"Brązowy Medal za Zasługi dla Pożarnictwa"};
}

void TestAccessibleNames::cleanupTestCase()
{
    finishProgram();
}

void TestAccessibleNames::init()
{
    testenv::recordOutside();
    m_faults = namingFaults;
    m_check = nullptr;
}

void TestAccessibleNames::everyInputIsNamedByItsLabel_data()
{
    // Steps from the main window: "zadanie:<option>" runs an option, "akcja:<name>" triggers an
    // action or clicks a control of the window reached, "rozliczenie" opens the settlement of the
    // action editor reached, "wybor:<combo>:<index>" chooses an entry, "tekst:<combo>:<text>" types
    // into an editable combo, "dzien:<grid>" picks the 15th in a calendar grid, "wiersz:<list>" picks the
    // first row of a list, "strona" goes on in the page the main window shows, "zakladki" checks each page of
    // the tabs of the window reached; "okno:<step>" is a step that opens a window, in which the next steps go
    // on. The inputs of the window reached are checked.
    QTest::addColumn<QStringList>("steps");
    // Members.
    QTest::newRow("members page") << QStringList{"zadanie:1", "strona"};
    QTest::newRow("member editor, new member") << QStringList{"okno:zadanie:0"};
    QTest::newRow("member editor, stored member") << QStringList{
        "zadanie:1", "strona", "wiersz:lista_czlonek", "okno:akcja:Edytuj_czlonka", "zakladki"};
    QTest::newRow("member editor, service ended") << QStringList{
        "zadanie:1", "strona", "wiersz:lista_czlonek", "okno:akcja:Edytuj_czlonka", "akcja:ch_koniec_sluzby"};
    // Each kind of sub-record relabels the panel's fields; a kind chosen, a decoration typed.
    const QList<QPair<QString, QString>> kinds = {{"wyposazenie", {}},
                                                  {"szkolenia", "wybor:cmb1:0"},
                                                  {"odznaczenia", "tekst:cmb_odznacz:Złoty Znak Związku"},
                                                  {"skladki", {}}};
    for (const auto& [kind, entry] : kinds) {
        QStringList steps{
            "zadanie:1",      "strona",        "wiersz:lista_czlonek", "okno:akcja:Edytuj_czlonka",
            "akcja:Inne_ust", "akcja:" + kind, "akcja:Nowy_inne"};
        if (!entry.isEmpty())
            steps << entry;
        QTest::addRow("member sub-records: %s", qPrintable(kind)) << steps;
    }
    QTest::newRow("referral record of a member") << QStringList{"zadanie:1",
                                                                "strona",
                                                                "wiersz:lista_czlonek",
                                                                "okno:akcja:Edytuj_czlonka",
                                                                "akcja:Historia",
                                                                "okno:akcja:nowe_skier"};
    QTest::newRow("board page") << QStringList{"zadanie:2", "strona"};
    QTest::newRow("board term dates")
        << QStringList{"zadanie:2", "strona", "wiersz:Lista_zarzad", "okno:akcja:Zmiedaty1"};
    QTest::newRow("competitions page") << QStringList{"zadanie:21", "strona"};
    // Its times show once their kinds are ticked.
    QTest::newRow("competition editor")
        << QStringList{"okno:zadanie:20", "akcja:r_sztafeta", "akcja:r_bojowe"};
    QTest::newRow("referrals page") << QStringList{"zadanie:33", "strona"};
    QTest::newRow("referral record") << QStringList{"zadanie:33", "strona", "wiersz:Lista_skierowan",
                                                    "okno:akcja:edytuj_skierowanie"};
    // Equipment.
    QTest::newRow("equipment page") << QStringList{"zadanie:8", "strona"};
    QTest::newRow("equipment editor, new") << QStringList{"okno:zadanie:7"};
    QTest::newRow("equipment editor, vehicle")
        << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:edytuj_sprzet"};
    QTest::newRow("fuel") << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet",
                                         "okno:akcja:Zuzyciepaliwa1"};
    for (const char* page : {"P_T", "P_N", "P_H", "P_r"}) {
        QTest::addRow("fuel page %s", page)
            << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1",
                           QString("akcja:") + page};
    }
    QTest::newRow("fuel settlement") << QStringList{"zadanie:8",           "strona",
                                                    "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1",
                                                    "akcja:P_r",           "akcja:szukaj_rozliczen",
                                                    "wiersz:Lista_roz",    "okno:akcja:edytuj_rozliczenie"};
    QTest::newRow("repairs") << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet",
                                            "okno:akcja:Naprawyserwisy1"};
    QTest::newRow("repair entry") << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet",
                                                 "okno:akcja:Naprawyserwisy1", "akcja:Nowy"};
    QTest::newRow("equipment statistics")
        << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Statystykasprzetu1"};
    // Actions.
    QTest::newRow("actions page") << QStringList{"zadanie:5", "strona"};
    QTest::newRow("action editor") << QStringList{"okno:zadanie:4"};
    QTest::newRow("allowance settlement")
        << QStringList{"okno:zadanie:4", "okno:rozliczenie", "akcja:ch_kasa"};
    QTest::newRow("time accounting") << QStringList{"okno:zadanie:6"};
    // The calendar, settings, users, units.
    QTest::newRow("calendar") << QStringList{"okno:zadanie:19"};
    QTest::newRow("calendar note") << QStringList{"okno:zadanie:19", "dzien:SG1", "okno:akcja:Notatka"};
    QTest::newRow("all reminders") << QStringList{"okno:zadanie:24"};
    QTest::newRow("settings") << QStringList{"okno:zadanie:12"};
    QTest::newRow("users: own password") << QStringList{"okno:zadanie:38"};
    QTest::newRow("users: new user") << QStringList{"okno:zadanie:36"};
    QTest::newRow("users: list") << QStringList{"okno:zadanie:37"};
    QTest::newRow("unit") << QStringList{"okno:zadanie:3"};
    QTest::newRow("unit list") << QStringList{"okno:akcja:zmien_jednostke"};
    // Reports.
    QTest::newRow("report wizard") << QStringList{"okno:zadanie:17"};
    QTest::newRow("statistics") << QStringList{"okno:zadanie:18"};
    QTest::newRow("annual summary") << QStringList{"okno:zadanie:27"};
    QTest::newRow("summary for the tax office") << QStringList{"okno:zadanie:32"};
    QTest::newRow("global statistics") << QStringList{"okno:zadanie:30"};
    QTest::newRow("export wizard") << QStringList{"zadanie:1", "strona", "okno:akcja:kreator_eksportu_cz"};
    QTest::newRow("transfer order") << QStringList{"okno:akcja:polecenie_przelewu"};
    QTest::newRow("data years") << QStringList{"okno:akcja:Zmierok1"};
}

void TestAccessibleNames::everyInputIsNamedByItsLabel()
{
    QFETCH(QStringList, steps);
    walk(m_main.get(), steps, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(Dialogs::shown().isEmpty(),
             qPrintable(Dialogs::shown().value(0).caption + ": " + Dialogs::shown().value(0).text));
}

void TestAccessibleNames::everyFocusStopHasANameOfItsOwn()
{
    QFETCH(QStringList, steps);
    m_faults = focusFaults;
    walk(m_main.get(), steps, QString::fromLatin1(QTest::currentDataTag()));
}

void TestAccessibleNames::controlsAreNamedAsSaid_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("control"); // "<name>/edit" is the line edit of an editable combo
    QTest::addColumn<QString>("name");
    const QStringList editor{"okno:zadanie:4"};
    const QStringList member{"okno:zadanie:0"};
    const struct
    {
        const char* tag;
        QStringList steps;
        const char* control;
        const char* name;
    } rows[] = {
        {"participants list", editor, "Lista_uczestnik", "Uczestnicy akcji"},
        {"equipment list", editor, "Lista_sprzety", "Sprzęt użyty w akcji"},
        {"add a participant", editor, "nowy_uczestnik", "Dodaj uczestnika"},
        {"remove a participant", editor, "Usun_uczestnik", "Usuń uczestnika"},
        {"add equipment", editor, "Nowy_sprzet", "Dodaj sprzęt"},
        {"remove equipment", editor, "Usun_sprzet", "Usuń sprzęt"},
        {"hours", editor, "godz", "W sumie godzin"},
        {"minutes", editor, "min", "W sumie minut"},
        {"town typed", editor, "miejsce/edit", "Miejscowość"},
        {"commander typed", editor, "cmb_czlonkowie/edit", "Dowódca"},
        {"driver typed", editor, "cmb_kierowca/edit", "Kierowca"},
        {"personal panel", member, "Ukryj1", "Ukryj panel Dane osobowe"},
        {"contact panel", member, "ukryj2", "Ukryj panel Dane kontaktowe"},
        {"service panel", member, "ukryj3", "Ukryj panel Dane służbowe"},
        {"actions from", {"zadanie:5", "strona"}, "d_akcje_od", "Data od"},
        {"actions to", {"zadanie:5", "strona"}, "d_akcje_do", "Data do"},
        {"month grid", {"okno:zadanie:19"}, "SG1", "Dni miesiąca"},
        {"global statistics", {"okno:zadanie:30"}, "Lista", "Statystyki Jednostek OSP"},
        {"reminders fold", {"akcja:Cofnij_Pulpit1", "strona"}, "close_przypom", "Ukryj przypomnienia"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.tag) << row.steps << QString(row.control) << QString(row.name);
}

void TestAccessibleNames::controlsAreNamedAsSaid()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QString heard = QStringLiteral("(not reached)");
    m_check = [&](QWidget* window) {
        QWidget* w = gui::child(window, control.section('/', 0, 0));
        if (control.endsWith("/edit"))
            w = qobject_cast<QComboBox*>(w)->lineEdit();
        heard = heardName(w);
    };
    walk(m_main.get(), steps, QString::fromLatin1(QTest::currentDataTag()));
    m_check = nullptr;
    QCOMPARE(heard, name);
}

void TestAccessibleNames::changingLabelIsReadByItsText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text"); // what the program shows there
    const struct
    {
        const char* window;
        const char* label;
        const char* text;
    } rows[] = {
        {"TF_Net_Error", "Panel1", "Błąd: Brak połączenia z serwerem"},
        {"TF_Net_Error", "user_error", "Kowalski Jan"},
        {"TF_SearchLV", "Panel", "Frazy nie znaleziono"},
        {"TF_SearchLV", "et_fraza", "Fraza: Kowal"},
        {"TF_Sprzet_statystyki", "et_typ", "Pożar"},
        {"TF_Sprzet_statystyki", "et_miejsce", "Stodoła"},
        {"TF_Sprzet_statystyki", "et_godz", "2 h 45 min"},
        {"TF_Sprzet_statystyki", "et_dowodca", "Nowak Adam"},
        {"TF_Sprzet_statystyki", "et_miasto", "Kestrów"},
        {"TF_Sprzet_statystyki", "et_adres", "Polna 3"},
        {"TF_Sprzet_statystyki", "et_user", "6"},
        {"TF_Sprzet_statystyki", "et_sprzet", "2"},
        {"TF_Sprzet_statystyki", "et_ewd", "12/2026"},
        {"TF_Sprzet_statystyki", "et_wyjazd", "2026-12-14 08:15"},
    };
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QString(row.window) + ": " + row.label))
            << QString(row.window) << QString(row.label) << QString::fromUtf8(row.text);
}

// A label whose text the program changes is read by what it shows: no fixed name stands in for it,
// neither before the change (an empty label says nothing) nor after it.
void TestAccessibleNames::changingLabelIsReadByItsText()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, text);
    std::unique_ptr<QDialog> w;
    if (window == "TF_Net_Error")
        w = std::make_unique<TF_Net_Error>(m_main.get());
    else if (window == "TF_SearchLV")
        w = std::make_unique<TF_SearchLV>(m_main.get());
    else
        w = std::make_unique<TF_Sprzet_statystyki>(m_main.get());
    auto* shown = gui::child<QLabel>(w.get(), label);
    const auto heard = [shown] {
        return QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name);
    };
    QCOMPARE(heard(), shown->text());
    // The connection test's lines are set by the window's own calls.
    if (label == "Panel1")
        qobject_cast<TF_Net_Error*>(w.get())->prepareError(text.mid(6), false);
    else if (label == "user_error")
        qobject_cast<TF_Net_Error*>(w.get())->offerRepair(7, text);
    else
        shown->setText(text);
    QCOMPARE(shown->text(), text);
    QCOMPARE(heard(), text);
}

void TestAccessibleNames::referralRecordSaysWhoseItIs_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("from the referrals list")
        << QStringList{"zadanie:33", "strona", "wiersz:Lista_skierowan", "akcja:edytuj_skierowanie"};
    QTest::newRow("from the member's history") << QStringList{
        "zadanie:1",      "strona",          "wiersz:lista_czlonek", "okno:akcja:Edytuj_czlonka",
        "akcja:Historia", "akcja:nowe_skier"};
}

// The dialog of a referral shows the member's name above its fields; a screen reader hears it there
// too, with what it is.
void TestAccessibleNames::referralRecordSaysWhoseItIs()
{
    QFETCH(QStringList, steps);
    QString heard, described;
    m_check = [&](QWidget* window) {
        QAccessibleInterface* name =
            QAccessible::queryAccessibleInterface(gui::child<QLabel>(window, "nazwisko"));
        heard = name->text(QAccessible::Name);
        described = name->text(QAccessible::Description);
    };
    steps.last().prepend("okno:");
    walk(m_main.get(), steps, QString::fromLatin1(QTest::currentDataTag()));
    m_check = nullptr;
    QCOMPARE(heard, QString("Kowalski Jan"));
    QCOMPARE(described, QString("Nazwisko i imię"));
}

void TestAccessibleNames::perform(QWidget* root, const QString& step)
{
    const QString what = step.section(':', 1);
    if (step.startsWith("zadanie:")) {
        m_main->Wykonaj_zadanie(what.toInt());
    } else if (step.startsWith("akcja:")) {
        gui::click(root, what);
    } else if (step == "rozliczenie") {
        // What "Rozlicz akcję" opens once the editor's checks of the participants pass.
        openSettlement(qobject_cast<TF_Nowa_Akcja*>(root));
    } else if (step.startsWith("wybor:")) {
        gui::child<QComboBox>(root, what.section(':', 0, 0))->setCurrentIndex(what.section(':', 1).toInt());
    } else if (step.startsWith("tekst:")) {
        gui::child<QComboBox>(root, what.section(':', 0, 0))->setEditText(what.section(':', 1));
    } else if (step.startsWith("dzien:")) {
        auto* grid = gui::child<QTableWidget>(root, what);
        const QList<QTableWidgetItem*> days = grid->findItems(QStringLiteral("15"), Qt::MatchContains);
        QVERIFY2(!days.isEmpty(), qPrintable(what));
        grid->setCurrentItem(days.first());
    } else if (step.startsWith("wiersz:")) {
        if (auto* list = root->findChild<PageList*>(what)) {
            QVERIFY2(list->rowCount() > 0, qPrintable(what));
            list->setCurrentRow(0);
        } else {
            auto* tree = gui::child<QTreeWidget>(root, what);
            QVERIFY2(tree->topLevelItemCount() > 0, qPrintable(what));
            tree->setCurrentItem(tree->topLevelItem(0));
        }
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
    QCoreApplication::processEvents();
}

void TestAccessibleNames::walk(QWidget* root, QStringList steps, const QString& where)
{
    bool pages = false;
    while (!steps.isEmpty()) {
        const QString step = steps.takeFirst();
        if (step == "zakladki") {
            pages = true;
            continue;
        }
        if (step == "strona") {
            root = gui::child<QStackedWidget>(m_main.get(), "PC1")->currentWidget();
            continue;
        }
        if (step.startsWith("okno:")) {
            bool reached = false;
            const bool shown = gui::whileShown<QDialog>([&] { perform(root, step.mid(5)); },
                                                        [&](QDialog* window) {
                                                            QVERIFY(gui::activate(window));
                                                            walk(window, steps, where);
                                                            reached = true;
                                                            // Closed without the window's own
                                                            // questions.
                                                            window->done(QDialog::Rejected);
                                                        });
            QVERIFY2(shown && reached, qPrintable(step + ": " + Dialogs::shown().value(0).caption + " " +
                                                  Dialogs::shown().value(0).text));
            return;
        }
        perform(root, step);
        if (QTest::currentTestFailed())
            return;
    }
    QCoreApplication::processEvents();
    if (m_check) {
        m_check(root);
        return;
    }
    const QStringList faults = pages ? tabFaults(root, where, m_faults) : m_faults(root, where);
    QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
