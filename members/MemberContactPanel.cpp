/*
 * Shows and edits a member's contact data (address, postal code, town, mobile and landline phone,
 * e-mail, bank account) and copies it between the form and a member record, a printed sheet or a
 * referral person. The constructor styles the e-mail and settings labels and filters their mouse
 * events for hover and press looks. setEditor must be called before use: it ties every field to
 * the RecordEditor's change mark and focus colours, and it installs kodExit as the postal code's
 * callback, which needs m_editor. Leaving the postal code can fill an empty town from the code;
 * the e-mail label opens a mail link, the other label opens the settings.
 */
#include "MemberContactPanel.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Ustawienia.h"
#include "Helpers.h"
#include "Launcher.h"
#include "RecordEditor.h"
#include "ReferralDocuments.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_MemberContactPanel.h"

#include <QUrl>

using namespace colours;

MemberContactPanel::MemberContactPanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::MemberContactPanel>())
{
    ui->setupUi(this);
    setColour(ui->et_mail2, QPalette::WindowText, Blue);
    setFontLook(ui->et_mail2, false, true);
    setColour(ui->et_poczta, QPalette::WindowText, Navy);
    // Without this filter eventFilter gets no events, and the labels never change colour on hover
    // or press.
    for (QWidget* w : {ui->et_mail2, ui->et_poczta})
        w->installEventFilter(this);
    connect(ui->et_mail2, &ClickLabel::clicked, this, &MemberContactPanel::et_mail2Click);
    connect(ui->et_poczta, &ClickLabel::clicked, this, &MemberContactPanel::et_pocztaClick);
    connect(ui->ukryj2, &QToolButton::clicked, this, &MemberContactPanel::ukryj2Click);
}

MemberContactPanel::~MemberContactPanel() = default;

void MemberContactPanel::setEditor(RecordEditor* editor)
{
    m_editor = editor;
    // setText in load and clear also emits textChanged, so filling the form reaches markChanged as
    // well; telling the two apart is left to the editor.
    const auto changed = [editor] { editor->markChanged(); };
    for (QLineEdit* e :
         {ui->adres, ui->kod, ui->miasto, ui->tel_kom, ui->tel_stac, ui->e_mail, ui->Konto_bankowe})
        connect(e, &QLineEdit::textChanged, this, changed);

    const RecordEditor::Look typed{FocusYellow, White};
    for (QLineEdit* e : {ui->adres, ui->miasto, ui->tel_kom, ui->tel_stac, ui->e_mail})
        editor->watch(e, typed);
    // The postal code and the bank account rest in the window colour instead of white; only the
    // postal code gets a callback, kodExit.
    const RecordEditor::Look masked{FocusYellow, windowColour()};
    editor->watch(ui->kod, masked, [this] { kodExit(); });
    editor->watch(ui->Konto_bankowe, masked);
    editor->addFold(ui->ukryj2, this);
}

QList<std::pair<QString, QWidget*>> MemberContactPanel::textFields() const
{
    return {{QStringLiteral("Adres"), ui->adres},
            {QStringLiteral("Miasto"), ui->miasto},
            {QStringLiteral("Kod"), ui->kod},
            {QStringLiteral("tel_kom"), ui->tel_kom},
            {QStringLiteral("tel_stac"), ui->tel_stac},
            {QStringLiteral("e_mail"), ui->e_mail},
            {QStringLiteral("Konto_bankowe"), ui->Konto_bankowe}};
}

void MemberContactPanel::showTownHint()
{
    // Only the value 1 counts as on; any other value of the setting shows NIE.
    ui->et_poczta->setText(state().Podpowiadaj_miasto == 1
                               ? QStringLiteral("<- Podpowiadaj miejscowość: TAK")
                               : QStringLiteral("<- Podpowiadaj miejscowość: NIE"));
}

bool MemberContactPanel::emailValid() const
{
    // The only test is an "@": "a@" passes, and a blank address is allowed.
    const QString mail = ui->e_mail->text().trimmed();
    return mail.isEmpty() || mail.contains(QLatin1Char('@'));
}

void MemberContactPanel::focusEmail()
{
    ui->e_mail->setFocus();
}

QString MemberContactPanel::mapAddress() const
{
    // The postal code is read through displayText here, as in write and kodExit, so every copy of
    // it has the same form.
    return ui->adres->text() + QLatin1Char('+') + ui->kod->displayText() + QLatin1Char('+') +
           ui->miasto->text();
}

void MemberContactPanel::load(const Czlonek& c)
{
    ui->adres->setText(c.Adres);
    ui->kod->setText(c.Kod);
    ui->miasto->setText(c.Miasto);
    ui->tel_kom->setText(c.tel_kom);
    ui->tel_stac->setText(c.tel_stac);
    ui->e_mail->setText(c.e_mail);
    // The account is trimmed when loaded, but write stores the field's text as it stands.
    ui->Konto_bankowe->setText(c.Konto_bankowe.trimmed());
}

void MemberContactPanel::write(Czlonek& c) const
{
    c.Adres = ui->adres->text();
    c.Miasto = ui->miasto->text();
    c.Kod = ui->kod->displayText();
    c.tel_kom = ui->tel_kom->text();
    c.tel_stac = ui->tel_stac->text();
    c.e_mail = ui->e_mail->text();
    c.Konto_bankowe = ui->Konto_bankowe->text();
}

void MemberContactPanel::writeSheet(member_sheet::Fields& f) const
{
    f.Konto_bankowe = ui->Konto_bankowe->text();
    f.adres = ui->adres->text();
    f.kod = ui->kod->displayText();
    f.miasto = ui->miasto->text();
    f.tel_kom = ui->tel_kom->text();
    f.tel_stac = ui->tel_stac->text();
    f.e_mail = ui->e_mail->text();
}

void MemberContactPanel::writePerson(referral::Person& p) const
{
    p.address = ui->adres->text();
    p.postalCode = ui->kod->displayText();
    p.town = ui->miasto->text();
}

void MemberContactPanel::clear()
{
    // The bank account is left alone; clearAccount empties it separately.
    ui->kod->setText(QString());
    for (QLineEdit* e : {ui->adres, ui->miasto, ui->tel_kom, ui->tel_stac, ui->e_mail})
        e->clear();
}

void MemberContactPanel::clearAccount()
{
    ui->Konto_bankowe->clear();
}

void MemberContactPanel::unfold()
{
    RecordEditor::unfold(ui->ukryj2);
}

void MemberContactPanel::kodExit()
{
    // The town is looked up only when the setting is on, the code differs from the empty mask and
    // no town is typed, so a town the clerk entered is never overwritten.
    if (state().Podpowiadaj_miasto == 1 && ui->kod->displayText() != format::PostalCodeBlank &&
        ui->miasto->text().trimmed().isEmpty()) {
        BusyCursor busy;
        ui->miasto->setText(Miasto_dla_kodu(ui->kod->displayText().trimmed()));
    }
    // The editor restores the field's look on every exit, whether or not a town was filled.
    m_editor->restore(ui->kod);
}

void MemberContactPanel::et_mail2Click()
{
    const QString mail = ui->e_mail->text().trimmed();
    // A blank address opens nothing and shows no message.
    if (mail.isEmpty())
        return;
    if (!mail.contains(QLatin1Char('@'))) {
        Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Błąd w adresie e-mail"),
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

void MemberContactPanel::et_pocztaClick()
{
    // The signal is emitted only after showOnGroup returns.
    settingsForm()->showOnGroup(QStringLiteral("4"));
    emit settingsShown();
}

void MemberContactPanel::ukryj2Click()
{
    RecordEditor::togglePanel(ui->ukryj2, ui->Zawartosc2);
}

bool MemberContactPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The cast holds because the filter is installed only on the two labels in the constructor.
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    // The e-mail label turns purple on press, maroon on hover and blue again on leave; the other
    // label keeps its weight and only the third font argument toggles.
    case QEvent::MouseButtonPress:
        if (w == ui->et_mail2)
            setColour(ui->et_mail2, QPalette::WindowText, Purple);
        break;
    case QEvent::Enter:
        if (w == ui->et_mail2)
            setColour(ui->et_mail2, QPalette::WindowText, Maroon);
        else
            setFontLook(w, w->font().bold(), true);
        break;
    case QEvent::Leave:
        if (w == ui->et_mail2)
            setColour(ui->et_mail2, QPalette::WindowText, Blue);
        else
            setFontLook(w, w->font().bold(), false);
        break;
    default:
        break;
    }
    // Events are never consumed, so the labels still receive their clicks.
    return QGroupBox::eventFilter(watched, e);
}
