#pragma once

// What the action editor's tests share: the unit's members, equipment and a stored action across
// a year's end, and the steps a user takes in the editor and the
// picker.

#include "Db.h"
#include "Dialogs.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Records.h"
#include "TestEnv.h"
#include "WorkingState.h"
#include "ui_Frm_Akcje_rozne.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace kit {

using testenv::boxes;
using testenv::insertRow;
using testenv::records;

inline const QString Unit = QStringLiteral("1111111111");
inline const QString OtherUnit = QStringLiteral("2222222222");
// The stored action of the unit: from 31 December 2023 22:00 to 1 January 2024 01:30.
constexpr int Action = 501;
// A locked action of the unit.
constexpr int LockedAction = 502;
constexpr int CounterStart = 700;
inline const QString Stamp = QStringLiteral("2024-01-02 10:00:00");

inline QSqlRecord storedAction(int id, const QString& nip = Unit)
{
    const QList<QSqlRecord> r =
        records(QString("SELECT * FROM Akcje WHERE NIP_ID='%1' AND id=%2").arg(nip).arg(id));
    return r.isEmpty() ? QSqlRecord() : r.first();
}

inline QList<QSqlRecord> participants(int id, const QString& nip = Unit)
{
    return records(QString("SELECT * FROM Akcje_czlonkowie WHERE NIP_ID='%1' AND id_akcji=%2 ORDER BY id")
                       .arg(nip)
                       .arg(id));
}

inline QList<QSqlRecord> equipment(int id, const QString& nip = Unit)
{
    return records(QString("SELECT * FROM Akcje_sprzety WHERE NIP_ID='%1' AND id_akcji=%2 ORDER BY id")
                       .arg(nip)
                       .arg(id));
}

inline int count(const QString& table, const QString& where = {})
{
    return records("SELECT COUNT(*) AS n FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where))
        .first()
        .value("n")
        .toInt();
}

// The fixture every test starts from: three members and three items of the unit, the action across
// the year's end with two participants (the second stored without times of his own) and a vehicle,
// a locked action, and the same action id in another unit.
inline void fillDatabase(const testenv::Database& d)
{
    for (const char* table :
         {"Akcje", "Akcje_czlonkowie", "Akcje_sprzety", "Czlonkowie", "Sprzety", "Archiwa", "Logi"})
        d.exec(QString("DELETE FROM ") + table);
    d.exec("DROP TRIGGER IF EXISTS awaria");
    d.exec("INSERT IGNORE INTO MAX_ID (id) VALUES (1)");
    d.exec(QString("UPDATE MAX_ID SET Akcja=%1 WHERE id=1").arg(CounterStart));
    forgetIdBlocks();

    insertRow("Czlonkowie", {{"NIP_ID", Unit},
                             {"id", 11},
                             {"Nazwisko", "Nowak"},
                             {"Imie", "Jan"},
                             {"Funkcja", "Strażak"},
                             {"data_urodzenia", "1980-05-01"},
                             {"Imie_ojca", "Adam"}});
    insertRow("Czlonkowie", {{"NIP_ID", Unit},
                             {"id", 12},
                             {"Nazwisko", "Kowalski"},
                             {"Imie", "Piotr"},
                             {"Funkcja", "Naczelnik"},
                             {"data_urodzenia", "1975-02-03"},
                             {"Imie_ojca", "Jerzy"}});
    insertRow("Czlonkowie", {{"NIP_ID", Unit},
                             {"id", 13},
                             {"Nazwisko", "O'Brien"},
                             {"Imie", "Anna"},
                             {"Funkcja", "Ratownik"},
                             {"data_urodzenia", "1990-07-08"},
                             {"Imie_ojca", "Sean"}});
    insertRow("Czlonkowie", {{"NIP_ID", OtherUnit}, {"id", 14}, {"Nazwisko", "Obcy"}, {"Imie", "Jan"}});
    insertRow("Sprzety", {{"NIP_ID", Unit},
                          {"id", 21},
                          {"Typ", 0},
                          {"Nazwa", "Jelcz 005"},
                          {"Model", "GBA"},
                          {"Nr_rejestracyjny", "KR 12345"}});
    insertRow("Sprzety",
              {{"NIP_ID", Unit}, {"id", 22}, {"Typ", 1}, {"Nazwa", "Pompa Tohatsu"}, {"Model", "VC82"}});
    insertRow("Sprzety", {{"NIP_ID", Unit},
                          {"id", 23},
                          {"Typ", 0},
                          {"Nazwa", "Star D'Or"},
                          {"Model", "266"},
                          {"Nr_rejestracyjny", "KR 0'12"}});

    const QVariantMap stored{{"NIP_ID", Unit},
                             {"id", Action},
                             {"Nr_ewidencyjny_akcji", "12/2023"},
                             {"Rok", "2023"},
                             {"Data_rej", "2024-01-01"},
                             {"Rodzaj_akcji", "pożar budynku"},
                             {"Lokalizacja", "Stodoła"},
                             {"Miasto", "KESTRÓW"},
                             {"Data_wyjazdu", "2023-12-31"},
                             {"Godz_wyjazdu", "22:00"},
                             {"Data_przyjazdu", "2024-01-01"},
                             {"Godz_przyjazdu", "01:30"},
                             {"Adres_zdarzenia", "Polna 1"},
                             {"Dowodca", "Kowalski Piotr"},
                             {"Kierowca", "Nowak Jan"},
                             {"Suma_Godzin", 3},
                             {"Suma_Minut", 30},
                             {"Uczestnikow", 2},
                             {"Sprzetow", 1},
                             {"Uwagi", "  Notatka  "},
                             {"Blokada", 0},
                             {"Woda_il", 0},
                             {"Srodek_il", 12.5},
                             {"Sorbent_il", 3},
                             {"Sintan_il", 0},
                             {"poza_rejon", 1},
                             {"Ost_Edit", Stamp}};
    insertRow("Akcje", stored);
    QVariantMap locked = stored;
    locked.insert("id", LockedAction);
    locked.insert("Blokada", 1);
    locked.insert("Nr_ewidencyjny_akcji", "ZAMK");
    insertRow("Akcje", locked);
    QVariantMap foreign = stored;
    foreign.insert("NIP_ID", OtherUnit);
    foreign.insert("Nr_ewidencyjny_akcji", "OBCA");
    insertRow("Akcje", foreign);

    // The first participant with times of his own, the second without any.
    insertRow("Akcje_czlonkowie", {{"NIP_ID", Unit},
                                   {"id_akcji", Action},
                                   {"id_czlonek", 11},
                                   {"Nazwisko_Imie", "Nowak Jan"},
                                   {"Rok", "2023"},
                                   {"Urodzony", "1980-05-01"},
                                   {"Funkcja", "Strażak"},
                                   {"Imie_ojca", "Adam"},
                                   {"Data_wyjazdu", "2023-12-31"},
                                   {"Godz_wyjazdu", "23:00"},
                                   {"Data_przyjazdu", "2024-01-01"},
                                   {"Godz_przyjazdu", "01:30"},
                                   {"Suma_Godzin", 2},
                                   {"Suma_Minut", 30},
                                   {"Sprzet", "Jelcz 005 - KR 12345"},
                                   {"Ekwiwalent", 1}});
    insertRow("Akcje_czlonkowie", {{"NIP_ID", Unit},
                                   {"id_akcji", Action},
                                   {"id_czlonek", 12},
                                   {"Nazwisko_Imie", "Kowalski Piotr"},
                                   {"Rok", "2023"},
                                   {"Funkcja", "Naczelnik"},
                                   {"Ekwiwalent", 0}});
    insertRow("Akcje_czlonkowie", {{"NIP_ID", OtherUnit},
                                   {"id_akcji", Action},
                                   {"id_czlonek", 14},
                                   {"Nazwisko_Imie", "Obcy Jan"},
                                   {"Rok", "2023"},
                                   {"Data_wyjazdu", "2023-12-31"},
                                   {"Ekwiwalent", 0}});
    insertRow("Akcje_sprzety", {{"NIP_ID", Unit},
                                {"id_akcji", Action},
                                {"id_sprzet", 21},
                                {"Nazwa", "Jelcz 005"},
                                {"Model", "GBA"},
                                {"Typ", "Samochód"},
                                {"Rok", "2023"},
                                {"Nr_rejestracyjny", "KR 12345"}});
    insertRow("Archiwa", {{"NIP_ID", Unit}, {"Rok", "2023"}});
}

// The working state of a logged-in user of the unit with every right of the actions.
inline void fillState()
{
    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.accountCaption = QStringLiteral("OSP Kestrów");
    s.HEAD_ID = QStringLiteral("7");
    s.Polaczono = 1;
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    s.Uzytkownik = QStringLiteral("Administrator");
    s.Pisz_logi = 0;
    s.Rok_roboczy = QStringLiteral("2023");
    s.Lista_lat = {QStringLiteral("2023")};
    s.Lista_rodzajow_akcji = {QStringLiteral("pożar"), QStringLiteral("Alarm fałszywy D'Arc"),
                              QStringLiteral("miejscowe zagrożenie")};
    s.Lista_dowodcow = {QStringLiteral("Kowalski Piotr"), QStringLiteral("Nowak Jan")};
    s.Lista_kierowcow = {QStringLiteral("Nowak Jan")};
    s.Lista_miast = {QStringLiteral("Kestrów"), QStringLiteral("Brzezie")};
    setRights(RightsArea::Actions, QStringLiteral("11100"));
}

// Focus moves only within the active window; a closed picker or message may have left another one
// active.
inline void activate(QWidget* w)
{
    QVERIFY2(gui::activate(w), "the window did not become the active one");
}

// Runs `open`, which shows the editor, and hands the editor to `act` once its action is read; the
// editor is closed afterwards if `act` left it open. False when no editor was shown.
inline bool withEditor(const std::function<void()>& open, const std::function<void(TF_Nowa_Akcja*)>& act)
{
    return gui::whileShown<TF_Nowa_Akcja>(open, [&act](TF_Nowa_Akcja* ed) {
        // An editor whose action has broken participant dates closes while it loads, after the
        // repair dialog, and may do so before it has become the active window.
        ed->activateWindow();
        QVERIFY2(QTest::qWaitFor([ed] { return QApplication::activeWindow() == ed || !ed->isVisible(); }),
                 "the window did not become the active one");
        QTRY_VERIFY(ed->isLoaded() || !ed->isVisible());
        if (ed->isVisible())
            act(ed);
    });
}

inline bool withNew(const std::function<void(TF_Nowa_Akcja*)>& act)
{
    return withEditor([] { openNewAction(Shell::parentWindow()); }, act);
}

inline bool withStored(int id, const std::function<void(TF_Nowa_Akcja*)>& act, int item = -1)
{
    return withEditor([id, item] { openAction(Shell::parentWindow(), id, item); }, act);
}

// Ticks the rows of the picker whose name is listed (every row for an empty list), chooses the
// vehicle, and presses "Wstaw". Returns whether the picker came.
inline bool pick(QPushButton* opener, const QStringList& names, const QString& vehicle = {})
{
    auto next = gui::NextModal::of<TF_Akcje_rozne>([names, vehicle](TF_Akcje_rozne* p) {
        PickerModel* m = p->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            if (names.isEmpty() || names.contains(m->text(row, picker::Name)))
                m->setTicked(row, true);
        }
        if (!vehicle.isNull())
            gui::child<QComboBox>(p, "cmb_sprzety")
                ->setCurrentIndex(gui::child<QComboBox>(p, "cmb_sprzety")->findText(vehicle));
        gui::click(gui::child<QPushButton>(p, "Wstaw"));
    });
    gui::click(opener);
    activate(opener->window());
    return next->shown();
}

// The kind of a new action, chosen from the list as the user does.
inline void chooseKind(TF_Nowa_Akcja* ed, const QString& kind)
{
    QComboBox* c = gui::child<QComboBox>(ed, "cmb_Interwencje_new");
    const int index = c->findText(kind);
    QVERIFY2(index >= 0, qPrintable(kind));
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// Types key by key; Polish letters go as text, QTest's key codes cover Latin-1 only.
inline void typeText(QLineEdit* e, const QString& text)
{
    activate(e->window());
    e->setFocus();
    e->clear();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(e, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types a time and leaves the field.
inline void typeTime(TF_Nowa_Akcja* ed, QLineEdit* field, const QString& time)
{
    activate(ed);
    gui::type(field, QString(time).remove(':'));
    gui::child<QLineEdit>(ed, "Adres")->setFocus();
}

// The texts of a participant row by column.
inline QString cell(TF_Nowa_Akcja* ed, int row, int column)
{
    return gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItem(row)->text(column);
}

} // namespace kit
