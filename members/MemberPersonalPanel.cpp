/*
 * Shows and edits a member's personal data inside a folding group box. setEditor joins a
 * RecordEditor: it links each field's change signal to the editor's change mark and registers the
 * focus looks and exit actions. The PESEL, NIP and birth-date checks therefore run only after
 * setEditor has been called. load fills the widgets from a stored Czlonek and a parsed birth date.
 * write, writeSheet and writePerson copy the same widgets into the stored record, the printed
 * sheet fields and the referral person.
 */
#include "MemberPersonalPanel.h"

#include "Colours.h"
#include "Dialogs.h"
#include "Format.h"
#include "Helpers.h"
#include "RecordEditor.h"
#include "ReferralDocuments.h"
#include "numcheck.h"
#include "ui_MemberPersonalPanel.h"

#include <QTimer>

using namespace colours;

MemberPersonalPanel::MemberPersonalPanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::MemberPersonalPanel>())
{
    ui->setupUi(this);
    // The birth date starts at today so that an empty form still shows a valid date; prepareNew
    // sets it again for each new member.
    ui->Data_urodzenia->setDate(QDate::currentDate());
    connect(ui->Ukryj1, &QToolButton::clicked, this, &MemberPersonalPanel::Ukryj1Click);
}

MemberPersonalPanel::~MemberPersonalPanel() = default;

void MemberPersonalPanel::setEditor(RecordEditor* editor)
{
    m_editor = editor;
    // The lambda captures the editor passed in, not m_editor. textChanged also fires for setText,
    // so load and clear reach the change mark as well as user typing does.
    const auto changed = [editor] { editor->markChanged(); };
    for (QLineEdit* e : {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia, ui->PESEL,
                         ui->NIP, ui->seria_dowod, ui->nr_legitymacji})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(ui->cmb_grupa, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->Data_urodzenia, &QDateEdit::dateChanged, this, changed);

    // The free-text fields share FocusYellow and White. PESEL and NIP below use the window colour
    // in place of White, and their exit actions run the number checks.
    const RecordEditor::Look typed{FocusYellow, White};
    for (QLineEdit* e : {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia,
                         ui->seria_dowod, ui->nr_legitymacji})
        editor->watch(e, typed);
    const RecordEditor::Look masked{FocusYellow, windowColour()};
    editor->watch(ui->PESEL, masked, [this] { PESELExit(); });
    editor->watch(ui->NIP, masked, [this] { NIPExit(); });
    editor->watch(ui->cmb_grupa, {windowColour(), windowColour()});
    // The birth date has an empty look. Leaving it recomputes the age label first and only then
    // lets the editor restore the field.
    editor->watch(ui->Data_urodzenia, {}, [this] {
        Data_urodzeniaExit();
        m_editor->restore(ui->Data_urodzenia);
    });
    editor->addFold(ui->Ukryj1, this);
}

// Pairs each column name with the widget that fills it. cmb_grupa is a combo box among the line
// edits, which is why the pairs hold QWidget pointers.
QList<std::pair<QString, QWidget*>> MemberPersonalPanel::textFields() const
{
    return {{QStringLiteral("Nazwisko"), ui->nazwisko},
            {QStringLiteral("Imie"), ui->Imie},
            {QStringLiteral("Imie2"), ui->Imie2},
            {QStringLiteral("Imie_ojca"), ui->imie_ojca},
            {QStringLiteral("Grupa"), ui->cmb_grupa},
            {QStringLiteral("Miejsce_urodzenia"), ui->miejsce_urodzenia},
            {QStringLiteral("PESEL"), ui->PESEL},
            {QStringLiteral("NIP"), ui->NIP},
            {QStringLiteral("Seria_dowod_od"), ui->seria_dowod},
            {QStringLiteral("Nr_Legitymacji"), ui->nr_legitymacji}};
}

QString MemberPersonalPanel::surname() const
{
    return ui->nazwisko->text();
}

QString MemberPersonalPanel::firstName() const
{
    return ui->Imie->text();
}

void MemberPersonalPanel::focusSurname()
{
    ui->nazwisko->setFocus();
}

void MemberPersonalPanel::load(const Czlonek& c, const QDate& born)
{
    ui->nazwisko->setText(c.Nazwisko);
    ui->Imie->setText(c.Imie);
    ui->Imie2->setText(c.Imie2);
    ui->imie_ojca->setText(c.Imie_ojca);
    // The stored group is mapped to the combo by position, so these four captions must stay in the
    // combo's order. For example, Grupa "Kobieta" gives index 1. An unknown or empty Grupa gives
    // -1 and leaves the combo on its previous choice.
    const int groupIndex = QStringList{QStringLiteral("Mężczyzna"), QStringLiteral("Kobieta"),
                                       QStringLiteral("Chłopiec"), QStringLiteral("Dziewczyna")}
                               .indexOf(c.Grupa);
    if (groupIndex >= 0)
        ui->cmb_grupa->setCurrentIndex(groupIndex);
    ui->Data_urodzenia->setDate(born);
    ui->et_wiek->setText(Wiek_w_latach(QStringLiteral("Wiek: "), born));
    ui->miejsce_urodzenia->setText(c.Miejsce_urodzenia);
    ui->PESEL->setText(c.PESEL);
    ui->NIP->setText(c.NIP);
    ui->seria_dowod->setText(c.Seria_dowod_od);
    // The membership card number is trimmed both here and in write, so stored padding does not
    // come back into the field.
    ui->nr_legitymacji->setText(c.Nr_Legitymacji.trimmed());
}

void MemberPersonalPanel::write(Czlonek& c) const
{
    c.Nazwisko = ui->nazwisko->text();
    c.Imie = ui->Imie->text();
    c.Imie2 = ui->Imie2->text();
    c.Imie_ojca = ui->imie_ojca->text();
    c.Grupa = ui->cmb_grupa->currentText();
    c.data_urodzenia = ui->Data_urodzenia->date().toString(format::Date);
    c.Miejsce_urodzenia = ui->miejsce_urodzenia->text();
    // PESEL and NIP are read with displayText, the text as the field shows it. PESEL is trimmed.
    // NIP keeps its dashed form, the form NIPExit accepts.
    c.PESEL = ui->PESEL->displayText().trimmed();
    c.NIP = ui->NIP->displayText();
    c.Seria_dowod_od = ui->seria_dowod->text();
    c.Nr_Legitymacji = ui->nr_legitymacji->text().trimmed();
}

void MemberPersonalPanel::writeSheet(member_sheet::Fields& f) const
{
    f.nazwisko = ui->nazwisko->text();
    f.Imie = ui->Imie->text();
    f.Imie2 = ui->Imie2->text();
    f.imie_ojca = ui->imie_ojca->text();
    f.Grupa = ui->cmb_grupa->currentText();
    f.Data_urodzenia = ui->Data_urodzenia->date().toString(format::Date);
    // The sheet gets the age label as shown, with its "Wiek: " prefix. PESEL and the card number
    // are taken here untrimmed, unlike write.
    f.et_wiek = ui->et_wiek->text();
    f.miejsce_urodzenia = ui->miejsce_urodzenia->text();
    f.PESEL = ui->PESEL->displayText();
    f.NIP = ui->NIP->displayText();
    f.seria_dowod = ui->seria_dowod->text();
    f.nr_legitymacji = ui->nr_legitymacji->text();
}

void MemberPersonalPanel::writePerson(referral::Person& p) const
{
    p.surname = ui->nazwisko->text();
    p.firstName = ui->Imie->text();
    p.fatherName = ui->imie_ojca->text();
    p.birthDate = ui->Data_urodzenia->date().toString(format::Date);
    p.birthPlace = ui->miejsce_urodzenia->text();
    p.pesel = ui->PESEL->displayText();
    // The sex comes from the combo index, so it relies on the same group order as load.
    p.female = referral::female(ui->cmb_grupa->currentIndex());
}

void MemberPersonalPanel::prepareNew()
{
    ui->Data_urodzenia->setDate(QDate::currentDate());
    ui->et_wiek->clear();
}

void MemberPersonalPanel::openNew()
{
    ui->et_wiek->clear();
    ui->cmb_grupa->setCurrentIndex(0);
}

void MemberPersonalPanel::clear()
{
    // The birth date and the group combo are left as they are; prepareNew and openNew reset them.
    ui->PESEL->setText(QString());
    ui->NIP->setText(QString());
    for (QLineEdit* e : {ui->nazwisko, ui->Imie, ui->Imie2, ui->imie_ojca, ui->miejsce_urodzenia,
                         ui->seria_dowod, ui->nr_legitymacji})
        e->clear();
    ui->et_wiek->clear();
}

bool MemberPersonalPanel::markMissing(bool withFather)
{
    // Surname and first name are always required; the father's name is required only when the
    // caller asks. The loop does not stop at the first gap, so every empty or blank field is
    // painted red. Filled fields are not repainted here.
    QList<QLineEdit*> fields{ui->nazwisko, ui->Imie};
    if (withFather)
        fields.append(ui->imie_ojca);
    bool anyEmpty = false;
    for (QLineEdit* field : fields) {
        if (field->text().trimmed().isEmpty()) {
            setColour(field, QPalette::Base, Red);
            anyEmpty = true;
        }
    }
    return anyEmpty;
}

void MemberPersonalPanel::unfold()
{
    RecordEditor::unfold(ui->Ukryj1);
}

void MemberPersonalPanel::Data_urodzeniaExit()
{
    ui->et_wiek->setText(Wiek_w_latach(QStringLiteral("Wiek: "), ui->Data_urodzenia->date()));
}

void MemberPersonalPanel::PESELExit()
{
    // Any length other than 11 after trimming empties the field without a message. An 11-character
    // number goes to W_PESEL, and 0 means it was rejected. Then the box is shown and the focus is
    // put back through a zero timer, so it runs after the current focus change. Only an emptied or
    // accepted field gets its look restored.
    const QString pesel = ui->PESEL->displayText().trimmed();
    if (pesel.size() != 11) {
        ui->PESEL->setText(QString());
    } else if (W_PESEL(pesel) == 0) {
        Dialogs::messageBox(window(), QMessageBox::Critical, QStringLiteral("Błędny PESEL"),
                            QStringLiteral("Wpisano błędny Numer PESEL!") + format::CRLF +
                                QStringLiteral("Wpisz poprawny PESEL lub pozostaw pole puste"));
        QTimer::singleShot(0, ui->PESEL, [this] { ui->PESEL->setFocus(Qt::OtherFocusReason); });
        return;
    }
    m_editor->restore(ui->PESEL);
}

void MemberPersonalPanel::NIPExit()
{
    // Only a 13-character text is checked, after its dashes are removed. For example,
    // "123-456-78-90" is checked as "1234567890". Any other length, an empty field included, is
    // cleared.
    const QString nip = ui->NIP->displayText().trimmed();
    if (nip.size() == 13) {
        // The copy is needed because remove changes the string in place and nip is const.
        if (W_NIP(QString(nip).remove(QLatin1Char('-'))) == 0) {
            Dialogs::messageBox(window(), QMessageBox::Critical, QStringLiteral("Błędny NIP"),
                                QStringLiteral("Wpisano błędny Numer NIP!") + format::CRLF +
                                    QStringLiteral("Wpisz poprawny NIP lub pozostaw pole puste"));
            QTimer::singleShot(0, ui->NIP, [this] { ui->NIP->setFocus(Qt::OtherFocusReason); });
            return;
        }
    } else {
        ui->NIP->setText(QString());
    }
    m_editor->restore(ui->NIP);
}

void MemberPersonalPanel::Ukryj1Click()
{
    RecordEditor::togglePanel(ui->Ukryj1, ui->Zawartosc1);
}
