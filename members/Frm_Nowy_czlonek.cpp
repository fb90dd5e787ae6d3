#include "Frm_Nowy_czlonek.h"

#include "AddressMap.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Countdown.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "Frm_Ustawienia.h"
#include "Helpers.h"
#include "Launcher.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "MemberStatistics.h"
#include "MemberSubRecords.h"
#include "MembersPage.h"
#include "PageList.h"
#include "Records.h"
#include "ReferralDocuments.h"
#include "ReferralHistory.h"
#include "ReferralStore.h"
#include "Shell.h"
#include "WorkingState.h"
#include "numcheck.h"
#include "ui_Frm_Nowy_czlonek.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTime>
#include <QTimer>
#include <QUrl>

TF_Nowy_czlonek* F_Nowy_czlonek = nullptr;

TF_Nowy_czlonek* memberEditor()
{
    if (!F_Nowy_czlonek)
        F_Nowy_czlonek = new TF_Nowy_czlonek(Shell::parentWindow());
    return F_Nowy_czlonek;
}

MemberLoad loadMember(QWidget* owner, const QString& id, const QString& item, const QString& servicePrefix)
{
    bool found = false;
    QString error, errorCaption;
    {
        BusyCursor busy;
        try {
            found = memberEditor()->Wczytaj_czlonka(id, item, servicePrefix);
        } catch (const DbError& e) {
            errorCaption = QStringLiteral("Błąd odczytu...");
            error = describeDbError(e);
        } catch (const BadDate& e) {
            errorCaption = QStringLiteral("Błędna data...");
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(owner, QMessageBox::Critical, errorCaption, error);
        return MemberLoad::Failed;
    }
    return found ? MemberLoad::Loaded : MemberLoad::Missing;
}

using namespace colours;

namespace {

const QString NewMemberCaption = QStringLiteral("Nowy członek OSP");
const QString HidePanel = QStringLiteral("Ukryj panel");
const QString ShowPanel = QStringLiteral("Pokaż panel");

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
    return d.toString(format::Date);
}

// A stored date through the date-text normaliser; blank gives nothing, anything else that is not a
// date refuses the member.
std::optional<QDate> storedDate(const QString& text, const QString& column)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    if (!d.isValid())
        throw BadDate(QStringLiteral("Data \"") + text + QStringLiteral("\" w polu ") + column +
                      QStringLiteral(" nie jest poprawną datą."));
    return d;
}

bool containsIgnoringCase(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

QLabel* labelFor(QWidget* field)
{
    for (QLabel* l : field->window()->findChildren<QLabel*>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

} // namespace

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
    ui->subRecords->setSaveButton(ui->Zapisz);
    // Typing stops where the column ends, so no save meets the database's refusal of a long text.
    for (const auto& [column, field] : textFields()) {
        QLineEdit* e = field == ui->cmb_rodzaj ? ui->cmb_rodzaj->lineEdit() : qobject_cast<QLineEdit*>(field);
        if (e && e->inputMask().isEmpty())
            e->setMaxLength(MemberStore::width(column));
    }
    ui->historia->setSaveButton(ui->Zapisz);
    connect(ui->historia, &ReferralHistory::backRequested, this, &TF_Nowy_czlonek::OK2Click);

    // FormCreate
    ui->cmb_szab->setCurrentIndex(state().Ostatni_szablon);
    const QDate today = QDate::currentDate();
    for (QDateEdit* d :
         {ui->Data_urodzenia, ui->Data_bad_lekarskie, ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    ui->Rok->setText(dateText(today).left(4).trimmed());
    ui->flaga->setText(QStringLiteral("0"));
    refreshVisibility();

    // Focus aids on every field of the member page; the fold buttons ride on their panels' corners.
    m_fields = {ui->nazwisko,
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
    for (QWidget* w : std::as_const(m_fields))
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

    connectChanges();
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowy_czlonek::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowy_czlonek::AnulujClick);
    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Nowy_czlonek::NowyClick);
    connect(ui->OK2, &QPushButton::clicked, this, &TF_Nowy_czlonek::OK2Click);
    connect(ui->Inne_ust, &QPushButton::clicked, this, &TF_Nowy_czlonek::Inne_ustClick);
    connect(ui->Historia, &QPushButton::clicked, this, &TF_Nowy_czlonek::HistoriaClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowy_czlonek::DrukujClick);
    connect(ui->drukuj_skierowanie, &QPushButton::clicked, this, &TF_Nowy_czlonek::drukuj_skierowanieClick);
    connect(ui->Statystyki, &QPushButton::clicked, this, &TF_Nowy_czlonek::StatystykiClick);
    connect(ui->Mapa, &QPushButton::clicked, this, &TF_Nowy_czlonek::MapaClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowy_czlonek::pomocClick);
    connect(ui->cmb_szab, &QComboBox::currentIndexChanged, this, &TF_Nowy_czlonek::cmb_szabChange);
    connect(ui->PC1, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_changingTab)
            PC1Change(page);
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

void TF_Nowy_czlonek::connectChanges()
{
    const auto changed = [this] { markChanged(); };
    for (QLineEdit* e :
         {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia, ui->PESEL, ui->NIP,
          ui->seria_dowod, ui->nr_legitymacji, ui->adres, ui->kod, ui->miasto, ui->tel_kom, ui->tel_stac,
          ui->e_mail, ui->Konto_bankowe, ui->funkcja, ui->prawo_jazdy, ui->nr_zaswiadczenia})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, changed);
    connect(ui->cmb_grupa, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->cmb_rodzaj, &QComboBox::currentTextChanged, this, changed);
    for (QDateEdit* d : {ui->Data_urodzenia, ui->Data_slozby, ui->Data_konca_sluzby})
        connect(d, &QDateEdit::dateChanged, this, changed);
    connect(ui->Data_bad_lekarskie, &QDateEdit::dateChanged, this,
            &TF_Nowy_czlonek::Data_bad_lekarskieChange);
    connect(ui->Data_bad_psycholog, &QDateEdit::dateChanged, this,
            &TF_Nowy_czlonek::Data_bad_psychologChange);
    connect(ui->D_uprawnienia, &QDateEdit::dateChanged, this, &TF_Nowy_czlonek::D_uprawnieniaChange);
    connect(ui->ch_koniec_sluzby, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_koniec_sluzbyClick);
    connect(ui->ch_prawo_jazdy, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_prawo_jazdyClick);
    connect(ui->ch_funkcja, &QCheckBox::toggled, this, &TF_Nowy_czlonek::ch_funkcjaClick);
}

bool TF_Nowy_czlonek::isNew() const
{
    return ui->flaga->text() == QLatin1String("0");
}

bool TF_Nowy_czlonek::remindersOn() const
{
    return state().Przypomnienia != 0;
}

void TF_Nowy_czlonek::markChanged()
{
    if (!m_filling)
        Zmiana = 1;
}

void TF_Nowy_czlonek::fillKinds()
{
    if (ui->cmb_rodzaj->count() == 0 && !state().Lista_rodzajow_czlonkow.isEmpty()) {
        const QString text = ui->cmb_rodzaj->currentText();
        ui->cmb_rodzaj->addItems(state().Lista_rodzajow_czlonkow);
        ui->cmb_rodzaj->setEditText(text);
    }
}

void TF_Nowy_czlonek::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
}

void TF_Nowy_czlonek::showTab(int page)
{
    m_changingTab = true;
    ui->PC1->setCurrentIndex(page);
    m_changingTab = false;
}

// --- opening and loading --------------------------------------------------------------------------

void TF_Nowy_czlonek::setPanels(ReminderPanel::State panelState, bool byClick)
{
    for (ReminderPanel* p : {ui->Panel_bad_lekarskie, ui->Panel_bad_psycholog, ui->uprawnienia})
        p->setState(panelState, byClick);
}

void TF_Nowy_czlonek::prepareNew()
{
    fillKinds();
    m_filling = true;
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->Data_slozby, ui->Data_urodzenia, ui->Data_konca_sluzby, ui->Data_bad_lekarskie,
                         ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    ui->ch_koniec_sluzby->setChecked(false);
    ui->ch_funkcja->setChecked(false);
    ui->et_wiek->clear();
    ui->et_staz->clear();
    setPanels(state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable, true);
    ui->flaga->setText(QStringLiteral("0"));
    ui->item->clear();
    m_filling = false;
    refreshVisibility();
}

bool TF_Nowy_czlonek::Wczytaj_czlonka(const QString& id, const QString& item, const QString& servicePrefix)
{
    bool ok = false;
    const int memberId = id.trimmed().toInt(&ok);
    if (!ok)
        return false;
    const std::optional<Czlonek> found = MemberStore().load(state().NIP_ID, memberId);
    if (!found)
        return false;
    const Czlonek& c = *found;

    // Every date is read before the form changes, so a member that cannot be shown leaves it as it was.
    const QDate today = QDate::currentDate();
    const QDate born = storedDate(c.data_urodzenia, QStringLiteral("data_urodzenia")).value_or(today);
    const QDate serviceStart =
        storedDate(c.Data_rozpoczecia_sluzby, QStringLiteral("Data_rozpoczecia_sluzby")).value_or(today);
    const QDate medical =
        storedDate(c.Data_badania_lekarskie, QStringLiteral("Data_badania_lekarskie")).value_or(today);
    const QDate psychological =
        storedDate(c.Data_bad_przycholog, QStringLiteral("Data_bad_przycholog")).value_or(today);
    const std::optional<QDate> serviceEnd =
        storedDate(c.Data_konca_sluzby, QStringLiteral("Data_konca_sluzby"));
    const QDate licenceDate = storedDate(c.D_uprawnienia, QStringLiteral("D_uprawnienia")).value_or(today);

    fillKinds();
    m_filling = true;
    ui->flaga->setText(QStringLiteral("1"));
    ui->Ost_Edycja->setText(c.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *c.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    ui->id->setText(QString::number(c.id));
    m_guard.loaded(c.NIP_ID, c.id, c.Ost_Edit);
    ui->item->setText(item);
    m_servicePrefix = servicePrefix;

    ui->nazwisko->setText(c.Nazwisko);
    ui->Imie->setText(c.Imie);
    ui->Imie2->setText(c.Imie2);
    ui->imie_ojca->setText(c.Imie_ojca);
    const int kindIndex = ui->cmb_rodzaj->findText(c.Rodzaj, Qt::MatchExactly);
    ui->cmb_rodzaj->setCurrentIndex(kindIndex);
    if (kindIndex < 0)
        ui->cmb_rodzaj->setEditText(c.Rodzaj);
    const int groupIndex = QStringList{QStringLiteral("Mężczyzna"), QStringLiteral("Kobieta"),
                                       QStringLiteral("Chłopiec"), QStringLiteral("Dziewczyna")}
                               .indexOf(c.Grupa);
    if (groupIndex >= 0)
        ui->cmb_grupa->setCurrentIndex(groupIndex);
    ui->Data_urodzenia->setDate(born);
    ui->et_wiek->setText(Wiek_w_latach(QStringLiteral("Wiek: "), born));
    ui->Data_slozby->setDate(serviceStart);
    ui->et_staz->setText(Wiek_w_latach(servicePrefix, serviceStart));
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
    ui->ch_koniec_sluzby->setChecked(serviceEnd.has_value());
    if (serviceEnd)
        ui->Data_konca_sluzby->setDate(*serviceEnd);
    ui->Data_bad_lekarskie->setDate(medical);
    ui->Data_bad_psycholog->setDate(psychological);
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(c.ma_uprawnienia != 0);
    ui->prawo_jazdy->setText(c.Prawo_jazdy);
    ui->nr_zaswiadczenia->setText(c.Nr_zaswiadczenia);
    ui->D_uprawnienia->setDate(licenceDate);
    if (remindersOn()) {
        const auto panelState = [](int flag) {
            return flag != 0 ? ReminderPanel::State::On : ReminderPanel::State::Off;
        };
        ui->Panel_bad_lekarskie->setState(panelState(c.Przypominaj_bad_lekarskie), false);
        ui->Panel_bad_psycholog->setState(panelState(c.Przypominaj_bad_psycholog), false);
        ui->uprawnienia->setState(panelState(c.Przypominaj_uprawnienia), false);
    } else {
        setPanels(ReminderPanel::State::Unavailable, false);
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog, ui->et_uprawnienia_za})
            l->clear();
    }
    m_filling = false;
    refreshVisibility();
    Zmiana = 0;
    return true;
}

void TF_Nowy_czlonek::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate(true);
}

// `opening` is the activation of an opening. A return from one of the editor's own windows
// re-prepares the captions and countdowns but keeps what the user has typed and the change mark,
// so edits made before it are still saved.
void TF_Nowy_czlonek::FormActivate(bool opening)
{
    BusyCursor busy;
    ui->et_poczta->setText(state().Podpowiadaj_miasto == 1
                               ? QStringLiteral("<- Podpowiadaj miejscowość: TAK")
                               : QStringLiteral("<- Podpowiadaj miejscowość: NIE"));
    state().Ostatni_szablon = ui->cmb_szab->currentIndex();
    showTab(0);

    if (!isNew()) {
        setWindowTitle(state().Cz_RO != 0 ? QStringLiteral("Podgląd członka OSP [TYLKO DO ODCZYTU]")
                                          : QStringLiteral("Edycja członka OSP"));
        ui->Panel_Caption->setText(QStringLiteral("Podgląd: ") + ui->nazwisko->text() + QLatin1Char(' ') +
                                   ui->Imie->text());
        for (QWidget* w : {ui->Statystyki, ui->Drukuj, ui->drukuj_skierowanie, ui->Historia})
            w->setEnabled(true);
        ui->Nowy->show();
        countdownsOnActivation();
        if (opening) {
            Zmiana = 0;
            ui->nazwisko->setFocus();
        }
        return;
    }

    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    for (QWidget* w : {ui->Statystyki, ui->Historia, ui->Drukuj, ui->drukuj_skierowanie})
        w->setEnabled(false);
    ui->Nowy->hide();
    if (!opening)
        return;
    m_filling = true;
    ui->Konto_bankowe->clear();
    unfold(ui->Ukryj1);
    unfold(ui->ukryj2);
    for (QLabel* l : {ui->Ost_Edycja, ui->et_lekarskie, ui->et_psycholog, ui->et_wiek, ui->et_staz})
        l->clear();
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(false);
    ui->prawo_jazdy->setEnabled(true);
    ui->cmb_grupa->setCurrentIndex(0);
    ui->cmb_rodzaj->setCurrentIndex(ui->cmb_rodzaj->count() > 0 ? 0 : -1);
    m_filling = false;
    refreshVisibility();
    ui->nazwisko->setFocus();
}

void TF_Nowy_czlonek::done(int r)
{
    m_filling = true;
    ui->PESEL->setText(QString());
    ui->NIP->setText(QString());
    ui->kod->setText(QString());
    for (QLineEdit* e : {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia,
                         ui->seria_dowod, ui->nr_legitymacji}) {
        e->clear();
        setColour(e, QPalette::Base, windowColour());
    }
    // The red marks go, and so does the highlight of the field that had the focus.
    for (QWidget* field : std::as_const(m_fields))
        restoreColours(field);
    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    ui->OK2->hide();
    ui->Uwagi->clear();
    ui->historia->reset();
    for (QLineEdit* e : {ui->adres, ui->miasto, ui->tel_kom, ui->tel_stac, ui->e_mail, ui->funkcja,
                         ui->prawo_jazdy, ui->nr_zaswiadczenia})
        e->clear();
    for (QLabel* l : {ui->et_wiek, ui->et_staz, ui->et_uprawnienia_za})
        l->clear();
    ui->subRecords->reset();
    m_filling = false;
    ui->Zapisz->show();
    setReadOnly(false);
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
        if (ui->PC1->currentIndex() == 1 && ui->subRecords->editing())
            ui->subRecords->Anuluj_InneClick();
        else if (ui->PC1->currentIndex() != 0)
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
    if (m_readOnly) {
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
    showTab(0);
    unfold(ui->Ukryj1);
    unfold(ui->ukryj2);
    ui->Statystyki->setEnabled(false);
    ui->Historia->setEnabled(false);

    m_filling = true;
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
    if (!remindersOn()) {
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog}) {
            clearCountdown(l, Grey);
            l->setText(QStringLiteral("Nie ustawiono funkcji przypominania..."));
        }
    } else {
        const auto panelState =
            state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable;
        ui->Panel_bad_lekarskie->setState(panelState, true);
        ui->Panel_bad_psycholog->setState(panelState, true);
    }
    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    ui->flaga->setText(QStringLiteral("0"));
    ui->item->clear();
    ui->id->clear();
    ui->subRecords->reset();
    m_filling = false;
    refreshVisibility();

    ui->Nowy->hide();
    ui->Drukuj->setEnabled(false);
    ui->drukuj_skierowanie->setEnabled(false);
    ui->nazwisko->setFocus();
}

// --- pages -----------------------------------------------------------------------------------------

void TF_Nowy_czlonek::OK2Click()
{
    ui->subRecords->reset();
    ui->Zapisz->show();
    ui->Nowy->show();
    ui->OK2->hide();
    showTab(0);
}

void TF_Nowy_czlonek::PC1Change(int page)
{
    switch (page) {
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
    if (!checkEmail(true) || !checkRequired(Check::Other))
        return;
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        if (Zmiana == 1 && !Zapisz_Czlonka(false)) {
            showTab(0);
            return;
        }
    }
    ui->subRecords->enter(isNew() ? 0 : ui->id->text().toInt(),
                          ui->nazwisko->text() + QLatin1Char(' ') + ui->Imie->text());
    ui->OK2->show();
    showTab(1);
}

void TF_Nowy_czlonek::HistoriaClick()
{
    if (!checkEmail(true) || !checkRequired(Check::History))
        return;
    if (isNew()) {
        showTab(0);
        return;
    }
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        if (Zmiana == 1 && !Zapisz_Czlonka(false)) {
            showTab(0);
            return;
        }
    }
    ui->subRecords->reset();
    ui->historia->enter(ui->id->text().toInt(), ui->nazwisko->text(), ui->Imie->text());
    ui->OK2->show();
    showTab(2);
}

void TF_Nowy_czlonek::DrukujClick()
{
    if (isNew())
        return;
    {
        // A failed save has shown its own message; the sheet then shows what the editor shows.
        BusyCursor busy;
        if (Zmiana == 1)
            Zapisz_Czlonka(false);
    }
    // Nothing is printed unless the whole sheet was written; the failure is told as the program's
    // default error display tells it.
    QString path, failureCaption, failure;
    {
        BusyCursor busy;
        try {
            path = member_sheet::Generuj_Raport(sheetFields(), state().NIP_ID, ui->id->text().toInt());
        } catch (const DbError& e) {
            failureCaption = QStringLiteral("Błąd zapytania...");
            failure = describeDbError(e);
        } catch (const std::runtime_error& e) {
            failureCaption = QStringLiteral("Błąd...");
            failure = QString::fromStdString(e.what());
        }
    }
    if (!failureCaption.isEmpty()) {
        Dialogs::Okno_Komunikatu(
            failureCaption, QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + failure, 2);
        return;
    }
    Documents::print(path, imprimo::PreviewPortrait);
}

member_sheet::Fields TF_Nowy_czlonek::sheetFields() const
{
    member_sheet::Fields f;
    f.nazwisko = ui->nazwisko->text();
    f.Imie = ui->Imie->text();
    f.Imie2 = ui->Imie2->text();
    f.imie_ojca = ui->imie_ojca->text();
    f.Rodzaj = ui->cmb_rodzaj->currentText();
    f.Grupa = ui->cmb_grupa->currentText();
    f.Data_urodzenia = dateText(ui->Data_urodzenia->date());
    f.et_wiek = ui->et_wiek->text();
    f.miejsce_urodzenia = ui->miejsce_urodzenia->text();
    f.PESEL = ui->PESEL->displayText();
    f.NIP = ui->NIP->displayText();
    f.seria_dowod = ui->seria_dowod->text();
    f.nr_legitymacji = ui->nr_legitymacji->text();
    f.Konto_bankowe = ui->Konto_bankowe->text();
    f.adres = ui->adres->text();
    f.kod = ui->kod->displayText();
    f.miasto = ui->miasto->text();
    f.tel_kom = ui->tel_kom->text();
    f.tel_stac = ui->tel_stac->text();
    f.e_mail = ui->e_mail->text();
    f.Data_slozby = dateText(ui->Data_slozby->date());
    f.et_staz = ui->et_staz->text();
    f.funkcja = ui->funkcja->text();
    f.Data_bad_lekarskie = dateText(ui->Data_bad_lekarskie->date());
    f.et_lekarskie = ui->et_lekarskie->text();
    f.psychologReminder = ui->Panel_bad_psycholog->isOn();
    f.Data_bad_psycholog = dateText(ui->Data_bad_psycholog->date());
    f.et_psycholog = ui->et_psycholog->text();
    f.prawo_jazdy = ui->prawo_jazdy->text();
    f.ch_prawo_jazdy = ui->ch_prawo_jazdy->isChecked();
    f.D_uprawnienia = dateText(ui->D_uprawnienia->date());
    f.et_uprawnienia_za = ui->et_uprawnienia_za->text();
    f.nr_zaswiadczenia = ui->nr_zaswiadczenia->text();
    f.ch_funkcja = ui->ch_funkcja->isChecked();
    return f;
}

void TF_Nowy_czlonek::drukuj_skierowanieClick()
{
    const int chosen = ui->cmb_szab->currentIndex();
    if (chosen < 0)
        return;
    const auto t = referral::Template(chosen);
    if (ui->ch_badania->isChecked()) {
        referral::Outcome recorded = referral::Outcome::Refused;
        QString failure;
        try {
            BusyCursor busy;
            recorded = Zapisz_Skierowanie(t);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
        if (!failure.isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                                QStringLiteral("Błąd zapisu! ") + failure);
            return;
        }
        // The user asked for the printout to be recorded: without the right to record it, nothing
        // is printed either (clearing the box prints without a record).
        if (recorded == referral::Outcome::Refused)
            return;
    }
    try {
        Documents::Drukuj_HTML(
            referral::document(t, referralPerson(), referral::senderOfState(), QDate::currentDate()),
            imprimo::PreviewLandscape);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

referral::Outcome TF_Nowy_czlonek::Zapisz_Skierowanie(referral::Template t)
{
    Skierowanie r;
    r.NIP_ID = state().NIP_ID;
    r.id_czlonek = ui->id->text().toInt();
    r.Nazwisko = ui->nazwisko->text();
    r.Imie = ui->Imie->text();
    // The year of the computer's date, next to the server's date.
    r.Data = state().Data_serwera;
    r.Rok = QDate::currentDate().year();
    r.Godz = QTime::currentTime().toString(format::Time);
    r.Typ = referral::typeOf(t);
    return ReferralStore().recordPrinted(r);
}

referral::Person TF_Nowy_czlonek::referralPerson() const
{
    referral::Person p;
    p.surname = ui->nazwisko->text();
    p.firstName = ui->Imie->text();
    p.fatherName = ui->imie_ojca->text();
    p.birthDate = dateText(ui->Data_urodzenia->date());
    p.birthPlace = ui->miejsce_urodzenia->text();
    p.address = ui->adres->text();
    p.postalCode = ui->kod->displayText();
    p.town = ui->miasto->text();
    p.pesel = ui->PESEL->displayText();
    p.function = ui->funkcja->text();
    p.female = referral::female(ui->cmb_grupa->currentIndex());
    return p;
}

void TF_Nowy_czlonek::StatystykiClick()
{
    memberStatistics().open(this, ui->id->text().toInt(), ui->nazwisko->text(), ui->Imie->text());
}

void TF_Nowy_czlonek::MapaClick()
{
    addressMap().open(this, {ui->adres->text() + QLatin1Char('+') + ui->kod->displayText() +
                             QLatin1Char('+') + ui->miasto->text()});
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

bool TF_Nowy_czlonek::checkEmail(bool showFirstTab)
{
    const QString mail = ui->e_mail->text().trimmed();
    if (mail.isEmpty() || mail.contains(QLatin1Char('@')))
        return true;
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błąd w adresie e-mail"),
                        QStringLiteral("Wpisano niepoprawny adres e-mail"));
    unfold(ui->ukryj2);
    if (showFirstTab)
        showTab(0);
    ui->e_mail->setFocus();
    return false;
}

bool TF_Nowy_czlonek::checkRequired(Check check)
{
    QList<QWidget*> fields{ui->nazwisko, ui->Imie, ui->cmb_rodzaj, ui->funkcja};
    if (check != Check::History)
        fields.insert(2, ui->imie_ojca);
    bool anyEmpty = false;
    for (QWidget* field : fields) {
        const QString text =
            field == ui->cmb_rodzaj ? ui->cmb_rodzaj->currentText() : static_cast<QLineEdit*>(field)->text();
        if (text.trimmed().isEmpty()) {
            setColour(field, QPalette::Base, Red);
            anyEmpty = true;
        }
    }
    if (!anyEmpty)
        return true;
    unfold(ui->Ukryj1);
    unfold(ui->ukryj2);
    if (check == Check::Save) {
        unfold(ui->ukryj3);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
    } else {
        showTab(0);
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Najpierw wypełnij wszystkie pola zaznaczone na czerwono"));
    }
    return false;
}

void TF_Nowy_czlonek::ZapiszClick()
{
    if (!checkEmail(false) || !checkRequired(Check::Save))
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

bool TF_Nowy_czlonek::Zapisz_Czlonka(bool closeAfterSave)
{
    // A read-only opening saves nothing, whichever button asks.
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    const bool isNewMember = isNew();
    Czlonek c = fromWidgets();
    const QString tooLong = MemberStore::tooLong(c);
    if (!tooLong.isEmpty()) {
        Zmiana = 1;
        refuseTooLong(tooLong);
        return false;
    }
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    QString errorCaption, errorText;
    {
        BusyCursor busy;
        try {
            MemberStore store;
            if (!isNewMember) {
                outcome = m_guard.save(db::hosted(),
                                       [&](const std::optional<QString>& expected, const QString& stamp) {
                                           c.Ost_Edit = stamp;
                                           return store.update(c, expected);
                                       });
            } else {
                if (store.create(c) != -1) {
                    m_guard.loaded(c.NIP_ID, c.id, std::nullopt);
                } else {
                    errorCaption = QStringLiteral("Błąd zapisu...");
                    errorText = QStringLiteral(
                        "Wystąpił błąd zapisu danych do bazy! Operacja zapisu została przerwana");
                }
            }
        } catch (const DbError& e) {
            errorCaption = isNewMember ? QStringLiteral("Błąd zapisu nowego rekordu")
                                       : QStringLiteral("Błąd zapisu edycji...");
            errorText = (isNewMember ? QStringLiteral("Błąd zapisu! ") + format::CRLF
                                     : QStringLiteral("Błąd zapisu! ")) +
                        refusal(e);
        }
    }
    // Whatever kept the member from being written, the input stays for another try.
    if (!errorCaption.isEmpty()) {
        Zmiana = 1;
        Dialogs::messageBox(this, QMessageBox::Critical, errorCaption, errorText);
        return false;
    }
    if (outcome == SaveGuard::Outcome::Gone) {
        Zmiana = 1;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany członek OSP został usunięty z bazy"));
        return false;
    }
    if (outcome == SaveGuard::Outcome::Declined) {
        Zmiana = 1;
        return false;
    }

    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Członkowie OSP"),
                     isNewMember ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     c.Nazwisko + QLatin1Char(' ') + c.Imie);
    if (isNewMember) {
        if (c.ch_funkcja == 1) {
            const QString name = c.Nazwisko + QLatin1Char(' ') + c.Imie;
            if (!state().Lista_dowodcow.contains(name))
                state().Lista_dowodcow.append(name);
        }
        const QString town = c.Miasto.trimmed();
        if (!town.isEmpty() && !containsIgnoringCase(state().Lista_miast, town))
            state().Lista_miast.append(town);
        ui->flaga->setText(QStringLiteral("1"));
        ui->id->setText(QString::number(c.id));
    }
    writeListRow(c, isNewMember);
    Zmiana = 0;
    if (closeAfterSave)
        accept();
    return true;
}

// The text fields of the member page and the columns they fill.
QList<std::pair<QString, QWidget*>> TF_Nowy_czlonek::textFields() const
{
    return {{QStringLiteral("Nazwisko"), ui->nazwisko},
            {QStringLiteral("Imie"), ui->Imie},
            {QStringLiteral("Imie2"), ui->Imie2},
            {QStringLiteral("Imie_ojca"), ui->imie_ojca},
            {QStringLiteral("Rodzaj"), ui->cmb_rodzaj},
            {QStringLiteral("Grupa"), ui->cmb_grupa},
            {QStringLiteral("Miejsce_urodzenia"), ui->miejsce_urodzenia},
            {QStringLiteral("PESEL"), ui->PESEL},
            {QStringLiteral("NIP"), ui->NIP},
            {QStringLiteral("Seria_dowod_od"), ui->seria_dowod},
            {QStringLiteral("Adres"), ui->adres},
            {QStringLiteral("Miasto"), ui->miasto},
            {QStringLiteral("Kod"), ui->kod},
            {QStringLiteral("tel_kom"), ui->tel_kom},
            {QStringLiteral("tel_stac"), ui->tel_stac},
            {QStringLiteral("e_mail"), ui->e_mail},
            {QStringLiteral("Funkcja"), ui->funkcja},
            {QStringLiteral("Uwagi"), ui->Uwagi},
            {QStringLiteral("Prawo_jazdy"), ui->prawo_jazdy},
            {QStringLiteral("Nr_zaswiadczenia"), ui->nr_zaswiadczenia},
            {QStringLiteral("Konto_bankowe"), ui->Konto_bankowe},
            {QStringLiteral("Nr_Legitymacji"), ui->nr_legitymacji}};
}

QWidget* TF_Nowy_czlonek::fieldOf(const QString& column) const
{
    for (const auto& [name, field] : textFields()) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

// A column as the user knows it: the caption of its field, without the required mark.
QString TF_Nowy_czlonek::fieldName(const QString& column) const
{
    QWidget* field = fieldOf(column);
    const QLabel* label = field ? labelFor(field) : nullptr;
    return label ? label->text().remove(QLatin1Char('*')).remove(QLatin1Char(':')).trimmed() : column;
}

void TF_Nowy_czlonek::refuseTooLong(const QString& column)
{
    showTab(0);
    QWidget* field = fieldOf(column);
    const std::pair<QAbstractButton*, QWidget*> panels[] = {
        {ui->Ukryj1, ui->Zawartosc1}, {ui->ukryj2, ui->Zawartosc2}, {ui->ukryj3, ui->Zawartosc3}};
    for (const auto& [fold, content] : panels) {
        if (field && content->isAncestorOf(field))
            unfold(fold);
    }
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Za długi tekst"),
                        QStringLiteral("Pole \"") + fieldName(column) +
                            QStringLiteral("\" może zawierać najwyżej ") +
                            QString::number(MemberStore::width(column)) + QStringLiteral(" znaków."));
    if (field)
        field->setFocus();
}

// A text the database refused is told by its field; any other failure in the program's words.
QString TF_Nowy_czlonek::refusal(const DbError& e) const
{
    const QString column = SaveGuard::refusedColumn(e);
    if (column.isEmpty())
        return describeDbError(e);
    const QString field = QLatin1Char('"') + fieldName(column) + QLatin1Char('"');
    if (e.code() == QLatin1String("1406"))
        return QStringLiteral("Tekst w polu ") + field + QStringLiteral(" jest za długi dla bazy danych.");
    return QStringLiteral("Baza danych nie przyjęła tekstu z pola ") + field +
           QStringLiteral(": jest za długi albo zawiera znaki, których baza nie obsługuje.");
}

// The members list follows the save without a reload. An edited member's row is found by its index,
// checked against the id in case the list changed meanwhile. A new member is appended to the list as
// it stands.
void TF_Nowy_czlonek::writeListRow(const Czlonek& c, bool isNewMember)
{
    MembersPage* page = Shell::get() ? Shell::get()->page<MembersPage>() : nullptr;
    if (!page)
        return;
    ListModel* list = page->list()->listModel();
    if (isNewMember) {
        // An empty list too: a unit's first member must appear. Later saves in the same opening
        // keep his row up to date.
        ui->item->setText(QString::number(MemberRow::append(list, c)));
        return;
    }
    bool ok = false;
    const int index = ui->item->text().trimmed().toInt(&ok);
    if (!ok || index < 0)
        return;
    const int row = list->rowOfId(c.id, index);
    if (row >= 0)
        MemberRow::write(list, row, c);
}

// --- field aids --------------------------------------------------------------------------------------

void TF_Nowy_czlonek::fieldEntered(QWidget* field)
{
    if (QLabel* l = labelFor(field))
        setColour(l, QPalette::WindowText, Blue);
    if (field == ui->cmb_rodzaj || field == ui->cmb_grupa)
        setColour(field, QPalette::Base, windowColour());
    else if (field == ui->Uwagi)
        setColour(field, QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    else if (qobject_cast<QLineEdit*>(field))
        setColour(field, QPalette::Base, FocusYellow);
}

void TF_Nowy_czlonek::restoreColours(QWidget* field)
{
    if (QLabel* l = labelFor(field))
        setColour(l, QPalette::WindowText, Black);
    if (field == ui->PESEL || field == ui->NIP || field == ui->kod || field == ui->Konto_bankowe ||
        field == ui->cmb_rodzaj || field == ui->cmb_grupa || field == ui->Uwagi)
        setColour(field, QPalette::Base, windowColour());
    else if (qobject_cast<QLineEdit*>(field))
        setColour(field, QPalette::Base, White);
}

void TF_Nowy_czlonek::fieldLeft(QWidget* field)
{
    if (field == ui->PESEL)
        PESELExit();
    else if (field == ui->NIP)
        NIPExit();
    else if (field == ui->kod)
        kodExit();
    else {
        if (field == ui->Data_urodzenia)
            Data_urodzeniaExit();
        else if (field == ui->Data_slozby)
            Data_slozbyExit();
        restoreColours(field);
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
                            QStringLiteral("Wpisano błędny Numer PESEL!") + format::CRLF +
                                QStringLiteral("Wpisz poprawny PESEL lub pozostaw pole puste"));
        QTimer::singleShot(0, ui->PESEL, [this] { ui->PESEL->setFocus(Qt::OtherFocusReason); });
        return;
    }
    restoreColours(ui->PESEL);
}

void TF_Nowy_czlonek::NIPExit()
{
    const QString nip = ui->NIP->displayText().trimmed();
    if (nip.size() == 13) {
        if (W_NIP(QString(nip).remove(QLatin1Char('-'))) == 0) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędny NIP"),
                                QStringLiteral("Wpisano błędny Numer NIP!") + format::CRLF +
                                    QStringLiteral("Wpisz poprawny NIP lub pozostaw pole puste"));
            QTimer::singleShot(0, ui->NIP, [this] { ui->NIP->setFocus(Qt::OtherFocusReason); });
            return;
        }
    } else {
        ui->NIP->setText(QString());
    }
    restoreColours(ui->NIP);
}

void TF_Nowy_czlonek::kodExit()
{
    if (state().Podpowiadaj_miasto == 1 && ui->kod->displayText() != format::PostalCodeBlank &&
        ui->miasto->text().trimmed().isEmpty()) {
        BusyCursor busy;
        ui->miasto->setText(Miasto_dla_kodu(ui->kod->displayText().trimmed()));
    }
    restoreColours(ui->kod);
}

// --- countdowns and reminder panels ------------------------------------------------------------------

void TF_Nowy_czlonek::setCountdown(QLabel* label, const QDate& date, const QString& expiredHead,
                                   const QString& pendingHead)
{
    const expiry::Countdown o = expiry::countdown(date, QDate::currentDate(), expiredHead, pendingHead);
    setColour(label, QPalette::WindowText, o.expired ? Red : Navy);
    setBold(label, false);
    label->setText(o.text);
}

void TF_Nowy_czlonek::clearCountdown(QLabel* label, const QColor& colour)
{
    setColour(label, QPalette::WindowText, colour);
    setBold(label, false);
    label->clear();
}

void TF_Nowy_czlonek::countdownsOnActivation()
{
    if (!remindersOn()) {
        ui->et_lekarskie->clear();
        ui->et_psycholog->clear();
        return;
    }
    const QDate today = QDate::currentDate();
    const expiry::Countdown u =
        expiry::countdown(ui->D_uprawnienia->date(), today, QStringLiteral("Wygasłe uprawnienie [-"),
                          QStringLiteral("Uprawnienie wygasa za: "));
    if (u.expired || ui->uprawnienia->state() != ReminderPanel::State::Off) {
        setColour(ui->et_uprawnienia_za, QPalette::WindowText, u.expired ? Red : Navy);
        setBold(ui->et_uprawnienia_za, false);
        ui->et_uprawnienia_za->setText(u.text);
    }
    setCountdown(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                 QStringLiteral("Wygasłe Bad. Lekarskie [-"), QStringLiteral("Bad. Lekarskie za: "));
    setCountdown(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                 QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                 QStringLiteral("Bad. Psychologiczne za: "));
    if (ui->Panel_bad_lekarskie->state() == ReminderPanel::State::Off)
        ui->et_lekarskie->clear();
    if (ui->Panel_bad_psycholog->state() == ReminderPanel::State::Off)
        ui->et_psycholog->clear();
}

void TF_Nowy_czlonek::Data_bad_lekarskieChange()
{
    if (m_filling)
        return;
    markChanged();
    if (remindersOn())
        setCountdown(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                     QStringLiteral("Wygasłe Bad. lekarskie [-"), QStringLiteral("Bad. lekarskie za: "));
}

void TF_Nowy_czlonek::Data_bad_psychologChange()
{
    if (m_filling)
        return;
    markChanged();
    setCountdown(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                 QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                 QStringLiteral("Bad. Psychologiczne za: "));
}

void TF_Nowy_czlonek::D_uprawnieniaChange()
{
    if (m_filling)
        return;
    markChanged();
    if (remindersOn())
        setCountdown(ui->et_uprawnienia_za, ui->D_uprawnienia->date(),
                     QStringLiteral("Wygasłe uprawnienia [-"), QStringLiteral("Uprawnienia wygasną za: "));
}

void TF_Nowy_czlonek::Panel_bad_lekarskieClick(ReminderPanel* panel)
{
    if (panel->state() == ReminderPanel::State::Unavailable) {
        if (offerReminderSettings(this))
            FormActivate(false);
        return;
    }
    Zmiana = 1;
    const bool medical = panel == ui->Panel_bad_lekarskie;
    QLabel* label = medical                            ? ui->et_lekarskie
                    : panel == ui->Panel_bad_psycholog ? ui->et_psycholog
                                                       : ui->et_uprawnienia_za;
    if (panel->state() == ReminderPanel::State::Off) {
        panel->setState(ReminderPanel::State::On, true);
        if (panel == ui->uprawnienia)
            D_uprawnieniaChange();
        else if (medical)
            Data_bad_lekarskieChange();
        else
            Data_bad_psychologChange();
    } else {
        panel->setState(ReminderPanel::State::Off, true);
        clearCountdown(label, Grey);
    }
}

void TF_Nowy_czlonek::uprawnieniaClick()
{
    Panel_bad_lekarskieClick(ui->uprawnienia);
}

void TF_Nowy_czlonek::refreshVisibility()
{
    ui->Data_konca_sluzby->setVisible(ui->ch_koniec_sluzby->isChecked());
    ui->grupa_prawo_jazdy->setVisible(ui->ch_prawo_jazdy->isChecked());
    setBold(ui->ch_prawo_jazdy, ui->ch_prawo_jazdy->isChecked());
    setBold(ui->ch_funkcja, ui->ch_funkcja->isChecked());
}

void TF_Nowy_czlonek::ch_koniec_sluzbyClick()
{
    markChanged();
    refreshVisibility();
}

void TF_Nowy_czlonek::ch_prawo_jazdyClick()
{
    markChanged();
    refreshVisibility();
    if (ui->ch_prawo_jazdy->isChecked() && isVisible() && !m_filling)
        ui->nr_zaswiadczenia->setFocus();
}

void TF_Nowy_czlonek::ch_funkcjaClick()
{
    markChanged();
    refreshVisibility();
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

void TF_Nowy_czlonek::togglePanel(QAbstractButton* button, QWidget* content)
{
    const bool fold = button->text() == QLatin1String("X");
    content->setVisible(!fold);
    button->setText(fold ? QStringLiteral("O") : QStringLiteral("X"));
    button->setToolTip(fold ? ShowPanel : HidePanel);
    button->setAccessibleName(button->toolTip());
}

void TF_Nowy_czlonek::unfold(QAbstractButton* button)
{
    if (button->text() == QLatin1String("O"))
        button->click();
}

void TF_Nowy_czlonek::Ukryj1Click()
{
    togglePanel(ui->Ukryj1, ui->Zawartosc1);
}

void TF_Nowy_czlonek::ukryj2Click()
{
    togglePanel(ui->ukryj2, ui->Zawartosc2);
}

void TF_Nowy_czlonek::ukryj3Click()
{
    togglePanel(ui->ukryj3, ui->Zawartosc3);
}

// --- events ------------------------------------------------------------------------------------------

bool TF_Nowy_czlonek::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            fieldEntered(w);
        break;
    case QEvent::FocusOut: {
        // Leaving the window for another one (a message box, a popup) is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fieldLeft(w);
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
        } else if (w == ui->et_poczta) {
            setBold(w, w->font().bold(), true);
        } else if (w == ui->Panel_bad_lekarskie || w == ui->Panel_bad_psycholog) {
            QWidget* other = w == ui->Panel_bad_lekarskie ? ui->Panel_bad_psycholog : ui->Panel_bad_lekarskie;
            setBold(w, true, true);
            setBold(other, true);
        }
        break;
    case QEvent::Leave:
        if (w == ui->et_mail2) {
            setColour(ui->et_mail2, QPalette::WindowText, Blue);
        } else if (w == ui->et_poczta) {
            setBold(w, w->font().bold(), false);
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
