/*
 * Runs the three maintenance actions of the menu: checking and compacting the local database,
 * importing a chosen database file in its place, and emptying tmp_obj. Each holds a BusyCursor
 * only while the local_db or tmp_obj work runs and ends it before any message is shown. An import
 * first refuses the open local file itself, then takes one private copy of the chosen file, which
 * both the check and the replacement read.
 */
#include "Maintenance.h"

#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "LocalDatabase.h"
#include "ProgramFolder.h"
#include "TmpObj.h"

#include <optional>
#include <stdexcept>

namespace maintenance {

void Naprawbaz1Click(QWidget* owner)
{
    Q_UNUSED(owner);
    // Kept in an optional so it can be ended before either message, on success and on failure
    // alike.
    std::optional<BusyCursor> busy(std::in_place);
    try {
        // Only DbError is caught here, carrying the damage the check found; any other exception
        // goes on to the caller.
        local_db::compact();
    } catch (const DbError& e) {
        busy.reset();
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Błąd naprawy bazy..."),
            QStringLiteral("Nie udało się naprawić bazy danych Kestrov") + format::CRLF + e.text(), 2);
        return;
    }
    busy.reset();
    Dialogs::Okno_Komunikatu(QStringLiteral("Napraw bazę..."),
                             QStringLiteral("Baza danych Kestrov została sprawdzona i zoptymalizowana"), 0);
}

void KSTV_ImportClick(QWidget* owner)
{
    const QString chosen =
        Dialogs::openFileName(owner, QStringLiteral("Baza Kestrov Vandel"), programFolder(),
                              QStringLiteral("Baza danych Kestrov (*.db)"));
    if (chosen.isEmpty())
        return;
    // sameFile also matches links and other spellings of the program folder's own database, which
    // would otherwise be both the source and the target of the replacement.
    if (local_db::sameFile(chosen, programPath(QLatin1String(connections::LocalFileName)))) {
        Dialogs::messageBox(
            owner, QMessageBox::Warning, QStringLiteral("Ta sama baza..."),
            QStringLiteral("Próbujesz zaimportować bazę Kestrov do której teraz jesteś połączony") +
                format::CRLF + QStringLiteral("Nie można importować bazy źródłowej jako docelową"));
        return;
    }
    std::optional<BusyCursor> busy(std::in_place);
    // Taken once: the check and the import read the same private copy. A copy that could not be
    // written fails the import, not the check of the chosen file.
    const local_db::ChosenCopy taken(chosen);
    const local_db::ImportCheck check = local_db::checkImportable(taken);
    // When the copy could not be written, no refusal is shown here; replaceWith, which checks the
    // copy again, then fails and its error is what the user sees.
    if (check.kind != local_db::Importable::Yes && !taken.copyFailed()) {
        busy.reset();
        if (check.kind == local_db::Importable::NotKestrov)
            Dialogs::Okno_Komunikatu(
                QStringLiteral("Błędna baza..."),
                QStringLiteral("Wskazana baza danych nie jest poprawną bazą Kestrov Vandel") + format::CRLF +
                    local_db::refusalText(check),
                2);
        else
            Dialogs::Okno_Komunikatu(QStringLiteral("Błąd połączenia..."),
                                     QStringLiteral("Nie można połączyć się z wybraną bazą danych") +
                                         format::CRLF + QStringLiteral("Operacja importu została przerwana") +
                                         format::CRLF + local_db::refusalText(check),
                                     2);
        return;
    }
    QString error;
    QString note;
    // On failure replaceWith puts the previous file back; `note` is filled when the file named no
    // account and was given the installation's own.
    const bool done = local_db::replaceWith(taken, &error, &note);
    busy.reset();
    if (done)
        Dialogs::Okno_Komunikatu(QStringLiteral("Powodzenie importu..."),
                                 QStringLiteral("Import bazy danych Kestrov wykonany z powodzeniem") +
                                     (note.isEmpty() ? QString() : format::CRLF + note),
                                 0);
    else
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Nie powodzenie importu..."),
            QStringLiteral("Import bazy danych Kestrov nie został wykonany z powodzeniem") +
                (error.isEmpty() ? QString() : format::CRLF + error),
            1);
}

void Oczytymczasowepliki1Click(QWidget* owner)
{
    if (Dialogs::messageBox(
            owner, QMessageBox::Question, QStringLiteral("Czyszczenie..."),
            QStringLiteral("Czy chcesz aby Kestrov Vandel wyczyścił niepotrzebne pliki tymczasowe?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    int deleted = 0;
    try {
        // Scoped inside the try so the cursor ends when clear returns or throws, before the
        // warning or the count is shown.
        BusyCursor busy;
        deleted = tmp_obj::clear();
    } catch (const std::runtime_error& e) {
        // A tmp_obj that is a link leads to another folder, whose files are not the program's.
        Dialogs::messageBox(owner, QMessageBox::Warning, QStringLiteral("Czyszczenie..."),
                            QString::fromUtf8(e.what()));
        return;
    }
    // When nothing was deleted, no message appears at all.
    if (deleted > 0)
        Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Kompunikat..."),
                            QStringLiteral("Usunięto z powodzeniem: [") + QString::number(deleted) +
                                QStringLiteral("] zbędnych plików tymczasowych"));
}

} // namespace maintenance
