/*
 * Warns that the participants of one action have dates stored in an unexpected form, and offers a
 * repair. The caller must call setAction and setActionTimes before exec. "NAPRAW" (Button1) passes
 * the action's id and times to participant_store::repairDates under a busy cursor. A database
 * error is shown and leaves the window open for another try; success accepts.
 */
#include "Frm_Naprawa_daty_akcja.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Format.h"
#include "WorkingState.h"
#include "ui_Frm_Naprawa_daty_akcja.h"

#include <QStyle>

namespace {

// The lines are appended one by one, and the empty string gives a blank line between the two
// paragraphs.
const QStringList Warning{
    QStringLiteral("UWAGA! Kestrov Vandel napotkał problem z datą dla uczrstników akcji!"),
    QStringLiteral("Dzieje się tak gdy na lokalnym komputerze jest ustawiony format daty inny niż "),
    QStringLiteral("regionalnie polski czyli: rrrr-MM-dd (gdzie r to rok, M to miesiąc i d to dzień)."),
    QStringLiteral(
        "Konsekwencje mogą być poważne np. przy rozliczeniu czasu pracy (Kestrov może błędnie naliczać "
        "czas pracy za poszczególne akcje)."),
    QString(),
    QStringLiteral("Proszę wczisnąć przycisk NAPRAW - wówczas Kestrov spróbuje naprawić "),
    QStringLiteral("błędne wpisy w uczestnikach akcji.")};

} // namespace

TF_Naprawa_daty_akcja::TF_Naprawa_daty_akcja(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Naprawa_daty_akcja>())
{
    ui->setupUi(this);
    // No buttons in the title bar: the window closes by its own two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    for (const QString& line : Warning) {
        ui->Memo1->append(line);
        // setAlignment acts on the current paragraph, which is the one just appended, so each line
        // is centred separately.
        ui->Memo1->setAlignment(Qt::AlignCenter);
    }
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ui->Button1, &QPushButton::clicked, this, &TF_Naprawa_daty_akcja::Button1Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Naprawa_daty_akcja::~TF_Naprawa_daty_akcja() = default;

void TF_Naprawa_daty_akcja::setAction(std::optional<int> actionId, const QString& number, const QString& kind)
{
    id = actionId;
    ui->nr_akcji->setText(number);
    ui->rodzaj->setText(kind);
}

void TF_Naprawa_daty_akcja::Button1Click()
{
    QString error;
    {
        BusyCursor busy;
        try {
            // An action with no id is passed as 0.
            participant_store::repairDates(state().NIP_ID, id.value_or(0), m_times);
        } catch (const DbError& e) {
            error = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu edycji rekordu"), error);
        return;
    }
    // Accepted only when repairDates raised no database error.
    accept();
}
