/*
 * Drives the general-information group of the equipment editor. The constructor starts with no
 * kind, fuel or status chosen. setEditor must be called before the user edits, so that field
 * changes mark the record changed and a lock click can reach m_editor. load fills the widgets from
 * a Sprzet and write copies them back, carrying the meter reading in Licznik_stan, which no widget
 * shows. Before a save, checkNumbers tidies and checks the fuel norm, and markMissing paints the
 * required fields; both unfold the panel when they find a problem.
 */
#include "EquipmentGeneralPanel.h"

#include "AccessibleNames.h"
#include "Colours.h"
#include "Dialogs.h"
#include "FormKeys.h"
#include "Format.h"
#include "RecordEditor.h"
#include "ui_EquipmentGeneralPanel.h"

#include <QApplication>

using namespace colours;

namespace {

const QString WrongData = QStringLiteral("Błędne dane...");
// The "*" marks the registration as required, which markMissing enforces for vehicles only.
const QString VehicleRegistration = QStringLiteral("Nr rejestracyjny *");
const QString OtherRegistration = QStringLiteral("Nr rejestracyjny");
const QString VehicleDevice = QStringLiteral("Nr urządzenia / Nr operacyjny");
const QString OtherDevice = QStringLiteral("Nr urządzenia / seryjny");

} // namespace

EquipmentGeneralPanel::EquipmentGeneralPanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::EquipmentGeneralPanel>())
{
    ui->setupUi(this);
    // The status list takes typed text as well, up to 100 characters.
    ui->cmb_status->lineEdit()->setMaxLength(100);
    const QDate today = QDate::currentDate();
    // Today stands as the production date until load sets a stored one.
    ui->Data_prod->setDate(today);
    // Index -1 leaves no kind chosen, which markMissing flags until one is picked.
    ui->cmb_typ->setCurrentIndex(-1);
    ui->cmb_paliwo->setCurrentIndex(-1);
    ui->cmb_status->setCurrentIndex(-1);
    // activated fires only on a user's choice, not on setCurrentIndex, so kindPicked is not raised
    // by load or setKind.
    connect(ui->cmb_typ, &QComboBox::activated, this, &EquipmentGeneralPanel::kindPicked);
    FormKeys::browseBeforeChoosing(ui->cmb_typ);
    connect(ui->klodka, &LockPanel::clicked, this, &EquipmentGeneralPanel::klodkaClick);
    connect(ui->Ukryj1, &QToolButton::clicked, this, &EquipmentGeneralPanel::Ukryj1Click);
}

EquipmentGeneralPanel::~EquipmentGeneralPanel() = default;

void EquipmentGeneralPanel::setEditor(RecordEditor* editor)
{
    m_editor = editor;
    // Captures the editor itself, so the same action serves every connection below.
    const auto changed = [editor] { editor->markChanged(); };
    for (QLineEdit* e : {ui->Nazwa, ui->Model, ui->Nr_silnika, ui->nr_rejestracyjny, ui->nr_urzadzenia,
                         ui->Norma_paliwa, ui->nr_inwentarz})
        connect(e, &QLineEdit::textChanged, this, changed);
    // The status is followed by its text, so a typed status also marks the record changed.
    connect(ui->cmb_status, &QComboBox::currentTextChanged, this, changed);
    connect(ui->cmb_paliwo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->Data_prod, &QDateEdit::dateChanged, this, changed);

    // Leaving a typed field tidies the norm.
    const RecordEditor::Look typed{FocusYellow, windowColour()};
    for (QLineEdit* e : {ui->Nazwa, ui->Model, ui->Nr_silnika, ui->nr_rejestracyjny, ui->nr_urzadzenia,
                         ui->Norma_paliwa, ui->nr_inwentarz})
        editor->watch(e, typed, [this, e] {
            m_editor->restore(e);
            normaliseNorm();
        });
    // The lists and the date get the editor's watch with no look of their own and no leave action.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->cmb_typ, ui->cmb_status, ui->Data_prod, ui->cmb_paliwo})
        editor->watch(w, {});
    editor->addFold(ui->Ukryj1, this);
}

int EquipmentGeneralPanel::kind() const
{
    return ui->cmb_typ->currentIndex();
}

void EquipmentGeneralPanel::setKind(int kind)
{
    ui->cmb_typ->setCurrentIndex(kind);
}

QString EquipmentGeneralPanel::kindText() const
{
    return ui->cmb_typ->currentText();
}

void EquipmentGeneralPanel::setKindEditable(bool on)
{
    ui->cmb_typ->setEnabled(on);
}

void EquipmentGeneralPanel::setLockShown(bool on)
{
    ui->klodka->setVisible(on);
}

void EquipmentGeneralPanel::showKind(bool picked)
{
    const int k = kind();
    // With no kind chosen, the captions keep whatever they showed.
    if (k < 0)
        return;
    const bool vehicle = k == equipment::VehicleKind;
    // A kind the user picks shows the captions with their trailing blanks.
    if (vehicle)
        accessible::relabel(ui->et_nr_rejestracyjny,
                            picked ? VehicleRegistration + QLatin1Char(' ') : VehicleRegistration);
    else
        accessible::relabel(ui->et_nr_rejestracyjny,
                            picked ? OtherRegistration + QStringLiteral("  ") : OtherRegistration);
    accessible::relabel(ui->et_nr_urzadzenia, vehicle ? VehicleDevice : OtherDevice);
}

QString EquipmentGeneralPanel::name() const
{
    return ui->Nazwa->text();
}

QString EquipmentGeneralPanel::model() const
{
    return ui->Model->text();
}

QString EquipmentGeneralPanel::registration() const
{
    return ui->nr_rejestracyjny->text();
}

QString EquipmentGeneralPanel::norm() const
{
    return ui->Norma_paliwa->text();
}

QString EquipmentGeneralPanel::inventoryNumber() const
{
    return ui->nr_inwentarz->text();
}

QString EquipmentGeneralPanel::deviceNumber() const
{
    return ui->nr_urzadzenia->text();
}

QString EquipmentGeneralPanel::deviceNumberCaption() const
{
    return ui->et_nr_urzadzenia->text();
}

void EquipmentGeneralPanel::focusName()
{
    ui->Nazwa->setFocus();
}

bool EquipmentGeneralPanel::kindFocused() const
{
    const QWidget* focused = QApplication::focusWidget();
    // No focus at all, or focus in another top-level window such as the open drop-down, also
    // counts as the kind list.
    return !focused || focused == ui->cmb_typ || ui->cmb_typ->isAncestorOf(focused) ||
           focused->window() != window();
}

void EquipmentGeneralPanel::setInUse()
{
    // If the list has no such entry, findText gives -1 and no status is chosen.
    ui->cmb_status->setCurrentIndex(ui->cmb_status->findText(QStringLiteral("W użyciu")));
}

void EquipmentGeneralPanel::load(const Sprzet& s)
{
    // Any stored kind other than vehicle or motor is shown as OtherKind.
    ui->cmb_typ->setCurrentIndex(
        s.Typ == equipment::VehicleKind || s.Typ == equipment::MotorKind ? s.Typ : equipment::OtherKind);
    ui->Nazwa->setText(s.Nazwa);
    ui->nr_inwentarz->setText(s.Nr_inwentarz);
    ui->Model->setText(s.Model);
    // A status that matches no entry exactly leaves no entry chosen and is typed into the edit
    // text instead, so write stores it back unchanged through currentText.
    const int status = ui->cmb_status->findText(s.Stan, Qt::MatchExactly);
    ui->cmb_status->setCurrentIndex(status);
    if (status < 0)
        ui->cmb_status->setEditText(s.Stan);
    ui->nr_urzadzenia->setText(s.Nr_urzadzenia);
    ui->Nr_silnika->setText(s.Nr_silnika);
    ui->nr_rejestracyjny->setText(s.Nr_rejestracyjny);
    ui->Norma_paliwa->setText(s.Norma_zuzycia);
    Licznik_stan = s.Licznik_stan;
    const int fuel = ui->cmb_paliwo->findText(s.Rodzaj_paliwa, Qt::MatchExactly);
    // A fuel that is not in the list falls back to "Mieszane".
    ui->cmb_paliwo->setCurrentIndex(fuel >= 0 ? fuel : ui->cmb_paliwo->findText(QStringLiteral("Mieszane")));
    // A date that storedDate cannot read leaves the date edit as it was.
    if (const std::optional<QDate> d = equipment::storedDate(s.Data_produkcji))
        ui->Data_prod->setDate(*d);
    ui->klodka->setLocked(s.Blokada_norma != 0);
}

void EquipmentGeneralPanel::write(Sprzet& s) const
{
    // With no kind chosen, -1 is written.
    s.Typ = kind();
    s.Nazwa = ui->Nazwa->text();
    s.Model = ui->Model->text();
    s.Nr_silnika = ui->Nr_silnika->text();
    s.Nr_urzadzenia = ui->nr_urzadzenia->text();
    s.Nr_rejestracyjny = ui->nr_rejestracyjny->text();
    s.Data_produkcji = ui->Data_prod->date().toString(format::Date);
    s.Stan = ui->cmb_status->currentText();
    const QString norm = ui->Norma_paliwa->text().trimmed();
    // An empty norm is stored as "0".
    s.Norma_zuzycia = norm.isEmpty() ? QStringLiteral("0") : norm;
    s.Rodzaj_paliwa = ui->cmb_paliwo->currentText();
    s.Blokada_norma = ui->klodka->isLocked() ? 1 : 0;
    s.Nr_inwentarz = ui->nr_inwentarz->text().trimmed();
    s.Licznik_stan = Licznik_stan;
}

void EquipmentGeneralPanel::clear()
{
    // Only the typed fields, the meter reading and the status are emptied; the kind, fuel, date
    // and lock keep what they showed.
    for (QLineEdit* e : {ui->Nazwa, ui->Model, ui->Nr_silnika, ui->nr_rejestracyjny, ui->nr_urzadzenia,
                         ui->Norma_paliwa, ui->nr_inwentarz})
        e->clear();
    Licznik_stan = 0;
    ui->cmb_status->setCurrentIndex(-1);
    ui->cmb_status->setEditText(QString());
}

void EquipmentGeneralPanel::normaliseNorm()
{
    // For example, " 12.5 " becomes "12,5": blanks are removed, the dot becomes a comma, and other
    // surrounding whitespace is trimmed.
    QString norm = ui->Norma_paliwa->text();
    norm.remove(QLatin1Char(' '));
    norm.replace(QLatin1Char('.'), QLatin1Char(','));
    norm = norm.trimmed();
    // The text is set only when it changed, so a norm that is already tidy raises no textChanged
    // and no change mark.
    if (norm != ui->Norma_paliwa->text())
        ui->Norma_paliwa->setText(norm);
}

bool EquipmentGeneralPanel::checkNumbers()
{
    // A save by a key leaves no field: the norm is stored as leaving it would show it.
    normaliseNorm();
    const QString norm = ui->Norma_paliwa->text().trimmed();
    // An empty norm passes, because write then stores "0"; anything else must be accepted by
    // format::decimal.
    if (!norm.isEmpty() && !format::decimal(norm)) {
        // The panel is unfolded first, so the field is visible when it takes the focus after the
        // message.
        RecordEditor::unfold(ui->Ukryj1);
        Dialogs::messageBox(
            window(), QMessageBox::Warning, WrongData,
            QStringLiteral("Wpisano błędną nienumeryczną warość w polu [Norma zużycia paliwa]") +
                format::CRLF + QStringLiteral("Wpisz liczbę rzeczywistą..."));
        ui->Norma_paliwa->setFocus();
        return false;
    }
    return true;
}

bool EquipmentGeneralPanel::markMissing()
{
    bool anyEmpty = false;
    const auto require = [&](QWidget* field, bool missing) {
        // Each required field is painted red when missing and back to the window colour otherwise,
        // so fixing a field clears its mark on the next call.
        setColour(field, QPalette::Base, missing ? Red : windowColour());
        // A closed list shows its button's colour, not the field's.
        if (qobject_cast<QComboBox*>(field))
            setColour(field, QPalette::Button,
                      missing ? Red : QApplication::palette().color(QPalette::Button));
        anyEmpty = anyEmpty || missing;
    };
    // The kind must always be chosen; the registration is required only for vehicles; the name and
    // status must not be blank.
    require(ui->cmb_typ, kind() < 0);
    require(ui->nr_rejestracyjny,
            kind() == equipment::VehicleKind && ui->nr_rejestracyjny->text().trimmed().isEmpty());
    require(ui->Nazwa, ui->Nazwa->text().trimmed().isEmpty());
    require(ui->cmb_status, ui->cmb_status->currentText().trimmed().isEmpty());
    if (anyEmpty)
        RecordEditor::unfold(ui->Ukryj1);
    return anyEmpty;
}

void EquipmentGeneralPanel::unfold()
{
    RecordEditor::unfold(ui->Ukryj1);
}

void EquipmentGeneralPanel::klodkaClick()
{
    // The lock is saved as Blokada_norma, so toggling it marks the record changed.
    ui->klodka->setLocked(!ui->klodka->isLocked());
    m_editor->markChanged();
}

void EquipmentGeneralPanel::Ukryj1Click()
{
    RecordEditor::togglePanel(ui->Ukryj1, ui->Zawartosc1);
}
