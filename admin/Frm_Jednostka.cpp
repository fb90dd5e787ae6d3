/*
 * Edits an address record in one of three modes: the account (registered when nothing loads,
 * edited otherwise), a new unit, or an existing unit. A prepare call must run before the dialog is
 * shown, because it sets `Typ`, `flaga` and `id` and fills the fields. Showing the dialog runs
 * FormActivate, which sets the captions, shows or hides the login rows and colours the labels for
 * that mode. The event filter on each field paints the focus colours and runs the NIP and
 * postal-code checks when a field is left. Zapisz validates the fields, then picks a save routine
 * by mode; createUnit and editUnit wrap a modal run.
 */
#include "Frm_Jednostka.h"

#include "AccessibleToggle.h"
#include "BusyCursor.h"
#include "ClickLabel.h"
#include "Colours.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FieldAids.h"
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_about.h"
#include "Helpers.h"
#include "Records.h"
#include "RequiredFields.h"
#include "Rights.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "numcheck.h"
#include "ui_Frm_Jednostka.h"

#include <QKeyEvent>

// Points at the most recently constructed form; the destructor clears it only while it still
// points at that form.
TF_Jednostka* F_Jednostka = nullptr;

const QString TF_Jednostka::AdministratorName = QStringLiteral("Administrator");

// The order matters: selectProvince falls back to index 1 for an empty or unknown name, so the
// second entry is the default.
const QStringList TF_Jednostka::Provinces = {
    QStringLiteral("DOLNOŚLĄSKIE"),   QStringLiteral("KUJAWSKO-POMORSKIE"),
    QStringLiteral("LUBELSKIE"),      QStringLiteral("LUBUSKIE"),
    QStringLiteral("ŁÓDZKIE"),        QStringLiteral("MAŁOPOLSKIE"),
    QStringLiteral("MAZOWIECKIE"),    QStringLiteral("OPOLSKIE"),
    QStringLiteral("PODKARPACKIE"),   QStringLiteral("PODLASKIE"),
    QStringLiteral("POMORSKIE"),      QStringLiteral("ŚLĄSKIE"),
    QStringLiteral("ŚWIĘTOKRZYSKIE"), QStringLiteral("WARMIŃSKO-MAZURSKIE"),
    QStringLiteral("WIELKOPOLSKIE"),  QStringLiteral("ZACHODNIOPOMORSKIE")};

using namespace colours;

namespace {

constexpr auto ModeAccount = TF_Jednostka::Mode::Account;
constexpr auto ModeNewUnit = TF_Jednostka::Mode::NewUnit;
constexpr auto ModeEditUnit = TF_Jednostka::Mode::EditUnit;
constexpr auto FlagNew = TF_Jednostka::Entry::New;
constexpr auto FlagEdit = TF_Jednostka::Entry::Edit;

// An id held as text (the working state's account id): empty when it is not a number.
std::optional<int> idOf(const QString& text)
{
    bool ok = false;
    // Blanks around the digits are allowed, so " 12 " gives 12, while "12a" or an empty text gives
    // nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
// Used only in the example line of the e-mail format warnings.
const QString ExampleMail = QStringLiteral("zarzad.osp@example.com");

// Only dashes and outer blanks go, so "12-34" gives "1234"; any other character stays and is left
// to W_NIP to judge.
QString digitsOf(const QString& nip)
{
    return QString(nip).remove(QLatin1Char('-')).trimmed();
}

} // namespace

TF_Jednostka::TF_Jednostka(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Jednostka>())
{
    ui->setupUi(this);
    // The help callback is shared with the pomoc button, and the predicate accepts every widget,
    // so Enter walks on from any of them.
    auto* keys = new FormKeys(this, [this] { pomocClick(); });
    keys->walkOnEnter([](QWidget*) { return true; });
    // No border icons: the form is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog follows its layout's size, so it shrinks and grows as FormActivate hides or shows
    // the login rows.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setColour(this, QPalette::Window, White);
    setColour(ui->Label1, QPalette::Window, QColor(235, 240, 250));
    setColour(ui->Label1, QPalette::WindowText, Navy);
    setColour(ui->et_wymagane, QPalette::WindowText, Maroon);

    ui->cmb_woj->addItems(Provinces);
    // Index 1 is the same default that selectProvince uses for an empty or unknown name.
    ui->cmb_woj->setCurrentIndex(1);
    maskWithHashes(ui->Haslo);
    // The user name and the password show only when an account or a unit is registered.
    ui->Nazwa_User->hide();
    ui->Haslo->hide();
    setColour(ui->et_pas, QPalette::WindowText, Blue);

    // Each field and et_pas go through eventFilter: et_pas for its hover underline, the fields for
    // Enter walking and focus colours.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->nazwa, ui->Ulica, ui->kod, ui->Miasto, ui->tel, ui->mail,
                                         ui->cmb_woj, ui->NIP, ui->Nazwa_User, ui->Haslo, ui->et_pas})
        w->installEventFilter(this);

    connect(ui->et_pas, &ClickLabel::clicked, this, &TF_Jednostka::et_pasClick);
    accessible::revealsPassword(ui->et_pas, ui->Haslo);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Jednostka::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Jednostka::AnulujClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Jednostka::pomocClick);
    connect(ui->about_kstv, &QPushButton::clicked, this, &TF_Jednostka::about_kstvClick);
    // Set on every edit of the code and read by kodExit, so the town is looked up only after a
    // change; showRecord and FormActivate clear it.
    connect(ui->kod, &QLineEdit::textChanged, this, [this] { m_postalCodeChanged = true; });
    // A new NIP text clears the remembered refusal, so nipAccepted shows its message again for
    // that text.
    connect(ui->NIP, &QLineEdit::textChanged, this, [this] { m_nipRejected.clear(); });

    // Records typing so that reject asks before throwing it away; showRecord resets it so that
    // loaded text does not count as typed.
    m_typing = new unsaved_typing::Watch(this);
    F_Jednostka = this;
}

TF_Jednostka::~TF_Jednostka()
{
    // A form destroyed after a newer one was built leaves the newer one registered.
    if (F_Jednostka == this)
        F_Jednostka = nullptr;
}

bool TF_Jednostka::registering() const
{
    // The account's first registration: AnulujClick and reject treat leaving it as closing the
    // program.
    return kind() == ModeAccount && flag() == FlagNew;
}

void TF_Jednostka::selectProvince(const QString& name)
{
    // An empty name, or one missing from Provinces, gives -1 and so index 1; "ŚLĄSKIE" gives 11.
    const int index = name.isEmpty() ? -1 : Provinces.indexOf(name);
    ui->cmb_woj->setCurrentIndex(index < 0 ? 1 : index);
}

// A blank head id, or a loadAccount that finds nothing, puts the form in registration with no id
// and the default province. Otherwise the form edits, and `id` is parsed from headId, which stays
// empty if headId is not a number.
void TF_Jednostka::prepareAccount(const QString& headId)
{
    Typ = ModeAccount;
    ui->Zapisz->show();
    std::optional<unit_store::Details> a;
    if (!headId.trimmed().isEmpty())
        a = unit_store::loadAccount(headId);
    if (!a) {
        flaga = FlagNew;
        id.reset();
        selectProvince(QString());
        return;
    }
    flaga = FlagEdit;
    id = idOf(headId);
    // The account name is shown as loaded, while prepareUnitEdit corrects the characters and trims
    // the name.
    showRecord(*a, a->Nazwa);
}

void TF_Jednostka::showRecord(const unit_store::Details& d, const QString& name)
{
    // Keeps the record as it was loaded, next to the fields the clerk may change.
    m_loaded = d;
    ui->nazwa->setText(name);
    ui->Ulica->setText(d.Adres);
    ui->kod->setText(d.Kod);
    ui->Miasto->setText(d.Miasto);
    ui->NIP->setText(d.NIP);
    ui->mail->setText(d.e_mail);
    ui->tel->setText(d.tel);
    selectProvince(d.Wojewodztwo);
    // The stored code comes with its stored town; the fields hold no typing of the clerk's.
    m_postalCodeChanged = false;
    m_typing->reset();
}

void TF_Jednostka::prepareNewUnit(const QString& province)
{
    Typ = ModeNewUnit;
    flaga = FlagNew;
    ui->Nazwa_User->setText(QStringLiteral("Admin-OSP"));
    ui->Zapisz->show();
    selectProvince(province);
    // Here `id` holds the account id taken from the working state, not a unit id.
    id = idOf(state().HEAD_ID);
}

// Returns false and leaves the mode untouched when loadUnit finds no unit with this id for the
// working account.
bool TF_Jednostka::prepareUnitEdit(int unitId)
{
    const std::optional<unit_store::Unit> j = unit_store::loadUnit(unitId, state().HEAD_ID);
    if (!j)
        return false;
    Typ = ModeEditUnit;
    flaga = FlagEdit;
    id = j->id_osp;
    showRecord(j->details, Popraw_polskie_znaki(j->details.Nazwa).trimmed());
    // FormActivate decides this again when the form is shown: a unit whose NIP is blank becomes
    // editable there.
    ui->NIP->setReadOnly(true);
    ui->Zapisz->show();
    return true;
}

// Runs FormActivate only on the change from hidden to shown, before Qt shows the window, so an
// exec() after a prepare call finds the mode already applied.
void TF_Jednostka::setVisible(bool visible)
{
    if (visible && !isVisible())
        FormActivate();
    QDialog::setVisible(visible);
}

void TF_Jednostka::FormActivate()
{
    const bool account = kind() == ModeAccount;
    const bool unitEdit = kind() == ModeEditUnit;
    QString caption;
    if (flag() != FlagNew) {
        caption =
            account ? QStringLiteral("Zarządca OSP - Edycja") : QStringLiteral("Jednostka OSP - Edycja");
        // An existing unit's password is never shown, and the account password changes elsewhere.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Nazwa_User, ui->et_nazwa_user, ui->et_pas,
                                                          ui->Haslo, ui->et_haslo})
            w->hide();
        // The NIP can be typed only while it is blank; a stored number is locked and greyed.
        const bool hasNumber = ui->NIP->displayText() != format::NipBlank;
        ui->NIP->setReadOnly(hasNumber);
        setColour(ui->NIP, QPalette::Base, hasNumber ? ReadOnlyGrey : White);
    } else {
        caption = account ? QStringLiteral("Zarządca OSP - Rejestracja")
                          : QStringLiteral("Jednostka OSP - Rejestracja");
        // The account always registers under AdministratorName and the field is disabled; a new
        // unit keeps its "Admin-OSP" and may change it.
        if (account)
            ui->Nazwa_User->setText(AdministratorName);
        ui->Nazwa_User->setEnabled(!account);
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Nazwa_User, ui->et_nazwa_user, ui->et_pas,
                                                          ui->Haslo, ui->et_haslo})
            w->show();
        ui->NIP->setReadOnly(false);
    }
    ui->et_nazwa->setText(account ? QStringLiteral("Nazwa zarządcy *") : QStringLiteral("Nazwa jednostki *"));
    setWindowTitle(caption);
    ui->Label1->setText(caption);

    // Required labels are maroon in both new modes and in account edit, and black only in unit
    // edit.
    const QColor required = unitEdit ? Black : Maroon;
    for (QLabel* l : {ui->et_nazwa, ui->et_ulica, ui->et_miasto, ui->et_haslo, ui->et_nazwa_user})
        setLabelColour(l, required);
    for (QLabel* l : {ui->et_kod, ui->et_tel, ui->et_woj, ui->et_nip})
        setLabelColour(l, Black);
    // The e-mail label is marked required only while registering or creating.
    setLabelColour(ui->et_mail, flag() == FlagNew ? Maroon : Black);
    m_postalCodeChanged = false;
}

// Returns nullptr for a widget with no pair, such as et_pas.
QLabel* TF_Jednostka::labelOf(const QWidget* field) const
{
    const std::pair<const QWidget*, QLabel*> pairs[] = {
        {ui->nazwa, ui->et_nazwa},          {ui->Ulica, ui->et_ulica}, {ui->kod, ui->et_kod},
        {ui->Miasto, ui->et_miasto},        {ui->tel, ui->et_tel},     {ui->mail, ui->et_mail},
        {ui->cmb_woj, ui->et_woj},          {ui->NIP, ui->et_nip},     {ui->Haslo, ui->et_haslo},
        {ui->Nazwa_User, ui->et_nazwa_user}};
    for (const auto& [f, l] : pairs) {
        if (f == field)
            return l;
    }
    return nullptr;
}

void TF_Jednostka::setFieldColour(QWidget* field, const QColor& colour)
{
    setColour(field, QPalette::Base, colour);
}

void TF_Jednostka::setLabelColour(QLabel* label, const QColor& colour)
{
    setColour(label, QPalette::WindowText, colour);
}

// The NIP gets its colours through NIPEnter, which leaves a read-only NIP alone; the combo box
// keeps its own base colour.
void TF_Jednostka::focusIn(QWidget* field)
{
    if (field == ui->NIP) {
        NIPEnter();
        return;
    }
    if (field != ui->cmb_woj)
        setFieldColour(field, FocusYellow);
    setLabelColour(labelOf(field), Blue);
}

// On leaving a field its label returns to its required state: maroon for required fields outside
// unit edit, black for tel, and black for mail once it holds text.
void TF_Jednostka::focusOut(QWidget* field)
{
    const bool unitEdit = kind() == ModeEditUnit;
    if (field == ui->NIP) {
        NIPExit();
        return;
    }
    // The code's label always goes back to black; kodExit then may fill in the town.
    if (field == ui->kod) {
        setFieldColour(field, White);
        setLabelColour(ui->et_kod, Black);
        kodExit();
        return;
    }
    if (field == ui->cmb_woj) {
        setLabelColour(ui->et_woj, Black);
        return;
    }
    setFieldColour(field, White);
    QColor label = unitEdit ? Black : Maroon;
    if (field == ui->tel)
        label = Black;
    else if (field == ui->mail && !unitEdit)
        label = ui->mail->text().trimmed().isEmpty() ? Maroon : Black;
    setLabelColour(labelOf(field), label);
}

// A Return key is consumed to move the focus on. Every other event is passed on after the colour
// handling, so the fields still get their own focus and key events.
bool TF_Jednostka::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->et_pas) {
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
            QFont f = ui->et_pas->font();
            f.setUnderline(e->type() == QEvent::Enter);
            ui->et_pas->setFont(f);
        }
        return QDialog::eventFilter(watched, e);
    }
    auto* field = qobject_cast<QWidget*>(watched);
    if (field_aids::isReturnKey(e)) {
        focusNextChild();
        return true;
    }
    if (e->type() == QEvent::FocusIn)
        focusIn(field);
    else if (field_aids::left(e))
        focusOut(field);
    return QDialog::eventFilter(watched, e);
}

// Escape is swallowed in both new modes. In edit modes it goes through reject, which asks about
// unsaved typing; other keys keep QDialog's handling.
void TF_Jednostka::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // The new modes are left only by saving or by "Anuluj".
        if (flag() != FlagNew)
            reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Jednostka::NIPEnter()
{
    if (ui->NIP->isReadOnly())
        return;
    setFieldColour(ui->NIP, FocusYellow);
    setLabelColour(ui->et_nip, Blue);
}

// Input the mask accepts as complete is tested with W_NIP, where 0 means refused. Incomplete input
// is cleared, so the field never keeps a partial number.
void TF_Jednostka::NIPExit()
{
    if (ui->NIP->isReadOnly())
        return;
    if (ui->NIP->hasAcceptableInput()) {
        if (W_NIP(digitsOf(ui->NIP->text())) == 0) {
            m_nipRejected = ui->NIP->text();
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędny NIP"),
                                QStringLiteral("Wpisano błędny Numer NIP!") + format::CRLF +
                                    QStringLiteral("Musisz wpisać poprawny numer NIP"));
            // After the focus change that is under way.
            QMetaObject::invokeMethod(ui->NIP, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            return;
        }
    } else {
        ui->NIP->clear();
    }
    setLabelColour(ui->et_nip, Black);
    setFieldColour(ui->NIP, White);
}

// A read-only NIP counts as accepted; otherwise the dash-free digits are tested. The message
// appears only for a text that was not refused already, and the focus goes back to the field
// either way.
bool TF_Jednostka::nipAccepted()
{
    if (ui->NIP->isReadOnly() || W_NIP(nipId()) != 0)
        return true;
    // The refusal was shown when the field was left; the click that left it must not save.
    if (m_nipRejected != ui->NIP->text()) {
        m_nipRejected = ui->NIP->text();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędny NIP"),
                            QStringLiteral("Wpisano błędny Numer NIP!") + format::CRLF +
                                QStringLiteral("Musisz wpisać poprawny numer NIP"));
    }
    ui->NIP->setFocus();
    return false;
}

// The flag is cleared before the lookup, so leaving the field again without a change does not
// query the dictionary again.
void TF_Jednostka::kodExit()
{
    if (!m_postalCodeChanged)
        return;
    m_postalCodeChanged = false;
    BusyCursor busy;
    // The dictionary may not hold every code: a town it does not know is left as typed.
    const QString town = Miasto_dla_kodu(ui->kod->displayText().trimmed());
    if (!town.isEmpty())
        ui->Miasto->setText(town);
}

// The link's caption and accessible name always name the next action, so a screen reader hears
// what a click will do.
void TF_Jednostka::et_pasClick()
{
    const bool hidden = ui->Haslo->echoMode() == QLineEdit::Password;
    ui->Haslo->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    const QString caption = hidden ? QStringLiteral("Ukryj hasło") : QStringLiteral("Pokaż hasło");
    ui->et_pas->setText(caption);
    ui->et_pas->setAccessibleName(caption);
}

void TF_Jednostka::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("uwagi.htm"));
}

// The inner block destroys the about dialog before FormActivate sets the captions and colours
// again; with no Shell the dialog gets no producer action.
void TF_Jednostka::about_kstvClick()
{
    {
        TF_about about(this, state().NIP_ID, Shell::get() ? Shell::get()->producerAction() : nullptr);
        about.exec();
    }
    FormActivate();
}

// Outside registration this closes at once with done, so unsaved typing is not asked about. While
// registering it asks first, with No as the default; Yes closes this dialog, marks the state as
// closing and queues the main window's close.
void TF_Jednostka::AnulujClick()
{
    if (!registering()) {
        done(QDialog::Rejected);
        return;
    }
    const auto answer = Dialogs::messageBox(
        this, QMessageBox::Warning, QStringLiteral("Zamkniecie..."),
        QStringLiteral("Nie można prawować z Kestrov Vandel bez rejestracji Jednostki OSP") + format::CRLF +
            QStringLiteral("Czy chcesz zamknąć Kestrov Vandel?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    done(QDialog::Rejected);
    if (QWidget* main = Shell::parentWindow()) {
        state().Zamykanie = 1;
        // Closing the main window ends the program; it runs once the caller of this form has returned.
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
    }
}

// Registration goes through AnulujClick's question; in other modes the dialog closes only if
// nothing was typed or the user agrees to lose the typing.
void TF_Jednostka::reject()
{
    if (registering())
        AnulujClick();
    else if (!m_typing->typed() || unsaved_typing::mayThrowAway())
        QDialog::reject();
}

QString TF_Jednostka::nipId() const
{
    return digitsOf(ui->NIP->text());
}

// The code and the NIP are taken from displayText, so any mask characters in them are kept.
unit_store::Details TF_Jednostka::fromWidgets() const
{
    unit_store::Details d;
    d.Nazwa = ui->nazwa->text().trimmed();
    d.Adres = ui->Ulica->text().trimmed();
    d.Kod = ui->kod->displayText().trimmed();
    d.Miasto = ui->Miasto->text().trimmed();
    d.NIP = ui->NIP->displayText().trimmed();
    d.e_mail = ui->mail->text().trimmed();
    d.tel = ui->tel->text().trimmed();
    d.Wojewodztwo = ui->cmb_woj->currentText();
    return d;
}

// Paints every empty required field red instead of stopping at the first, then shows one warning.
// The code and the NIP count as empty while they equal their mask's blank text. The password and
// user name are checked only while they are visible.
bool TF_Jednostka::validate()
{
    const bool newUnit = kind() == ModeNewUnit;
    bool painted = false;
    auto require = [&](QWidget* field, bool empty) {
        if (!empty)
            return;
        setFieldColour(field, Red);
        painted = true;
    };
    require(ui->nazwa, ui->nazwa->text().trimmed().isEmpty());
    require(ui->Ulica, ui->Ulica->text().trimmed().isEmpty());
    require(ui->Miasto, ui->Miasto->text().trimmed().isEmpty());
    require(ui->kod, ui->kod->displayText() == format::PostalCodeBlank);
    if (kind() != ModeEditUnit)
        require(ui->mail, ui->mail->text().trimmed().isEmpty());
    require(ui->NIP, ui->NIP->displayText() == format::NipBlank);
    if (newUnit) {
        require(ui->Haslo, !ui->Haslo->isHidden() && ui->Haslo->text().trimmed().isEmpty());
        require(ui->Nazwa_User, !ui->Nazwa_User->isHidden() && ui->Nazwa_User->text().trimmed().isEmpty());
    } else if (kind() == ModeAccount) {
        require(ui->Haslo, !ui->Haslo->isHidden() && ui->Haslo->text().isEmpty());
    }
    if (!painted)
        return true;
    required::warnEmpty(this);
    return false;
}

// An empty address passes, because validate decides whether one is required. Only an '@' and a '.'
// are checked: "a@b" gets the second message, "ab.c" the first.
bool TF_Jednostka::mailAccepted()
{
    const QString mail = ui->mail->text().trimmed();
    if (mail.isEmpty())
        return true;
    const QString first = QStringLiteral("W polu: [adres e-mail] wpisano błędny adres e-mail!");
    const QString example = QStringLiteral("Poprawny format adresu np.: ") + ExampleMail;
    if (!mail.contains(QLatin1Char('@'))) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne mail..."),
                            first + format::CRLF + example);
    } else if (!mail.contains(QLatin1Char('.'))) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                            first + format::CRLF +
                                QStringLiteral("Jeżeli nie chcesz wpisać adresu e-mail pozostaw pole puste") +
                                format::CRLF + example);
    } else {
        return true;
    }
    ui->mail->setFocus();
    return false;
}

// The order of checks depends on the mode. Unit edit saves straight after validation, skipping the
// NIP and e-mail checks. A new unit checks the NIP but not the e-mail format. The account checks
// both, then registers or edits by flag.
void TF_Jednostka::ZapiszClick()
{
    if (!validate())
        return;
    ui->Nazwa_User->setText(ui->Nazwa_User->text().trimmed());
    if (kind() == ModeEditUnit) {
        saveUnit();
        return;
    }
    if (!nipAccepted())
        return;
    if (kind() == ModeNewUnit) {
        saveNewUnit();
        return;
    }
    if (!mailAccepted())
        return;
    if (flag() == FlagNew)
        saveRegistration();
    else
        saveAccount();
}

// Needs the admin right "USER"; without it nothing opens. The province starts from the working
// state's own.
void createUnit(QWidget* owner)
{
    if (!rights::admin("USER"))
        return;
    TF_Jednostka form(owner);
    form.prepareNewUnit(state().Wojewodztwo);
    form.exec();
}

// The busy cursor covers only the load. The function returns false with no dialog when the unit is
// not found, and true once the dialog has run, even if it was cancelled.
bool editUnit(QWidget* owner, int unitId)
{
    TF_Jednostka form(owner);
    {
        BusyCursor busy;
        if (!form.prepareUnitEdit(unitId))
            return false;
    }
    form.exec();
    return true;
}
