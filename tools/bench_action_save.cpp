// Times saving an action with 30 participants and two items of equipment through the action
// editor, as the user's "Zapisz" does it: the checks, the one transaction with the action, its
// participants and equipment, the data years, until the editor closes. Times a new action (its id
// from the counter, 33 inserts) and an edit of a stored one that moves it into another year (the
// action row, 30 participant updates, the year of every row). The unit already holds 20,000 actions
// with 10 participants each, so the statements must find their rows by their indexes. The goal is a
// save under 200 ms. The floor of each save is its statements run bare: those of the first new
// action and of its edit, recorded, then run again on that action after its rows are removed.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_action_save [repeats]

#include "ActionRows.h"
#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Frm_Nowa_Akcja.h"
#include "WorkingState.h"
#include "ui_Frm_Nowa_Akcja.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;

const QString Unit = QStringLiteral("7770003000");
constexpr int StoredActions = 20000;
constexpr int ParticipantsPerStored = 10;
constexpr int Participants = 30;
constexpr int RowsPerInsert = 1000;

void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

void fill(const QString& database)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    QStringList members;
    for (int m = 1; m <= Participants; ++m)
        members
            << QStringLiteral("('%1',%2,'Nazwisko%2','Imię','Strażak','1980-01-01','Jan')").arg(Unit).arg(m);
    exec(d,
         QStringLiteral("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Funkcja,data_urodzenia,Imie_ojca) "
                        "VALUES ") +
             members.join(QLatin1Char(',')));
    for (int first = 1; first <= StoredActions; first += RowsPerInsert) {
        QStringList actions, people;
        for (int id = first; id < first + RowsPerInsert; ++id) {
            const QString date = QDate(2015, 1, 1).addDays(id % 3000).toString(QStringLiteral("yyyy-MM-dd"));
            actions << QStringLiteral("('%1',%2,'%3','pożar','KESTRÓW','%4','10:00','%4','12:00',2,0)")
                           .arg(Unit)
                           .arg(id)
                           .arg(date.left(4), date);
            for (int p = 1; p <= ParticipantsPerStored; ++p)
                people << QStringLiteral(
                              "('%1',%2,%3,'Nazwisko%3 Imię','%4','%5','10:00','%5','12:00',2,0,1)")
                              .arg(Unit)
                              .arg(id)
                              .arg(p)
                              .arg(date.left(4), date);
        }
        exec(d,
             QStringLiteral("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Miasto,Data_wyjazdu,Godz_wyjazdu,"
                            "Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut) VALUES ") +
                 actions.join(QLatin1Char(',')));
        exec(d,
             QStringLiteral("INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,Rok,"
                            "Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut,"
                            "Ekwiwalent) VALUES ") +
                 people.join(QLatin1Char(',')));
    }
    if (!d.commit())
        bench::fail(d.lastError().text());
    exec(d, QStringLiteral("ANALYZE TABLE Akcje, Akcje_czlonkowie, Akcje_sprzety, Archiwa"));
    d.close();
}

// The lists as the picker fills them: 30 members in the vehicle, the vehicle and a pump.
void fillLists(TF_Nowa_Akcja* ed)
{
    QList<QTreeWidgetItem*> people;
    for (int m = 1; m <= Participants; ++m) {
        ParticipantRow p;
        p.memberId = QString::number(m);
        p.name = QStringLiteral("Nazwisko%1 Imię").arg(m);
        p.born = QStringLiteral("1980-01-01");
        p.function = QStringLiteral("Strażak");
        p.fatherName = QStringLiteral("Jan");
        p.departureDate = ed->findChild<QDateEdit*>(QStringLiteral("D_wyjazd"))
                              ->date()
                              .toString(QStringLiteral("yyyy-MM-dd"));
        p.departureTime = ed->findChild<QLineEdit*>(QStringLiteral("godz_wyjazdu"))->displayText();
        p.arrivalDate = ed->findChild<QDateEdit*>(QStringLiteral("D_przyjazd"))
                            ->date()
                            .toString(QStringLiteral("yyyy-MM-dd"));
        p.arrivalTime = ed->findChild<QLineEdit*>(QStringLiteral("godz_przyjazdu"))->displayText();
        p.hours = ed->findChild<QLineEdit*>(QStringLiteral("godz"))->text();
        p.minutes = ed->findChild<QLineEdit*>(QStringLiteral("min"))->text();
        p.vehicle = QStringLiteral("Jelcz - KR 1");
        p.allowance = m % 3 != 0;
        people << p.newItem();
    }
    ed->findChild<QTreeWidget*>(QStringLiteral("Lista_uczestnik"))->addTopLevelItems(people);
    ed->findChild<QTreeWidget*>(QStringLiteral("Lista_sprzety"))
        ->addTopLevelItem(ActionEquipmentRow{QString(), QStringLiteral("1"), QStringLiteral("Jelcz"),
                                             QStringLiteral("Samochód"), QStringLiteral("GBA"),
                                             QStringLiteral("KR 1")}
                              .newItem());
    ed->findChild<QTreeWidget*>(QStringLiteral("Lista_sprzety"))
        ->addTopLevelItem(ActionEquipmentRow{QString(), QStringLiteral("2"), QStringLiteral("Pompa"),
                                             QStringLiteral("Sprzęt motorowy"), QStringLiteral("VC"),
                                             QString()}
                              .newItem());
}

// Shows the editor, lets `prepare` fill it once it is read, and times the press of "Zapisz" until
// the editor has closed. -1 when the editor stayed open. With `record`, the statements of the save
// are recorded there (and the time is not the save's alone).
double timedSave(TF_Nowa_Akcja& ed, const std::function<void(TF_Nowa_Akcja*)>& prepare,
                 QStringList* record = nullptr)
{
    double elapsed = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ed.isVisible() || !ed.isLoaded())
            return;
        poll.stop();
        prepare(&ed);
        QElapsedTimer clock;
        clock.start();
        if (record)
            *record = bench::recordStatements(
                [&ed] { ed.findChild<QPushButton*>(QStringLiteral("Zapisz"))->click(); });
        else
            ed.findChild<QPushButton*>(QStringLiteral("Zapisz"))->click();
        if (!ed.isVisible())
            elapsed = double(clock.nsecsElapsed()) / 1e6;
        else
            ed.reject();
    });
    poll.start();
    ed.exec();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_action_save"));
    const int repeats = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 30;

    const QString database = bench::createDatabase(QStringLiteral("bench_action_save_"));
    QElapsedTimer clock;
    clock.start();
    fill(database);
    std::printf("filled %d actions with %d participants each in %.1f s\n", StoredActions,
                ParticipantsPerStored, double(clock.elapsed()) / 1000.0);

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.giveFullRights();
    s.Lista_rodzajow_akcji = {QStringLiteral("pożar")};

    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);
    QStringList newStatements, editStatements;
    int firstId = 0;
    QList<double> inserts, edits, insertFloors, editFloors;
    int failed = 0;
    for (int i = 0; i <= repeats; ++i) {
        int id = 0;
        {
            TF_Nowa_Akcja ed;
            ed.prepareNew();
            const double t = timedSave(
                ed,
                [&](TF_Nowa_Akcja* e) {
                    e->findChild<QComboBox*>(QStringLiteral("cmb_Interwencje_new"))->setCurrentIndex(0);
                    e->findChild<QComboBox*>(QStringLiteral("miejsce"))
                        ->setEditText(QStringLiteral("Kestrów"));
                    e->findChild<QDateEdit*>(QStringLiteral("D_wyjazd"))->setDate(QDate(2024, 12, 31));
                    e->findChild<QLineEdit*>(QStringLiteral("godz_wyjazdu"))
                        ->setText(QStringLiteral("22:00"));
                    e->findChild<QDateEdit*>(QStringLiteral("D_przyjazd"))->setDate(QDate(2025, 1, 1));
                    e->findChild<QLineEdit*>(QStringLiteral("godz_przyjazdu"))
                        ->setText(QStringLiteral("01:30"));
                    e->Oblicz_godziny();
                    fillLists(e);
                },
                i == 0 ? &newStatements : nullptr);
            id = ed.actionId().value_or(0);
            if (t < 0)
                ++failed;
            else if (i > 0)
                inserts << t;
        }
        {
            TF_Nowa_Akcja ed;
            ed.prepareExisting(id, -1);
            const double t = timedSave(
                ed,
                [&](TF_Nowa_Akcja* e) {
                    e->findChild<QLineEdit*>(QStringLiteral("Nr_ewidencyjny_akcji"))
                        ->setText(QStringLiteral("E/%1").arg(i));
                    e->findChild<QDateEdit*>(QStringLiteral("D_wyjazd"))
                        ->setDate(QDate(2025 + i % 3, 12, 31));
                },
                i == 0 ? &editStatements : nullptr);
            if (t < 0)
                ++failed;
            else if (i > 0)
                edits << t;
        }
        if (i == 0) {
            firstId = id;
            continue;
        }
        // The first action's rows removed, its save and edit run again bare.
        for (const char* table : {"Akcje_czlonkowie", "Akcje_sprzety"})
            exec(bare, QStringLiteral("DELETE FROM %1 WHERE NIP_ID='%2' AND id_akcji=%3")
                           .arg(QLatin1String(table), Unit)
                           .arg(firstId));
        exec(bare, QStringLiteral("DELETE FROM Akcje WHERE NIP_ID='%1' AND id=%2").arg(Unit).arg(firstId));
        insertFloors << bench::ms(bench::runBare(bare, newStatements));
        editFloors << bench::ms(bench::runBare(bare, editStatements));
    }
    QSqlQuery check(db::hosted());
    check.exec(QStringLiteral("SELECT COUNT(*) FROM Akcje_czlonkowie WHERE id_akcji>%1").arg(StoredActions));
    check.next();
    const int stored = check.value(0).toInt();

    std::sort(inserts.begin(), inserts.end());
    std::sort(edits.begin(), edits.end());
    std::printf(
        "new action, 30 participants, median of %lld: %s (max %.1f ms; floor: its %lld statements bare)\n",
        static_cast<long long>(inserts.size()),
        qPrintable(bench::floorText(median(inserts), median(insertFloors))),
        inserts.isEmpty() ? 0.0 : inserts.last(), static_cast<long long>(newStatements.size()));
    std::printf(
        "edit into another year, median of %lld:      %s (max %.1f ms; floor: its %lld statements bare)\n",
        static_cast<long long>(edits.size()), qPrintable(bench::floorText(median(edits), median(editFloors))),
        edits.isEmpty() ? 0.0 : edits.last(), static_cast<long long>(editStatements.size()));
    std::printf("participant rows written: %d (expected %d); failed saves: %d\n", stored,
                (repeats + 1) * Participants, failed);
    const bool met = !inserts.isEmpty() && !edits.isEmpty() && inserts.last() < 200 && edits.last() < 200;
    std::printf("goal: a save under 200 ms: %s\n", met ? "met" : "NOT MET");
    bench::dropDatabase();
    return failed == 0 && stored == (repeats + 1) * Participants ? 0 : 1;
}
