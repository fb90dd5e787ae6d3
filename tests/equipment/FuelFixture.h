#pragma once

// The small world of the fuel tests: two units with items of each kind, their fuellings and
// settlements written straight into the test database, and the fuel window opened on one item.

#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "FuelStore.h"
#include "FuelWindow.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace fuel_fixture {

using testenv::boxes;
using testenv::run;
using testenv::scalar;

inline const QString Unit = QStringLiteral("1111111111");
inline const QString OtherUnit = QStringLiteral("2222222222");

// The vehicle of the worked example: 0,5 l a start, 30 l/h of the pump, 6 l/h standby, 25 l/100 km.
inline constexpr int Vehicle = 501;
// Motor equipment: 0,2 l a start, 2 l/h of work, 1 l/h standby.
inline constexpr int Pump = 502;
// A vehicle without fuellings.
inline constexpr int Spare = 503;

inline void addItem(int id, int kind, const QString& name, const QString& model, const QString& norm100,
                    const QString& start, const QString& perHour, const QString& standby,
                    const QString& nip = Unit)
{
    const bool vehicle = kind == 0;
    run(QStringLiteral("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia,") +
            (vehicle ? QStringLiteral("Rozruch_samochod,Urzadzenie_specjalne,")
                     : QStringLiteral("Rozruch_sprzet,Czas_na_godz_sprzet,")) +
            QStringLiteral(
                "Praca_na_postoju) VALUES (:nip,:id,:kind,:name,:model,:reg,:n100,:start,:hour,:standby)"),
        {{"nip", nip},
         {"id", id},
         {"kind", kind},
         {"name", name},
         {"model", model},
         {"reg", vehicle ? QStringLiteral("KR 1234") : QString("")},
         {"n100", norm100},
         {"start", start},
         {"hour", perHour},
         {"standby", standby}});
}

inline void addFuelling(int item, const QString& date, double litres,
                        const QString& who = QStringLiteral("Nowak Jan"),
                        const QString& invoice = QStringLiteral("F/1"), QVariant payer = 0,
                        const QString& meter = QStringLiteral("1000"), const QString& nip = Unit)
{
    run(QStringLiteral(
            "INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,Data,Nr_faktury,Kto_pobral,Ilosc,rok,"
            "Kto_kupuje,stan_licznika) VALUES (:nip,:item,:date,:invoice,:who,:litres,'2024',:payer,:meter)"),
        {{"nip", nip},
         {"item", item},
         {"date", date},
         {"invoice", invoice},
         {"who", who},
         {"litres", litres},
         {"payer", payer},
         {"meter", meter}});
}

inline int addSettlement(int item, int kind, const QString& date, double km, double starts, double work,
                         double standby, double sum, int locked = 0, const QString& nip = Unit)
{
    QSqlQuery q =
        run(QStringLiteral("INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,typ,Data,Ilosc_km,"
                           "Ilosc_rozruchow,Czas_pracy,Czas_postoju,Rok,Suma,Blokada) VALUES "
                           "(:nip,:item,:kind,:date,:km,:starts,:work,:standby,'2024',:sum,:locked)"),
            {{"nip", nip},
             {"item", item},
             {"kind", kind},
             {"date", date},
             {"km", km},
             {"starts", starts},
             {"work", work},
             {"standby", standby},
             {"sum", sum},
             {"locked", locked}});
    return q.lastInsertId().toInt();
}

// Empties the fuel tables and puts back the items of both units and the working state.
inline void reset(const testenv::Database& database)
{
    testenv::recordOutside();
    for (const char* table : {"Sprzety", "Sprzety_Tankowania", "Sprzety_rozliczenia", "Logi", "Czlonkowie"})
        database.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    addItem(Vehicle, 0, QStringLiteral("Star 244"), QStringLiteral("GBA"), QStringLiteral("25"),
            QStringLiteral("0,5"), QStringLiteral("30"), QStringLiteral("6"));
    addItem(Pump, 1, QStringLiteral("Pompa Niagara"), QString(""), QString(""), QStringLiteral("0,2"),
            QStringLiteral("2"), QStringLiteral("1"));
    addItem(Spare, 0, QStringLiteral("Żuk"), QStringLiteral("A07"), QStringLiteral("14"),
            QStringLiteral("0,3"), QStringLiteral("10"), QStringLiteral("2"));
    // The same id in another unit, with fuel of its own that no statement of this unit may reach.
    addItem(Vehicle, 0, QStringLiteral("Obcy Jelcz"), QStringLiteral("005"), QStringLiteral("40"),
            QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("9"), OtherUnit);
    addFuelling(Vehicle, QStringLiteral("2030-01-01"), 500, QStringLiteral("Obcy"), QStringLiteral("X"), 0,
                QStringLiteral("9"), OtherUnit);
    addSettlement(Vehicle, 0, QStringLiteral("2024-03-01"), 0, 0, 0, 0, 70, 0, OtherUnit);

    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.nazwa = QStringLiteral("OSP Kestrów");
    s.adres = QStringLiteral("ul. Strażacka 1");
    s.HEAD_ID = QStringLiteral("7");
    s.Polaczono = 1;
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Administrator");
    s.Rok_roboczy = QString::number(QDate::currentDate().year());
    s.Pisz_logi = 0;
    s.Lista_dowodcow.clear();
    setRights(RightsArea::Equipment, QStringLiteral("11100"));
}

// The fuel window of an item of the unit, prepared as every opener does and shown (not modally).
inline std::unique_ptr<TF_Tankowania_sp> open(int itemId)
{
    const std::optional<FuelItem> item = fuel_store::item(state().NIP_ID, itemId);
    if (!item)
        qFatal("no item %d", itemId);
    std::unique_ptr<TF_Tankowania_sp> w = Wczytaj_normy(nullptr, *item);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qFatal("the fuel window does not become active");
    return w;
}

// Types into a field and leaves it for another, as a user moving on does.
inline void typeAndLeave(QLineEdit* field, const QString& text, QWidget* next)
{
    field->setFocus();
    field->clear();
    for (const QChar ch : text) {
        // QTest's key codes cover Latin-1 only; Polish letters go in as text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(field, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    next->setFocus();
}

} // namespace fuel_fixture
