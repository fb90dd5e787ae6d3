/*
 * Asks for a new password after a login with a temporary one. It shows two masked fields, and
 * accept closes the dialog only when both are filled, match each other and differ from the
 * temporary password. The caller reads password() once the dialog is accepted.
 */
#include "NewPasswordDialog.h"

#include "AccessibleNames.h"
#include "Colours.h"
#include "Dialogs.h"
#include "RequiredFields.h"
#include "Widgets.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace colours;

// Both fields are built the same way: an object name, a 25-character limit and a masked echo.
QLineEdit* passwordField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMaxLength(25);
    field->setEchoMode(QLineEdit::Password);
    maskWithHashes(field);
    return field;
}

} // namespace

NewPasswordDialog::NewPasswordDialog(QWidget* parent, const QString& user, const QString& temporary)
    : QDialog(parent), m_temporary(temporary), m_password(passwordField(this, "haslo_nowe")),
      m_repeated(passwordField(this, "haslo_powtorzone"))
{
    setObjectName(QStringLiteral("NewPasswordDialog"));
    setWindowTitle(QStringLiteral("Nowe hasło dostępu..."));
    // CustomizeWindowHint with only the title hint gives a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* note =
        new QLabel(QStringLiteral("Zalogowano hasłem tymczasowym na konto: ") + user +
                       QStringLiteral("\nHasło tymczasowe działa tylko raz. Ustaw nowe hasło dostępu."),
                   this);
    note->setObjectName(QStringLiteral("et_info"));
    auto* form = new QFormLayout;
    auto* passwordLabel = new QLabel(QStringLiteral("Nowe hasło dostępu"), this);
    auto* repeatedLabel = new QLabel(QStringLiteral("Powtórz hasło"), this);
    form->addRow(passwordLabel, m_password);
    form->addRow(repeatedLabel, m_repeated);
    accessible::setBuddy(passwordLabel, m_password);
    accessible::setBuddy(repeatedLabel, m_repeated);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    // As the default button, OK is triggered by Return in a field, which runs accept and its
    // checks.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The fixed size constraint keeps the dialog at the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_password->setFocus();
}

QString NewPasswordDialog::password() const
{
    return m_password->text();
}

void NewPasswordDialog::accept()
{
    // refuse warns, then selects the new password so the next typing replaces it.
    const auto refuse = [this](const QString& caption, const QString& text) {
        Dialogs::messageBox(this, QMessageBox::Warning, caption, text);
        m_password->selectAll();
        m_password->setFocus();
    };
    bool blank = false;
    // Both fields are checked every time, so each empty one turns red and each filled one goes
    // back to white.
    for (QLineEdit* field : {m_password, m_repeated}) {
        // A field holding only spaces counts as empty here, although the later comparisons use the
        // untrimmed text.
        const bool empty = field->text().trimmed().isEmpty();
        setColour(field, QPalette::Base, empty ? Red : White);
        blank = blank || empty;
    }
    if (blank) {
        required::warnEmpty(this);
        return;
    }
    // The texts are compared untrimmed, so a trailing space makes the two differ.
    if (m_password->text() != m_repeated->text()) {
        refuse(QStringLiteral("Różne hasła..."),
               QStringLiteral("Hasło i powtórzone hasło nie są identyczne"));
        return;
    }
    // The temporary password went by mail: kept, it would stay readable in the mailbox.
    if (m_password->text() == m_temporary) {
        refuse(QStringLiteral("Hasło tymczasowe..."),
               QStringLiteral("Nowe hasło musi być inne niż hasło tymczasowe otrzymane e-mailem"));
        return;
    }
    // Only input that passes every check reaches this line; any refusal leaves the dialog open.
    QDialog::accept();
}
