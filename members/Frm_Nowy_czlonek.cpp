#include "Frm_Nowy_czlonek.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Ustawienia.h"
#include "Helpers.h"
#include "Launcher.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "MembersPage.h"
#include "Records.h"
#include "Shell.h"
#include "WorkingState.h"
#include "numcheck.h"
#include "ui_Frm_Nowy_czlonek.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

TF_Nowy_czlonek* F_Nowy_czlonek = nullptr;

TF_Nowy_czlonek* memberEditor()
{
    if (!F_Nowy_czlonek)
        F_Nowy_czlonek = new TF_Nowy_czlonek(Shell::parentWindow());
    return F_Nowy_czlonek;
}

using namespace kolory;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString NowyCzlonek = QStringLiteral("Nowy członek OSP");
const QString PustyPESEL = QStringLiteral("           ");
const QString PustyNIP = QStringLiteral("   -   -  -  ");
const QString PustyKod = QStringLiteral("  -   ");
const QString Ukryj = QStringLiteral("Ukryj panel");
const QString Pokaz = QStringLiteral("Pokaż panel");

void setBold(QWidget* w, bool bold, bool underline = false)
{
    QFont f = w->font();
    if (f.bold() == bold && f.underline() == underline)
        return;
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
}

QString dateText(const QDate& d)
{
    return d.toString(DateFormat);
}

// A stored date through the date-text normaliser; blank gives nothing, anything else that is not a
// date refuses the member.
std::optional<QDate> storedDate(const QString& text, const QString& column)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(Konwertuj_date(text.trimmed()), DateFormat);
    if (!d.isValid())
        throw BlednaData(QStringLiteral("Data \"") + text + QStringLiteral("\" w polu ") + column +
                         QStringLiteral(" nie jest poprawną datą."));
    return d;
}

bool containsIgnoringCase(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

QLabel* etykieta(QWidget* pole)
{
    for (QLabel* l : pole->window()->findChildren<QLabel*>()) {
        if (l->buddy() == pole)
            return l;
    }
    return nullptr;
}

} // namespace

// --- the reminder panel -------------------------------------------------------------------------

const QColor ReminderPanel::OnColour(0, 0x80, 0);
const QColor ReminderPanel::OffColour(128, 0, 0);
const QColor ReminderPanel::UnavailableColour(128, 128, 128);

ReminderPanel::ReminderPanel(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::TabFocus);
    setState(State::Off, true);
}

ReminderPanel::State ReminderPanel::state() const
{
    const QColor c = palette().color(QPalette::WindowText);
    if (c == OnColour)
        return State::On;
    return c == UnavailableColour ? State::Unavailable : State::Off;
}

void ReminderPanel::setState(State state, bool byClick)
{
    const QString arrow = byClick ? QStringLiteral("<- ") : QString();
    switch (state) {
    case State::On:
        setColour(this, QPalette::WindowText, OnColour);
        setFrameShadow(QFrame::Sunken);
        setText(arrow + QStringLiteral("Przypominaj - TAK"));
        break;
    case State::Off:
        setColour(this, QPalette::WindowText, OffColour);
        setFrameShadow(QFrame::Raised);
        setText(arrow + QStringLiteral("Przypominaj - NIE"));
        break;
    case State::Unavailable:
        setColour(this, QPalette::WindowText, UnavailableColour);
        setFrameShadow(QFrame::Raised);
        setText(QStringLiteral("Nie ustawiono..."));
        break;
    }
}

void ReminderPanel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void ReminderPanel::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

// --- countdowns -----------------------------------------------------------------------------------

namespace member_editor {

Odliczanie odliczanie(const QDate& data, const QDate& dzis, const QString& wygasle, const QString& oczekujace)
{
    const qint64 dni = qAbs(dzis.daysTo(data));
    if (dzis > data)
        return {wygasle + QString::number(dni) + QStringLiteral("] dni"), true};
    return {oczekujace + QString::number(dni) + QStringLiteral(" dni"), false};
}

} // namespace member_editor

// --- the form -------------------------------------------------------------------------------------

TF_Nowy_czlonek::TF_Nowy_czlonek(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Nowy_czlonek>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(ui->Panel_gora, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_gora, QPalette::WindowText, Navy);
    setColour(ui->et_mail2, QPalette::WindowText, Blue);
    setBold(ui->et_mail2, false, true);
    setColour(ui->et_poczta, QPalette::WindowText, Navy);
    for (QLabel* l : {ui->et_inne, ui->et_historia})
        setColour(l, QPalette::WindowText, Grey);
    ui->cmb_rodzaj->lineEdit()->setMaxLength(150);
    ui->Lista_hist->setColumnHidden(0, true);

    // FormCreate
    ui->cmb_szab->setCurrentIndex(state().Ostatni_szablon);
    const QDate today = QDate::currentDate();
    for (QDateEdit* d :
         {ui->Data_urodzenia, ui->Data_bad_lekarskie, ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    ui->Rok->setText(dateText(today).left(4).trimmed());
    ui->flaga->setText(QStringLiteral("0"));
    odswiezWidocznosc();

    // Focus aids on every field of the member page; the fold buttons ride on their panels' corners.
    m_pola = {ui->nazwisko,
              ui->Imie,
              ui->Imie2,
              ui->imie_ojca,
              ui->miejsce_urodzenia,
              ui->seria_dowod,
              ui->nr_legitymacji,
              ui->adres,
              ui->miasto,
              ui->tel_kom,
              ui->tel_stac,
              ui->e_mail,
              ui->funkcja,
              ui->prawo_jazdy,
              ui->nr_zaswiadczenia,
              ui->PESEL,
              ui->NIP,
              ui->kod,
              ui->Konto_bankowe,
              ui->cmb_rodzaj,
              ui->cmb_grupa,
              ui->Data_urodzenia,
              ui->Data_slozby,
              ui->Data_bad_lekarskie,
              ui->Data_bad_psycholog,
              ui->D_uprawnienia,
              ui->Uwagi};
    for (QWidget* w : std::as_const(m_pola))
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->GroupBox1, ui->GroupBox2, ui->GroupBox3,
                                                      ui->et_mail2, ui->et_poczta, ui->Panel_bad_lekarskie,
                                                      ui->Panel_bad_psycholog, ui->uprawnienia})
        w->installEventFilter(this);
    ui->GroupBox3->setMouseTracking(true);

    // Licence categories are capitals.
    connect(ui->prawo_jazdy, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = ui->prawo_jazdy->cursorPosition();
        ui->prawo_jazdy->setText(text.toUpper());
        ui->prawo_jazdy->setCursorPosition(cursor);
    });

    polaczZmiany();
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowy_czlonek::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowy_czlonek::AnulujClick);
    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Nowy_czlonek::NowyClick);
    connect(ui->OK2, &QPushButton::clicked, this, &TF_Nowy_czlonek::OK2Click);
    connect(ui->Inne_ust, &QPushButton::clicked, this, &TF_Nowy_czlonek::Inne_ustClick);
    connect(ui->Historia, &QPushButton::clicked, this, &TF_Nowy_czlonek::HistoriaClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowy_czlonek::DrukujClick);
    connect(ui->drukuj_skierowanie, &QPushButton::clicked, this, &TF_Nowy_czlonek::drukuj_skierowanieClick);
    connect(ui->Statystyki, &QPushButton::clicked, this, &TF_Nowy_czlonek::StatystykiClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowy_czlonek::pomocClick);
    connect(ui->cmb_szab, &QComboBox::currentIndexChanged, this, &TF_Nowy_czlonek::cmb_szabChange);
    connect(ui->PC1, &QTabWidget::currentChanged, this, [this](int strona) {
        if (!m_zmianaStrony)
            PC1Change(strona);
    });
    connect(ui->Panel_bad_lekarskie, &ReminderPanel::clicked, this,
            [this] { Panel_bad_lekarskieClick(ui->Panel_bad_lekarskie); });
    connect(ui->Panel_bad_psycholog, &ReminderPanel::clicked, this,
            [this] { Panel_bad_lekarskieClick(ui->Panel_bad_psycholog); });
    connect(ui->uprawnienia, &ReminderPanel::clicked, this, &TF_Nowy_czlonek::uprawnieniaClick);
    connect(ui->Ukryj1, &QToolButton::clicked, this, &TF_Nowy_czlonek::Ukryj1Click);
    connect(ui->ukryj2, &QToolButton::clicked, this, &TF_Nowy_czlonek::ukryj2Click);
    connect(ui->ukryj3, &QToolButton::clicked, this, &TF_Nowy_czlonek::ukryj3Click);
}

TF_Nowy_czlonek::~TF_Nowy_czlonek()
{
    if (F_Nowy_czlonek == this)
        F_Nowy_czlonek = nullptr;
}

void TF_Nowy_czlonek::polaczZmiany()
{
    const auto zmiana = [this] { oznaczZmiane(); };
    for (QLineEdit* e :
         {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia, ui->PESEL, ui->NIP,
          ui->seria_dowod, ui->nr_legitymacji, ui->adres, ui->kod, ui->miasto, ui->tel_kom, ui->tel_stac,
          ui->e_mail, ui->Konto_bankowe, ui->funkcja, ui->prawo_jazdy, ui->nr_zaswiadczenia})
        connect(e, &QLineEdit::textChanged, this, zmiana);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, zmiana);
    connect(ui->cmb_grupa, &QComboBox::currentIndexChanged, this, zmiana);
    connect(ui->cmb_rodzaj, &QComboBox::currentTextChanged, this, zmiana);
    for (QDateEdit* d : {ui->Data_urodzenia, ui->Data_slozby, ui->Data_konca_sluzby})
        connect(d, &QDateEdit::dateChanged, this, zmiana);
    connect(ui->Data_bad_lekarskie, &QDateEdit::dateChanged, this,
            &TF_Nowy_czlonek::Data_bad_lekarskieChange);
    connect(ui->Data_bad_psycholog, &QDateEdit::dateChanged, this,
            &TF_Nowy_czlonek::Data_bad_psychologChange);
    connect(ui->D_uprawnienia, &QDateEdit::dateChanged, this, &TF_Nowy_czlonek::D_uprawnieniaChange);
    connect(ui->ch_koniec_sluzby, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_koniec_sluzbyClick);
    connect(ui->ch_prawo_jazdy, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_prawo_jazdyClick);
    connect(ui->ch_funkcja, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_funkcjaClick);
}

bool TF_Nowy_czlonek::nowy() const
{
    return ui->flaga->text() == QLatin1String("0");
}

bool TF_Nowy_czlonek::przypomnieniaWlaczone() const
{
    return state().Przypomnienia != 0;
}

void TF_Nowy_czlonek::oznaczZmiane()
{
    if (!m_wypelnianie)
        Zmiana = 1;
}

void TF_Nowy_czlonek::uzupelnijRodzaje()
{
    if (ui->cmb_rodzaj->count() == 0 && !state().Lista_rodzajow_czlonkow.isEmpty()) {
        const QString text = ui->cmb_rodzaj->currentText();
        ui->cmb_rodzaj->addItems(state().Lista_rodzajow_czlonkow);
        ui->cmb_rodzaj->setEditText(text);
    }
}

void TF_Nowy_czlonek::ustawTylkoDoOdczytu(bool on)
{
    m_tylkoDoOdczytu = on;
    ui->Zapisz->setEnabled(!on);
}

void TF_Nowy_czlonek::pokazStrone(int strona)
{
    m_zmianaStrony = true;
    ui->PC1->setCurrentIndex(strona);
    m_zmianaStrony = false;
}

void TF_Nowy_czlonek::modulNiedostepny(const QString& modul)
{
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Moduł niedostępny"),
                        QStringLiteral("Moduł ") + modul +
                            QStringLiteral(" nie jest jeszcze dostępny w tej instalacji."));
}

// --- opening and loading --------------------------------------------------------------------------

void TF_Nowy_czlonek::ustawPanele(ReminderPanel::State stan, bool byClick)
{
    for (ReminderPanel* p : {ui->Panel_bad_lekarskie, ui->Panel_bad_psycholog, ui->uprawnienia})
        p->setState(stan, byClick);
}

void TF_Nowy_czlonek::przygotujNowego()
{
    uzupelnijRodzaje();
    m_wypelnianie = true;
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->Data_slozby, ui->Data_urodzenia, ui->Data_konca_sluzby, ui->Data_bad_lekarskie,
                         ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    ui->ch_koniec_sluzby->setChecked(false);
    ui->ch_funkcja->setChecked(false);
    ui->et_wiek->clear();
    ui->et_staz->clear();
    ustawPanele(state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable, true);
    ui->flaga->setText(QStringLiteral("0"));
    ui->item->clear();
    m_wypelnianie = false;
    odswiezWidocznosc();
}

bool TF_Nowy_czlonek::Wczytaj_czlonka(const QString& id, const QString& item, const QString& prefiksStazu)
{
    bool ok = false;
    const int numer = id.trimmed().toInt(&ok);
    if (!ok)
        return false;
    const std::optional<Czlonek> found = MemberStore().load(state().NIP_ID, numer);
    if (!found)
        return false;
    const Czlonek& c = *found;

    // Every date is read before the form changes, so a member that cannot be shown leaves it as it was.
    const QDate today = QDate::currentDate();
    const QDate urodzenia = storedDate(c.data_urodzenia, QStringLiteral("data_urodzenia")).value_or(today);
    const QDate sluzby =
        storedDate(c.Data_rozpoczecia_sluzby, QStringLiteral("Data_rozpoczecia_sluzby")).value_or(today);
    const QDate lekarskie =
        storedDate(c.Data_badania_lekarskie, QStringLiteral("Data_badania_lekarskie")).value_or(today);
    const QDate psycholog =
        storedDate(c.Data_bad_przycholog, QStringLiteral("Data_bad_przycholog")).value_or(today);
    const std::optional<QDate> koniec = storedDate(c.Data_konca_sluzby, QStringLiteral("Data_konca_sluzby"));
    const QDate uprawnienia = storedDate(c.D_uprawnienia, QStringLiteral("D_uprawnienia")).value_or(today);

    uzupelnijRodzaje();
    m_wypelnianie = true;
    ui->flaga->setText(QStringLiteral("1"));
    ui->Ost_Edycja->setText(c.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *c.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    ui->id->setText(QString::number(c.id));
    ui->item->setText(item);
    m_prefiksStazu = prefiksStazu;

    ui->nazwisko->setText(c.Nazwisko);
    ui->Imie->setText(c.Imie);
    ui->Imie2->setText(c.Imie2);
    ui->imie_ojca->setText(c.Imie_ojca);
    const int rodzaj = ui->cmb_rodzaj->findText(c.Rodzaj, Qt::MatchExactly);
    ui->cmb_rodzaj->setCurrentIndex(rodzaj);
    if (rodzaj < 0)
        ui->cmb_rodzaj->setEditText(c.Rodzaj);
    const int grupa = QStringList{QStringLiteral("Mężczyzna"), QStringLiteral("Kobieta"),
                                  QStringLiteral("Chłopiec"), QStringLiteral("Dziewczyna")}
                          .indexOf(c.Grupa);
    if (grupa >= 0)
        ui->cmb_grupa->setCurrentIndex(grupa);
    ui->Data_urodzenia->setDate(urodzenia);
    ui->et_wiek->setText(Wiek_w_latach(QStringLiteral("Wiek: "), urodzenia));
    ui->Data_slozby->setDate(sluzby);
    ui->et_staz->setText(Wiek_w_latach(prefiksStazu, sluzby));
    ui->miejsce_urodzenia->setText(c.Miejsce_urodzenia);
    ui->PESEL->setText(c.PESEL);
    ui->NIP->setText(c.NIP);
    ui->seria_dowod->setText(c.Seria_dowod_od);
    ui->adres->setText(c.Adres);
    ui->kod->setText(c.Kod);
    ui->miasto->setText(c.Miasto);
    ui->tel_kom->setText(c.tel_kom);
    ui->tel_stac->setText(c.tel_stac);
    ui->e_mail->setText(c.e_mail);
    ui->Uwagi->setPlainText(c.Uwagi);
    ui->funkcja->setText(c.Funkcja);
    ui->Konto_bankowe->setText(c.Konto_bankowe.trimmed());
    ui->nr_legitymacji->setText(c.Nr_Legitymacji.trimmed());
    ui->ch_funkcja->setChecked(c.ch_funkcja != 0);
    ui->ch_koniec_sluzby->setChecked(koniec.has_value());
    if (koniec)
        ui->Data_konca_sluzby->setDate(*koniec);
    ui->Data_bad_lekarskie->setDate(lekarskie);
    ui->Data_bad_psycholog->setDate(psycholog);
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(c.ma_uprawnienia != 0);
    ui->prawo_jazdy->setText(c.Prawo_jazdy);
    ui->nr_zaswiadczenia->setText(c.Nr_zaswiadczenia);
    ui->D_uprawnienia->setDate(uprawnienia);
    if (przypomnieniaWlaczone()) {
        const auto stan = [](int flag) {
            return flag != 0 ? ReminderPanel::State::On : ReminderPanel::State::Off;
        };
        ui->Panel_bad_lekarskie->setState(stan(c.Przypominaj_bad_lekarskie), false);
        ui->Panel_bad_psycholog->setState(stan(c.Przypominaj_bad_psycholog), false);
        ui->uprawnienia->setState(stan(c.Przypominaj_uprawnienia), false);
    } else {
        ustawPanele(ReminderPanel::State::Unavailable, false);
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog, ui->et_uprawnienia_za})
            l->clear();
    }
    m_wypelnianie = false;
    odswiezWidocznosc();
    Zmiana = 0;
    return true;
}

void TF_Nowy_czlonek::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate(true);
}

// `pokazanie` is the activation of an opening. A return from one of the editor's own windows
// re-prepares the captions and countdowns but keeps what the user has typed and the change mark,
// so edits made before it are still saved.
void TF_Nowy_czlonek::FormActivate(bool pokazanie)
{
    BusyCursor busy;
    ui->et_poczta->setText(state().Podpowiadaj_miasto == 1
                               ? QStringLiteral("<- Podpowiadaj miejscowość: TAK")
                               : QStringLiteral("<- Podpowiadaj miejscowość: NIE"));
    state().Ostatni_szablon = ui->cmb_szab->currentIndex();
    pokazStrone(0);

    if (!nowy()) {
        setWindowTitle(state().Cz_RO != 0 ? QStringLiteral("Podgląd członka OSP [TYLKO DO ODCZYTU]")
                                          : QStringLiteral("Edycja członka OSP"));
        ui->Panel_Caption->setText(QStringLiteral("Podgląd: ") + ui->nazwisko->text() + QLatin1Char(' ') +
                                   ui->Imie->text());
        for (QWidget* w : {ui->Statystyki, ui->Drukuj, ui->drukuj_skierowanie, ui->Historia})
            w->setEnabled(true);
        ui->Nowy->show();
        odliczPrzyAktywacji();
        if (pokazanie) {
            Zmiana = 0;
            ui->nazwisko->setFocus();
        }
        return;
    }

    setWindowTitle(NowyCzlonek);
    ui->Panel_Caption->setText(NowyCzlonek);
    for (QWidget* w : {ui->Statystyki, ui->Historia, ui->Drukuj, ui->drukuj_skierowanie})
        w->setEnabled(false);
    ui->Nowy->hide();
    if (!pokazanie)
        return;
    m_wypelnianie = true;
    ui->Konto_bankowe->clear();
    rozwin(ui->Ukryj1);
    rozwin(ui->ukryj2);
    for (QLabel* l : {ui->Ost_Edycja, ui->et_lekarskie, ui->et_psycholog, ui->et_wiek, ui->et_staz})
        l->clear();
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(false);
    ui->prawo_jazdy->setEnabled(true);
    ui->cmb_grupa->setCurrentIndex(0);
    ui->cmb_rodzaj->setCurrentIndex(ui->cmb_rodzaj->count() > 0 ? 0 : -1);
    m_wypelnianie = false;
    odswiezWidocznosc();
    ui->nazwisko->setFocus();
}

void TF_Nowy_czlonek::done(int r)
{
    m_wypelnianie = true;
    ui->PESEL->setText(QString());
    ui->NIP->setText(QString());
    ui->kod->setText(QString());
    for (QLineEdit* e : {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia,
                         ui->seria_dowod, ui->nr_legitymacji}) {
        e->clear();
        setColour(e, QPalette::Base, windowColour());
    }
    // The red marks go, and so does the highlight of the field that had the focus.
    for (QWidget* pole : std::as_const(m_pola))
        przywrocKolory(pole);
    setWindowTitle(NowyCzlonek);
    ui->Panel_Caption->setText(NowyCzlonek);
    ui->OK2->hide();
    ui->Uwagi->clear();
    ui->Lista_hist->clear();
    for (QLineEdit* e : {ui->adres, ui->miasto, ui->tel_kom, ui->tel_stac, ui->e_mail, ui->funkcja,
                         ui->prawo_jazdy, ui->nr_zaswiadczenia})
        e->clear();
    for (QLabel* l : {ui->et_wiek, ui->et_staz, ui->et_uprawnienia_za})
        l->clear();
    m_wypelnianie = false;
    ui->Zapisz->show();
    ustawTylkoDoOdczytu(false);
    QDialog::done(r);
}

void TF_Nowy_czlonek::AnulujClick()
{
    Zmiana = 0;
    reject();
}

void TF_Nowy_czlonek::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (ui->PC1->currentIndex() != 0)
            OK2Click();
        else
            AnulujClick();
        return;
    case Qt::Key_F1:
        pomocClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter walks through the member page like Tab; the notes keep their line breaks.
        QWidget* w = focusWidget();
        if (w && w != ui->Uwagi && ui->A_czlonek->isAncestorOf(w)) {
            focusNextChild();
            return;
        }
        break;
    }
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void TF_Nowy_czlonek::NowyClick()
{
    if (m_tylkoDoOdczytu) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return;
    }
    if (state().Cz_Add == 0) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return;
    }
    {
        BusyCursor busy;
        if (Zmiana == 1 && !Zapisz_Czlonka(false))
            return;
    }
    BusyCursor busy;
    pokazStrone(0);
    rozwin(ui->Ukryj1);
    rozwin(ui->ukryj2);
    ui->Statystyki->setEnabled(false);
    ui->Historia->setEnabled(false);

    m_wypelnianie = true;
    for (QLabel* l : {ui->Ost_Edycja, ui->et_lekarskie, ui->et_psycholog, ui->et_uprawnienia_za, ui->et_wiek,
                      ui->et_staz})
        l->clear();
    for (QLineEdit* e :
         {ui->prawo_jazdy, ui->nr_zaswiadczenia, ui->Konto_bankowe, ui->nazwisko, ui->Imie, ui->Imie2,
          ui->imie_ojca, ui->miejsce_urodzenia, ui->seria_dowod, ui->nr_legitymacji, ui->adres, ui->miasto,
          ui->tel_kom, ui->tel_stac, ui->e_mail, ui->funkcja, ui->PESEL, ui->NIP, ui->kod})
        e->clear();
    ui->Uwagi->clear();
    ui->ch_funkcja->setChecked(false);
    ui->ch_koniec_sluzby->setChecked(false);
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(false);
    ui->prawo_jazdy->setEnabled(true);
    ui->uprawnienia->setState(ReminderPanel::State::Off, true);
    if (!przypomnieniaWlaczone()) {
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog}) {
            wyczyscOdliczanie(l, Grey);
            l->setText(QStringLiteral("Nie ustawiono funkcji przypominania..."));
        }
    } else {
        const auto stan =
            state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable;
        ui->Panel_bad_lekarskie->setState(stan, true);
        ui->Panel_bad_psycholog->setState(stan, true);
    }
    setWindowTitle(NowyCzlonek);
    ui->Panel_Caption->setText(NowyCzlonek);
    ui->flaga->setText(QStringLiteral("0"));
    ui->item->clear();
    ui->id->clear();
    m_wypelnianie = false;
    odswiezWidocznosc();

    ui->Nowy->hide();
    ui->Drukuj->setEnabled(false);
    ui->drukuj_skierowanie->setEnabled(false);
    ui->nazwisko->setFocus();
}

// --- pages -----------------------------------------------------------------------------------------

void TF_Nowy_czlonek::OK2Click()
{
    ui->Zapisz->show();
    ui->Nowy->show();
    ui->OK2->hide();
    pokazStrone(0);
}

void TF_Nowy_czlonek::PC1Change(int strona)
{
    switch (strona) {
    case 1:
        Inne_ustClick();
        break;
    case 2:
        HistoriaClick();
        break;
    default:
        OK2Click();
        break;
    }
}

void TF_Nowy_czlonek::Inne_ustClick()
{
    if (!sprawdzEmail(true) || !sprawdzWymagane(Sprawdzenie::Inne))
        return;
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        // The sub-records belong to a stored member, so a new one is stored first.
        if ((Zmiana == 1 || nowy()) && !Zapisz_Czlonka(false)) {
            pokazStrone(0);
            return;
        }
    }
    ui->OK2->show();
    ui->et_inne->setText(
        QStringLiteral("Moduł Wyposażenie, szkolenia, odznaczenia i składki nie jest jeszcze "
                       "dostępny w tej instalacji."));
    pokazStrone(1);
}

void TF_Nowy_czlonek::HistoriaClick()
{
    if (!sprawdzEmail(true) || !sprawdzWymagane(Sprawdzenie::Historia))
        return;
    if (nowy()) {
        pokazStrone(0);
        return;
    }
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        if (Zmiana == 1 && !Zapisz_Czlonka(false)) {
            pokazStrone(0);
            return;
        }
    }
    ui->OK2->show();
    ui->et_historia->setText(
        QStringLiteral("Moduł Historia skierowań nie jest jeszcze dostępny w tej instalacji."));
    pokazStrone(2);
}

void TF_Nowy_czlonek::DrukujClick()
{
    {
        BusyCursor busy;
        if (Zmiana == 1 && !Zapisz_Czlonka(false))
            return;
    }
    modulNiedostepny(QStringLiteral("Karta członka"));
}

void TF_Nowy_czlonek::drukuj_skierowanieClick()
{
    modulNiedostepny(QStringLiteral("Skierowania na badania"));
}

void TF_Nowy_czlonek::StatystykiClick()
{
    modulNiedostepny(QStringLiteral("Statystyka wyjazdów członka"));
}

void TF_Nowy_czlonek::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Czlonek.htm"), {QStringLiteral("0"), QStringLiteral("NIE")});
}

void TF_Nowy_czlonek::cmb_szabChange(int index)
{
    state().Ostatni_szablon = index;
}

// --- checks and saving -------------------------------------------------------------------------------

bool TF_Nowy_czlonek::sprawdzEmail(bool pokazPierwszaStrone)
{
    const QString mail = ui->e_mail->text().trimmed();
    if (mail.isEmpty() || mail.contains(QLatin1Char('@')))
        return true;
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błąd w adresie e-mail"),
                        QStringLiteral("Wpisano niepoprawny adres e-mail"));
    rozwin(ui->ukryj2);
    if (pokazPierwszaStrone)
        pokazStrone(0);
    ui->e_mail->setFocus();
    return false;
}

bool TF_Nowy_czlonek::sprawdzWymagane(Sprawdzenie rodzaj)
{
    QList<QWidget*> pola{ui->nazwisko, ui->Imie, ui->cmb_rodzaj, ui->funkcja};
    if (rodzaj != Sprawdzenie::Historia)
        pola.insert(2, ui->imie_ojca);
    bool puste = false;
    for (QWidget* pole : pola) {
        const QString text =
            pole == ui->cmb_rodzaj ? ui->cmb_rodzaj->currentText() : static_cast<QLineEdit*>(pole)->text();
        if (text.trimmed().isEmpty()) {
            setColour(pole, QPalette::Base, Red);
            puste = true;
        }
    }
    if (!puste)
        return true;
    rozwin(ui->Ukryj1);
    rozwin(ui->ukryj2);
    if (rodzaj == Sprawdzenie::Zapis) {
        rozwin(ui->ukryj3);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
    } else {
        pokazStrone(0);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Najpierw wypełnij wszystkie pola zaznaczone na czerwono"));
    }
    return false;
}

void TF_Nowy_czlonek::ZapiszClick()
{
    if (!sprawdzEmail(false) || !sprawdzWymagane(Sprawdzenie::Zapis))
        return;
    {
        BusyCursor busy;
        if (ui->ch_funkcja->isChecked()) {
            const QString name =
                ui->nazwisko->text().trimmed() + QLatin1Char(' ') + ui->Imie->text().trimmed();
            if (!state().Lista_dowodcow.contains(name))
                state().Lista_dowodcow.append(name);
        }
    }
    if (ui->flaga->text() != QLatin1String("1") || Zmiana == 1)
        Zapisz_Czlonka(true);
    else
        accept();
}

Czlonek TF_Nowy_czlonek::fromWidgets() const
{
    Czlonek c;
    c.NIP_ID = state().NIP_ID;
    c.id = ui->id->text().toInt();
    c.Nazwisko = ui->nazwisko->text();
    c.Imie = ui->Imie->text();
    c.Imie2 = ui->Imie2->text();
    c.Imie_ojca = ui->imie_ojca->text();
    c.Rodzaj = ui->cmb_rodzaj->currentText();
    c.Grupa = ui->cmb_grupa->currentText();
    c.data_urodzenia = dateText(ui->Data_urodzenia->date());
    c.Miejsce_urodzenia = ui->miejsce_urodzenia->text();
    c.PESEL = ui->PESEL->displayText().trimmed();
    c.NIP = ui->NIP->displayText();
    c.Seria_dowod_od = ui->seria_dowod->text();
    c.Adres = ui->adres->text();
    c.Miasto = ui->miasto->text();
    c.Kod = ui->kod->displayText();
    c.tel_kom = ui->tel_kom->text();
    c.tel_stac = ui->tel_stac->text();
    c.e_mail = ui->e_mail->text();
    c.Data_rozpoczecia_sluzby = dateText(ui->Data_slozby->date());
    c.Data_konca_sluzby =
        ui->ch_koniec_sluzby->isChecked() ? dateText(ui->Data_konca_sluzby->date()) : QString();
    c.Data_badania_lekarskie = dateText(ui->Data_bad_lekarskie->date());
    c.Data_bad_przycholog = dateText(ui->Data_bad_psycholog->date());
    c.Przypominaj_bad_lekarskie = ui->Panel_bad_lekarskie->isOn() ? 1 : 0;
    c.Przypominaj_bad_psycholog = ui->Panel_bad_psycholog->isOn() ? 1 : 0;
    c.Funkcja = ui->funkcja->text();
    c.Uwagi = ui->Uwagi->toPlainText();
    c.Rok = ui->Rok->text().toInt();
    c.Prawo_jazdy = ui->prawo_jazdy->text();
    c.D_uprawnienia = ui->ch_prawo_jazdy->isChecked() ? dateText(ui->D_uprawnienia->date()) : QString();
    c.ma_uprawnienia = ui->ch_prawo_jazdy->isChecked() ? 1 : 0;
    c.Nr_zaswiadczenia = ui->nr_zaswiadczenia->text();
    c.Przypominaj_uprawnienia = ui->uprawnienia->isOn() ? 1 : 0;
    c.ch_funkcja = ui->ch_funkcja->isChecked() ? 1 : 0;
    c.Konto_bankowe = ui->Konto_bankowe->text();
    c.Nr_Legitymacji = ui->nr_legitymacji->text().trimmed();
    return c;
}

bool TF_Nowy_czlonek::Zapisz_Czlonka(bool zamknij)
{
    // A read-only opening saves nothing, whichever button asks.
    if (m_tylkoDoOdczytu) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    const bool nowyCzlonek = nowy();
    Czlonek c = fromWidgets();
    QString bladTytul, bladTekst;
    {
        BusyCursor busy;
        try {
            MemberStore store;
            DbTransaction tx(db::hosted());
            if (!nowyCzlonek) {
                store.update(c);
                tx.commit();
            } else if (store.insert(c) != -1) {
                tx.commit();
            } else {
                bladTytul = QStringLiteral("Błąd zapisu...");
                bladTekst =
                    QStringLiteral("Wystąpił błąd zapisu danych do bazy! Operacja zapisu została przerwana");
            }
        } catch (const DbError& e) {
            bladTytul = nowyCzlonek ? QStringLiteral("Błąd zapisu nowego rekordu")
                                    : QStringLiteral("Błąd zapisu edycji...");
            bladTekst =
                (nowyCzlonek ? QStringLiteral("Błąd zapisu! ") + CRLF : QStringLiteral("Błąd zapisu! ")) +
                e.text();
        }
    }
    if (!bladTytul.isEmpty()) {
        Zmiana = 1;
        Dialogs::messageBox(this, QMessageBox::Critical, bladTytul, bladTekst);
        return false;
    }

    if (state().Pisz_logi == 1)
        Zapisz_log_po_zapisie(QStringLiteral("Członkowie OSP"),
                              nowyCzlonek ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                              c.Nazwisko + QLatin1Char(' ') + c.Imie);
    if (nowyCzlonek) {
        if (c.ch_funkcja == 1) {
            const QString name = c.Nazwisko + QLatin1Char(' ') + c.Imie;
            if (!state().Lista_dowodcow.contains(name))
                state().Lista_dowodcow.append(name);
        }
        const QString miasto = c.Miasto.trimmed();
        if (!miasto.isEmpty() && !containsIgnoringCase(state().Lista_miast, miasto))
            state().Lista_miast.append(miasto);
        ui->flaga->setText(QStringLiteral("1"));
        ui->id->setText(QString::number(c.id));
    }
    zapiszWiersz(c, nowyCzlonek);
    Zmiana = 0;
    if (zamknij)
        accept();
    return true;
}

// The members list follows the save without a reload. An edited member's row is found by its index,
// checked against the id in case the list changed meanwhile. A new member joins a list that has
// been loaded; an empty list is left for the page to load, which then shows him with the others.
void TF_Nowy_czlonek::zapiszWiersz(const Czlonek& c, bool nowyCzlonek)
{
    MembersPage* page = Shell::get() ? Shell::get()->page<MembersPage>() : nullptr;
    if (!page)
        return;
    QTreeWidget* lista = page->list();
    if (nowyCzlonek) {
        // Later saves in the same opening keep the new row up to date too.
        if (lista->topLevelItemCount() > 0) {
            QTreeWidgetItem* row = MemberRow::append(lista, c);
            MemberList::kolorujWiersz(row);
            ui->item->setText(QString::number(lista->indexOfTopLevelItem(row)));
        }
        return;
    }
    const QString item = ui->item->text().trimmed();
    bool ok = false;
    const int index = item.toInt(&ok);
    if (!ok || index < 0)
        return;
    QTreeWidgetItem* row = lista->topLevelItem(index);
    const QString id = QString::number(c.id);
    if (!row || row->text(MemberRow::Id) != id) {
        row = nullptr;
        for (int i = 0; i < lista->topLevelItemCount() && !row; ++i) {
            if (lista->topLevelItem(i)->text(MemberRow::Id) == id)
                row = lista->topLevelItem(i);
        }
    }
    if (row) {
        MemberRow::write(row, c);
        MemberList::kolorujWiersz(row);
    }
}

// --- field aids --------------------------------------------------------------------------------------

void TF_Nowy_czlonek::wejscie(QWidget* pole)
{
    if (QLabel* l = etykieta(pole))
        setColour(l, QPalette::WindowText, Blue);
    if (pole == ui->cmb_rodzaj || pole == ui->cmb_grupa)
        setColour(pole, QPalette::Base, windowColour());
    else if (pole == ui->Uwagi)
        setColour(pole, QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    else if (qobject_cast<QLineEdit*>(pole))
        setColour(pole, QPalette::Base, FocusYellow);
}

void TF_Nowy_czlonek::przywrocKolory(QWidget* pole)
{
    if (QLabel* l = etykieta(pole))
        setColour(l, QPalette::WindowText, Black);
    if (pole == ui->PESEL || pole == ui->NIP || pole == ui->kod || pole == ui->Konto_bankowe ||
        pole == ui->cmb_rodzaj || pole == ui->cmb_grupa || pole == ui->Uwagi)
        setColour(pole, QPalette::Base, windowColour());
    else if (qobject_cast<QLineEdit*>(pole))
        setColour(pole, QPalette::Base, White);
}

void TF_Nowy_czlonek::wyjscie(QWidget* pole)
{
    if (pole == ui->PESEL)
        PESELExit();
    else if (pole == ui->NIP)
        NIPExit();
    else if (pole == ui->kod)
        kodExit();
    else {
        if (pole == ui->Data_urodzenia)
            Data_urodzeniaExit();
        else if (pole == ui->Data_slozby)
            Data_slozbyExit();
        przywrocKolory(pole);
    }
}

void TF_Nowy_czlonek::Data_urodzeniaExit()
{
    ui->et_wiek->setText(Wiek_w_latach(QStringLiteral("Wiek: "), ui->Data_urodzenia->date()));
}

void TF_Nowy_czlonek::Data_slozbyExit()
{
    ui->et_staz->setText(Wiek_w_latach(QString(), ui->Data_slozby->date()));
}

void TF_Nowy_czlonek::PESELExit()
{
    const QString pesel = ui->PESEL->displayText().trimmed();
    if (pesel.size() != 11) {
        ui->PESEL->setText(QString());
    } else if (W_PESEL(pesel) == 0) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędny PESEL"),
                            QStringLiteral("Wpisano błędny Numer PESEL!") + CRLF +
                                QStringLiteral("Wpisz poprawny PESEL lub pozostaw pole puste"));
        QTimer::singleShot(0, ui->PESEL, [this] { ui->PESEL->setFocus(Qt::OtherFocusReason); });
        return;
    }
    przywrocKolory(ui->PESEL);
}

void TF_Nowy_czlonek::NIPExit()
{
    const QString nip = ui->NIP->displayText().trimmed();
    if (nip.size() == 13) {
        if (W_NIP(QString(nip).remove(QLatin1Char('-'))) == 0) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędny NIP"),
                                QStringLiteral("Wpisano błędny Numer NIP!") + CRLF +
                                    QStringLiteral("Wpisz poprawny NIP lub pozostaw pole puste"));
            QTimer::singleShot(0, ui->NIP, [this] { ui->NIP->setFocus(Qt::OtherFocusReason); });
            return;
        }
    } else {
        ui->NIP->setText(QString());
    }
    przywrocKolory(ui->NIP);
}

void TF_Nowy_czlonek::kodExit()
{
    if (state().Podpowiadaj_miasto == 1 && ui->kod->displayText() != PustyKod &&
        ui->miasto->text().trimmed().isEmpty()) {
        BusyCursor busy;
        ui->miasto->setText(Miasto_dla_kodu(ui->kod->displayText().trimmed()));
    }
    przywrocKolory(ui->kod);
}

// --- countdowns and reminder panels ------------------------------------------------------------------

void TF_Nowy_czlonek::ustawOdliczanie(QLabel* label, const QDate& data, const QString& wygasle,
                                      const QString& oczekujace)
{
    const member_editor::Odliczanie o =
        member_editor::odliczanie(data, QDate::currentDate(), wygasle, oczekujace);
    setColour(label, QPalette::WindowText, o.wygasle ? Red : Navy);
    setBold(label, false);
    label->setText(o.tekst);
}

void TF_Nowy_czlonek::wyczyscOdliczanie(QLabel* label, const QColor& kolor)
{
    setColour(label, QPalette::WindowText, kolor);
    setBold(label, false);
    label->clear();
}

void TF_Nowy_czlonek::odliczPrzyAktywacji()
{
    if (!przypomnieniaWlaczone()) {
        ui->et_lekarskie->clear();
        ui->et_psycholog->clear();
        return;
    }
    const QDate today = QDate::currentDate();
    const member_editor::Odliczanie u =
        member_editor::odliczanie(ui->D_uprawnienia->date(), today, QStringLiteral("Wygasłe uprawnienie [-"),
                                  QStringLiteral("Uprawnienie wygasa za: "));
    if (u.wygasle || ui->uprawnienia->state() != ReminderPanel::State::Off) {
        setColour(ui->et_uprawnienia_za, QPalette::WindowText, u.wygasle ? Red : Navy);
        setBold(ui->et_uprawnienia_za, false);
        ui->et_uprawnienia_za->setText(u.tekst);
    }
    ustawOdliczanie(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                    QStringLiteral("Wygasłe Bad. Lekarskie [-"), QStringLiteral("Bad. Lekarskie za: "));
    ustawOdliczanie(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                    QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                    QStringLiteral("Bad. Psychologiczne za: "));
    if (ui->Panel_bad_lekarskie->state() == ReminderPanel::State::Off)
        ui->et_lekarskie->clear();
    if (ui->Panel_bad_psycholog->state() == ReminderPanel::State::Off)
        ui->et_psycholog->clear();
}

void TF_Nowy_czlonek::Data_bad_lekarskieChange()
{
    if (m_wypelnianie)
        return;
    oznaczZmiane();
    if (przypomnieniaWlaczone())
        ustawOdliczanie(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                        QStringLiteral("Wygasłe Bad. lekarskie [-"), QStringLiteral("Bad. lekarskie za: "));
}

void TF_Nowy_czlonek::Data_bad_psychologChange()
{
    if (m_wypelnianie)
        return;
    oznaczZmiane();
    ustawOdliczanie(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                    QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                    QStringLiteral("Bad. Psychologiczne za: "));
}

void TF_Nowy_czlonek::D_uprawnieniaChange()
{
    if (m_wypelnianie)
        return;
    oznaczZmiane();
    if (przypomnieniaWlaczone())
        ustawOdliczanie(ui->et_uprawnienia_za, ui->D_uprawnienia->date(),
                        QStringLiteral("Wygasłe uprawnienia [-"), QStringLiteral("Uprawnienia wygasną za: "));
}

void TF_Nowy_czlonek::Panel_bad_lekarskieClick(ReminderPanel* panel)
{
    if (panel->state() == ReminderPanel::State::Unavailable) {
        if (Dialogs::messageBox(
                this, QMessageBox::Warning, QStringLiteral("Ustaw przypomnienia..."),
                QStringLiteral("Nie masz ustawionej funkcji Przypominania o zdarzeniach") + CRLF +
                    QStringLiteral(
                        "Aby mieć możliwość używania Przypomnień, należy w ustawieniach włączyć opcję "
                        "Przypomnienia") +
                    CRLF + QStringLiteral("Czy otworzyć okno ustawień?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            settingsForm()->showOnGroup(QStringLiteral("2"));
            FormActivate(false);
        }
        return;
    }
    Zmiana = 1;
    const bool lekarskie = panel == ui->Panel_bad_lekarskie;
    QLabel* label = lekarskie                          ? ui->et_lekarskie
                    : panel == ui->Panel_bad_psycholog ? ui->et_psycholog
                                                       : ui->et_uprawnienia_za;
    if (panel->state() == ReminderPanel::State::Off) {
        panel->setState(ReminderPanel::State::On, true);
        if (panel == ui->uprawnienia)
            D_uprawnieniaChange();
        else if (lekarskie)
            Data_bad_lekarskieChange();
        else
            Data_bad_psychologChange();
    } else {
        panel->setState(ReminderPanel::State::Off, true);
        wyczyscOdliczanie(label, Grey);
    }
}

void TF_Nowy_czlonek::uprawnieniaClick()
{
    Panel_bad_lekarskieClick(ui->uprawnienia);
}

void TF_Nowy_czlonek::odswiezWidocznosc()
{
    ui->Data_konca_sluzby->setVisible(ui->ch_koniec_sluzby->isChecked());
    ui->grupa_prawo_jazdy->setVisible(ui->ch_prawo_jazdy->isChecked());
    setBold(ui->ch_prawo_jazdy, ui->ch_prawo_jazdy->isChecked());
    setBold(ui->ch_funkcja, ui->ch_funkcja->isChecked());
}

void TF_Nowy_czlonek::ch_koniec_sluzbyClick()
{
    oznaczZmiane();
    odswiezWidocznosc();
}

void TF_Nowy_czlonek::ch_prawo_jazdyClick()
{
    oznaczZmiane();
    odswiezWidocznosc();
    if (ui->ch_prawo_jazdy->isChecked() && isVisible() && !m_wypelnianie)
        ui->nr_zaswiadczenia->setFocus();
}

void TF_Nowy_czlonek::ch_funkcjaClick()
{
    oznaczZmiane();
    odswiezWidocznosc();
}

void TF_Nowy_czlonek::et_mail2Click()
{
    const QString mail = ui->e_mail->text().trimmed();
    if (mail.isEmpty())
        return;
    if (!mail.contains(QLatin1Char('@'))) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błąd w adresie e-mail"),
                            QStringLiteral("Adres e-mail jest nie poprawny"));
        ui->e_mail->setFocus();
        return;
    }
    // The address is the link's path, so nothing typed can add headers or other parts to it.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail, QUrl::DecodedMode);
    Launcher::open(url);
}

void TF_Nowy_czlonek::et_pocztaClick()
{
    settingsForm()->showOnGroup(QStringLiteral("4"));
    FormActivate(false);
}

// --- folding the panels --------------------------------------------------------------------------------

void TF_Nowy_czlonek::przelaczPanel(QAbstractButton* przycisk, QWidget* zawartosc)
{
    const bool zwin = przycisk->text() == QLatin1String("X");
    zawartosc->setVisible(!zwin);
    przycisk->setText(zwin ? QStringLiteral("O") : QStringLiteral("X"));
    przycisk->setToolTip(zwin ? Pokaz : Ukryj);
    przycisk->setAccessibleName(przycisk->toolTip());
}

void TF_Nowy_czlonek::rozwin(QAbstractButton* przycisk)
{
    if (przycisk->text() == QLatin1String("O"))
        przycisk->click();
}

void TF_Nowy_czlonek::Ukryj1Click()
{
    przelaczPanel(ui->Ukryj1, ui->Zawartosc1);
}

void TF_Nowy_czlonek::ukryj2Click()
{
    przelaczPanel(ui->ukryj2, ui->Zawartosc2);
}

void TF_Nowy_czlonek::ukryj3Click()
{
    przelaczPanel(ui->ukryj3, ui->Zawartosc3);
}

// --- events ------------------------------------------------------------------------------------------

bool TF_Nowy_czlonek::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            wejscie(w);
        break;
    case QEvent::FocusOut: {
        // Leaving the window for another one (a message box, a popup) is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            wyjscie(w);
        break;
    }
    case QEvent::Resize:
        if (QAbstractButton* b = w == ui->GroupBox1   ? static_cast<QAbstractButton*>(ui->Ukryj1)
                                 : w == ui->GroupBox2 ? static_cast<QAbstractButton*>(ui->ukryj2)
                                 : w == ui->GroupBox3 ? static_cast<QAbstractButton*>(ui->ukryj3)
                                                      : nullptr) {
            b->move(w->width() - b->width() - 8, 0);
            b->raise();
        }
        break;
    case QEvent::MouseButtonPress:
        if (w == ui->et_mail2)
            setColour(ui->et_mail2, QPalette::WindowText, Purple);
        break;
    case QEvent::MouseButtonRelease:
        if (w == ui->et_mail2 && w->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
            et_mail2Click();
        else if (w == ui->et_poczta && w->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
            et_pocztaClick();
        break;
    case QEvent::Enter:
        if (w == ui->et_mail2) {
            setColour(ui->et_mail2, QPalette::WindowText, Maroon);
        } else if (w == ui->Panel_bad_lekarskie || w == ui->Panel_bad_psycholog) {
            QWidget* other = w == ui->Panel_bad_lekarskie ? ui->Panel_bad_psycholog : ui->Panel_bad_lekarskie;
            setBold(w, true, true);
            setBold(other, true);
        }
        break;
    case QEvent::Leave:
        if (w == ui->et_mail2) {
            setColour(ui->et_mail2, QPalette::WindowText, Blue);
        } else if (w == ui->Panel_bad_lekarskie || w == ui->Panel_bad_psycholog) {
            setBold(ui->Panel_bad_lekarskie, true);
            setBold(ui->Panel_bad_psycholog, true);
        } else if (w == ui->GroupBox3) {
            setBold(ui->Panel_bad_lekarskie, false);
            setBold(ui->Panel_bad_psycholog, false);
        }
        break;
    case QEvent::MouseMove:
        if (w == ui->GroupBox3) {
            setBold(ui->Panel_bad_lekarskie, true);
            setBold(ui->Panel_bad_psycholog, true);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}
