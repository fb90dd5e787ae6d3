/*
 * Fills the new-record editors of members, callouts and equipment with fixed values and saves each
 * with "Zapisz". Every function ends by checking that the editor hid itself, which is how a save
 * that went through is told apart from one the editor refused. The item and vehicle savers share
 * one helper that differs only by kind index and name.
 */
#include "NewRecords.h"

#include "Dialogs.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "GuiDriver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMessageBox>
#include <QtTest>

namespace new_records {

namespace {

void saveEquipment(TF_Nowy_sprzet* ed, int kind, const QString& name)
{
    auto* kinds = gui::child<QComboBox>(ed, "cmb_typ");
    kinds->setCurrentIndex(kind);
    // setCurrentIndex does not emit activated, so it is emitted here so the editor reacts as it
    // would to a user's choice.
    emit kinds->activated(kind);
    gui::type(ed, "Nazwa", name);
    // Only kind 0, the vehicle kind, gets a registration number.
    if (kind == 0)
        gui::type(ed, "nr_rejestracyjny", "LLU 12345");
    gui::click(ed, "Zapisz");
    QVERIFY(!ed->isVisible());
}

} // namespace

void saveMember(TF_Nowy_czlonek* ed)
{
    gui::type(ed, "nazwisko", "Zielińska");
    gui::type(ed, "Imie", "Maria");
    gui::type(ed, "imie_ojca", "Józef");
    gui::type(ed, "funkcja", "Ratownik");
    gui::child<QComboBox>(ed, "cmb_grupa")->setCurrentIndex(1);
    gui::child<QDateEdit>(ed, "Data_urodzenia")->setDate(QDate(1990, 5, 1));
    gui::click(ed, "Zapisz");
    QVERIFY(!ed->isVisible());
}

void saveCallout(TF_Nowa_Akcja* ed)
{
    // The kinds combo is searched only once the editor has loaded, since its entries may not be
    // there before.
    QTRY_VERIFY(ed->isLoaded());
    QComboBox* kinds = gui::child<QComboBox>(ed, "cmb_Interwencje_new");
    kinds->setCurrentIndex(kinds->findText("pożar"));
    emit kinds->activated(kinds->currentIndex());
    gui::child<QComboBox>(ed, "miejsce")->setEditText("Kestrów");
    // No participants: the question whether to add them is answered no, which saves.
    Dialogs::queueAnswer(int(QMessageBox::No));
    gui::click(ed, "Zapisz");
    QVERIFY(!ed->isVisible());
}

void saveItem(TF_Nowy_sprzet* ed)
{
    saveEquipment(ed, 2, "Drabina");
}

void saveVehicle(TF_Nowy_sprzet* ed)
{
    saveEquipment(ed, 0, "Jelcz");
}

} // namespace new_records
