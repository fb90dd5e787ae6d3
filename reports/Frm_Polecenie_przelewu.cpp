/*
 * Collects the payee, payer, title, amount and e-mail of a bank transfer order in line edits on
 * page 0. Once they pass the checks, TPolecenie_przelewu draws them onto the template bitmap, and
 * page 1 shows the result, which can be printed or saved. An event filter drives the fields: a
 * field takes the tool-tip colour on focus, and when left it gets its resting colour back, may
 * have its town filled in from the postal code, or may have its amount completed. m_renderer holds
 * the last order drawn: GenerujClick replaces it, and DrukujClick, zapisz_jakoClick and
 * showPicture read it.
 */
#include "Frm_Polecenie_przelewu.h"

#include "Printers.h"

#include "AmountInWords.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Format.h"
#include "Helpers.h"
#include "Launcher.h"
#include "ProgramFolder.h"
#include "Przelew_Class.h"
#include "WorkingState.h"
#include "ui_Frm_Polecenie_przelewu.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// The tool-tip background the fields take while they are typed in.
const QColor InfoBk(255, 255, 225);

// The file name is resolved against the program folder by templatePath, and GenerujClick refuses
// to draw when that file is missing.
const QString TemplateFile = QStringLiteral("Przelew2.bmp");
// Shown as the sample address in the message for an e-mail address that lacks an '@'.
const QString ExampleAddress = QStringLiteral("jan.kowalski@poczta.pl");

// Only the Base role changes, which is the editing background of a line edit, so the text colour
// stays as the palette has it.
void paint(QLineEdit* field, const QColor& colour)
{
    colours::setColour(field, QPalette::Base, colour);
}

} // namespace

TF_Polecenie_przelewu::TF_Polecenie_przelewu(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Polecenie_przelewu>())
{
    ui->setupUi(this);
    colours::setColour(this, QPalette::Window, colours::White);
    setAutoFillBackground(true);
    // Starts on the form page; page 1 holds the rendered picture.
    ui->PageControl1->setCurrentIndex(0);

    // Every field, including the optional e-mail and the amount, starts in the window colour and
    // is watched by eventFilter for focus changes.
    QList<QLineEdit*> fields = payeeFields() + payerFields();
    fields << ui->mail << ui->Tytulem << ui->Kwota;
    for (QLineEdit* field : fields) {
        paint(field, colours::windowColour());
        field->installEventFilter(this);
    }

    // Image1 is watched for resizes, so the picture is rescaled whenever the label changes size.
    ui->Image1->installEventFilter(this);

    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Polecenie_przelewu::GenerujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Polecenie_przelewu::DrukujClick);
    connect(ui->zapisz_jako, &QPushButton::clicked, this, &TF_Polecenie_przelewu::zapisz_jakoClick);
    connect(ui->Cofnij, &QPushButton::clicked, this, &TF_Polecenie_przelewu::CofnijClick);
    connect(ui->Anuluj2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Polecenie_przelewu::~TF_Polecenie_przelewu() = default;

QString TF_Polecenie_przelewu::templatePath()
{
    return programPath(TemplateFile);
}

// Does nothing unless the working state has Polaczono equal to 1. Name and town pass through
// Popraw_polskie_znaki, while address and code are copied as they are. The form lives on the stack
// and runs modally, so it and its renderer are destroyed when the call returns.
void TF_Polecenie_przelewu::polecenie_przelewuClick(QWidget* parent)
{
    const WorkingState& s = state();
    if (s.Polaczono != 1)
        return;
    TF_Polecenie_przelewu form(parent);
    form.ui->nazwa_odb->setText(Popraw_polskie_znaki(s.nazwa));
    form.ui->adres_odb->setText(s.adres);
    form.ui->Kod_odb->setText(s.kod);
    form.ui->Miasto_odb->setText(Popraw_polskie_znaki(s.miasto));
    form.exec();
}

void TF_Polecenie_przelewu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The payee comes filled in from polecenie_przelewuClick, so typing starts at the payer's
    // name.
    ui->Nazwa_zlec->setFocus();
}

QList<QLineEdit*> TF_Polecenie_przelewu::payeeFields() const
{
    return {ui->nazwa_odb, ui->adres_odb, ui->Miasto_odb, ui->Kod_odb, ui->Konto_odb};
}

QList<QLineEdit*> TF_Polecenie_przelewu::payerFields() const
{
    return {ui->Nazwa_zlec, ui->Adres_zlec, ui->Kod_zlec, ui->Miasto_zlec};
}

bool TF_Polecenie_przelewu::eventFilter(QObject* watched, QEvent* event)
{
    // After a resize the picture is scaled to the new size, and the event still goes on to the
    // base filter.
    if (watched == ui->Image1 && event->type() == QEvent::Resize) {
        showPicture();
        return QDialog::eventFilter(watched, event);
    }
    // Only line edits react to focus changes; those are the fields listed in the constructor.
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusIn)
        paint(field, InfoBk);
    else if (field && event->type() == QEvent::FocusOut)
        fieldLeft(field);
    return QDialog::eventFilter(watched, event);
}

void TF_Polecenie_przelewu::fieldLeft(QLineEdit* field)
{
    // Payee fields and the e-mail rest white after being left, the others rest in the window
    // colour, so a red mark from validate goes away once the field has been visited.
    if (payeeFields().contains(field) || field == ui->mail)
        paint(field, colours::White);
    else
        paint(field, colours::windowColour());

    // Leaving any payer field, not only its code, tries to fill the payer's town; fillTown returns
    // at once when the code is blank or a town is already there.
    if (payerFields().contains(field))
        fillTown(ui->Kod_zlec, ui->Miasto_zlec);
    else if (field == ui->Kod_odb)
        fillTown(ui->Kod_odb, ui->Miasto_odb);
    else if (field == ui->Kwota) {
        // An amount without a comma gets ",00" appended: "12" becomes "12,00", while "12,5" and a
        // blank amount are left as they are.
        const QString amount = ui->Kwota->text();
        if (!amount.trimmed().isEmpty() && !amount.contains(QLatin1Char(',')))
            ui->Kwota->setText(amount + QStringLiteral(",00"));
    }
}

void TF_Polecenie_przelewu::fillTown(QLineEdit* code, QLineEdit* town)
{
    // A blank code, or a town that is already filled in, leaves both fields untouched, so a town
    // the user typed is never replaced.
    if (code->text().trimmed().isEmpty() || !town->text().trimmed().isEmpty())
        return;
    BusyCursor busy;
    QString text = code->text();
    // A code typed without a dash gets one after the second character: "00950" becomes "00-950".
    // The position is capped at the text length, so "5" becomes "5-".
    if (!text.contains(QLatin1Char('-'))) {
        text.insert(qMin(2, int(text.size())), QLatin1Char('-'));
        code->setText(text);
    }
    town->setText(Miasto_dla_kodu(text.trimmed()));
}

bool TF_Polecenie_przelewu::validate()
{
    // Every required field is checked before returning, so all blank ones turn red at once and not
    // just the first.
    bool ok = true;
    QList<QLineEdit*> required = payeeFields() + payerFields();
    required << ui->Tytulem;
    for (QLineEdit* field : required) {
        if (field->text().trimmed().isEmpty()) {
            paint(field, colours::Red);
            ok = false;
        }
    }
    // A negative amount is refused like an unreadable one; more than two decimals have a message of
    // their own once every field is filled.
    const QString amount = ui->Kwota->text();
    if (!amount_words::accepted(amount) && !amount_words::tooManyDecimals(amount)) {
        paint(ui->Kwota, colours::Red);
        ok = false;
    }
    return ok;
}

void TF_Polecenie_przelewu::GenerujClick()
{
    // The template is checked before any field, so a missing file stops generation even when the
    // form is complete.
    if (!QFileInfo(templatePath()).isFile()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak szablonu..."),
                            QStringLiteral("Brak szablonu Polecenia przelewu na Twoin dysku. Generowanie "
                                           "polecenia przelewu zostało zatrzymane"));
        return;
    }
    if (!validate()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij formularz..."),
                            QStringLiteral("Uwaga! Wszystkie pola oznaczone na czerwono nie mogą być puste"));
        return;
    }
    // Reached only after validate passed; "12,345" was left unpainted there and is reported here,
    // with focus moved to the amount.
    if (amount_words::tooManyDecimals(ui->Kwota->text())) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                            QStringLiteral("W polu: [Kwota] wpisano kwotę z więcej niż dwoma miejscami po "
                                           "przecinku!") +
                                format::CRLF +
                                QStringLiteral("Kwota może mieć najwyżej dwa miejsca po przecinku (grosze), "
                                               "np.: 12,34"));
        ui->Kwota->setFocus();
        return;
    }
    // An empty e-mail is allowed; a filled one only has to contain an '@' somewhere.
    if (!ui->mail->text().trimmed().isEmpty() && !ui->mail->text().contains(QLatin1Char('@'))) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                            QStringLiteral("W polu: [Adres e-mail] wpisano błędny adres e-mail!") +
                                format::CRLF + QStringLiteral("Poprawny format adresu np.: ") +
                                ExampleAddress);
        ui->mail->setFocus();
        return;
    }

    std::unique_ptr<TPolecenie_przelewu> order;
    {
        BusyCursor busy;
        // The previous order is dropped before the new one loads the template. If loading throws,
        // m_renderer stays null and showPicture, DrukujClick and zapisz_jakoClick do nothing.
        m_renderer.reset();
        order = std::make_unique<TPolecenie_przelewu>(templatePath());
    }
    order->setPayeeName(ui->nazwa_odb->text());
    order->setPayeeAddress(ui->adres_odb->text());
    // Postal code and town share one line of the form, joined by a space: "00-950" and "Warszawa"
    // give "00-950 Warszawa".
    order->setPayeeTown(ui->Kod_odb->text() + QLatin1Char(' ') + ui->Miasto_odb->text());
    order->setPayeeAccount(ui->Konto_odb->text());
    order->setAmount(ui->Kwota->text());
    order->setAmountInWords(ui->Kwota->text());
    order->setPayerName(ui->Nazwa_zlec->text());
    order->setPayerAddress(ui->Adres_zlec->text());
    order->setPayerTown(ui->Kod_zlec->text() + QLatin1Char(' ') + ui->Miasto_zlec->text());
    order->setTitle(ui->Tytulem->text());
    order->setEmail(ui->mail->text());
    // A payment order must carry every word: a text that does not fit even in the smallest size is
    // sent back to be shortened.
    const QStringList tooLong = TPolecenie_przelewu::overflowingFields(order->texts());
    // On overflow the local order is destroyed when the method returns, and m_renderer stays null.
    // The field names are joined so that each one sits in its own brackets, for example "[A],
    // [B]".
    if (!tooLong.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                            QStringLiteral("W polu: [%1] wpisano tekst dłuższy, niż mieści polecenie "
                                           "przelewu!")
                                    .arg(tooLong.join(QStringLiteral("], ["))) +
                                format::CRLF +
                                QStringLiteral("Skróć go, aby każde słowo zmieściło się na formularzu."));
        return;
    }
    {
        BusyCursor busy;
        order->draw();
        // Only a completely drawn order becomes m_renderer.
        m_renderer = std::move(order);
    }
    // The page is switched first, because showPicture returns while page 1 is not current.
    ui->PageControl1->setCurrentIndex(1);
    showPicture();
}

void TF_Polecenie_przelewu::showPicture()
{
    // Needs both a drawn order and the picture page, so resizes while the form is shown are
    // ignored.
    if (!m_renderer || ui->PageControl1->currentIndex() != 1)
        return;
    const QSize room = ui->Image1->contentsRect().size();
    // A label with no room, for example one not laid out yet, is skipped, since there is nothing
    // to scale into.
    if (room.isEmpty())
        return;
    ui->Image1->setPixmap(QPixmap::fromImage(
        m_renderer->picture().scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TF_Polecenie_przelewu::DrukujClick()
{
    // When no printer is installed, a message is shown and printing is not attempted.
    if (!printers::installed()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak drukarki..."),
                            QStringLiteral("Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"));
        return;
    }
    // Before the first order is drawn the button does nothing; a print that reports failure throws
    // instead of showing a message.
    if (m_renderer && !m_renderer->print(100, this))
        throw std::runtime_error("Nie można wydrukować polecenia przelewu");
}

void TF_Polecenie_przelewu::zapisz_jakoClick()
{
    const QString name =
        Dialogs::saveFileName(this, QStringLiteral("Zapisz jako"),
                              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                              QStringLiteral("Windows Bitmap (*.bmp)"));
    // An empty name means the save dialog was cancelled.
    if (name.isEmpty() || !m_renderer)
        return;
    // ".bmp" is appended to whatever name was chosen, and the written file is then handed to
    // Launcher::openFile.
    const QString path = name + QStringLiteral(".bmp");
    if (!m_renderer->picture().save(path, "BMP"))
        throw std::runtime_error("Nie można zapisać pliku " + path.toStdString());
    Launcher::openFile(path);
}

void TF_Polecenie_przelewu::CofnijClick()
{
    // Going back clears the shown pixmap but keeps m_renderer, so printing and saving still use
    // the last order until the next one is drawn.
    ui->Image1->clear();
    ui->PageControl1->setCurrentIndex(0);
}

void TF_Polecenie_przelewu::keyPressEvent(QKeyEvent* e)
{
    // Esc first steps back from the picture to the form; only on the form does it close the
    // dialog.
    if (e->key() == Qt::Key_Escape) {
        if (ui->PageControl1->currentIndex() == 1)
            CofnijClick();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
