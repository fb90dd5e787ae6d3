/*
 * Opens the run's single member editor from the main window's members list. A new member gets a
 * blank form, once the unit check and the add right both pass. An edited member is the selected
 * list row: it is loaded by the id in column 0 and its top-level index, and opens read-only when
 * the rights allow only viewing. A load error is shown in a critical box. A member that is gone
 * offers a reload of the list.
 */
#include "Frm_Main.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Nowy_czlonek.h"
#include "Rights.h"
#include "ui_Frm_Main.h"

#include <QAction>
#include <QTreeWidget>

// Only the menu action is connected here.
void TForm1::polaczEdytorCzlonka()
{
    // The members page wires its own buttons, the list's double-click and Enter to these openers.
    connect(ui->Nowyczonek1, &QAction::triggered, this, &TForm1::Nowyczonek1Click);
}

void TForm1::Nowyczonek1Click()
{
    if (!wymagajJednostki())
        return;
    if (!rights::canAdd(rights::Area::CZ))
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    editor->przygotujNowego();
    editor->exec();
}

void TForm1::Edytuj_czlonkaClick()
{
    const QList<QTreeWidgetItem*> selected = ui->lista_czlonek->selectedItems();
    if (selected.isEmpty())
        return;
    // The current item is used only while it is itself selected. Otherwise the first selected row
    // is used, for example after Ctrl-click has deselected the current item.
    QTreeWidgetItem* row = ui->lista_czlonek->currentItem();
    if (!row || !row->isSelected())
        row = selected.first();

    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return;

    TF_Nowy_czlonek* editor = memberEditor();
    bool found = false;
    QString blad, bladTytul;
    {
        BusyCursor busy;
        try {
            // The member id is column 0's text and the list row is the top-level index, so the
            // third row passes "2". The service prefix is left empty.
            found = editor->Wczytaj_czlonka(
                row->text(0), QString::number(ui->lista_czlonek->indexOfTopLevelItem(row)), QString());
        } catch (const DbError& e) {
            bladTytul = QStringLiteral("Błąd odczytu...");
            blad = e.text();
        } catch (const BlednaData& e) {
            bladTytul = QStringLiteral("Błędna data...");
            blad = e.text();
        }
    }
    // The failure is only recorded inside the busy scope, so the box appears after the normal
    // cursor is back.
    if (!blad.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, bladTytul, blad);
        return;
    }
    // A non-numeric id and a member no longer stored in the unit both land here.
    if (!found) {
        if (Dialogs::messageBox(
                this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                QStringLiteral("Wybrany członek OSP został usunięty z bazy\r\nCzy mam ponownie "
                               "załadować listę aktualnych członków?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            Odswiez_czlonekClick();
        return;
    }
    // Any access other than Refused or ReadOnly opens the member for editing.
    editor->ustawTylkoDoOdczytu(access == rights::Access::ReadOnly);
    editor->exec();
}
