#include "FuelWindow.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Nowy_sprzet.h"
#include "FuelNumbers.h"
#include "Helpers.h"
#include "PageList.h"
#include "Records.h"
#include "Rights.h"
#include "SettlementEditor.h"
#include "Shell.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_FuelWindow.h"

#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>

using namespace colours;

namespace {

TF_Tankowania_sp* g_current = nullptr;

const QString FuellingLog = QStringLiteral("Sprzęt - Tankowanie");
const QString SettlementLog = QStringLiteral("Sprzęt - Rozliczenie paliwa");
const QString BadDataCaption = QStringLiteral("Błędne dane...");
const QString NoticeCaption = QStringLiteral("Komunikat...");
const QString MissingNormCaption = QStringLiteral("Wpisz dane...");
const QString DatesCaption = QStringLiteral("Błędne parametry dat...");
const QString DatesReversed = QStringLiteral("Data początkowa jest większa niż data końcowa!");

const QStringList PayerTexts{QStringLiteral("Nie dotyczy"), QStringLiteral("Gmina"), QStringLiteral("OSP")};

QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

// A stored date as the lists show it: year first, or as stored when it is no date.
QString listDate(const QString& stored)
{
    const QString t = Konwertuj_date(stored.trimmed());
    return t.isEmpty() ? stored.trimmed() : t;
}

QString orNoData(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fuel::NoData : t;
}

// A write of fuel records: a locked module and a read-only user are refused like a missing right.
bool mayWrite(int flag)
{
    const WorkingState& s = state();
    if (s.Sp_LOCK != 0 || s.Sp_RO != 0 || flag == 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return false;
    }
    return true;
}

QString wrongNumber(const QString& field)
{
    return QStringLiteral("Wpisano błędną nienumeryczną warość w polu [") + field + QLatin1Char(']');
}

} // namespace

TF_Tankowania_sp* currentFuelWindow()
{
    return g_current;
}

TF_Tankowania_sp::TF_Tankowania_sp(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Tankowania_sp>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    g_current = this;

    // FormCreate
    const QDate today = QDate::currentDate();
    ui->et_stan_paliwa->setText(QStringLiteral("Stan paliwa na ") + dateText(today) + QLatin1Char(':'));
    ui->PC1->setCurrentIndex(StartPage);
    for (QDateEdit* d : {ui->D1, ui->D2, ui->DH1, ui->DH2, ui->Data_n, ui->D_tankowanie})
        d->setDate(today);
    ui->cmb->setCurrentIndex(0);
    ui->cmb_srodki->setCurrentIndex(0);
    cmbChange(0);
    ui->cmb_czlonek->lineEdit()->setMaxLength(60);
    for (QLabel* title : {ui->Panel4, ui->Panel7, ui->Panel10, ui->Panel_nowe_roz}) {
        setColour(title, QPalette::WindowText, Navy);
        setBold(title, true);
    }
    setBold(ui->et_opcje, true);
    // What the window computes or reads is shown on grey: it cannot be typed over.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e->isReadOnly())
            setColour(e, QPalette::Base, ReadOnlyGrey);
    }

    ui->Lista_h->setColumnCount(7);
    ui->Lista_h->setHeaderLabels({QStringLiteral("id"), QStringLiteral("Data"), QStringLiteral("Ilość"),
                                  QStringLiteral("Stan licznika"), QStringLiteral("Faktura"),
                                  QStringLiteral("Paliwo pobrał(a)"), QStringLiteral("Środki...")});
    const QList<int> historyWidths{0, 80, 90, 0, 90, 270, 100};
    for (int c = 0; c < historyWidths.size(); ++c) {
        ui->Lista_h->setColumnWidth(c, historyWidths.at(c));
        ui->Lista_h->setColumnHidden(c, historyWidths.at(c) == 0);
    }
    ui->Lista_h->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    ui->Lista_h->headerItem()->setTextAlignment(6, Qt::AlignCenter);
    ListView::attach(ui->Lista_h, &m_historySort);
    ListView::attach(ui->Lista_roz, &m_settlementSort);
    ui->Lista_h->addAction(ui->Usupozycj1);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    ui->Lista_roz->addActions({ui->edytuj_rozliczenie, separator, ui->usun_rozliczenie});

    // The option panels drive the pages through the hidden radio group and "Dalej".
    const auto option = [this](QLabel* panel, QRadioButton* radio) {
        new ClickFilter(panel, [this, radio] {
            radio->setChecked(true);
            ui->Dalej->click();
        });
        panel->installEventFilter(this);
    };
    option(ui->P_T, ui->r_t);
    option(ui->P_r, ui->r_r);
    option(ui->P_H, ui->r_h);
    option(ui->P_N, ui->r_n);
    ui->Panel_opcje->installEventFilter(this);
    connect(ui->Dalej, &QPushButton::clicked, this, [this] {
        if (ui->r_t->isChecked())
            P_TClick();
        else if (ui->r_r->isChecked())
            P_rClick();
        else if (ui->r_h->isChecked())
            P_HClick();
        else if (ui->r_n->isChecked())
            P_NClick();
    });

    // Norm fields: focus colours, tidied on leaving, an edit marks the norms changed.
    for (QLineEdit* e :
         {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this] {
            m_changed = true;
            ui->Zapisz->setEnabled(true);
        });
    }
    for (QLineEdit* e : {ui->tan1, ui->tan2, ui->tan3, ui->tan4})
        e->installEventFilter(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->D1, ui->D2, ui->DH1, ui->DH2, ui->Lista_h, ui->Lista_roz})
        w->installEventFilter(this);
    connect(ui->stan_paliwa, &QLineEdit::textChanged, ui->stary_stan_paliwa, &QLineEdit::setText);
    // The history dates and the report dates follow each other.
    connect(ui->DH1, &QDateEdit::dateChanged, ui->D1, &QDateEdit::setDate);
    connect(ui->D1, &QDateEdit::dateChanged, ui->DH1, &QDateEdit::setDate);
    connect(ui->DH2, &QDateEdit::dateChanged, ui->D2, &QDateEdit::setDate);
    connect(ui->D2, &QDateEdit::dateChanged, ui->DH2, &QDateEdit::setDate);

    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Tankowania_sp::ZapiszClick);
    for (QPushButton* b : {ui->Anuluj, ui->Anuluj_tan, ui->Button3, ui->Button5, ui->Button7})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {ui->Cofnij, ui->Button1, ui->Button4, ui->Button6})
        connect(b, &QPushButton::clicked, this, &TF_Tankowania_sp::CofnijClick);
    connect(ui->Zapisz_tan, &QPushButton::clicked, this, &TF_Tankowania_sp::Zapisz_tanClick);
    connect(ui->ilosc, &QLineEdit::returnPressed, this, &TF_Tankowania_sp::Zapisz_tanClick);
    connect(ui->ob_stan_licznika, &QLineEdit::returnPressed, this, &TF_Tankowania_sp::Zapisz_tanClick);
    connect(ui->odswierz, &QToolButton::clicked, this, &TF_Tankowania_sp::odswierzClick);
    connect(ui->Szukaj_h, &QPushButton::clicked, this, &TF_Tankowania_sp::Szukaj_hClick);
    connect(ui->Usupozycj1, &QAction::triggered, this, &TF_Tankowania_sp::Usupozycj1Click);
    connect(ui->Drukuj_H, &QPushButton::clicked, this, &TF_Tankowania_sp::Drukuj_HClick);
    connect(ui->export_rap, &QPushButton::clicked, this, &TF_Tankowania_sp::Drukuj_HClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Tankowania_sp::pomocClick);
    connect(ui->Zapisz_tankowanie, &QPushButton::clicked, this, &TF_Tankowania_sp::Zapisz_tankowanieClick);
    connect(ui->cmb, &QComboBox::currentIndexChanged, this, &TF_Tankowania_sp::cmbChange);
    connect(ui->szukaj_rozliczen, &QPushButton::clicked, this, &TF_Tankowania_sp::szukaj_rozliczenClick);
    connect(ui->Szukaj_r, &QPushButton::clicked, this, &TF_Tankowania_sp::Szukaj_rClick);
    connect(ui->usun_rozliczenie, &QAction::triggered, this, &TF_Tankowania_sp::usun_rozliczenieClick);
    connect(ui->edytuj_rozliczenie, &QAction::triggered, this, &TF_Tankowania_sp::edytuj_rozliczenieClick);
    connect(ui->Lista_roz, &QTreeWidget::itemDoubleClicked, this, &TF_Tankowania_sp::edytuj_rozliczenieClick);

    // Keys: Esc closes the start page and goes back from any other; F1 is the help.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        if (ui->PC1->currentIndex() == StartPage)
            reject();
        else
            CofnijClick();
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TF_Tankowania_sp::pomocClick);
}

TF_Tankowania_sp::~TF_Tankowania_sp()
{
    if (g_current == this)
        g_current = nullptr;
}

// --- preparation ------------------------------------------------------------------------------

std::unique_ptr<TF_Tankowania_sp> Wczytaj_normy(QWidget* owner, const FuelItem& item)
{
    BusyCursor busy;
    auto window = std::make_unique<TF_Tankowania_sp>(owner);
    window->prepare(item);
    if (auto* editor = qobject_cast<TF_Nowy_sprzet*>(owner))
        window->catalogueFromEditor(editor);
    return window;
}

void TF_Tankowania_sp::prepare(const FuelItem& item)
{
    const QString nip = state().NIP_ID;
    const FuelNorms n = fuel_store::norms(nip, item.id, item.kind);
    const FuelBalance b = fuel_store::balance(nip, item.id);

    m_item = item;
    ui->cmb_typ->setCurrentIndex(item.kind >= 0 && item.kind <= 2 ? item.kind : 2);
    ui->id->setText(QString::number(item.id));
    ui->typ->setText(QString::number(item.kind));
    setWindowTitle(QStringLiteral("Zużycie paliwa dla: ") + itemCaption());
    ui->Panel2->setTitle(QStringLiteral("Ustawienia rozruchów, zużycia paliwa dla: ") + itemCaption());
    ui->norma->setText(item.norm100.trimmed());
    ui->nazwa_sprzetu->setText(item.name);
    ui->model->setText(item.model);
    ui->nr_rej->setText(item.registration);
    // Norms of a read-only user are shown, never saved.
    const bool readOnly = state().Sp_RO != 0 || state().Sp_LOCK != 0;
    for (QLineEdit* e :
         {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju}) {
        e->setReadOnly(readOnly);
        setColour(e, QPalette::Base, readOnly ? ReadOnlyGrey : White);
    }
    layOutKind();
    fillNorms(n);
    fillBalance(b);
}

namespace {

void showFuelWindow(QWidget* owner, const FuelItem& item, const std::optional<road_card::Numbers>& listRow)
{
    std::unique_ptr<TF_Tankowania_sp> window;
    try {
        window = Wczytaj_normy(owner, item);
    } catch (const DbError& e) {
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Błąd zapytania..."),
            QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + describeDbError(e), 2);
        return;
    }
    if (listRow)
        window->catalogueFromListRow(*listRow);
    window->exec();
}

// The numbers of the equipment list's selected row, when that row is the item's.
std::optional<road_card::Numbers> selectedListRow(int itemId)
{
    const Shell* shell = Shell::get();
    const EquipmentPage* page = shell ? shell->page<EquipmentPage>() : nullptr;
    if (!page)
        return std::nullopt;
    const PageList* list = page->list();
    const int row = list->selectedRow();
    if (row < 0 || list->rowId(row) != itemId)
        return std::nullopt;
    return road_card::Numbers{list->text(row, EquipmentRow::Inventory).toString(),
                              list->text(row, EquipmentRow::Registration).toString(),
                              list->text(row, EquipmentRow::DeviceNumber).toString()};
}

} // namespace

void openFuelWindow(QWidget* owner, const FuelItem& item)
{
    showFuelWindow(owner, item, std::nullopt);
}

void openFuelWindow(QWidget* owner, int itemId)
{
    std::optional<FuelItem> item;
    try {
        BusyCursor busy;
        item = fuel_store::item(state().NIP_ID, itemId);
    } catch (const DbError& e) {
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Błąd zapytania..."),
            QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + describeDbError(e), 2);
        return;
    }
    if (!item) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu.") + format::CRLF +
                                     QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
        return;
    }
    showFuelWindow(owner, *item, selectedListRow(itemId));
}

void TF_Tankowania_sp::catalogueFromEditor(TF_Nowy_sprzet* editor)
{
    m_editor = editor;
    m_listRow.reset();
}

void TF_Tankowania_sp::catalogueFromListRow(const road_card::Numbers& row)
{
    m_editor = nullptr;
    m_listRow = row;
}

bool TF_Tankowania_sp::isVehicle() const
{
    return ui->typ->text() == QLatin1String("0");
}

QString TF_Tankowania_sp::itemCaption() const
{
    return QLatin1Char('[') + m_item.name + QStringLiteral(" - ") + m_item.model + QLatin1Char(']');
}

QString TF_Tankowania_sp::logName() const
{
    return m_item.model.trimmed().isEmpty() ? m_item.name : m_item.name + QLatin1Char('-') + m_item.model;
}

SettlementNorms TF_Tankowania_sp::norms() const
{
    SettlementNorms n;
    n.vehicle = isVehicle();
    n.per100 = ui->norma->text();
    n.start = ui->Rozruch->text();
    n.perHour = n.vehicle ? ui->urzadzenie_specjalne->text() : ui->czas_pacy_sprzetu->text();
    n.standby = ui->Praca_na_postoju->text();
    return n;
}

void TF_Tankowania_sp::layOutKind()
{
    const bool vehicle = ui->cmb_typ->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->norma, ui->et_norma, ui->urzadzenie_specjalne,
                                                      ui->et_urzadzenie})
        w->setVisible(vehicle);
    ui->czas_pacy_sprzetu->setVisible(!vehicle);
    ui->et_czas_pracy->setVisible(!vehicle);
    ui->Praca_na_postoju->setVisible(true);
}

void TF_Tankowania_sp::fillNorms(const FuelNorms& n)
{
    ui->Rozruch->setText(n.start.trimmed());
    if (isVehicle())
        ui->urzadzenie_specjalne->setText(n.perHour.trimmed());
    else
        ui->czas_pacy_sprzetu->setText(n.perHour.trimmed());
    ui->Praca_na_postoju->setText(n.standby.trimmed());
}

void TF_Tankowania_sp::fillBalance(const FuelBalance& b)
{
    if (!b.last) {
        // Without a fuelling the state is not shown, whatever was settled.
        for (QLineEdit* e : {ui->ost_tankowanie, ui->stan_paliwa, ui->tankowal, ui->stan_licznika})
            e->setText(fuel::NoData);
        return;
    }
    ui->ost_tankowanie->setText(b.last->date);
    ui->stan_paliwa->setText(format::number(fuel::fuelState(b.fuelled, b.settled), fuel::StatePattern));
    ui->tankowal->setText(orNoData(b.last->who));
    ui->stan_licznika->setText(orNoData(b.last->meter));
}

void TF_Tankowania_sp::Odswierz_tankowanie()
{
    const QString nip = state().NIP_ID;
    const FuelNorms n = fuel_store::norms(nip, m_item.id, m_item.kind);
    const FuelBalance b = fuel_store::balance(nip, m_item.id);
    layOutKind();
    fillNorms(n);
    fillBalance(b);
}

void TF_Tankowania_sp::showDbError(const DbError& e)
{
    Dialogs::Okno_Komunikatu(
        QStringLiteral("Błąd zapytania..."),
        QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + describeDbError(e), 2);
}

// --- window -----------------------------------------------------------------------------------

void TF_Tankowania_sp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TF_Tankowania_sp::FormActivate()
{
    m_changed = false;
    ui->Zapisz->setEnabled(false);
    ui->Panel10->setText(QStringLiteral("Historia tankowania dla: ") + itemCaption());
    const bool header = !state().nazwa.trimmed().isEmpty() && !state().adres.trimmed().isEmpty();
    ui->ch1->setEnabled(header);
    ui->ch1->setChecked(header);
}

void TF_Tankowania_sp::done(int r)
{
    ui->Zapisz->setEnabled(false);
    QDialog::done(r);
}

bool TF_Tankowania_sp::eventFilter(QObject* watched, QEvent* e)
{
    // Hovering the options on the start page shows which one a click opens.
    if (e->type() == QEvent::Enter && ui->PC1->currentIndex() == StartPage) {
        if (watched == ui->Panel_opcje)
            boldOption(nullptr);
        for (QLabel* o : {ui->P_T, ui->P_r, ui->P_H, ui->P_N}) {
            if (watched == o)
                boldOption(o);
        }
    }
    if (auto* field = qobject_cast<QLineEdit*>(watched)) {
        const bool norm = field == ui->Rozruch || field == ui->urzadzenie_specjalne ||
                          field == ui->czas_pacy_sprzetu || field == ui->Praca_na_postoju;
        const int input = field == ui->tan1   ? 1
                          : field == ui->tan2 ? 2
                          : field == ui->tan3 ? 3
                          : field == ui->tan4 ? 4
                                              : 0;
        const bool in = e->type() == QEvent::FocusIn;
        if ((in || e->type() == QEvent::FocusOut) && (norm || input != 0) && !field->isReadOnly()) {
            QLabel* label = nullptr;
            for (QLabel* l : findChildren<QLabel*>()) {
                if (norm && l->buddy() == field)
                    label = l;
            }
            focusColours(field, label, in, White);
        }
        if (e->type() == QEvent::FocusOut && (norm || input != 0)) {
            // A message window or a menu taking the focus is no leaving of the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (norm)
                    normLeft(field);
                else
                    tanExit(input);
            }
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete && watched == ui->Lista_h) {
            Usupozycj1Click();
            return true;
        }
        if (key == Qt::Key_Delete && watched == ui->Lista_roz) {
            usun_rozliczenieClick();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->DH1 || watched == ui->DH2) {
                Szukaj_hClick();
                return true;
            }
            if (watched == ui->D1 || watched == ui->D2) {
                if (ui->cmb->currentIndex() == 0)
                    Szukaj_rClick();
                else
                    szukaj_rozliczenClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Tankowania_sp::boldOption(QLabel* option)
{
    for (QLabel* o : {ui->P_T, ui->P_r, ui->P_H, ui->P_N})
        setBold(o, o == option);
}

void TF_Tankowania_sp::showPage(PageIndex page, QLabel* option)
{
    ui->PC1->setCurrentIndex(page);
    boldOption(option);
}

void TF_Tankowania_sp::CofnijClick()
{
    showPage(StartPage, nullptr);
}

void TF_Tankowania_sp::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("tankowania.htm"), {QStringLiteral("0"), QStringLiteral("NIE")});
}

// --- norms ------------------------------------------------------------------------------------

void TF_Tankowania_sp::normLeft(QLineEdit* field)
{
    const QString t = fuel::tidied(field->text());
    if (t != field->text())
        field->setText(t);
}

bool TF_Tankowania_sp::checkNumber(QLineEdit* field, const QString& name, bool blankAllowed)
{
    const QString t = field->text().trimmed();
    if ((t.isEmpty() && blankAllowed) || fuel::figure(t))
        return true;
    Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption, wrongNumber(name));
    field->setFocus();
    return false;
}

void TF_Tankowania_sp::ZapiszClick()
{
    // The button takes the focus from the field being typed in, as a click does.
    for (QLineEdit* e : {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju})
        normLeft(e);
    if (!checkNumber(ui->Rozruch, QStringLiteral("Rozruch"), false))
        return;
    if (isVehicle() ? !checkNumber(ui->urzadzenie_specjalne, QStringLiteral("Urządzenie specjalne"), false)
                    : !checkNumber(ui->czas_pacy_sprzetu, QStringLiteral("Zużycie paliwa sprzętu"), false))
        return;
    if (!checkNumber(ui->Praca_na_postoju, QStringLiteral("Praca na postoju"), true))
        return;
    if (!m_changed)
        return;
    if (!mayWrite(state().Sp_Edt))
        return;
    if (ui->Praca_na_postoju->text().trimmed().isEmpty())
        ui->Praca_na_postoju->setText(QStringLiteral("0"));
    FuelNorms n;
    n.start = ui->Rozruch->text().trimmed();
    n.perHour = (isVehicle() ? ui->urzadzenie_specjalne : ui->czas_pacy_sprzetu)->text().trimmed();
    n.standby = ui->Praca_na_postoju->text().trimmed();
    try {
        BusyCursor busy;
        fuel_store::saveNorms(state().NIP_ID, m_item.id, m_item.kind, n);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    Dialogs::messageBox(this, QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano zmiany z powodzeniem"));
    ui->Zapisz->setEnabled(false);
    m_changed = false;
    ui->Anuluj->setFocus();
}

// --- fuellings --------------------------------------------------------------------------------

void TF_Tankowania_sp::P_TClick()
{
    if (!mayWrite(state().Sp_Add))
        return;
    const QString meter = ui->stan_licznika->text().trimmed();
    if (meter != fuel::NoData)
        ui->ob_stan_licznika->setText(meter);
    if (ui->cmb_czlonek->count() == 0)
        odswierzClick();
    ui->Panel4->setText(QStringLiteral("Tankowanie dla: ") + itemCaption());
    if (ui->cmb_czlonek->count() == 0) {
        const QString typed = ui->cmb_czlonek->currentText();
        ui->cmb_czlonek->addItems(state().Lista_dowodcow);
        ui->cmb_czlonek->setEditText(typed);
    }
    const QString fuel = ui->stan_paliwa->text().trimmed();
    ui->aktualny_stan->setText(fuel == fuel::NoData ? QStringLiteral("0,00") : fuel);
    showPage(FuellingPage, ui->P_T);
    ui->faktura->setFocus();
}

void TF_Tankowania_sp::odswierzClick()
{
    QStringList names;
    try {
        BusyCursor busy;
        names = fuel_store::memberNames(state().NIP_ID);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    const QString typed = ui->cmb_czlonek->currentText();
    ui->cmb_czlonek->clear();
    ui->cmb_czlonek->addItems(names);
    ui->cmb_czlonek->setEditText(typed);
}

bool TF_Tankowania_sp::Jest_Data_pozniej()
{
    return fuel_store::laterFuellings(state().NIP_ID, m_item.id, dateText(ui->D_tankowanie->date())) > 0;
}

void TF_Tankowania_sp::Zapisz_tanClick()
{
    if (!mayWrite(state().Sp_Add))
        return;
    // Only fuel taken in is a fuelling: a quantity of zero or below would be stored as one.
    const std::optional<double> litres = fuel::quantity(ui->ilosc->text());
    if (!litres) {
        Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption,
                            wrongNumber(QStringLiteral("Zatankowano ilość")));
        ui->ilosc->setFocus();
        return;
    }
    try {
        BusyCursor busy;
        if (Jest_Data_pozniej()) {
            Dialogs::messageBox(
                this, QMessageBox::Critical, QStringLiteral("Odmowa zapisu..."),
                QStringList{QStringLiteral("Uwaga!"), QStringLiteral("Nie można dodać nowego tankowania."),
                            QStringLiteral("Dokonano już tankowania paliwa w późniejszym terminie."),
                            QStringLiteral("Upewnij się, że data tankowania jest prawidłowa lub usuń "
                                           "tankowania, które wystąpiły po wprowadzanej dacie")}
                    .join(format::CRLF));
            return;
        }
        ui->ilosc->setText(ui->ilosc->text().remove(QLatin1Char(' ')).trimmed());
        ui->aktualny_stan->setText(ui->aktualny_stan->text().remove(QLatin1Char(' ')).trimmed());
        Fuelling f;
        f.itemId = m_item.id;
        f.date = dateText(ui->D_tankowanie->date());
        f.invoice = ui->faktura->text();
        f.who = ui->cmb_czlonek->currentText();
        f.litres = *litres;
        f.year = state().Rok_roboczy;
        f.payer = ui->r_gmina->isChecked() ? 1 : ui->r_osp->isChecked() ? 2 : 0;
        f.meter = ui->ob_stan_licznika->text().trimmed();
        fuel_store::addFuelling(state().NIP_ID, f);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(FuellingLog, QStringLiteral("ADD"),
                     logName() + QStringLiteral(". Ilość: ") + ui->ilosc->text() +
                         QStringLiteral(". Faktura: ") + ui->faktura->text() +
                         QStringLiteral(". Tankował(2): ") + ui->cmb_czlonek->currentText());
    try {
        Odswierz_tankowanie();
    } catch (const DbError& e) {
        showDbError(e);
    }
    Dialogs::messageBox(this, QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano nowe tankowanie sprzętu z powodzeniem"));
    ui->faktura->clear();
    ui->ilosc->clear();
    CofnijClick();
}

void TF_Tankowania_sp::P_HClick()
{
    showPage(HistoryPage, ui->P_H);
}

void TF_Tankowania_sp::Szukaj_hClick()
{
    const QString from = dateText(ui->DH1->date());
    const QString to = dateText(ui->DH2->date());
    if (from > to) {
        Dialogs::messageBox(this, QMessageBox::Warning, DatesCaption, DatesReversed);
        ui->DH1->setFocus();
        return;
    }
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    QList<Fuelling> rows;
    try {
        BusyCursor busy;
        rows = fuel_store::fuellings(state().NIP_ID, m_item.id, from, to, ui->cmb_srodki->currentIndex());
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    ui->pasek_h->setValue(0);
    ui->pasek_h->setMaximum(qMax(1, int(rows.size())));
    double sum = 0;
    {
        ListView::Filler fill(ui->Lista_h);
        for (const Fuelling& f : std::as_const(rows)) {
            const QString payer = !f.payer ? QStringLiteral("Brak danych") : PayerTexts.value(*f.payer);
            ListView::Item* row = fill.add({QString::number(f.id), listDate(f.date), fuel::plain(f.litres),
                                            f.meter.trimmed(), f.invoice.trimmed(), f.who.trimmed(), payer});
            row->setTextAlignment(2, Qt::AlignCenter);
            row->setTextAlignment(6, Qt::AlignCenter);
            sum += f.litres;
        }
    }
    ui->pasek_h->setValue(0);
    ui->StatusBar1->setText(QStringLiteral("W sumie paliwa: ") + format::number(sum, fuel::TotalPattern));
    ui->wpisy_h->setText(QStringLiteral("Wyszukano: [") + QString::number(rows.size()) + QLatin1Char(']'));
}

void TF_Tankowania_sp::Usupozycj1Click()
{
    if (!mayWrite(state().Sp_Del))
        return;
    QTreeWidgetItem* row = ui->Lista_h->currentItem();
    if (ui->PC1->currentIndex() != HistoryPage || !row)
        return;
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno chcesz usunąć zaznaczony wpis?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    ui->StatusBar1->clear();
    try {
        BusyCursor busy;
        fuel_store::deleteFuelling(state().NIP_ID, row->text(0).toInt());
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(FuellingLog, QStringLiteral("DEL"),
                     logName() + QStringLiteral(". Faktura: ") + row->text(4));
    delete row;
    ui->wpisy_h->setText(QStringLiteral("Wyszukano: [") + QString::number(ui->Lista_h->topLevelItemCount()) +
                         QLatin1Char(']'));
    try {
        Odswierz_tankowanie();
    } catch (const DbError& e) {
        showDbError(e);
    }
}

void TF_Tankowania_sp::Drukuj_HClick()
{
    const bool report = ui->PC1->currentIndex() == ReportPage;
    const QTreeWidget* list = report ? ui->Lista_roz : ui->Lista_h;
    if (list->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta"));
        return;
    }
    const QLabel* title = report ? ui->Panel7 : ui->Panel10;
    const QDateEdit* from = report ? ui->D1 : ui->DH1;
    const QDateEdit* to = report ? ui->D2 : ui->DH2;
    TF_Export::showFor(this, ListTable::of(list),
                       title->text() + QStringLiteral("  od: ") +
                           from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" do: ") +
                           to->date().toString(QStringLiteral("yyyy-MM-dd")));
}

// --- settlements ------------------------------------------------------------------------------

bool TF_Tankowania_sp::refusedNormBlank(bool equipmentStep)
{
    const auto missing = [this](QLineEdit* field, const QString& name) {
        if (!field->text().trimmed().isEmpty())
            return false;
        CofnijClick();
        Dialogs::messageBox(this, QMessageBox::Information, MissingNormCaption,
                            QStringLiteral("Pole: [") + name + QStringLiteral("] nie może być puste"));
        if (isVisible())
            field->setFocus();
        return true;
    };
    if (missing(ui->Rozruch, QStringLiteral("Rozruch")))
        return true;
    if (!equipmentStep)
        return missing(ui->urzadzenie_specjalne, QStringLiteral("Urządzenie specjalne"));
    return missing(ui->czas_pacy_sprzetu, QStringLiteral("Praca urządzenia sprecjalnego"));
}

void TF_Tankowania_sp::P_rClick()
{
    if (refusedNormBlank(!isVehicle()))
        return;
    BusyCursor busy;
    ui->Panel7->setText(QStringLiteral("Raport zużycia paliwa dla: ") + itemCaption());
    showPage(ReportPage, ui->P_r);
}

void TF_Tankowania_sp::clearSettlementInputs()
{
    for (QLineEdit* e :
         {ui->tan1, ui->tan2, ui->tan3, ui->tan4, ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4, ui->edt_calosc})
        e->clear();
}

void TF_Tankowania_sp::P_NClick()
{
    if (isVehicle() && refusedNormBlank(false))
        return;
    if (!mayWrite(state().Sp_Add))
        return;
    if (!isVehicle() && refusedNormBlank(true))
        return;
    clearSettlementInputs();
    const QString fuel = ui->stan_paliwa->text();
    ui->stary_stan_paliwa->setText(fuel.trimmed() == fuel::NoData ? QStringLiteral("0,00") : fuel);
    const bool vehicle = isVehicle();
    ui->et_tan2->setText(vehicle ? QStringLiteral("Czas pracy urządzeń specjalnych (min):")
                                 : QStringLiteral("Czas pracy (min):"));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->et_tan4, ui->tan4, ui->wtan4})
        w->setVisible(vehicle);
    ui->Panel_nowe_roz->setText(QStringLiteral("Nowe rozliczenie paliwa dla: ") + itemCaption());
    showPage(SettlementPage, ui->P_N);
    if (isVisible())
        ui->tan1->setFocus();
}

void TF_Tankowania_sp::setAmount(QLineEdit* amount, const QString& text, bool bad)
{
    amount->setText(text);
    setColour(amount, QPalette::Text, bad ? Red : Black);
}

// Prices one figure of the new settlement with its norm. False when the figure or its norm is no
// number; a bad norm is told when `tellBadNorm`.
bool TF_Tankowania_sp::computeAmount(int input, bool tellBadNorm)
{
    QLineEdit* const figures[] = {ui->tan1, ui->tan2, ui->tan3, ui->tan4};
    QLineEdit* const amounts[] = {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4};
    QLineEdit* figure = figures[input - 1];
    QLineEdit* amount = amounts[input - 1];
    const QString text = figure->text().trimmed();
    if (text.isEmpty() || (input == 4 && !isVehicle())) {
        amount->clear();
        return true;
    }
    const std::optional<double> value = fuel::figure(text);
    if (!value) {
        setAmount(amount, fuel::BadValue, true);
        return false;
    }
    QLineEdit* norm = nullptr;
    QString normName;
    int divisor = 60;
    switch (input) {
    case 1:
        norm = ui->Rozruch;
        normName = QStringLiteral("Rozruch");
        divisor = 1;
        break;
    case 2:
        norm = isVehicle() ? ui->urzadzenie_specjalne : ui->czas_pacy_sprzetu;
        normName =
            isVehicle() ? QStringLiteral("Urządzenie specjalne") : QStringLiteral("Zużycie paliwa sprzętu");
        break;
    case 3:
        norm = ui->Praca_na_postoju;
        normName = QStringLiteral("Praca na postoju");
        break;
    default:
        norm = ui->norma;
        normName = QStringLiteral("Norma zużycia paliwa");
        divisor = 100;
        break;
    }
    const std::optional<double> rate = fuel::figure(fuel::tidied(norm->text()));
    if (!rate) {
        amount->clear();
        if (tellBadNorm)
            Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption, wrongNumber(normName));
        return false;
    }
    setAmount(amount, format::number(fuel::litres(float(*rate), float(*value), divisor), fuel::AmountPattern),
              false);
    return true;
}

void TF_Tankowania_sp::tanExit(int input)
{
    QLineEdit* const figures[] = {ui->tan1, ui->tan2, ui->tan3, ui->tan4};
    QLineEdit* figure = figures[input - 1];
    const QString t = fuel::tidied(figure->text());
    if (t != figure->text())
        figure->setText(t);
    computeAmount(input, true);
    oblicz_wszystko();
}

void TF_Tankowania_sp::oblicz_wszystko()
{
    float sum = 0;
    for (QLineEdit* amount : {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4}) {
        if (const std::optional<double> v = fuel::shownValue(amount->text()))
            sum += float(*v);
    }
    const float left = float(fuel::shownValue(ui->stary_stan_paliwa->text()).value_or(0));
    const QString text = format::number(sum, fuel::AmountPattern);
    // The minus only marks a settlement using more than is left; the number stays the sum.
    if (left >= sum) {
        ui->edt_calosc->setText(text);
        setColour(ui->edt_calosc, QPalette::Text, Green);
    } else {
        ui->edt_calosc->setText(QLatin1Char('-') + text);
        setColour(ui->edt_calosc, QPalette::Text, Red);
    }
}

void TF_Tankowania_sp::Zapisz_tankowanieClick()
{
    const bool vehicle = isVehicle();
    QList<QLineEdit*> inputs{ui->tan1, ui->tan2, ui->tan3};
    if (vehicle)
        inputs.append(ui->tan4);
    bool allEmpty = true;
    for (QLineEdit* e : std::as_const(inputs))
        allEmpty = allEmpty && e->text().trimmed().isEmpty();
    if (allEmpty) {
        Dialogs::messageBox(this, QMessageBox::Information, NoticeCaption,
                            QStringLiteral("Nie mam czego zapisać! Wszystkie pola są puste"));
        ui->tan1->setFocus();
        return;
    }
    if (!mayWrite(state().Sp_Add))
        return;
    // Every figure counts as it reads now, whether or not its field was left after typing.
    const QStringList names{ui->et_tan1->text(), ui->et_tan2->text(), ui->et_tan3->text(),
                            ui->et_tan4->text()};
    for (int i = 1; i <= int(inputs.size()); ++i) {
        QLineEdit* figure = inputs.at(i - 1);
        figure->setText(fuel::tidied(figure->text()));
        if (!computeAmount(i, true)) {
            oblicz_wszystko();
            if (!figure->text().isEmpty() && !fuel::figure(figure->text())) {
                QString name = names.at(i - 1);
                name.remove(QLatin1Char(':'));
                Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption, wrongNumber(name.trimmed()));
                figure->setFocus();
            }
            return;
        }
    }
    oblicz_wszystko();
    const auto figureValue = [](QLineEdit* e) { return fuel::figure(e->text()).value_or(0); };
    Settlement s;
    s.itemId = m_item.id;
    s.kind = ui->typ->text().toInt();
    s.date = dateText(ui->Data_n->date());
    s.km = vehicle ? figureValue(ui->tan4) : 0;
    s.starts = figureValue(ui->tan1);
    s.work = figureValue(ui->tan2);
    s.standby = figureValue(ui->tan3);
    s.year = QString::number(QDate::currentDate().year());
    s.litres = fuel::shownValue(ui->edt_calosc->text(), true).value_or(0);
    s.locked = 0;
    try {
        BusyCursor busy;
        fuel_store::addSettlement(state().NIP_ID, s);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(SettlementLog, QStringLiteral("ADD"),
                     logName() + QStringLiteral(". Data: ") + s.date + QStringLiteral(". Koszt: ") +
                         ui->edt_calosc->text());
    try {
        Odswierz_tankowanie();
    } catch (const DbError& e) {
        showDbError(e);
    }
    Dialogs::messageBox(this, QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano nowe rozliczenie paliwa z powodzeniem"));
    // Leaving the page first: the input losing the focus would price itself again.
    CofnijClick();
    clearSettlementInputs();
}

void TF_Tankowania_sp::cmbChange(int index)
{
    ui->Lista_roz->hide();
    const bool roadCard = index == 0;
    ui->Szukaj_r->setVisible(roadCard);
    ui->ch1->setVisible(roadCard);
    ui->ch_total_paliwo->setVisible(roadCard);
    ui->szukaj_rozliczen->setVisible(!roadCard);
    ui->export_rap->setVisible(!roadCard);
}

// --- road card --------------------------------------------------------------------------------

// The norms the road card prices its use rows with, as the fields show them now. A blank norm or
// one that is no number is told by the field's name; no card is made then.
bool TF_Tankowania_sp::roadCardRates(road_card::Rates& rates)
{
    struct Norm
    {
        QLineEdit* field;
        QString name;
        float* rate;
    };
    QList<Norm> used;
    if (isVehicle())
        used << Norm{ui->norma, QStringLiteral("Norma zużycia paliwa"), &rates.per100}
             << Norm{ui->urzadzenie_specjalne, QStringLiteral("Urządzenie specjalne"), &rates.perHour};
    else
        used << Norm{ui->czas_pacy_sprzetu, QStringLiteral("Zużycie paliwa sprzętu"), &rates.perHour};
    used << Norm{ui->Rozruch, QStringLiteral("Rozruch"), &rates.start}
         << Norm{ui->Praca_na_postoju, QStringLiteral("Praca na postoju"), &rates.standby};
    for (const Norm& n : std::as_const(used)) {
        const std::optional<double> value = fuel::figure(fuel::tidied(n.field->text()));
        if (!value) {
            CofnijClick();
            Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption, wrongNumber(n.name));
            if (isVisible())
                n.field->setFocus();
            return false;
        }
        *n.rate = float(*value);
    }
    return true;
}

// The item's catalogue data as the opener of the window shows them. Throws DbError.
road_card::Catalogue TF_Tankowania_sp::roadCardCatalogue() const
{
    const bool vehicle = isVehicle();
    road_card::Catalogue k;
    k.name = ui->nazwa_sprzetu->text();
    k.model = ui->model->text();
    k.norm100 = ui->norma->text();
    k.perHour = (vehicle ? ui->urzadzenie_specjalne : ui->czas_pacy_sprzetu)->text();
    if (m_editor && m_editor->isVisible()) {
        // The editor's texts as they stand, saved or not.
        k.inventory = m_editor->inventoryNumber();
        k.registration = m_editor->registrationNumber();
        k.device = m_editor->deviceNumber();
        QString label = m_editor->deviceNumberCaption().trimmed();
        while (label.endsWith(QLatin1Char(':')) || label.endsWith(QLatin1Char('*')))
            label = label.chopped(1).trimmed();
        k.deviceLabel = label;
        k.norm100Row = true;
        return k;
    }
    k.deviceLabel = road_card::deviceLabel(vehicle);
    k.norm100Row = vehicle;
    if (m_listRow) {
        k.inventory = m_listRow->inventory;
        k.registration = m_listRow->registration;
        k.device = m_listRow->device;
    } else {
        // Neither the editor nor a list row: the item as stored, with the registration this window
        // was given.
        const std::optional<road_card::Numbers> stored = road_card::storedNumbers(state().NIP_ID, m_item.id);
        k.registration = ui->nr_rej->text();
        if (stored) {
            k.inventory = stored->inventory;
            k.device = stored->device;
        }
    }
    return k;
}

void TF_Tankowania_sp::Szukaj_rClick()
{
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    const QString from = dateText(ui->D1->date());
    const QString to = dateText(ui->D2->date());
    if (from > to) {
        Dialogs::messageBox(this, QMessageBox::Warning, DatesCaption, DatesReversed);
        ui->D1->setFocus();
        return;
    }
    road_card::Card card;
    if (!roadCardRates(card.rates))
        return;
    const WorkingState& s = state();
    card.vehicle = isVehicle();
    card.unitHeader = ui->ch1->isEnabled() && ui->ch1->isChecked();
    card.unitName = s.nazwa;
    card.unitAddress = s.adres;
    card.postalCode = s.kod;
    card.town = s.miasto;
    card.from = from;
    card.to = to;
    card.periodOnly = ui->ch_total_paliwo->isChecked();

    const auto hideProgress = [this] {
        ui->pasek_r->setValue(0);
        ui->pasek_r->hide();
        ui->et_akcja->hide();
    };
    try {
        BusyCursor busy;
        card.catalogue = roadCardCatalogue();
        card.totals = road_card::totals(s.NIP_ID, m_item.id, from, to);
        const QList<Settlement> rows = fuel_store::settlements(s.NIP_ID, m_item.id, from, to);
        if (!rows.isEmpty()) {
            ui->pasek_r->setMaximum(int(rows.size()));
            ui->pasek_r->setValue(0);
            ui->et_akcja->show();
            ui->pasek_r->show();
        }
        for (const Settlement& row : rows) {
            card.use.add(row);
            ui->pasek_r->setValue(ui->pasek_r->value() + 1);
        }
    } catch (const DbError& e) {
        hideProgress();
        showDbError(e);
        return;
    }
    hideProgress();
    try {
        Documents::Drukuj_HTML({road_card::FileName, road_card::body(card)}, imprimo::PrintPortrait);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

void TF_Tankowania_sp::settlementColumns()
{
    QTreeWidget* list = ui->Lista_roz;
    list->clear();
    QStringList headers{QString(), QStringLiteral("Data")};
    QList<int> widths{1, 90};
    if (isVehicle()) {
        headers << QStringLiteral("Przejechano km") << QStringLiteral("Ilość rozruchów")
                << QStringLiteral("Czas pracy (min)") << QStringLiteral("Czas postoju (min)")
                << QStringLiteral("Zużyto (litry)") << QStringLiteral("Blokada");
        widths << 100 << 100 << 100 << 100 << 100 << 60;
    } else {
        headers << QStringLiteral("Ilość rozruchów") << QStringLiteral("Czas pracy (min)")
                << QStringLiteral("Czas postoju (min)") << QStringLiteral("Zuzyto (litry)");
        widths << 110 << 110 << 110 << 100;
    }
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    // The id column only carries the row's key.
    list->setColumnHidden(0, true);
    const QFontMetrics metrics(list->header()->font());
    for (int c = 1; c < widths.size(); ++c) {
        list->setColumnWidth(c, std::max(widths.at(c), metrics.horizontalAdvance(headers.at(c)) + 12));
        list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
}

void TF_Tankowania_sp::rewriteSettlementRow(QTreeWidgetItem* row, const Settlement& s)
{
    QStringList texts{QString::number(s.id), listDate(s.date)};
    if (isVehicle())
        texts << format::number(s.km, fuel::ListPattern);
    texts << format::number(s.starts, fuel::ListPattern) << format::number(s.work, fuel::ListPattern)
          << format::number(s.standby, fuel::ListPattern) << format::number(s.litres, fuel::ListPattern)
          << (s.locked != 0 ? QStringLiteral("TAK") : QStringLiteral("NIE"));
    for (int c = 0; c < texts.size(); ++c) {
        row->setText(c, texts.at(c));
        if (c > 0)
            row->setTextAlignment(c, Qt::AlignCenter);
    }
}

void TF_Tankowania_sp::szukaj_rozliczenClick()
{
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    const QString from = dateText(ui->D1->date());
    const QString to = dateText(ui->D2->date());
    if (from > to) {
        Dialogs::messageBox(this, QMessageBox::Warning, DatesCaption, DatesReversed);
        ui->D1->setFocus();
        return;
    }
    settlementColumns();
    QList<Settlement> rows;
    try {
        BusyCursor busy;
        rows = fuel_store::settlements(state().NIP_ID, m_item.id, from, to);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (rows.isEmpty()) {
        Dialogs::messageBox(
            this, QMessageBox::Information, QStringLiteral("Brak danych..."),
            QStringLiteral("We wskazanym przedziale dat, nie znaleziono żadnych wpisów zużycia "
                           "paliwa dla: ") +
                itemCaption());
        return;
    }
    ui->pasek_r->setMaximum(int(rows.size()));
    ui->pasek_r->setValue(0);
    ui->pasek_r->show();
    {
        ListView::Filler fill(ui->Lista_roz);
        for (const Settlement& s : std::as_const(rows)) {
            rewriteSettlementRow(fill.add({}), s);
            ui->pasek_r->setValue(ui->pasek_r->value() + 1);
        }
    }
    ui->pasek_r->hide();
    ui->Lista_roz->show();
}

void TF_Tankowania_sp::usun_rozliczenieClick()
{
    QTreeWidgetItem* row = ui->Lista_roz->currentItem();
    if (!row)
        return;
    if (!mayWrite(state().Sp_Del))
        return;
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy na pewno chcesz usunąć zaznaczony wpis?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        BusyCursor busy;
        fuel_store::deleteSettlement(state().NIP_ID, row->text(0).toInt());
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(SettlementLog, QStringLiteral("DEL"),
                     logName() + QStringLiteral(". Faktura: ") + row->text(1));
    delete row;
    // The start page shows the state without the deleted settlement.
    try {
        Odswierz_tankowanie();
    } catch (const DbError& e) {
        showDbError(e);
    }
}

void TF_Tankowania_sp::edytuj_rozliczenieClick()
{
    QTreeWidgetItem* row = ui->Lista_roz->currentItem();
    if (!row)
        return;
    const rights::Access access = rights::open(rights::Area::SP);
    if (access == rights::Access::Refused)
        return;
    TF_Rozliczenie_paliwa editor(this);
    bool found = false;
    try {
        BusyCursor busy;
        found = editor.load(row->text(0).toInt(), ui->Lista_roz->indexOfTopLevelItem(row), m_item, norms(),
                            access == rights::Access::ReadOnly);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (!found) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane rozliczenie paliwa zostało usunięte z bazy"));
        delete row;
        return;
    }
    if (editor.exec() == QDialog::Accepted) {
        rewriteSettlementRow(row, editor.saved());
        try {
            Odswierz_tankowanie();
        } catch (const DbError& e) {
            showDbError(e);
        }
    }
    FormActivate();
}
