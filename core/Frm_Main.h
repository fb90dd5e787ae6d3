#pragma once

#include "ListView.h"

#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

class QLabel;
class QProgressBar;
struct FiltrCzlonkow;
class QLineEdit;
namespace Ui {
class TForm1;
}

// The main window and the program's one shared working state: the active unit and account, the
// logged-in user with the rights, the working year, copies of the settings and account switches,
// and the name lists. Feature windows read and write it through Form1.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* ui;

    // --- identity of the working context (hidden edits; empty = not set) ---
    QString NIP_ID() const;
    QString HEAD_ID() const;
    static const QString BrakJednostki; // the no-unit caption of Panel_Head
    bool jestJednostka() const;         // a unit is active

    // --- fields of the working state ---
    int Polaczono = 0;
    int Stan_polaczenia = 0;
    int Zamykanie = 0;
    int Bledny_format_daty = 0;
    QString Uzytkownik = QStringLiteral("Administrator");
    int Czy_admin = 0;
    int Cz_Add = 0, Cz_Edt = 0, Cz_Del = 0, Cz_RO = 0, Cz_LOCK = 0;
    int Ak_Add = 0, Ak_Edt = 0, Ak_Del = 0, Ak_RO = 0, Ak_LOCK = 0;
    int Sp_Add = 0, Sp_Edt = 0, Sp_Del = 0, Sp_RO = 0, Sp_LOCK = 0;
    int Pisz_logi = 0;
    int New_karta_drogowa = 0;
    int Ekwiwalent_Godz = 0;
    int Dane_jednostki = 0;
    QString Nazwa_konta, Adres_konta, Kod_konta, Miasto_konta;
    QString Haslo_konta_serwera;
    QString Data_serwera;
    QString Rok_roboczy;
    QString Rok_biezacy;
    int Kompilacja = 0;
    QString Kompilacja_tekst;
    QString Stopka_wydruku;
    int Jest_Word = 0, Jest_Excel = 0;
    int Podpowiadaj_miasto = 0;
    int Przypomnienia_rozwiniete = 1;
    int Stan_aktualizacji = 0;
    quint16 Licznik_migania = 0;
    int Ostatni_szablon = 0;
    ListView::SortState Sortowanie; // Sortuj_rosnaco / Kolumna_sortowania of the list pages
    float Stawka_ekwiwalentu = -1.0f;
    int Naglowek_jednostki = 0, Wniosek_rozszerzony = 0, Podsumowanie_godzin = 0;
    // copies of the local settings row
    int Ustawienia_zapisane = 0, Koloruj_liste = 0, Przypomnienia = 0, Ile_dni = 0, Port_SMTP = 0;
    QColor Kolor_listy;
    int Laduj_slowniki = 0, Sprawdzaj_aktualizacje = 0, Wyswietlaj_reklamy = 0;
    QString Email_SMTP, Host_SMTP, Password_SMTP, User_SMTP;

    // --- name lists ---
    QStringList Lista_rodzajow_czlonkow, Lista_rodzajow_akcji, Lista_szkolen, Lista_odznaczen, Lista_dowodcow,
        Lista_kierowcow, Lista_miast, Lista_lat, Lista_jednostek;

    // --- operations ---
    static QString Bledna_SysData(const QString& shortDateText);
    void FormActivate();
    void Timer1Timer();
    void Zamknij1Click();

    bool Polaczenie_do_bazy_JET();
    bool Polaczenie_do_MySQL();
    QString get_Data_MySQL();

    void Ladowanie_danych();
    void Wstaw_Head_ID();
    void Laduj_Lista_Archiwow(const QString& nip);
    void Laduj_Statystyke_wyjazdow();

    void Oprogramie1Click();

    // Settings: the local row into the fields above, and the settings form.
    void Odczyt_Ustawien();
    void ustawieniaClick();
    void Ustawienia1Click();
    // Opens the settings form with a group blinking ("2" reminders, "3" mail, "4" start-up).
    void openSettings(const QString& group);
    // The desktop reminders header as the reminders switch leaves it: grey while on; while off
    // purple with "Brak ustawionych przypomnień!" and the panel collapsed to `collapsedHeight`.
    void showRemindersSetting(bool on, int collapsedHeight);
    // The desktop reminders panel as a strip of `height` pixels at the bottom (toggle "/\"), or
    // filling its place with the list (toggle "\/").
    void collapseReminders(int height);
    void expandReminders();

    // --- navigation and task dispatch (Frm_Main_Nawigacja.cpp) ---
    void p1Click();
    void p2Click();
    void p3Click();
    void p4Click();
    void P5Click();
    void P7Click();
    void Panel_wszClick();
    void Zaladuj_Liste_menu(int group);
    void lista_menuClick();
    void lista_menuKeyPress(int key);
    void Wykonaj_zadanie(int option);
    void PC1Change(int page);
    void Pomoc2Click();
    void Cofnij_Pulpit1Click();
    void close_przypomClick();
    void StatystykiClick();
    void rap_miesClick();
    void raportyClick();
    void sprzetClick();
    void Odwiestatystyk1Click();
    void wynajem_saliClick();
    void et_OSPClick();
    void StatusBar1DblClick();
    void Panel4Click();
    // Connected and a unit active; otherwise asks whether to open the unit list. False when the
    // entry must not go on.
    bool wymagajJednostki();
    // The status-bar notice of an entry whose module this installation does not offer yet.
    void modulNiedostepny(const QString& modul);

    // --- units: list, tiles and switching (Frm_Main_Jednostki.cpp) ---
    void zmien_jednostkeClick();
    // Makes the unit with this id the active one: working state, header, data years, lists,
    // desktop reminders and counts. Returns false when the unit does not exist.
    bool przelaczJednostke(const QString& nip);
    void dyn_et_Click(int n);
    void dyn_et_Czlonkowie_Click(int n);
    void dyn_et_Akcje_Click(int n);
    void dyn_et_Sprzet_Click(int n);
    QString Znajdz_Ilosci(const QString& kind, const QString& nip);

    // --- the managing account (Frm_Jednostka.cpp) ---
    void JednostkaOSP1Click();

    // --- members page (members/Frm_Main_Czlonkowie.cpp) ---
    // Fills lista_czlonek with the active unit's members, all of them ordered by surname when
    // `filtr` is null, else those the filter selects. Rebuilds the commander and driver lists.
    void Zaladuj_czlonkow(QProgressBar* pasek, bool panel, const FiltrCzlonkow* filtr = nullptr);
    void Odswiez_czlonekClick();
    void Szukaj_czlonekClick();
    void cmb_filtr_czlonekChange();
    void Label3Click();
    void cmb_plecChange();
    void cmb_rodzajChange();
    void Lista_alfabetClick();
    void usun_czlonekClick();
    void wyslij_mail_czlonekClick();
    void stat_czlonekClick();

    // --- the member editor's openers (members/Frm_Main_Edytor.cpp) ---
    void Nowyczonek1Click();
    void Edytuj_czlonkaClick();

    // --- users and login ---
    void n_UserClick();
    void Order_UsersClick();
    void change_passClick();
    void UnLog_MeClick();

    // Status bar panels 0-2.
    QLabel* statusPanel(int index) const;
    void setStatus(int index, const QString& text);

    QTimer Timer1;

    // The month name in capitals, 1-12.
    static QString nazwaMiesiaca(int month);

signals:
    // The start-up sequence has run to its end state.
    void startupFinished();

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;  // FormKeyPress / FormKeyDown
    void resizeEvent(QResizeEvent* e) override; // FormResize

private:
    // Signal wiring of each group of handlers, called once by the constructor.
    void polaczNawigacje();
    void polaczJednostki();
    void polaczKonto();
    void polaczCzlonkow();
    void polaczEdytorCzlonka();

    void setCaptionState(const QString& label, const QColor& colour);
    void lockAfterFailure(bool localFileMissing, bool hideSidePanel);
    // The failure state of a connection: caption, state code, loading page and locked controls.
    void polaczenieNieudane(int stan, const QString& komunikat, bool brakPliku);
    void setProgress(int stage, const QString& what);
    void readBuildNumber();

    QLabel* m_status[3] = {};
    bool m_activatedOnce = false;
    bool m_closing = false;
};

extern TForm1* Form1;
