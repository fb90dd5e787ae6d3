/*
 * Implements the member editor dialog. memberEditor() creates one instance lazily, and each
 * opening reuses it. Loading checks every stored date before touching the form, then fills the
 * personal, contact and service panels between setFilling(true) and setFilling(false). Saving goes
 * through SaveGuard, so an edit that meets a deleted or concurrently changed record is detected. A
 * successful save updates the main window's members list and the shared commander, driver and town
 * lists without a reload. Zmiana is the unsaved-change mark. It is set by the shared RecordEditor
 * and cleared by loading, saving and cancelling, and done() empties the form for the next opening.
 */
#include "Frm_Nowy_czlonek.h"

#include "AddressMap.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FieldAids.h"
#include "FormKeys.h"
#include "Format.h"
#include "Helpers.h"
#include "MemberContactPanel.h"
#include "MemberList.h"
#include "MemberPersonalPanel.h"
#include "MemberRow.h"
#include "MemberServicePanel.h"
#include "MemberStatistics.h"
#include "MemberSubRecords.h"
#include "MembersPage.h"
#include "PageList.h"
#include "RecordEditor.h"
#include "Records.h"
#include "ReferralDocuments.h"
#include "ReferralHistory.h"
#include "RequiredFields.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Nowy_czlonek.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

// Null until memberEditor() first runs; the destructor sets it back to null.
TF_Nowy_czlonek* F_Nowy_czlonek = nullptr;

TF_Nowy_czlonek* memberEditor()
{
    // The parent is the shell's main window, so the editor lives as that window's child.
    if (!F_Nowy_czlonek)
        F_Nowy_czlonek = new TF_Nowy_czlonek(Shell::parentWindow());
    return F_Nowy_czlonek;
}

MemberLoad loadMember(QWidget* owner, const QString& id, const QString& item, const QString& servicePrefix)
{
    return memberEditor()->load(owner, id, item, servicePrefix);
}

MemberLoad TF_Nowy_czlonek::load(QWidget* owner, const QString& memberId, const QString& row,
                                 const QString& servicePrefix)
{
    // The outcome is only recorded inside the busy scope, so any message box appears after the
    // normal cursor returns.
    bool found = false;
    QString error, errorCaption;
    {
        BusyCursor busy;
        try {
            found = Wczytaj_czlonka(memberId, row, servicePrefix);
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
    // Without an error, Wczytaj_czlonka's false (bad id, or no such member) becomes Missing.
    return found ? MemberLoad::Loaded : MemberLoad::Missing;
}

using namespace colours;

namespace {

// Used both as the window title and as the header text whenever the form holds an unsaved member.
const QString NewMemberCaption = QStringLiteral("Nowy członek OSP");

// A stored date through the date-text normaliser; blank gives nothing, anything else that is not a
// date refuses the member.
std::optional<QDate> storedDate(const QString& text, const QString& column)
{
    // Blank or whitespace-only text gives no date; most callers then substitute today.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The trimmed text is normalised by Konwertuj_date and parsed with format::Date. Anything
    // unparseable throws BadDate, naming the column and the raw text.
    const QDate d = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    if (!d.isValid())
        throw BadDate(QStringLiteral("Data \"") + text + QStringLiteral("\" w polu ") + column +
                      QStringLiteral(" nie jest poprawną datą."));
    return d;
}

bool containsIgnoringCase(const QStringList& list, const QString& text)
{
    // Used for the town list, so "Kraków" and "KRAKÓW" are stored once.
    return list.contains(text, Qt::CaseInsensitive);
}

} // namespace

// --- the form -------------------------------------------------------------------------------------

TF_Nowy_czlonek::TF_Nowy_czlonek(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Nowy_czlonek>())
{
    ui->setupUi(this);
    // FormKeys receives pomocClick as the dialog's help action.
    auto* keys = new FormKeys(this, [this] { pomocClick(); });
    // Enter walks through the member page like Tab; the notes keep their line breaks.
    keys->walkOnEnter([this](QWidget* w) { return w && w != ui->Uwagi && ui->A_czlonek->isAncestorOf(w); });
    // The designer's group boxes are the three member panels and the referral bar.
    m_personal = ui->GroupBox1;
    m_contact = ui->GroupBox2;
    m_service = ui->GroupBox3;
    m_referrals = ui->referralBar;
    // Only the title, system menu and close button hints are set.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(ui->Panel_gora, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_gora, QPalette::WindowText, Navy);
    ui->subRecords->setSaveButton(ui->Zapisz);
    // Typing stops where the column ends, so no save meets the database's refusal of a long text.
    for (const auto& [column, field] : textFields()) {
        // A combo box is limited through its line edit. A non-editable combo, or a widget that is
        // neither kind such as the plain-text notes, gets no limit here; the tooLong check at save
        // covers those.
        auto* combo = qobject_cast<QComboBox*>(field);
        QLineEdit* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
        // A field with an input mask keeps the length its mask gives.
        if (e && e->inputMask().isEmpty())
            e->setMaxLength(MemberStore::width(column));
    }
    ui->historia->setSaveButton(ui->Zapisz);
    // Leaving the history page returns to the member page, as OK2 does.
    connect(ui->historia, &ReferralHistory::backRequested, this, &TF_Nowy_czlonek::OK2Click);

    // FormCreate
    m_referrals->setMember([this] { return id.value_or(0); }, [this] { return referralPerson(); });
    // Fixed when the dialog is constructed. Because the instance lives for the run, a member saved
    // later is stamped with the year the editor was built, not the year of the save.
    Rok = QDate::currentDate().year();

    // The member page's parts share the change mark, the focus aids and the fold buttons.
    m_record = std::make_unique<RecordEditor>();
    // Every change reported by the shared editor of the three panels sets the unsaved mark.
    connect(m_record.get(), &RecordEditor::changed, this, [this] { Zmiana = true; });
    m_personal->setEditor(m_record.get());
    m_contact->setEditor(m_record.get());
    m_service->setEditor(m_record.get());
    m_record->watch(ui->Uwagi, {QApplication::palette().color(QPalette::ToolTipBase), windowColour()});
    // The notes box reports its own changes to the shared editor.
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, m_record.get(), &RecordEditor::markChanged);
    // These re-run activation as a return, not an opening, so captions and countdowns refresh
    // while typing and the mark stay.
    connect(m_contact, &MemberContactPanel::settingsShown, this, [this] { FormActivate(false); });
    connect(m_service, &MemberServicePanel::settingsChanged, this, [this] { FormActivate(false); });

    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowy_czlonek::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowy_czlonek::AnulujClick);
    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Nowy_czlonek::NowyClick);
    connect(ui->OK2, &QPushButton::clicked, this, &TF_Nowy_czlonek::OK2Click);
    connect(ui->Inne_ust, &QPushButton::clicked, this, &TF_Nowy_czlonek::Inne_ustClick);
    connect(ui->Historia, &QPushButton::clicked, this, &TF_Nowy_czlonek::HistoriaClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowy_czlonek::DrukujClick);
    connect(ui->Statystyki, &QPushButton::clicked, this, &TF_Nowy_czlonek::StatystykiClick);
    connect(ui->Mapa, &QPushButton::clicked, this, &TF_Nowy_czlonek::MapaClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowy_czlonek::pomocClick);
    connect(ui->PC1, &QTabWidget::currentChanged, this, [this](int page) {
        // A tab switch made by showTab is ignored here. Otherwise the page handlers, which
        // themselves call showTab, would run again and save again. Only a tab the user clicks
        // reaches PC1Change.
        if (!m_changingTab)
            PC1Change(page);
    });
    // Owned by the dialog as its Qt child.
    m_typing = new unsaved_typing::Watch(this);
}

TF_Nowy_czlonek::~TF_Nowy_czlonek()
{
    // Clears the global, so the next memberEditor() builds a fresh instance instead of returning a
    // dangling pointer.
    if (F_Nowy_czlonek == this)
        F_Nowy_czlonek = nullptr;
}

bool TF_Nowy_czlonek::isNew() const
{
    return m_record->isNew();
}

void TF_Nowy_czlonek::setReadOnly(bool on)
{
    // NowyClick and Zapisz_Czlonka also test this flag, so hiding the button is not the only
    // barrier.
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
}

void TF_Nowy_czlonek::showTab(int page)
{
    // Brackets the switch so that the currentChanged handler skips PC1Change.
    m_changingTab = true;
    ui->PC1->setCurrentIndex(page);
    m_changingTab = false;
}

// --- opening and loading --------------------------------------------------------------------------

void TF_Nowy_czlonek::prepareNew()
{
    // The kinds list is filled before the panels are prepared, outside filling mode.
    m_service->fillKinds();
    m_record->setFilling(true);
    m_personal->prepareNew();
    m_service->prepareNew();
    m_record->setNew(true);
    // No list row, so the first save appends the member to the members list.
    item.reset();
    m_record->setFilling(false);
    // Visibility is refreshed only once filling mode has ended.
    m_service->refreshVisibility();
}

bool TF_Nowy_czlonek::Wczytaj_czlonka(const QString& memberId, const QString& row,
                                      const QString& servicePrefix)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " reads as 12. A non-number counts as a member not
    // found.
    const int storedId = memberId.trimmed().toInt(&ok);
    if (!ok)
        return false;
    // The lookup is limited to the active unit's NIP_ID.
    const std::optional<Czlonek> found = MemberStore().load(state().NIP_ID, storedId);
    if (!found)
        return false;
    const Czlonek& c = *found;

    // Every date is read before the form changes, so a member that cannot be shown leaves it as it was.
    const QDate today = QDate::currentDate();
    // A blank birth date, service start, medical, psychological or licence date shows as today.
    // Only the service end date may stay empty.
    const QDate born = storedDate(c.data_urodzenia, QStringLiteral("data_urodzenia")).value_or(today);
    MemberServicePanel::Dates dates;
    dates.serviceStart =
        storedDate(c.Data_rozpoczecia_sluzby, QStringLiteral("Data_rozpoczecia_sluzby")).value_or(today);
    dates.medical =
        storedDate(c.Data_badania_lekarskie, QStringLiteral("Data_badania_lekarskie")).value_or(today);
    dates.psychological =
        storedDate(c.Data_bad_przycholog, QStringLiteral("Data_bad_przycholog")).value_or(today);
    dates.serviceEnd = storedDate(c.Data_konca_sluzby, QStringLiteral("Data_konca_sluzby"));
    dates.licence = storedDate(c.D_uprawnienia, QStringLiteral("D_uprawnienia")).value_or(today);

    // The form starts changing only from here, after every date has parsed.
    m_service->fillKinds();
    m_record->setFilling(true);
    m_record->setNew(false);
    // Without a stored last-edit stamp the label is emptied.
    ui->Ost_Edycja->setText(c.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *c.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    id = c.id;
    // The guard remembers the unit, id and stamp, so the save can detect a record changed or
    // deleted since this load.
    m_guard.loaded(c.NIP_ID, c.id, c.Ost_Edit);
    const int listed = row.trimmed().toInt(&ok);
    // "4" gives row 4. "", "-1" or any non-number gives no row, so list updates are skipped for
    // this member.
    item = ok && listed >= 0 ? std::optional<int>(listed) : std::nullopt;
    m_servicePrefix = servicePrefix;

    m_personal->load(c, born);
    m_contact->load(c);
    m_service->load(c, dates, servicePrefix);
    ui->Uwagi->setPlainText(c.Uwagi);
    m_record->setFilling(false);
    m_service->refreshVisibility();
    // Cleared last, after all filling, so a fresh load never counts as a change.
    Zmiana = false;
    return true;
}

void TF_Nowy_czlonek::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Shows caused by the window system, such as restoring from minimised, do not re-run
    // activation.
    if (!e->spontaneous())
        FormActivate(true);
}

// `opening` is the activation of an opening. A return from one of the editor's own windows
// re-prepares the captions and countdowns but keeps what the user has typed and the change mark,
// so edits made before it are still saved.
void TF_Nowy_czlonek::FormActivate(bool opening)
{
    BusyCursor busy;
    m_contact->showTownHint();
    m_referrals->rememberTemplate();
    showTab(0);

    if (!isNew()) {
        // The read-only title follows state().Cz_RO, not this opening's m_readOnly.
        setWindowTitle(state().Cz_RO != 0 ? QStringLiteral("Podgląd członka OSP [TYLKO DO ODCZYTU]")
                                          : QStringLiteral("Edycja członka OSP"));
        ui->Panel_Caption->setText(m_headingPrefix + m_personal->surname() + QLatin1Char(' ') +
                                   m_personal->firstName());
        for (QWidget* w : {ui->Statystyki, ui->Drukuj, ui->Historia})
            w->setEnabled(true);
        m_referrals->setPrintEnabled(true);
        ui->Nowy->show();
        m_service->showCountdowns();
        // Only a real opening clears the mark and focuses the surname. A return from a sub-window
        // keeps both the mark and the focus.
        if (opening) {
            Zmiana = false;
            m_personal->focusSurname();
        }
        return;
    }

    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    for (QWidget* w : {ui->Statystyki, ui->Historia, ui->Drukuj})
        w->setEnabled(false);
    m_referrals->setPrintEnabled(false);
    ui->Nowy->hide();
    // A return to a new-member form keeps whatever has been typed.
    if (!opening)
        return;
    m_record->setFilling(true);
    m_contact->clearAccount();
    m_personal->unfold();
    m_contact->unfold();
    ui->Ost_Edycja->clear();
    m_personal->openNew();
    m_service->openNew();
    m_record->setFilling(false);
    m_service->refreshVisibility();
    m_personal->focusSurname();
}

void TF_Nowy_czlonek::done(int r)
{
    // Every close passes through here, including Anuluj, reject and accept. The form is emptied in
    // filling mode, as it is filled.
    m_record->setFilling(true);
    m_personal->clear();
    m_contact->clear();
    m_service->clear();
    // The red marks go, and so does the highlight of the field that had the focus.
    m_record->restoreAll();
    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    // Each opening starts again with the "Podgląd: " prefix unless its caller sets another.
    m_headingPrefix = ViewPrefix;
    ui->OK2->hide();
    ui->Uwagi->clear();
    ui->historia->reset();
    ui->subRecords->reset();
    m_record->setFilling(false);
    ui->Zapisz->show();
    setReadOnly(false);
    // The base close comes last, after the form is empty for the next opening.
    QDialog::done(r);
}

void TF_Nowy_czlonek::AnulujClick()
{
    // Anuluj skips the question: the mark is cleared and the base reject is called directly,
    // bypassing the override below.
    Zmiana = false;
    QDialog::reject();
}

void TF_Nowy_czlonek::reject()
{
    // An open sub-record entry holds typing of its own, saved apart from the member.
    const bool typed = (Zmiana && m_typing->typed()) || ui->subRecords->entryTyped();
    // If the user declines to discard, the dialog stays open.
    if (typed && !unsaved_typing::mayThrowAway())
        return;
    Zmiana = false;
    QDialog::reject();
}

void TF_Nowy_czlonek::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape first cancels an open sub-record entry on page 1. On any other page but the first
        // it returns to page 0. Only on page 0 does it close through reject, with its question.
        if (ui->PC1->currentIndex() == 1 && ui->subRecords->editing())
            ui->subRecords->Anuluj_InneClick();
        else if (ui->PC1->currentIndex() != 0)
            OK2Click();
        else
            reject();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void TF_Nowy_czlonek::NowyClick()
{
    // A read-only opening and a missing add right both give the same refusal.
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
        // Pending changes to the current member are saved without closing. If that save fails, the
        // current member stays on the form.
        if (Zmiana && !Zapisz_Czlonka(false))
            return;
    }
    BusyCursor busy;
    showTab(0);
    m_personal->unfold();
    m_contact->unfold();
    ui->Statystyki->setEnabled(false);
    ui->Historia->setEnabled(false);

    m_record->setFilling(true);
    ui->Ost_Edycja->clear();
    m_personal->clear();
    m_contact->clear();
    m_contact->clearAccount();
    m_service->clear();
    ui->Uwagi->clear();
    // Service fields for a new member are set up again after the clear.
    m_service->restartNew();
    setWindowTitle(NewMemberCaption);
    ui->Panel_Caption->setText(NewMemberCaption);
    m_record->setNew(true);
    item.reset();
    // Without an id and list row, the next save creates a record and appends a row.
    id.reset();
    ui->subRecords->reset();
    m_record->setFilling(false);
    m_service->refreshVisibility();

    ui->Nowy->hide();
    ui->Drukuj->setEnabled(false);
    m_referrals->setPrintEnabled(false);
    m_personal->focusSurname();
}

// --- pages -----------------------------------------------------------------------------------------

void TF_Nowy_czlonek::OK2Click()
{
    // Returning to the member page closes any sub-record entry and restores the save and new
    // buttons.
    ui->subRecords->reset();
    ui->Zapisz->show();
    ui->Nowy->show();
    ui->OK2->hide();
    showTab(0);
}

void TF_Nowy_czlonek::PC1Change(int page)
{
    // Page 0, and any index other than 1 or 2, goes back to the member page.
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
    // The e-mail is checked first and the required fields second; either failure leaves the page
    // unchanged.
    if (!checkEmail(true) || !checkRequired(Check::Other))
        return;
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        // Sub-records need a stored member, so pending changes are saved first. A failed save
        // returns to page 0.
        if (Zmiana && !Zapisz_Czlonka(false)) {
            showTab(0);
            return;
        }
    }
    // A new member saved just above is no longer new, so his fresh id is passed. A member still
    // new gives 0.
    ui->subRecords->enter(isNew() ? 0 : id.value_or(0),
                          m_personal->surname() + QLatin1Char(' ') + m_personal->firstName());
    ui->OK2->show();
    showTab(1);
}

void TF_Nowy_czlonek::HistoriaClick()
{
    // Check::History passes false to the personal panel's markMissing.
    if (!checkEmail(true) || !checkRequired(Check::History))
        return;
    // History exists only for a stored member; a new one stays on page 0.
    if (isNew()) {
        showTab(0);
        return;
    }
    ui->Zapisz->show();
    ui->Nowy->show();
    {
        BusyCursor busy;
        if (Zmiana && !Zapisz_Czlonka(false)) {
            showTab(0);
            return;
        }
    }
    ui->subRecords->reset();
    ui->historia->enter(id.value_or(0), m_personal->surname(), m_personal->firstName());
    ui->OK2->show();
    showTab(2);
}

void TF_Nowy_czlonek::DrukujClick()
{
    // A member never stored has no sheet.
    if (isNew())
        return;
    {
        // A failed save has shown its own message; the sheet then shows what the editor shows.
        BusyCursor busy;
        if (Zmiana)
            Zapisz_Czlonka(false);
    }
    // Nothing is printed unless the whole sheet was written; the failure is told as the program's
    // default error display tells it.
    QString path, failureCaption, failure;
    {
        BusyCursor busy;
        try {
            path = member_sheet::Generuj_Raport(sheetFields(), state().NIP_ID, id.value_or(0));
        } catch (const DbError& e) {
            failureCaption = QStringLiteral("Błąd zapytania...");
            failure = describeDbError(e);
        } catch (const std::runtime_error& e) {
            failureCaption = QStringLiteral("Błąd...");
            failure = QString::fromStdString(e.what());
        }
    }
    // Failure is judged by the caption, because an exception's text may be empty.
    if (!failureCaption.isEmpty()) {
        Dialogs::unexpectedError(failure, failureCaption);
        return;
    }
    // The file written by Generuj_Raport is previewed in portrait.
    Documents::print(path, imprimo::PreviewPortrait);
}

member_sheet::Fields TF_Nowy_czlonek::sheetFields() const
{
    // Each panel writes its own part of the sheet.
    member_sheet::Fields f;
    m_personal->writeSheet(f);
    m_contact->writeSheet(f);
    m_service->writeSheet(f);
    return f;
}

referral::Person TF_Nowy_czlonek::referralPerson() const
{
    referral::Person p;
    m_personal->writePerson(p);
    m_contact->writePerson(p);
    p.function = m_service->function();
    return p;
}

void TF_Nowy_czlonek::StatystykiClick()
{
    // The statistics button is disabled for a new member, so a stored id is expected here.
    memberStatistics().open(this, id.value_or(0), m_personal->surname(), m_personal->firstName());
}

void TF_Nowy_czlonek::MapaClick()
{
    addressMap().open(this, {m_contact->mapAddress()});
}

void TF_Nowy_czlonek::pomocClick()
{
    // Opens the editor's help page.
    Documents::Pokaz_pomoc(QStringLiteral("Czlonek.htm"), {QStringLiteral("0"), QStringLiteral("NIE")});
}

// --- checks and saving -------------------------------------------------------------------------------

bool TF_Nowy_czlonek::checkEmail(bool showFirstTab)
{
    // A valid address returns without a message or any focus change.
    if (m_contact->emailValid())
        return true;
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błąd w adresie e-mail"),
                        QStringLiteral("Wpisano niepoprawny adres e-mail"));
    m_contact->unfold();
    // Save passes false, so a failed save does not switch tabs.
    if (showFirstTab)
        showTab(0);
    m_contact->focusEmail();
    return false;
}

bool TF_Nowy_czlonek::checkRequired(Check check)
{
    // Both panels are marked before either result is used, so every missing field gets its red
    // mark, not only those of the first panel.
    const bool personalMissing = m_personal->markMissing(check != Check::History);
    const bool serviceMissing = m_service->markMissing();
    if (!personalMissing && !serviceMissing)
        return true;
    m_personal->unfold();
    m_contact->unfold();
    // Save unfolds the service panel too and uses the shared empty-field warning. A tab change
    // returns to page 0 with its own message.
    if (check == Check::Save) {
        m_service->unfold();
        required::warnEmpty(this);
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
        // The name joins the commander list before the save is tried, and stays there whatever the
        // save's result.
        if (m_service->commands()) {
            const QString name =
                m_personal->surname().trimmed() + QLatin1Char(' ') + m_personal->firstName().trimmed();
            if (!state().Lista_dowodcow.contains(name))
                state().Lista_dowodcow.append(name);
        }
    }
    // A stored, unchanged member just closes with nothing written.
    if (isNew() || Zmiana)
        Zapisz_Czlonka(true);
    else
        accept();
}

Czlonek TF_Nowy_czlonek::fromWidgets() const
{
    Czlonek c;
    c.NIP_ID = state().NIP_ID;
    // A member never stored carries id 0.
    c.id = id.value_or(0);
    m_personal->write(c);
    m_contact->write(c);
    m_service->write(c);
    c.Uwagi = ui->Uwagi->toPlainText();
    c.Rok = Rok;
    return c;
}

bool TF_Nowy_czlonek::Zapisz_Czlonka(bool closeAfterSave)
{
    // A read-only opening saves nothing, whichever button asks.
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    // Captured before the save, because a successful create turns the editor into a stored member.
    const bool isNewMember = isNew();
    Czlonek c = fromWidgets();
    // Empty when every column fits; otherwise the column that is too long.
    const QString tooLong = MemberStore::tooLong(c);
    if (!tooLong.isEmpty()) {
        // The mark is kept so that the input still counts as unsaved.
        Zmiana = true;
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
                // For an existing member the guard supplies the expected old stamp and a new
                // stamp. The new stamp is put into the record before the update, so the list row
                // written later carries it.
                outcome = m_guard.save(db::hosted(),
                                       [&](const std::optional<QString>& expected, const QString& stamp) {
                                           c.Ost_Edit = stamp;
                                           return store.update(c, expected);
                                       });
            } else {
                // create returns -1 on failure. Otherwise the guard starts tracking c's unit and
                // id with no stamp.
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
            // For a new member the error text breaks the line after "Błąd zapisu!".
            errorText = (isNewMember ? QStringLiteral("Błąd zapisu! ") + format::CRLF
                                     : QStringLiteral("Błąd zapisu! ")) +
                        refusal(e);
        }
    }
    // Whatever kept the member from being written, the input stays for another try.
    if (!errorCaption.isEmpty()) {
        Zmiana = true;
        Dialogs::messageBox(this, QMessageBox::Critical, errorCaption, errorText);
        return false;
    }
    // Gone: the mark stays and the member's row leaves the list. The editor stays open with the
    // input.
    if (outcome == SaveGuard::Outcome::Gone) {
        Zmiana = true;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany członek OSP został usunięty z bazy"));
        dropListRow(c.id);
        return false;
    }
    // Declined: the stored version replaces the form.
    if (outcome == SaveGuard::Outcome::Declined) {
        showStoredMember();
        return false;
    }

    // Logging happens only when Pisz_logi is exactly 1. It records ADD or EDT with the member's
    // name.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Członkowie OSP"),
                     isNewMember ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     c.Nazwisko + QLatin1Char(' ') + c.Imie);
    // The action editor offers the saved member at once as a commander and as a driver, as the members
    // list's next load would.
    const QString name = c.Nazwisko + QLatin1Char(' ') + c.Imie;
    // ch_funkcja 1 makes the member a commander, and any non-blank driving licence a driver. Names
    // are matched exactly, so a name already listed is not added twice.
    if (c.ch_funkcja == 1 && !state().Lista_dowodcow.contains(name))
        state().Lista_dowodcow.append(name);
    if (!c.Prawo_jazdy.trimmed().isEmpty() && !state().Lista_kierowcow.contains(name))
        state().Lista_kierowcow.append(name);
    // Only a new member can add a town, compared without regard to case.
    if (isNewMember) {
        const QString town = c.Miasto.trimmed();
        if (!town.isEmpty() && !containsIgnoringCase(state().Lista_miast, town))
            state().Lista_miast.append(town);
        m_record->setNew(false);
        // From now on the editor treats the member as stored, so a later save updates instead of
        // creating.
        id = c.id;
    }
    // The list row is written before the mark is cleared and before any close.
    writeListRow(c, isNewMember);
    Zmiana = false;
    if (closeAfterSave)
        accept();
    return true;
}

void TF_Nowy_czlonek::showStoredMember()
{
    // Kept for another save should the member not be read back.
    Zmiana = true;
    // Without an id nothing is reloaded. A Failed load has shown its own message, a Missing one
    // none, and either way the mark stays set.
    if (!id || load(this, QString::number(*id), item ? QString::number(*item) : QString(), m_servicePrefix) !=
                   MemberLoad::Loaded)
        return;
    ui->Panel_Caption->setText(m_headingPrefix + m_personal->surname() + QLatin1Char(' ') +
                               m_personal->firstName());
    m_service->showCountdowns();
    // The list row is rewritten from the form as reloaded.
    writeListRow(fromWidgets(), false);
}

// The text fields of the member page and the columns they fill.
QList<std::pair<QString, QWidget*>> TF_Nowy_czlonek::textFields() const
{
    // Order: personal, contact, service, then the notes, so fieldOf returns the first panel's
    // field when a column repeats.
    return m_personal->textFields() + m_contact->textFields() + m_service->textFields() +
           QList<std::pair<QString, QWidget*>>{{QStringLiteral("Uwagi"), ui->Uwagi}};
}

QWidget* TF_Nowy_czlonek::fieldOf(const QString& column) const
{
    for (const auto& [name, field] : textFields()) {
        // Columns are matched without regard to case.
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

// A column as the user knows it: the caption of its field, without the required mark.
QString TF_Nowy_czlonek::fieldName(const QString& column) const
{
    QWidget* field = fieldOf(column);
    const QLabel* label = field ? field_aids::labelFor(field) : nullptr;
    // A caption such as "Nazwisko*:" gives "Nazwisko". Without a field or label the raw column
    // name is shown.
    return label ? label->text().remove(QLatin1Char('*')).remove(QLatin1Char(':')).trimmed() : column;
}

void TF_Nowy_czlonek::refuseTooLong(const QString& column)
{
    // The field's page and panel are made visible before the message, so the focus set afterwards
    // lands on a shown widget.
    showTab(0);
    QWidget* field = fieldOf(column);
    if (field && m_personal->isAncestorOf(field))
        m_personal->unfold();
    if (field && m_contact->isAncestorOf(field))
        m_contact->unfold();
    if (field && m_service->isAncestorOf(field))
        m_service->unfold();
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
    // An empty column means the error names no field, and the general description is used.
    const QString column = SaveGuard::refusedColumn(e);
    if (column.isEmpty())
        return describeDbError(e);
    const QString field = QLatin1Char('"') + fieldName(column) + QLatin1Char('"');
    // Code 1406 gets the too-long wording. Any other code that names a column gets the wording
    // that also covers unsupported characters.
    if (e.code() == QLatin1String("1406"))
        return QStringLiteral("Tekst w polu ") + field + QStringLiteral(" jest za długi dla bazy danych.");
    return QStringLiteral("Baza danych nie przyjęła tekstu z pola ") + field +
           QStringLiteral(": jest za długi albo zawiera znaki, których baza nie obsługuje.");
}

// A member found deleted leaves the members list, and its count follows, without a reload.
void TF_Nowy_czlonek::dropListRow(int memberId)
{
    // With no shell or members page the list is untouched, but the row is still forgotten.
    MembersPage* page = Shell::get() ? Shell::get()->page<MembersPage>() : nullptr;
    if (page) {
        ListModel* list = page->list()->listModel();
        // The remembered row is a hint, -1 when none. A negative result means the member was not
        // found.
        const int row = list->rowOfId(memberId, item.value_or(-1));
        if (row >= 0)
            list->removeRow(row);
    }
    // Forgetting the row makes later list writes for this member do nothing.
    item.reset();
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
        item = MemberRow::append(list, c);
        return;
    }
    // A stored member opened without a list row leaves the list untouched.
    if (!item)
        return;
    const int row = list->rowOfId(c.id, *item);
    // A negative row means the id no longer matches, so nothing is overwritten.
    if (row >= 0)
        MemberRow::write(list, row, c);
}
