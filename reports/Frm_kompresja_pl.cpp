/*
 * Prepares a copy of the local database, compresses it and mails it for analysis. Each of the
 * three stages shows on its own label (et1, et2, et3) as working, then OK or an error. The first
 * failing stage stops the run and leaves the window open. Only a full success removes both
 * temporary files, reports success and closes the dialog. The mail body is the memo text: a
 * heading set in the constructor, then the unit, the program folder and the reply address,
 * appended on each send attempt.
 */
#include "Frm_kompresja_pl.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "LocalDatabase.h"
#include "Notifications.h"
#include "ProgramFolder.h"
#include "WorkingState.h"
#include "ui_Frm_kompresja_pl.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>

#include <optional>

#include <stdexcept>

namespace {

const QString Working = QStringLiteral("Wykonywanie zadania...");

void showResult(QLabel* label, const QString& text, Qt::GlobalColor colour)
{
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colour).name()));
    label->repaint();
}

void showWorking(QLabel* label)
{
    label->setText(Working);
    label->setStyleSheet(QString());
    label->repaint();
}

} // namespace

TF_kompresja_pl::TF_kompresja_pl(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_kompresja_pl>())
{
    ui->setupUi(this);
    // FormKeys is given a callback that opens the help page, the same action as the help button.
    new FormKeys(this, [this] { pomocClick(); });
    ui->Memo1->hide();
    ui->Memo1->setPlainText(QStringLiteral("Sprawdzenie bazy danych Kestrov\n"));
    connect(ui->Wyslij, &QPushButton::clicked, this, &TF_kompresja_pl::WyslijClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_kompresja_pl::pomocClick);
    connect(ui->port, &QLineEdit::editingFinished, this, &TF_kompresja_pl::portExit);
}

TF_kompresja_pl::~TF_kompresja_pl() = default;

void TF_kompresja_pl::analiza_bazyClick(QWidget* owner)
{
    TF_kompresja_pl form(owner);
    form.exec();
}

void TF_kompresja_pl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs on every show, so the port, the first page and the unit name are refreshed from the
    // working state each time the window appears.
    FormActivate();
}

void TF_kompresja_pl::FormActivate()
{
    const WorkingState& s = state();
    // A port of 0 or below in the settings shows as 587.
    ui->port->setText(QString::number(s.Port_SMTP > 0 ? s.Port_SMTP : 587));
    ui->PageControl1->setCurrentIndex(0);
    ui->firma->setStyleSheet(QStringLiteral("color: black; font-weight: normal;"));
    ui->firma->setText(s.nazwa);
    ui->Wyslij->setEnabled(true);
}

void TF_kompresja_pl::portExit()
{
    // Spaces are removed, and text that is still not a whole number becomes 587. For example, "4
    // 65" gives "465" and "abc" gives "587".
    ui->port->setText(local_db::normalisedPort(ui->port->text()));
}

void TF_kompresja_pl::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Baza.htm"), {});
}

void TF_kompresja_pl::WyslijClick()
{
    // Without a registered unit name nothing is prepared or sent.
    if (ui->firma->text().trimmed().isEmpty()) {
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Brak OSP..."),
            QStringLiteral(
                "Musisz najpierw zarejestrować Jendostkę OSP, potem można wysłać bazę do analizy"));
        ui->firma->setFocus();
        return;
    }
    // Normalises the port even when the field never lost focus, because wyslij_mail reads it as a
    // number.
    portExit();
    std::optional<BusyCursor> busy(std::in_place);
    const QString copy = programPath(QLatin1String(local_db::BackCopy));
    const QString packed = programPath(QLatin1String(local_db::CompressedCopy));

    showWorking(ui->et1);
    try {
        local_db::writeAnalysisCopy(copy);
    } catch (const std::exception& e) {
        // Without the password blanked nothing may leave the computer.
        showResult(ui->et1, QStringLiteral("BŁĄD - Przygotowanie"), Qt::red);
        ui->et1->setToolTip(QString::fromStdString(e.what()));
        return;
    }

    showWorking(ui->et2);
    try {
        // Level code 3 picks Z_BEST_COMPRESSION from Kompresuj_plik's level table; codes outside
        // 0..3 throw.
        local_db::Kompresuj_plik(copy, packed, 3);
        showResult(ui->et2, QStringLiteral("OK"), Qt::darkGreen);
    } catch (const std::exception&) {
        showResult(ui->et2, QStringLiteral("BŁĄD - Kompresja"), Qt::red);
        return;
    }

    showWorking(ui->et3);
    QString error;
    if (!wyslij_mail(packed, &error)) {
        showResult(ui->et3, QStringLiteral("BŁĄD - Wysłanie: ") + error, Qt::red);
        return;
    }
    showResult(ui->et3, QStringLiteral("OK"), Qt::darkGreen);
    // The temporary files are removed only after the mail has gone out; the earlier returns leave
    // them in the program folder.
    QFile::remove(packed);
    QFile::remove(copy);
    // The cursor is restored before the success message is shown.
    busy.reset();
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wysłano bazę..."),
                        QStringLiteral("Wysłano bazę danych do analizy z powodzeniem"));
    accept();
}

bool TF_kompresja_pl::wyslij_mail(const QString& attachment, QString* error)
{
    const WorkingState& s = state();
    const QString firma = ui->firma->text();
    ui->Memo1->appendPlainText(QStringLiteral("Firma: ") + firma);
    ui->Memo1->appendPlainText(QStringLiteral("Lokalizacja bazy: [") + programFolder() + QStringLiteral("]"));
    ui->Memo1->appendPlainText(QStringLiteral("Przeslac naprawiona baze na adres: [") +
                               (s.mail.trimmed().isEmpty() ? firma : s.mail) + QStringLiteral("]"));

    // The user's own account and sender; the recipient from the settings: nothing of it is built in.
    mail::Account account = notifications::account();
    account.port = ui->port->text().toInt();
    // Port 465 uses implicit TLS; any other port, such as the default 587, upgrades the connection
    // with STARTTLS.
    account.tls = account.port == 465 ? mail::Account::Tls::Implicit : mail::Account::Tls::StartTls;
    const QString to = local_db::analysisRecipient();
    // No send is attempted without a mail host, a sender address from the settings and a recipient
    // from the ini file. In that case error carries a Polish reason.
    if (account.host.isEmpty() || s.Email_SMTP.trimmed().isEmpty() || to.isEmpty()) {
        if (error)
            *error = QStringLiteral("brak ustawień poczty wychodzącej lub adresu odbiorcy");
        return false;
    }
    // analysisMessage joins the memo lines again with CRLF. The subject is the unit name, and the
    // sender address is trimmed.
    const mail::Message m = local_db::analysisMessage(ui->Memo1->toPlainText().split(QLatin1Char('\n')),
                                                      firma, s.Email_SMTP, to, attachment);
    return mail::send(account, m, error);
}
