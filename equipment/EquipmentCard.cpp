/*
 * Builds the printed card of one equipment item as HTML lines. read loads the stored item and
 * replaces its inspection and insurance dates with the dates the editor would show. It then adds
 * the reminder countdowns, the item's repairs and the items mounted on it. body turns the finished
 * Card into lines without touching the database, so read comes first. Each section helper returns
 * its own lines, and an empty repairs list, mounted list or notes text returns none, so that
 * section drops out of the card. Stored text fields are escaped with html(), and the notes with
 * Documents::htmlText.
 */
#include "EquipmentCard.h"

#include "Countdown.h"
#include "Documents.h"
#include "Format.h"
#include "Helpers.h"

namespace equipment_card {
namespace {

// The opening tag shared by the data table and the repairs table; the mounted table opens its own
// at full width.
const QString Table = QStringLiteral(
    "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=90% class=\"b1\">");
// LabelCell and ValueCell split a data row 45/55. ValueCell closes the label's font and cell and
// opens the bold value, so row() only adds the value and closes the bold, the font, the cell and
// the row.
const QString LabelCell = QStringLiteral("<td width=45% class=\"b1\"><font size=3>&nbsp;&nbsp;");
const QString ValueCell = QStringLiteral("</font></td><td width=55% class=\"b1\"><font size=3><b>&nbsp;");
// Ends the bold value and opens a smaller font, used for the countdown printed after a date.
const QString SmallAfterValue = QStringLiteral("</b></font><font size=2>&nbsp;&nbsp;&nbsp;");

QString html(const QString& text)
{
    // Turns characters such as '<' and '&' into entities, so a stored "<" prints as text instead
    // of opening a tag.
    return text.toHtmlEscaped();
}

// A row of the data table: the label, and the stored value in bold.
QString row(const QString& label, const QString& value)
{
    return QStringLiteral("<tr>") + LabelCell + label + ValueCell + html(value) +
           QStringLiteral("</b></font></td></tr>");
}

// A small-type cell of the repairs and mounted tables.
QString cell(const QString& text, const QString& attributes = QString())
{
    // The attributes must begin with a space: " width=5%" + Centred gives a cell opening with
    // width=5% align=center before the class.
    return QStringLiteral("<td") + attributes + QStringLiteral(" class=\"b1\"><font size=2>") + text +
           QStringLiteral("</font></td>");
}

// Starts with a space so it can follow another attribute or stand alone as the attributes.
const QString Centred = QStringLiteral(" align=center");

// The date the editor shows for a stored date text: the date, or today when none is stored.
QDate shownDate(const QString& stored, const QDate& today)
{
    // The trimmed text goes through Konwertuj_date and is parsed with format::Date; anything that
    // does not parse gives an invalid date, and today is shown instead.
    const QDate d = QDate::fromString(Konwertuj_date(stored.trimmed()), format::Date);
    return d.isValid() ? d : today;
}

QString ownerText(int owner)
{
    static const QStringList owners{QStringLiteral("OSP"), QStringLiteral("Gmina"),
                                    QStringLiteral("OSP i Gmina"), QStringLiteral("Inne")};
    // Indexes 0 to 3 name the owner; any other index, such as 7 or -1, falls back to the first
    // entry, "OSP".
    return owners.value(owner, owners.first());
}

QStringList dataTable(const Card& c)
{
    const Sprzet& s = c.item;
    // The vehicle kind changes the device-number caption and leaves out the row of the vehicle an
    // item is assigned to.
    const bool vehicle = s.Typ == equipment::VehicleKind;
    QStringList lines{Table};
    lines << QStringLiteral("<tr bgcolor=\"#CECECE\">") + LabelCell + QStringLiteral("<b>Rodzaj - Typ:</b>") +
                 ValueCell + html(equipment::kindText(s.Typ)) + QStringLiteral("</b></font></td></tr>");
    lines << row(QStringLiteral("Nazwa - Marka:"), s.Nazwa)
          << row(QStringLiteral("Nr inwentarzowy:"), s.Nr_inwentarz) << row(QStringLiteral("Model:"), s.Model)
          << row(vehicle ? QStringLiteral("Nr urządzenia / Nr operacyjny:")
                         : QStringLiteral("Nr urządzenia / seryjny:"),
                 s.Nr_urzadzenia)
          << row(QStringLiteral("Nr silnika / VIN:"), s.Nr_silnika)
          << row(QStringLiteral("Numer Rejestracyjny:"), s.Nr_rejestracyjny);
    // Only a non-vehicle item prints its Samochod text.
    if (!vehicle)
        lines << row(QStringLiteral("Przypisany do:"), s.Samochod);
    lines << row(QStringLiteral("Status:"), s.Stan) << row(QStringLiteral("Rodzaj paliwa:"), s.Rodzaj_paliwa)
          << row(QStringLiteral("Norma zużycia paliwa:"), s.Norma_zuzycia)
          << row(QStringLiteral("Data produkcji:"), s.Data_produkcji)
          << row(QStringLiteral("Ilość:"), QString::number(s.Ilosc))
          << row(QStringLiteral("Środek trwały:"),
                 s.Srodek_trwaly == 1 ? QStringLiteral("TAK - Właściciel: ") + ownerText(s.Srodek_wlasciciel)
                                      : QStringLiteral("NIE"));
    // The inspection row ends without "</tr>"; the next row's start closes it.
    lines << QStringLiteral("<tr>") + LabelCell + QStringLiteral("Przegląd:") + ValueCell +
                 html(s.Przeglad_do) + SmallAfterValue + html(c.inspectionCountdown) +
                 QStringLiteral("</font></td>");
    // With the reminder off, the insurance date is not printed at all, only "Brak danych".
    if (c.insuranceReminder)
        lines << QStringLiteral("<tr>") + LabelCell + QStringLiteral("Ubezpieczenie OC:") + ValueCell +
                     html(s.OC_do) + SmallAfterValue + html(c.insuranceCountdown) +
                     QStringLiteral("</font></td></tr>");
    else
        lines << row(QStringLiteral("Ubezpieczenie OC:"), QStringLiteral("Brak danych"));
    lines << QStringLiteral("</table><br>");
    return lines;
}

// The head's first row: the section's name across the table's columns, so that it stands again on
// every page the table goes on to.
QString sectionName(const QString& name, int columns)
{
    // The name is not escaped, so callers pass fixed text. The column count must match the
    // table's, here 5, for the name to span the whole width.
    return QStringLiteral("<thead><tr><td colspan=") + QString::number(columns) +
           QStringLiteral("><b><i><font size=2 color=gray>") + name +
           QStringLiteral("</font></i></b></td></tr>");
}

QStringList repairsTable(const QList<Naprawa>& repairs)
{
    // No repairs means no table and no total line.
    if (repairs.isEmpty())
        return {};
    QStringList lines{Table};
    lines << sectionName(QStringLiteral("Naprawy - Serwis..."), 5) +
                 QStringLiteral("<tr bgcolor=\"#CECECE\">") +
                 cell(QStringLiteral("LP"), QStringLiteral(" width=5%") + Centred) +
                 cell(QStringLiteral("&nbsp;Rodzaj"), QStringLiteral(" width=50%")) +
                 cell(QStringLiteral("Data rej."), QStringLiteral(" width=15%") + Centred) +
                 cell(QStringLiteral("Koszt"), QStringLiteral(" width=15%") + Centred) +
                 cell(QStringLiteral("Gwarancja do..."), QStringLiteral(" width=15%") + Centred) +
                 QStringLiteral("</tr></thead>");
    // Pre-incremented in the loop, so the numbering starts at 1.
    int position = 0;
    for (const Naprawa& r : repairs)
        lines << QStringLiteral("<tr>") + cell(QString::number(++position), Centred) +
                     cell(QStringLiteral("&nbsp;") + html(r.Rodzaj)) + cell(html(r.Data_rej), Centred) +
                     cell(format::money(r.Koszt, repairs::CostPattern), Centred) +
                     cell(r.Czy_gwarancja != 0 ? html(r.Data_gwarancji) : QStringLiteral("-"), Centred) +
                     QStringLiteral("</tr>");
    // The total line uses the same money pattern as the cost cells, summed by repairs::total.
    lines << QStringLiteral("</table>")
          << QStringLiteral("<font size=1><div align=right>Wszystkie koszty: ") +
                 format::money(repairs::total(repairs), repairs::CostPattern) +
                 QStringLiteral(
                     "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp"
                     "</div></font><br>");
    return lines;
}

QStringList mountedTable(const QList<MountedItem>& mounted)
{
    if (mounted.isEmpty())
        return {};
    QStringList lines{
        QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% "
                       "class=\"b1\">")};
    lines << sectionName(QStringLiteral("Przypisany sprzęt"), 5) +
                 QStringLiteral("<tr bgcolor=\"#CECECE\">") +
                 cell(QStringLiteral("LP"), QStringLiteral(" width=5%")) +
                 cell(QStringLiteral("&nbsp;Nazwa sprzętu"), QStringLiteral(" width=44%")) +
                 cell(QStringLiteral("&nbsp;Rodzaj"), QStringLiteral(" width=22%")) +
                 cell(QStringLiteral("&nbsp;Model"), QStringLiteral(" width=22%")) +
                 cell(QStringLiteral("Ilość"), QStringLiteral(" width=10%")) +
                 QStringLiteral("</tr></thead>");
    int position = 0;
    for (const MountedItem& m : mounted)
        lines << QStringLiteral("<tr>") + cell(QString::number(++position)) +
                     cell(QStringLiteral("&nbsp;") + html(m.Nazwa)) +
                     cell(QStringLiteral("&nbsp;") + equipment::kindText(m.Typ)) +
                     cell(QStringLiteral("&nbsp;") + html(m.Model)) +
                     cell(QString::number(m.Ilosc), QStringLiteral(" width=7%") + Centred) +
                     QStringLiteral("</tr>");
    // Counts rows, not quantities: two rows with Ilosc 3 and 5 print 2.
    lines << QStringLiteral("</table>")
          << QStringLiteral("<font size=1><div align=right>W sumie sprzętów: ") +
                 QString::number(mounted.size()) + QStringLiteral("&nbsp;</div></font><br>");
    return lines;
}

QStringList notes(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The notes go through Documents::htmlText instead of html().
    const QString shown = Documents::htmlText(text);
    return {QStringLiteral("<div align=left><font size=2><b>Uwagi</b></font></div>"),
            QStringLiteral("<div align=left><font size=3>") + shown + QStringLiteral("</font></div>")};
}

} // namespace

QList<MountedItem> mountedItems(const QString& nip, int vehicleId, const QString& vehicleText)
{
    // id<>:pojazd keeps the vehicle itself out of its own list. With a vehicle text, the query
    // also takes older rows that have no Samochod_id but carry that text. Ordering by id after
    // Nazwa keeps items of the same name in a fixed order.
    Sql q(db::hosted(),
          QStringLiteral("SELECT Nazwa,Model,Typ,Ilosc FROM Sprzety WHERE NIP_ID=:nip AND id<>:pojazd AND ") +
              (vehicleText.isEmpty()
                   ? QStringLiteral("Samochod_id=:pojazd")
                   : QStringLiteral("(Samochod_id=:pojazd OR (Samochod_id IS NULL AND Samochod=:tekst))")) +
              QStringLiteral(" ORDER BY Nazwa,id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":pojazd"), vehicleId);
    // :tekst appears in the query only when the text is non-empty, so it is bound only then.
    if (!vehicleText.isEmpty())
        q.bind(QStringLiteral(":tekst"), vehicleText);
    q.exec();
    QList<MountedItem> items;
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
    return items;
}

std::optional<Card> read(const QString& nip, int id, bool remindersOn, const QDate& today)
{
    const std::optional<Sprzet> item = EquipmentStore().load(nip, id);
    // No such item of this unit means no card; the repairs and mounted items are then never read.
    if (!item)
        return std::nullopt;
    Card c;
    c.item = *item;
    Sprzet& s = c.item;
    // The dates as the editor shows them: today where none is stored.
    const QDate inspection = shownDate(s.Przeglad_do, today);
    const QDate insurance = shownDate(s.OC_do, today);
    // Only the Card's copy gets the normalised dates: an empty Przeglad_do becomes today's date in
    // format::Date, and the card prints that date.
    s.Przeglad_do = inspection.toString(format::Date);
    s.OC_do = insurance.toString(format::Date);
    // The countdown needs both the reminders in the settings and the item's own reminder;
    // otherwise it stays empty and the date prints alone.
    if (remindersOn && s.Przypominaj_przeglad != 0)
        c.inspectionCountdown = expiry::countdown(inspection, today, QStringLiteral("Przegląd wygasł [-"),
                                                  QStringLiteral("Przegląd za: "))
                                    .text;
    // This flag decides whether the insurance date prints at all, not only its countdown.
    c.insuranceReminder = remindersOn && s.przypominaj_OC != 0;
    if (c.insuranceReminder)
        c.insuranceCountdown =
            expiry::countdown(insurance, today, QStringLiteral("Ubezpieczenie OC wygasło [-"),
                              QStringLiteral("Ubezpieczenie OC za: "))
                .text;
    c.repairs = RepairStore().load(nip, id);
    // Only a vehicle passes its text, so for any other item only rows naming its id match.
    c.mounted = mountedItems(
        nip, id,
        s.Typ == equipment::VehicleKind ? equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny) : QString());
    return c;
}

QStringList body(const Card& card)
{
    QStringList lines{
        QStringLiteral("<div align=left><b><i><h3><u>Samochody - Sprzęt OSP</u></h3></i></b></div>")};
    // The sections always come in this order: data, repairs, mounted items, notes; an empty
    // section adds no lines.
    lines << dataTable(card) << repairsTable(card.repairs) << mountedTable(card.mounted)
          << notes(card.item.Uwagi);
    return lines;
}

} // namespace equipment_card
