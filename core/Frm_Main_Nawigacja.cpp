/*
 * Builds the side panel of option groups and dispatches options and menu entries. A click on a
 * group goes through pokazGrupe, which checks the connection (and a unit where the group needs
 * one), fills lista_menu from kGrupy and colours the group buttons. Choosing an option from that
 * list sends its number to Wykonaj_zadanie. Menu and tool bar actions are tied to small checks
 * (zJednostka, zOstrzezeniem, zPolaczeniem) that gate each entry the same way before the status
 * bar reports that the module is not offered. One eventFilter routes clicks on labels and panels,
 * double clicks on the status bar, Enter in the option list and resizes of the page stack.
 */
#include "Frm_Main.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Rights.h"
#include "ui_Frm_Main.h"

#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Status panel 1 text whenever the desktop page (index 0) shows.
const QString NaPulpicie = QStringLiteral("Jesteś w: PULPIT");

// Names of the modules this installation does not offer yet, as the status bar reports them.
namespace modul {
// Each name goes into the notice of modulNiedostepny, e.g. "Moduł Sprzęty nie jest jeszcze
// dostępny w tej instalacji."
const QString Akcje = QStringLiteral("Akcje - Wyjazdy");
const QString Sprzety = QStringLiteral("Sprzęty");
const QString Zawody = QStringLiteral("Współzawodnictwo");
const QString Zarzad = QStringLiteral("Zarząd OSP");
const QString Skierowania = QStringLiteral("Skierowania na badania");
const QString Szablony = QStringLiteral("Szablony dokumentów");
const QString Raporty = QStringLiteral("Kreator raportów");
const QString Statystyki = QStringLiteral("Statystyki");
const QString StatystykiGlobalne = QStringLiteral("Statystyki globalne");
const QString StatystykaWyjazdow = QStringLiteral("Roczna statystyka wyjazdów");
const QString Zestawienie = QStringLiteral("Zestawienie roczne");
const QString ZestawienieUS = QStringLiteral("Ogólny raport roczny");
const QString CzasPracy = QStringLiteral("Czas pracy");
const QString Terminarz = QStringLiteral("Terminarz");
const QString Przypomnienia = QStringLiteral("Przypomnienia");
const QString PowiadomieniaEmail = QStringLiteral("Powiadomienia e-mail");
const QString Imieniny = QStringLiteral("Edytor Imienin - Kalendarium");
const QString RSS = QStringLiteral("Kanały RSS");
const QString Logi = QStringLiteral("Zapisy logów");
const QString LataDanych = QStringLiteral("Lata danych");
const QString Slowniki = QStringLiteral("Słowniki akcji");
const QString Przelew = QStringLiteral("Polecenie przelewu");
const QString CzyscBaze = QStringLiteral("Czyść bazę danych");
const QString AnalizaBazy = QStringLiteral("Wysyłanie bazy do analizy");
const QString NaprawBaze = QStringLiteral("Napraw bazę");
const QString ImportBazy = QStringLiteral("Import bazy Kestrov");
const QString PlikiTymczasowe = QStringLiteral("Oczyszczanie plików tymczasowych");
const QString TestyPolaczenia = QStringLiteral("Testy połączenia");
const QString XmlGlance = QStringLiteral("XmlGlance");
const QString SystemInfo = QStringLiteral("System Info");
const QString Lupa = QStringLiteral("Lupa");
const QString ZdalnaPomoc = QStringLiteral("Zdalna pomoc");
const QString Fendrel = QStringLiteral("Fendrel");
const QString OSPInfo = QStringLiteral("OSP Info");
const QString StronaAplikacji = QStringLiteral("Strona aplikacji");
const QString WiadomoscProducent = QStringLiteral("Wiadomość do producenta");
const QString Aktualizacje = QStringLiteral("Aktualizacje");
const QString Mapa = QStringLiteral("Mapa akcji");
} // namespace modul

// --- the option lists ---------------------------------------------------------------------------

struct Opcja
{
    // The number Wykonaj_zadanie dispatches on. It is also stored as text in column 0 of the
    // option list.
    int numer;
    // UTF-8 text, converted by etykieta.
    const char* etykieta;
};

// Groups 0-5 of the side panel, options in their order.
const QList<Opcja> kGrupy[] = {
    {{1, "Lista członków"}, {2, "Zarząd"}, {3, "Jednostka OSP"}, {33, "Skierowania"}},
    {{5, "Lista wyjazdów"}, {6, "Czas pracy"}},
    {{8, "Lista - Samochody"},
     {9, "Lista - Sprzęt"},
     {10, "Lista - Inne"},
     {40, "Środki trwałe"},
     {11, "Wszystkie sprzęty"}},
    {{12, "Ustawienia aplikacji"},
     {16, "Szablony dokumentów"},
     {34, "Własne szablony badań"},
     {17, "Raporty"},
     {18, "Statystyki"},
     {19, "Terminarz"},
     {27, "Zestawienie roczne"},
     {32, "Ogólny raport roczny"},
     {30, "Statystyki globalne"},
     {24, "Wszystkie przypomnienia"},
     {25, "Zdalna Pomoc"},
     {31, "Fendrel"},
     {35, "Zapisy logów"},
     {29, "Cofnij"}},
    {{21, "Lista współzawodnictw"}},
    {{36, "Nowy użytkownik"},
     {37, "Zarządzaj użytkownikami"},
     {38, "Zmień hasło dostępu"},
     {35, "Zapisy logów"},
     {39, "Wyloguj mnie"}},
};

// "Pokaż wszystkie opcje": each option with the label it has in its group.
const int kWszystkie[] = {1,  2,  3,  5,  6,  8,  9,  10, 11, 12, 16, 34, 17,
                          18, 19, 27, 32, 30, 21, 24, 25, 31, 35, 39, 29};

// Linear search through all groups, where the first match wins. Option 35 sits in groups 3 and 5
// with the same label, so either gives that label. A number in no group gives an empty label.
QString etykieta(int numer)
{
    for (const QList<Opcja>& grupa : kGrupy) {
        for (const Opcja& o : grupa) {
            if (o.numer == numer)
                return QString::fromUtf8(o.etykieta);
        }
    }
    return {};
}

// Fills the option list: the hidden caption column holds the option number, the second the label.
void wypelnijListe(QTreeWidget* lista, const QList<int>& numery)
{
    // Painting is held off around the clear and the inserts, so the list is redrawn once rather
    // than after each change.
    lista->setUpdatesEnabled(false);
    lista->clear();
    QList<QTreeWidgetItem*> wiersze;
    for (int n : numery)
        wiersze.append(new QTreeWidgetItem(QStringList{QString::number(n), etykieta(n)}));
    lista->addTopLevelItems(wiersze);
    lista->setUpdatesEnabled(true);
}

// --- the side panel -----------------------------------------------------------------------------

QList<QPushButton*> grupy(const Ui::TForm1* ui)
{
    // Panel_wsz counts as a group, so it is coloured like the others.
    return {ui->p1, ui->p2, ui->p3, ui->p4, ui->P5, ui->P7, ui->Panel_wsz};
}

// The chosen group is drawn silver, the others grey; the form's style sheet reads `wybrany`.
void pokolorujGrupy(const Ui::TForm1* ui, const QPushButton* wybrana)
{
    for (QPushButton* b : grupy(ui)) {
        const bool teraz = b == wybrana;
        // Only buttons whose state changes are restyled.
        if (b->property("wybrany").toBool() == teraz)
            continue;
        b->setProperty("wybrany", teraz);
        // A dynamic property change alone does not restyle. unpolish and polish make the style
        // sheet's property selector see the new value.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

// Back to no group: the logo instead of the option list.
void zamknijListe(const Ui::TForm1* ui)
{
    ui->lista_menu->hide();
    ui->Image_logo->show();
    ui->Panel3->setText(QStringLiteral("Menu opcji"));
    // Null marks no group as chosen, so every button turns grey.
    pokolorujGrupy(ui, nullptr);
}

// --- entry checks -------------------------------------------------------------------------------

// The unit-list question of the entries that need a unit; "yes" opens the unit list.
void zapytajOJednostke(TForm1* f)
{
    // Only "yes" leads on, to the unit list. The calling entry stops either way.
    if (Dialogs::messageBox(f, QMessageBox::Warning, QStringLiteral("Połącz się..."),
                            QStringLiteral("Musisz połączyć się z którąś z Jednostek OSP") + CRLF +
                                QStringLiteral("Czy uruchomić okno połączenie do jednostki OSP"),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        f->zmien_jednostkeClick();
}

// The plain warning some entries give without a unit instead of the question.
bool ostrzezBezJednostki(TForm1* f)
{
    // Not connected: no warning at all, and the entry stops.
    if (f->Polaczono != 1)
        return false;
    if (f->jestJednostka())
        return true;
    // Connected but with no unit: a plain warning, with no offer to open the unit list.
    Dialogs::messageBox(f, QMessageBox::Warning, QStringLiteral("Połącz się..."),
                        QStringLiteral("Musisz połączyć się z którąś Jednostką OSP"));
    return false;
}

// Connected, else the entry does nothing.
bool polaczono(const TForm1* f)
{
    return f->Polaczono == 1;
}

// --- entries of features this installation does not carry yet --------------------------------
// Each runs the checks its feature makes before anything else, so they behave as they will. The
// names are not the handlers' own: those belong to the features' code when it comes.

// The checks of an entry that needs a connection and a unit, asking for the unit.
void zJednostka(TForm1* f, const QString& nazwa)
{
    // wymagajJednostki itself asks about the unit list when no unit is active.
    if (f->wymagajJednostki())
        f->modulNiedostepny(nazwa);
}

// The checks of an entry that needs a connection and a unit, warning without one.
void zOstrzezeniem(TForm1* f, const QString& nazwa)
{
    if (ostrzezBezJednostki(f))
        f->modulNiedostepny(nazwa);
}

// The checks of an entry that needs only the connection.
void zPolaczeniem(TForm1* f, const QString& nazwa)
{
    // Without a connection nothing happens, and no message is shown.
    if (polaczono(f))
        f->modulNiedostepny(nazwa);
}

void statystykaWyjazdow(TForm1* f)
{
    zOstrzezeniem(f, modul::StatystykaWyjazdow);
}

void statystykaWyjazdowZPytaniem(TForm1* f)
{
    // The unit-list question comes first. With a unit active, the warning check inside
    // statystykaWyjazdow passes, so only the notice shows.
    if (f->wymagajJednostki())
        statystykaWyjazdow(f);
}

void czyscBaze(TForm1* f)
{
    // A unit is needed first. After that, the notice shows only when rights::admin grants "DB".
    if (!f->wymagajJednostki())
        return;
    if (rights::admin("DB"))
        f->modulNiedostepny(modul::CzyscBaze);
}

void powiadomieniaEmail(TForm1* f)
{
    if (!ostrzezBezJednostki(f))
        return;
    // An empty SMTP password counts as mail not being set up. The user is offered the settings
    // form at group "3" (mail) instead of the notice.
    if (f->Password_SMTP.isEmpty()) {
        if (Dialogs::messageBox(
                f, QMessageBox::Warning, QStringLiteral("Ustawienia poczty..."),
                QStringLiteral("Aby powiadomienia e-mail były aktywne najpierw musisz zapisać dane "
                               "poczty SMTP (poczta wychodząca)") +
                    CRLF + QStringLiteral("Czy uruchomić okno ustawień poczty?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            f->openSettings(QStringLiteral("3"));
        return;
    }
    f->modulNiedostepny(modul::PowiadomieniaEmail);
}

void odswiezPrzypomnienia(TForm1* f)
{
    // Needs the connection, an active unit id and reminders switched on. If any one is missing the
    // entry stays silent.
    if (polaczono(f) && !f->NIP_ID().isEmpty() && f->Przypomnienia != 0)
        f->modulNiedostepny(modul::Przypomnienia);
}

void szczegolyPrzypomnienia(TForm1* f)
{
    // Acts only with a reminder selected, so a double click or menu entry with no selection does
    // nothing.
    if (!f->ui->Lista_przypom->selectedItems().isEmpty())
        f->modulNiedostepny(modul::Przypomnienia);
}

void zmienRok(TForm1* f)
{
    zOstrzezeniem(f, modul::LataDanych);
}

void wlasneSzablony(TForm1* f)
{
    // This runs with no checks, even without a connection.
    Dialogs::messageBox(f, QMessageBox::Information, QStringLiteral("Kestrov Vandel"),
                        QStringLiteral("Moduł w trakcie realizacji"));
}

void mapaAkcji(TForm1* f)
{
    // An empty Lista_Mapa gets an explanation instead of the notice.
    if (f->ui->Lista_Mapa->topLevelItemCount() == 0) {
        Dialogs::messageBox(f, QMessageBox::Information, QStringLiteral("Brak akcji..."),
                            QStringLiteral("Nie wybrano żadnych akcji do pokazania na mapie") + CRLF +
                                QStringLiteral("Najpierw dodaj akcje do mapy"));
        return;
    }
    f->modulNiedostepny(modul::Mapa);
}

// The search edit of each list page, for Ctrl+Z.
QLineEdit* edycjaSzukania(const Ui::TForm1* ui, int strona)
{
    // Maps a PC1 page index to that page's search edit, with index 3 being the members page. Pages
    // without one give null, and Ctrl+Z then only consumes the key.
    switch (strona) {
    case 3:
        return ui->znajdz_czlonek;
    case 4:
        return ui->znajdz_sprzet;
    case 5:
        return ui->znajdz_akcje;
    case 7:
        return ui->znajdz_zawody;
    case 10:
        return ui->Znajdz_logi;
    default:
        return nullptr;
    }
}

// Columns narrower than this are of no use; the width rules below can reach zero or less.
constexpr int kNajwezszaKolumna = 50;

int sumaKolumn(const QTreeWidget* lista, std::initializer_list<int> kolumny)
{
    // Sums the current widths of the listed columns.
    int suma = 0;
    for (int k : kolumny)
        suma += lista->columnWidth(k);
    return suma;
}

void ustawKolumne(QTreeWidget* lista, int kolumna, int szerokosc)
{
    // Example: a wanted width of -20 or 30 becomes 50, and 200 stays 200.
    lista->setColumnWidth(kolumna, std::max(szerokosc, kNajwezszaKolumna));
}

// The stretching columns of the page lists take what the width of the pages leaves them.
void dopasujKolumny(const Ui::TForm1* ui)
{
    // w is the width of the page stack, not of the window.
    const int w = ui->PC1->width();
    QTreeWidget* przypom = ui->Lista_przypom;
    // The reminders detail column is set only when this margin test passes. Example: w = 600 and
    // column 1 = 200 give 370 >= 50, so column 2 becomes 600-200-260 = 140. With a margin of just
    // 60, the result would be -170 and is raised to 50.
    if (w - przypom->columnWidth(1) - 30 >= 50)
        ustawKolumne(przypom, 2, w - przypom->columnWidth(1) - 260);
    ustawKolumne(ui->Lista_szablony, 1, w - ui->Lista_szablony->columnWidth(2) - 30);
    ustawKolumne(ui->Lista_RSS, 0, w - 14);
    // The RSS top panel takes a third of the page stack's height.
    ui->Panel_RSS_g->setFixedHeight(ui->PC1->height() / 3);
    // Column 8 gets what columns 0-7 and a 60-pixel margin leave. Example: w = 1000 with columns
    // 0-7 summing to 700 gives 1000-700-60 = 240.
    ustawKolumne(ui->lista_czlonek, 8, w - sumaKolumn(ui->lista_czlonek, {0, 1, 2, 3, 4, 5, 6, 7}) - 60);
    // In the equipment and actions lists, column 1 stretches the same way, leaving out every other
    // column from 0 to 11.
    ustawKolumne(ui->Lista_sprzet, 1,
                 w - sumaKolumn(ui->Lista_sprzet, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60);
    ustawKolumne(ui->Lista_akcji, 1,
                 w - sumaKolumn(ui->Lista_akcji, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60);
}

} // namespace

// --- wiring -------------------------------------------------------------------------------------

void TForm1::polaczNawigacje()
{
    // Side panel groups and the option list.
    connect(ui->p1, &QPushButton::clicked, this, &TForm1::p1Click);
    connect(ui->p2, &QPushButton::clicked, this, &TForm1::p2Click);
    connect(ui->p3, &QPushButton::clicked, this, &TForm1::p3Click);
    connect(ui->p4, &QPushButton::clicked, this, &TForm1::p4Click);
    connect(ui->P5, &QPushButton::clicked, this, &TForm1::P5Click);
    connect(ui->P7, &QPushButton::clicked, this, &TForm1::P7Click);
    connect(ui->Panel_wsz, &QPushButton::clicked, this, &TForm1::Panel_wszClick);
    // The clicked item is ignored, and lista_menuClick reads the selection instead.
    connect(ui->lista_menu, &QTreeWidget::itemClicked, this, [this] { lista_menuClick(); });
    // Column 1, the label, takes the remaining width.
    ui->lista_menu->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(ui->PC1, &QStackedWidget::currentChanged, this, &TForm1::PC1Change);
    ui->Panel3->setText(QStringLiteral("Menu opcji"));
    // The four desktop panels share the width equally.
    for (int i = 0; i < ui->uklad_info->count(); ++i)
        ui->uklad_info->setStretch(i, 1);

    // Connects an action's triggered signal to either a member-function pointer or a lambda. The
    // auto parameter lets both kinds through.
    const auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };

    // Main menu and tool bar. "Zarządca OSP", "Zamknij", "O programie", the settings entries and
    // "Nowy członek" are wired where the window is built and by the account and members code.
    on(ui->ZarzadOSP1, [this] { zJednostka(this, modul::Zarzad); });
    on(ui->Zarzad, [this] { zJednostka(this, modul::Zarzad); });
    on(ui->Szblonydokumentw1, [this] { zPolaczeniem(this, modul::Szablony); });
    on(ui->Szablonydokumentow1, [this] { zPolaczeniem(this, modul::Szablony); });
    on(ui->wynajem_sali, &TForm1::wynajem_saliClick);
    on(ui->Add_dictionary, [this] { zPolaczeniem(this, modul::Slowniki); });
    on(ui->rap_mies, &TForm1::rap_miesClick);
    on(ui->Statystyki, &TForm1::StatystykiClick);
    on(ui->Statystykiglobalne2, [this] { zJednostka(this, modul::StatystykiGlobalne); });
    on(ui->ZestawienieroczneAkcje1, [this] { statystykaWyjazdow(this); });
    // Unlike ZestawienieroczneAkcje1, this entry asks about the unit list before the warning
    // check.
    on(ui->Zestawienieroczneakcji1, [this] { statystykaWyjazdowZPytaniem(this); });
    on(ui->Zestawienie, [this] { zJednostka(this, modul::Zestawienie); });
    on(ui->Zestawienie_US, [this] { zJednostka(this, modul::ZestawienieUS); });
    on(ui->czas_pracy, [this] { zJednostka(this, modul::CzasPracy); });
    on(ui->Own_szblony, [this] { wlasneSzablony(this); });
    on(ui->n_User, &TForm1::n_UserClick);
    on(ui->Order_Users, &TForm1::Order_UsersClick);
    on(ui->change_pass, &TForm1::change_passClick);
    on(ui->UnLog_Me, &TForm1::UnLog_MeClick);
    on(ui->Logs_PC, [this] { zPolaczeniem(this, modul::Logi); });
    on(ui->clera_db, [this] { czyscBaze(this); });
    // The maintenance entries must work without a connection: they repair or replace the local file.
    on(ui->analiza_bazy, [this] { modulNiedostepny(modul::AnalizaBazy); });
    on(ui->Naprawbaz1, [this] { modulNiedostepny(modul::NaprawBaze); });
    on(ui->KSTV_Import, [this] { modulNiedostepny(modul::ImportBazy); });
    on(ui->Oczytymczasowepliki1, [this] { modulNiedostepny(modul::PlikiTymczasowe); });
    on(ui->Zmierok1, [this] { zmienRok(this); });
    on(ui->wszystkie_przypomnienia, [this] { zOstrzezeniem(this, modul::Przypomnienia); });
    on(ui->Powiadomieniaemail1, [this] { powiadomieniaEmail(this); });
    on(ui->EdytorImieninKalendarium1, [this] { modulNiedostepny(modul::Imieniny); });
    on(ui->KanayRSS1, [this] { zPolaczeniem(this, modul::RSS); });
    on(ui->polecenie_przelewu, [this] { zPolaczeniem(this, modul::Przelew); });
    on(ui->estypoczenia1, [this] { modulNiedostepny(modul::TestyPolaczenia); });
    on(ui->XmlGlance1, [this] { modulNiedostepny(modul::XmlGlance); });
    on(ui->SystemInfo1, [this] { modulNiedostepny(modul::SystemInfo); });
    on(ui->Lupa1, [this] { modulNiedostepny(modul::Lupa); });
    on(ui->Pomoc2, &TForm1::Pomoc2Click);
    // All four information links give the same OSP Info notice.
    for (QAction* link :
         {ui->PolskiZwiazekOSP1, ui->Bezpieczenstwo1, ui->Statutwzorcowy1, ui->PodstawyprawneOSP1})
        on(link, [this] { modulNiedostepny(modul::OSPInfo); });
    on(ui->Stonaaplikacji1, [this] { modulNiedostepny(modul::StronaAplikacji); });
    on(ui->WyslijdoProducentawiadomosc1, [this] { modulNiedostepny(modul::WiadomoscProducent); });
    on(ui->New_aktualizacje, [this] { modulNiedostepny(modul::Aktualizacje); });
    on(ui->Sprawdaktualizacje1, [this] { modulNiedostepny(modul::Aktualizacje); });
    on(ui->ZdalnapomocTeamViewer1, [this] { modulNiedostepny(modul::ZdalnaPomoc); });
    on(ui->Fendrel, [this] { modulNiedostepny(modul::Fendrel); });
    on(ui->terminarz, [this] { zOstrzezeniem(this, modul::Terminarz); });
    on(ui->sprzet, &TForm1::sprzetClick);
    on(ui->raporty, &TForm1::raportyClick);
    on(ui->Cofnij_Pulpit1, &TForm1::Cofnij_Pulpit1Click);

    // The equipment pop-up: the options of the equipment group.
    const std::pair<QAction*, int> sprzety[] = {{ui->ListaSamochody1, 8},
                                                {ui->ListaSprzet1, 9},
                                                {ui->ListaInne1, 10},
                                                {ui->Srodkitrwale1, 40},
                                                {ui->Wszystkiesprzety1, 11}};
    // Each equipment entry needs a unit, asking for one, and then runs the option number its
    // side-panel entry has.
    for (const auto& [action, opcja] : sprzety) {
        // The init-capture copies the number, since a structured binding cannot be captured
        // directly before C++20.
        on(action, [this, opcja = opcja] {
            if (wymagajJednostki())
                Wykonaj_zadanie(opcja);
        });
    }

    // Desktop: its pop-up menu, the reminders panel and the count panels.
    ui->A_Pulpit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The desktop's pop-up menu opens at the click point, mapped to screen coordinates.
    connect(ui->A_Pulpit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ui->Menu_pulpit->popup(ui->A_Pulpit->mapToGlobal(p)); });
    on(ui->Odwiestatystyk1, &TForm1::Odwiestatystyk1Click);
    on(ui->Odwieprzypomnienia1, [this] { odswiezPrzypomnienia(this); });
    on(ui->przypom_szcz, [this] { szczegolyPrzypomnienia(this); });
    on(ui->Wszystkieprzypomnienia1, [this] { zOstrzezeniem(this, modul::Przypomnienia); });
    // A tree widget reports context-menu positions in viewport coordinates, hence the viewport
    // mapping.
    connect(ui->Lista_przypom, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ui->Menu_przypom->popup(ui->Lista_przypom->viewport()->mapToGlobal(p));
    });
    connect(ui->Lista_przypom, &QTreeWidget::itemDoubleClicked, this,
            [this] { szczegolyPrzypomnienia(this); });
    connect(ui->Powiadomienia, &QToolButton::clicked, this,
            [this] { zOstrzezeniem(this, modul::Przypomnienia); });
    connect(ui->close_przypom, &QToolButton::clicked, this, &TForm1::close_przypomClick);
    connect(ui->animacja, &QToolButton::clicked, this, [this] { statystykaWyjazdow(this); });

    // These labels and panels have no click signal of their own. The window's eventFilter turns
    // their left releases into handler calls.
    for (QWidget* clickable : std::initializer_list<QWidget*>{
             ui->et_lic, ui->Panel4, ui->Label4, ui->et_zarzadca, ui->et_OSP, ui->et_rok, ui->et_aktualizacje,
             ui->Panel_przyp_nag, ui->Image7, ui->Panel_rok_ilosc, ui->Panel_rok_godz})
        clickable->installEventFilter(this);
    ui->StatusBar1->installEventFilter(this);
    // Each existing status panel is watched too, since a double click on a panel reaches the
    // label, not the bar.
    for (int i = 0; i < 3; ++i) {
        if (statusPanel(i))
            statusPanel(i)->installEventFilter(this);
    }
    // Watched for Enter and Return, which run the selected option.
    ui->lista_menu->installEventFilter(this);
    // Watched for resizes, which refit the list columns.
    ui->PC1->installEventFilter(this);
}

// Returning true stops the event at the filter. Events not handled here go on to the base filter.
bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
        // Only left releases count as clicks; other buttons fall through.
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            break;
        if (watched == ui->et_lic || watched == ui->Panel4 || watched == ui->Label4 ||
            watched == ui->et_zarzadca) {
            Panel4Click();
            return true;
        }
        if (watched == ui->et_OSP) {
            et_OSPClick();
            return true;
        }
        if (watched == ui->et_rok) {
            zmienRok(this);
            return true;
        }
        if (watched == ui->et_aktualizacje) {
            modulNiedostepny(modul::Aktualizacje);
            return true;
        }
        if (watched == ui->Panel_przyp_nag) {
            close_przypomClick();
            return true;
        }
        if (watched == ui->Image7 || watched == ui->Panel_rok_ilosc) {
            statystykaWyjazdow(this);
            return true;
        }
        if (watched == ui->Panel_rok_godz) {
            StatystykiClick();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // A double click on the bar or on any of its three panels opens the data-years entry.
        if (watched == ui->StatusBar1 || watched == statusPanel(0) || watched == statusPanel(1) ||
            watched == statusPanel(2)) {
            StatusBar1DblClick();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Only Enter and Return are taken here, so arrows and other keys still move the selection.
        if (watched == ui->lista_menu) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                lista_menuKeyPress(key);
                return true;
            }
        }
        break;
    case QEvent::Resize:
        // The resize is not consumed, so the page stack still handles it. Only the columns are
        // refitted.
        if (watched == ui->PC1)
            dopasujKolumny(ui);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

// --- status notices -----------------------------------------------------------------------------

void TForm1::modulNiedostepny(const QString& modul)
{
    setStatus(2, QStringLiteral("Moduł ") + modul +
                     QStringLiteral(" nie jest jeszcze dostępny w tej instalacji."));
}

bool TForm1::wymagajJednostki()
{
    // Not connected: returns false without a message.
    if (Polaczono != 1)
        return false;
    if (jestJednostka())
        return true;
    // Connected but with no unit: asks about the unit list and returns false even on "yes", so the
    // entry does not go on after the list closes.
    zapytajOJednostke(this);
    return false;
}

// --- the side panel groups ----------------------------------------------------------------------

namespace {

// Steps shared by every group: the checks, the caption, the option list and the colours. False
// when the group must not go on.
bool pokazGrupe(TForm1* f, QPushButton* panel, int grupa, bool potrzebaJednostki)
{
    // Not connected: the group click does nothing.
    if (f->Polaczono != 1)
        return false;
    if (potrzebaJednostki && !f->jestJednostka()) {
        zapytajOJednostke(f);
        return false;
    }
    // The group button's own text becomes the caption above the list.
    f->ui->Panel3->setText(panel->text());
    f->ui->Image_logo->hide();
    f->ui->Panel_wsz->setText(QStringLiteral("Pokaż wszystkie opcje"));
    // The list is filled before it is shown. Group 6 (Panel_wsz) is past the end of kGrupy and
    // gives an empty list.
    f->Zaladuj_Liste_menu(grupa);
    pokolorujGrupy(f->ui, panel);
    f->ui->lista_menu->show();
    return true;
}

// The members page: the list is loaded only while it is empty.
void pokazCzlonkow(TForm1* f)
{
    // An existing list is kept, so the page opens without a reload. A unit switch empties it,
    // which forces the next reload.
    if (f->ui->lista_czlonek->topLevelItemCount() == 0)
        f->Zaladuj_czlonkow(f->ui->Progress, true);
    f->ui->PC1->setCurrentIndex(3);
    f->setStatus(1, QStringLiteral("Jesteś w: Lista członków OSP"));
    f->setStatus(2, QStringLiteral("Zapisanych Członków: ") +
                        QString::number(f->ui->lista_czlonek->topLevelItemCount()));
}

} // namespace

void TForm1::p1Click()
{
    BusyCursor busy;
    // The members group needs a unit, and group 0 holds its options.
    if (!pokazGrupe(this, ui->p1, 0, true))
        return;
    pokazCzlonkow(this);
}

void TForm1::p2Click()
{
    if (!pokazGrupe(this, ui->p2, 1, true))
        return;
    modulNiedostepny(modul::Akcje);
}

void TForm1::p3Click()
{
    if (!pokazGrupe(this, ui->p3, 2, true))
        return;
    modulNiedostepny(modul::Sprzety);
}

void TForm1::p4Click()
{
    BusyCursor busy;
    // The other-options group needs only the connection.
    if (!pokazGrupe(this, ui->p4, 3, false))
        return;
    // Back to the desktop page unless it is already showing.
    if (ui->PC1->currentIndex() != 0)
        ui->PC1->setCurrentIndex(0);
    setStatus(1, QStringLiteral("Jesteś w: Inne opcje"));
    setStatus(2, QString());
}

void TForm1::P5Click()
{
    if (!pokazGrupe(this, ui->P5, 4, true))
        return;
    modulNiedostepny(modul::Zawody);
}

void TForm1::P7Click()
{
    BusyCursor busy;
    if (!pokazGrupe(this, ui->P7, 5, false))
        return;
    // The logs page's year filter offers the data years of the unit.
    QComboBox* lata = ui->cmb_rok_logi;
    // Filled only while empty; once filled, the box keeps its items.
    if (lata->count() == 0)
        lata->addItems(Lista_lat);
    // A year without actions carries a trailing blank in the list of data years.
    int biezacy = -1;
    // Stops at the first match. trimmed() drops the trailing blank, so an item "Y " matches a
    // working year Y.
    for (int i = 0; i < lata->count() && biezacy < 0; ++i) {
        if (lata->itemText(i).trimmed() == Rok_roboczy)
            biezacy = i;
    }
    // With no match the index stays -1, which leaves the box with no current item.
    lata->setCurrentIndex(biezacy);
}

void TForm1::Panel_wszClick()
{
    BusyCursor busy;
    // pokazGrupe fills an empty list for group 6, and the next line refills it with every option.
    if (!pokazGrupe(this, ui->Panel_wsz, 6, false))
        return;
    wypelnijListe(ui->lista_menu, QList<int>(std::begin(kWszystkie), std::end(kWszystkie)));
    if (ui->PC1->currentIndex() != 0)
        ui->PC1->setCurrentIndex(0);
    setStatus(1, QStringLiteral("Jesteś w: Wszystkie opcje"));
}

void TForm1::Zaladuj_Liste_menu(int group)
{
    QList<int> numery;
    // An out-of-range group gives an empty list instead of indexing past kGrupy.
    if (group >= 0 && group < int(std::size(kGrupy))) {
        for (const Opcja& o : kGrupy[group])
            numery.append(o.numer);
    }
    wypelnijListe(ui->lista_menu, numery);
}

// --- running an option --------------------------------------------------------------------------

void TForm1::lista_menuClick()
{
    const QList<QTreeWidgetItem*> wybrane = ui->lista_menu->selectedItems();
    if (wybrane.isEmpty())
        return;
    // A click checks for an active unit before any option runs, even options such as settings. The
    // Enter path makes no such check.
    if (!jestJednostka()) {
        zapytajOJednostke(this);
        return;
    }
    // The option number comes back from column 0's text.
    Wykonaj_zadanie(wybrane.first()->text(0).toInt());
}

void TForm1::lista_menuKeyPress(int key)
{
    // eventFilter passes only these keys, and this check keeps any other caller to them as well.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QList<QTreeWidgetItem*> wybrane = ui->lista_menu->selectedItems();
    if (!wybrane.isEmpty())
        Wykonaj_zadanie(wybrane.first()->text(0).toInt());
}

void TForm1::Wykonaj_zadanie(int option)
{
    // The numbers follow kGrupy and kWszystkie. 0, 4, 7, 15, 20, 26 and 28 are handled but appear
    // in none of the option lists here.
    switch (option) {
    case 0:
        // Triggers the menu action, so it runs whatever is connected to Nowyczonek1.
        ui->Nowyczonek1->trigger();
        break;
    case 1:
        // Unlike p1Click, this shows the members page without the group checks or the group
        // caption.
        if (Polaczono == 1)
            pokazCzlonkow(this);
        break;
    case 2:
        zJednostka(this, modul::Zarzad);
        break;
    case 3:
        JednostkaOSP1Click();
        break;
    case 4:
    case 5:
        zPolaczeniem(this, modul::Akcje);
        break;
    case 6:
        zJednostka(this, modul::CzasPracy);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 40:
        zPolaczeniem(this, modul::Sprzety);
        break;
    case 12:
        Ustawienia1Click();
        break;
    case 15:
        powiadomieniaEmail(this);
        break;
    case 16:
        zPolaczeniem(this, modul::Szablony);
        break;
    case 17:
        rap_miesClick();
        break;
    case 18:
        StatystykiClick();
        break;
    case 19:
        zOstrzezeniem(this, modul::Terminarz);
        break;
    case 20:
    case 21:
        zPolaczeniem(this, modul::Zawody);
        break;
    case 24:
        zOstrzezeniem(this, modul::Przypomnienia);
        break;
    case 25:
        modulNiedostepny(modul::ZdalnaPomoc);
        break;
    case 26:
        zPolaczeniem(this, modul::RSS);
        break;
    case 27:
        zJednostka(this, modul::Zestawienie);
        break;
    case 28:
        mapaAkcji(this);
        break;
    case 29:
        // Cofnij only closes the option list; the current page stays.
        zamknijListe(ui);
        break;
    case 30:
        zJednostka(this, modul::StatystykiGlobalne);
        break;
    case 31:
        modulNiedostepny(modul::Fendrel);
        break;
    case 32:
        zJednostka(this, modul::ZestawienieUS);
        break;
    case 33:
        zPolaczeniem(this, modul::Skierowania);
        break;
    case 34:
        wlasneSzablony(this);
        break;
    case 35:
        zPolaczeniem(this, modul::Logi);
        break;
    case 36:
        n_UserClick();
        break;
    case 37:
        Order_UsersClick();
        break;
    case 38:
        change_passClick();
        break;
    case 39:
        UnLog_MeClick();
        break;
    default: // 13, 14, 22, 23 and unknown numbers
        break;
    }
}

// --- pages, keys and help -----------------------------------------------------------------------

void TForm1::PC1Change(int page)
{
    // Only the desktop sets a status here. The other pages set their own when they are opened.
    if (page == 0)
        setStatus(1, NaPulpicie);
}

void TForm1::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        const int page = ui->PC1->currentIndex();
        // From page 9, Escape returns to the members page rather than the desktop.
        if (page == 9) {
            ui->PC1->setCurrentIndex(3);
        } else if (page != 0) {
            ui->ToolBar1->show();
            ui->PC1->setCurrentIndex(0);
            zamknijListe(ui);
            setStatus(1, NaPulpicie);
            setStatus(2, QString());
        }
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        Pomoc2Click();
        e->accept();
        return;
    }
    // Exactly Ctrl: Ctrl+Shift+Z is not taken here.
    if (e->key() == Qt::Key_Z && e->modifiers() == Qt::ControlModifier) {
        // Only focus moves; the edit's text is left as it is.
        if (QLineEdit* edit = edycjaSzukania(ui, ui->PC1->currentIndex()))
            edit->setFocus(Qt::ShortcutFocusReason);
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TForm1::Pomoc2Click()
{
    Documents::mainWindowHelp();
}

void TForm1::Cofnij_Pulpit1Click()
{
    BusyCursor busy;
    zamknijListe(ui);
    ui->ToolBar1->show();
    // The edits show the grey hint "Znajdź na liście [Ctrl+z]" while they are empty.
    for (QLineEdit* edit : {ui->znajdz_sprzet, ui->znajdz_czlonek, ui->znajdz_akcje, ui->znajdz_zawody})
        edit->clear();
    ui->PC1->setCurrentIndex(0);
    setStatus(2, QString());
    setStatus(1, NaPulpicie);
}

void TForm1::close_przypomClick()
{
    // A toggle. A visible list collapses to a 19-pixel strip, and a hidden one expands unless
    // reminders are off.
    if (!ui->Lista_przypom->isHidden()) {
        collapseReminders(19);
    } else if (Przypomnienia == 0 && Przypomnienia_rozwiniete == 1) {
        const auto answer = Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Ustaw przypomnienia..."),
            QStringLiteral("Nie masz ustawionej funkcji Przypominania o zdarzeniach") + CRLF +
                QStringLiteral("Aby mieć możliwość używania Przypomnień, należy w ustawieniach włączyć opcję "
                               "Przypomnienia") +
                CRLF + QStringLiteral("Czy otworzyć okno ustawień?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            openSettings(QStringLiteral("2"));
        else
            Przypomnienia_rozwiniete = 0;
    } else {
        expandReminders();
    }
    // The header takes the toggle button's current tooltip, so both show the same hint.
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Columns are refitted on every window resize, as well as on PC1's own resize events.
    dopasujKolumny(ui);
}

// --- small handlers -----------------------------------------------------------------------------

void TForm1::StatystykiClick()
{
    zJednostka(this, modul::Statystyki);
}

void TForm1::rap_miesClick()
{
    zJednostka(this, modul::Raporty);
}

void TForm1::raportyClick()
{
    // Pops the report menu at the mouse pointer, wherever the click came from.
    ui->Menu_raport->popup(QCursor::pos());
}

void TForm1::sprzetClick()
{
    ui->menu_sprzet->popup(QCursor::pos());
}

void TForm1::Odwiestatystyk1Click()
{
    if (Polaczono != 1)
        return;
    BusyCursor busy;
    // A database error shows a message, but the year captions below are still set.
    try {
        Laduj_Statystyke_wyjazdow();
    } catch (const DbError& e) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Błąd zapytania..."),
                                 QStringLiteral("Wystąpił niespodziewany błąd: ") + CRLF + e.text(), 2);
    }
    ui->Panel_rok_ilosc->setText(QStringLiteral("Wyjazdy - ") + Rok_roboczy);
    ui->Panel_rok_godz->setText(QStringLiteral("Czas pracy - ") + Rok_roboczy);
}

void TForm1::wynajem_saliClick()
{
    if (Polaczono != 1)
        return;
    setStatus(1, QStringLiteral("Jesteś w Wynajem sali"));
    // Page 8 opens only with a connection and without the group checks.
    ui->PC1->setCurrentIndex(8);
}

void TForm1::et_OSPClick()
{
    if (Polaczono == 1)
        JednostkaOSP1Click();
}

void TForm1::StatusBar1DblClick()
{
    // Same entry as a click on the year label: a warning check, then the data-years notice.
    zmienRok(this);
}

void TForm1::Panel4Click()
{
    Oprogramie1Click();
}
