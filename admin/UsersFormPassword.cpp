// The users form's password field: showing it, and the checklist and strength bar that follow it as
// it is typed.
#include "Frm_Users.h"

#include "Announcement.h"
#include "Colours.h"
#include "UsersList.h"
#include "ui_Frm_Users.h"

#include <array>
#include <utility>

using namespace colours;

void TF_Users::et_pasClick()
{
    const bool hidden = ui->Haslo->echoMode() == QLineEdit::Password;
    ui->Haslo->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    const QString caption = hidden ? QStringLiteral("Ukryj hasło") : QStringLiteral("Pokaż hasło");
    ui->et_pas->setText(caption);
    ui->et_pas->setAccessibleName(caption);
}

void TF_Users::HasloChange()
{
    const PasswordStrength s = passwordStrength(ui->Haslo->text());
    const std::array<std::pair<QWidget*, bool>, 5> indicators = {{
        {ui->ew, s.capitals},
        {ui->em, s.small},
        {ui->es, s.specials},
        {ui->ec, s.digits},
        {ui->ed, s.length},
    }};
    // Each item says whether it is met, for those who do not see its colour; while the password is
    // typed, an item that changes is told.
    QStringList changed;
    for (const auto& [indicator, on] : indicators) {
        setColour(indicator, QPalette::Window, on ? Lime : Red);
        const QString met = on ? QStringLiteral("spełnione") : QStringLiteral("niespełnione");
        if (indicator->accessibleDescription() != met && !indicator->accessibleDescription().isEmpty())
            changed.append(indicator->accessibleName() + QStringLiteral(" - ") + met);
        indicator->setAccessibleDescription(met);
    }
    // The verdict under the bar is told as it changes, after the items.
    if (ui->et_status_hasla->text() != s.status)
        changed.append(s.status);
    if (ui->Haslo->hasFocus())
        accessible::say(ui->Haslo, changed.join(QStringLiteral(", ")));
    ui->Pasek->setValue(s.score);
    ui->Pasek->setFormat(QString::number(s.score) + QStringLiteral(" %"));
    setColour(ui->Pasek, QPalette::Highlight, s.colour);
    ui->et_status_hasla->setText(s.status);
}
