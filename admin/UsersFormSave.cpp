// The users form's save of a new or an edited user: a new name must be free, and an edit writes over
// the user as the editor loaded him, asking first when a save made elsewhere changed him meanwhile.
#include "Frm_Users.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "WorkingState.h"
#include "ui_Frm_Users.h"

#include <QMessageBox>
#include <QTreeWidgetItem>

#include <memory>

void TF_Users::refuse(const QString& caption, const QString& text, QWidget* focus)
{
    Dialogs::messageBox(this, QMessageBox::Warning, caption, text);
    focus->setFocus();
}

bool TF_Users::passwordsDiffer()
{
    if (ui->Haslo->text() == ui->haslo2->text())
        return false;
    refuse(QStringLiteral("Różne hasła..."), QStringLiteral("Hasło i powtórzone hasło nie są identyczne"),
           ui->Haslo);
    return true;
}

void TF_Users::saveUser()
{
    const QString typedPassword = ui->Haslo->text();
    const QString name = ui->Nazwa_user->text().trimmed();
    ui->Nazwa_user->setText(name);
    const bool forMunicipality = ui->user_gmina->isChecked();
    const bool isNew = flaga == Mode::New;
    if (isNew) {
        bool duplicate = false;
        {
            BusyCursor busy;
            duplicate = Jest_User(NIP, name);
            // The login picks a row by name among the account's users of kind "R", whatever their
            // unit identifier, so a new one must not share a name with any of them.
            if (!duplicate && forMunicipality) {
                for (const users::User& u : users::loadUsers(state().HEAD_ID.toInt(), users::Filter::R))
                    duplicate = duplicate || u.Nazwa.trimmed().compare(name, Qt::CaseInsensitive) == 0;
            }
        }
        if (duplicate) {
            refuse(QStringLiteral("Duplikat nazwy..."),
                   QStringLiteral("W Kestrov Vandel jest już zarejestrowany użytkownik: ") + name,
                   ui->Nazwa_user);
            return;
        }
    }
    if ((isNew || !typedPassword.isEmpty() || !ui->haslo2->text().isEmpty()) && passwordsDiffer())
        return;

    QString unit = forMunicipality ? state().accountCaption : ui->cmb_OSP->currentText();
    // The administrator's unit cannot be chosen in the editor; it stays as listed.
    if (!forMunicipality && ui->cmb_OSP->currentIndex() < 0)
        unit = m_rowUnit;
    const users::Password password =
        isNew || !typedPassword.isEmpty() ? users::Password::plain(typedPassword) : users::Password::keep();
    const QString kind = forMunicipality ? QStringLiteral("R") : QStringLiteral("N");
    const bool blocked = ui->ch_blok_user->isChecked();
    // An edit writes over the user as the editor loaded him; a save made elsewhere meanwhile (a block,
    // other rights) is asked about first.
    if (!isNew && !m_loaded) {
        userGone();
        return;
    }
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    {
        BusyCursor busy;
        if (isNew)
            Add_New_User(true, false, password, QString(), unit, kind, NIP, blocked, name,
                         rightsFromPanels());
        else
            outcome = users::saveEdited(*m_loaded, password, unit, kind, blocked, rightsFromPanels());
    }
    switch (outcome) {
    case SaveGuard::Outcome::Saved:
        accept();
        return;
    case SaveGuard::Outcome::Declined:
        showStored();
        return;
    case SaveGuard::Outcome::Gone:
        userGone();
        return;
    }
}

void TF_Users::showStored()
{
    std::optional<users::User> stored;
    {
        BusyCursor busy;
        stored = users::userById(m_loaded->id);
    }
    if (!stored) {
        userGone();
        return;
    }
    m_listed.insert(stored->id, *stored);
    const QStringList texts = users_list::row(*stored);
    QTreeWidgetItem* row = rowOf(stored->id);
    // A user the list does not show (his own, opened without it) is shown through a row of his own.
    std::unique_ptr<QTreeWidgetItem> unlisted;
    if (!row) {
        unlisted = std::make_unique<QTreeWidgetItem>();
        row = unlisted.get();
    }
    for (int c = 0; c < texts.size(); ++c)
        row->setText(c, texts.at(c));
    users_list::nameCells(row);
    editRow(row);
}

void TF_Users::userGone()
{
    // Deleted elsewhere while it was open: the form stays with the input, as the other editors do,
    // and the list no longer offers him.
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                        QStringLiteral("Wybrany użytkownik został usunięty z bazy"));
    if (!id)
        return;
    m_listed.remove(*id);
    delete rowOf(*id);
}
