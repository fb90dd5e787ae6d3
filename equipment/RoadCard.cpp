/*
 * Reads an item's fuel sums and stored numbers for the road card and builds the card's HTML body
 * as a list of lines. totals sums the item's fuellings and settlements around the period, and Use
 * adds up the period's settlements. body turns a Card filled from these into the document: an
 * optional unit header, the catalogue table, then the materials table. In that table each use row
 * calls oblicz_czas, which prices one figure and adds its litres to a running sum. That sum feeds
 * the two closing total rows.
 */
#include "RoadCard.h"

#include "Db.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "FuelStore.h"

#include <QVariant>

namespace road_card {
namespace {

// Patterns for format::number. FigurePattern is for fuel amounts and kilometres, and CountPattern
// is for starts and minutes. LitresPattern is for the litres cell that oblicz_czas writes in each
// use row.
const QString FigurePattern = QStringLiteral("######0.00");
const QString CountPattern = QStringLiteral("######0.#");
const QString LitresPattern = QStringLiteral("#####0.00");

const QString TableOpening = QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" "
                                            "cellspacing=\"0\" WIDTH=95% class=\"b1\">");
const QString CellOpening = QStringLiteral("<td width=30% class=\"b1\"><font size=2><b><div align=center>");
const QString CellClosing = QStringLiteral("</div></b></font></td>");
// DashCell fills the third column of the two fuel rows with a dash and closes the row.
const QString DashCell = CellOpening + QStringLiteral("-") + CellClosing + QStringLiteral("</tr>");
// A total row spans the first two columns with its label right-aligned and puts the figure in the
// third. TotalOpening + label + TotalMiddle + figure + TotalClosing therefore make one whole row.
const QString TotalOpening =
    QStringLiteral("<TR> <TD colspan=2 class=\"b1\"><div align=right><font size=2><b>");
const QString TotalMiddle =
    QStringLiteral("&nbsp;</b></font></div></TD><td class=\"b1\"><div align=center><b><font size=2>");
const QString TotalClosing = QStringLiteral("</font></b></div></td></TR>");

QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

QString unitRow(const QString& label, const QString& value)
{
    // The label goes in as it stands; body escapes each value before passing it in.
    return QStringLiteral("<tr height=\"3\"><td width=20%><font size=1><b><I>") + label +
           QStringLiteral("</I></b></font></td><td width=80%><B><font size=1>") + value +
           QStringLiteral("</font></b></div></td></tr>");
}

QString catalogueRow(const QString& label, const QString& value)
{
    // Only the value is escaped here. body escapes the device label itself, because that label
    // comes from the Card.
    return QStringLiteral("<tr><td width=45% class=\"b1\"><font size=2>&nbsp;") + label +
           QStringLiteral(":</font></td><td width=55% class=\"b1\"><font size=2><b>&nbsp;") + html(value) +
           QStringLiteral("</b></font></td></tr>");
}

// The opening of a row of the materials table, up to its figure.
QString materialOpening(const QString& label)
{
    return QStringLiteral("<tr><td width=40% class=\"b1\"><font size=2>&nbsp;") + label +
           QStringLiteral("</font></td>") + CellOpening;
}

QString totalRow(const QString& label, float litres)
{
    // The figure is shown with FigurePattern, the same two-decimal pattern as the fuel rows above
    // it.
    return TotalOpening + label + TotalMiddle + format::number(litres, FigurePattern) + TotalClosing;
}

} // namespace

Totals totals(const QString& nip, int itemId, const QString& from, const QString& to)
{
    Sql in(db::hosted(), QStringLiteral("SELECT SUM(CASE WHEN Data<:before THEN Ilosc END),"
                                        "SUM(CASE WHEN Data BETWEEN :from AND :to THEN Ilosc END),SUM(Ilosc) "
                                        "FROM Sprzety_Tankowania WHERE NIP_ID=:nip AND id_sprzet=:id"));
    // :before and :from both take the period's start, so "before" means strictly earlier than
    // `from`.
    in.bind(QStringLiteral(":before"), from)
        .bind(QStringLiteral(":from"), from)
        .bind(QStringLiteral(":to"), to)
        .bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":id"), itemId)
        .exec();
    // An aggregate without GROUP BY always yields exactly one row, so the result of next() is not
    // checked.
    in.next();
    const QVariant fuelledBefore = in.value(0), fuelledIn = in.value(1), fuelled = in.value(2);

    // Settlements within the period are not summed here, because the card prices the period's use
    // itself from the Use figures.
    Sql out(db::hosted(), QStringLiteral("SELECT SUM(CASE WHEN Data<:before THEN Suma END),SUM(Suma) "
                                         "FROM Sprzety_rozliczenia WHERE NIP_ID=:nip AND id_sprzet=:id"));
    out.bind(QStringLiteral(":before"), from)
        .bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":id"), itemId)
        .exec();
    out.next();

    Totals t;
    // before combines only the rows dated before the period. overall combines every fuelling and
    // every settlement, whatever their dates.
    t.before = fuel::fuelState(fuelledBefore.toDouble(), out.value(0).toDouble());
    t.taken = float(fuelledIn.toDouble());
    t.overall = fuel::fuelState(fuelled.toDouble(), out.value(1).toDouble());
    return t;
}

void Use::add(const Settlement& s)
{
    // Each figure is narrowed to float and added. settled keeps the litres the settlements were
    // stored with, and body adds them back to the overall state.
    km += float(s.km);
    work += float(s.work);
    starts += float(s.starts);
    standby += float(s.standby);
    settled += float(s.litres);
}

std::optional<Numbers> storedNumbers(const QString& nip, int itemId)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nr_inwentarz,Nr_rejestracyjny,Nr_urzadzenia FROM Sprzety "
                                       "WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), itemId).exec();
    if (!q.next())
        return std::nullopt;
    // The columns are read by position, in the order they are selected: inventory, registration,
    // device.
    return Numbers{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

QString deviceLabel(bool vehicle)
{
    return vehicle ? QStringLiteral("Nr urządzenia / Nr operacyjny")
                   : QStringLiteral("Nr urządzenia / seryjny");
}

QString oblicz_czas(const QString& kind, float quantity, const Rates& rates, float& sum)
{
    float litres = 0;
    // Each kind word picks its norm and the divisor of its unit: 100 for kilometres against a
    // per-100-km norm, 60 for minutes against a per-hour norm, 1 for starts. For example, 90
    // minutes of standby is priced as fuel::litres(rates.standby, 90, 60). Any other word prices
    // as 0 litres but still yields a cell.
    if (kind == QLatin1String("kilometry"))
        litres = fuel::litres(rates.per100, quantity, 100);
    else if (kind == QLatin1String("minuty"))
        litres = fuel::litres(rates.perHour, quantity, 60);
    else if (kind == QLatin1String("rozruch"))
        litres = fuel::litres(rates.start, quantity, 1);
    else if (kind == QLatin1String("postoj"))
        litres = fuel::litres(rates.standby, quantity, 60);
    sum += litres;
    // The cell also closes the row, so a caller puts only the label and figure cells before it.
    return CellOpening + format::number(litres, LitresPattern) + CellClosing + QStringLiteral("</tr>");
}

QStringList body(const Card& c)
{
    // The head's line ends with a line break of its own, so an empty line follows it.
    QStringList lines{QString()};
    // The header's values are escaped, and the postal code and town share one row, joined by a
    // no-break space.
    if (c.unitHeader) {
        lines << QStringLiteral("<table width=70% border=0>")
              << unitRow(QStringLiteral("Jednostka:"), html(c.unitName))
              << unitRow(QStringLiteral("Adres:"), html(c.unitAddress))
              << unitRow(QStringLiteral("Miejscowość:"),
                         html(c.postalCode) + QStringLiteral("&nbsp;") + html(c.town))
              << QStringLiteral("</table><br>");
    }
    lines << (c.vehicle
                  ? QStringLiteral("<div align=center><font size=3><b>KARTA DROGOWA POŻARNICZEGO POJAZDU "
                                   "SAMOCHODOWEGO</b></font></div>\r\n")
                  : QStringLiteral("<div align=center><font size=3><b>KARTA DROGOWA SPRZĘTU "
                                   "POŻARNICZEGO</b></font></div>\r\n"));
    lines << QStringLiteral("<div align=center><font size=3>W okresie od:&nbsp;") + c.from +
                 QStringLiteral(" do:&nbsp;") + c.to + QStringLiteral("</font></div><br>");
    lines << (c.vehicle ? QStringLiteral("<b><i><font size=2 color=gray>Dane katalogowe "
                                         "samochodu...</font></i></b><br>")
                        : QStringLiteral("<b><i><font size=2 color=gray>Dane katalogowe sprzętu "
                                         "pożarowego...</font></i></b><br>"));
    lines << TableOpening;

    // The catalogue rows keep a fixed order. The per-100-km row appears only when norm100Row is
    // set, and the label of the per-hour row depends on vehicle.
    const Catalogue& k = c.catalogue;
    lines << catalogueRow(QStringLiteral("Nazwa / Marka / Typ"), k.name)
          << catalogueRow(QStringLiteral("Rodzaj"), k.model)
          << catalogueRow(QStringLiteral("Nr inwentarzowy"), k.inventory)
          << catalogueRow(QStringLiteral("Nr rejestracyjny"), k.registration)
          << catalogueRow(html(k.deviceLabel), k.device);
    if (k.norm100Row)
        lines << catalogueRow(QStringLiteral("Norma zużycia paliwa na 100 km"), k.norm100);
    lines << catalogueRow(c.vehicle ? QStringLiteral("Norma zużycia urządzenia specjalnego na godz pracy")
                                    : QStringLiteral("Norma zużycia sprzętu na godz pracy"),
                          k.perHour);

    lines << QStringLiteral("</table><br>\r\n")
          << QStringLiteral(
                 "<b><i><font size=2 color=gray>Rozliczenie materiałów pędnych...</font></i></b><br>")
          << TableOpening;
    lines << QStringLiteral(
                 "<thead><tr bgcolor=\"#CECECE\"><td width=40% class=\"b1\"><font size=2><b>&nbsp;Rodzaj</b>"
                 "</font></td><td width=30% class=\"b1\"><font size=2><b><div align=center>Ilość - "
                 "Czas</div></b></font></td>")
          << QStringLiteral("<td width=30% class=\"b1\"><font size=2><b><div align=center>Zużyto "
                            "(litry)</div></b></font></td></tr></thead>\r\n");
    // The two fuel rows show the state left before the period and the litres taken in it, with a
    // dash in the "used" column.
    lines << materialOpening(QStringLiteral("Pozostało z ubiegłego okresu (litry):")) +
                 format::number(c.totals.before, FigurePattern) + CellClosing + DashCell +
                 QStringLiteral("\r\n");
    // This row has no <tr> of its own; browsers and Imprimo open the row themselves.
    lines << materialOpening(QStringLiteral("Pobrano litrów:")).mid(4) +
                 format::number(c.totals.taken, FigurePattern) + CellClosing + DashCell +
                 QStringLiteral("\r\n");

    // `used` starts at 0 and, through the lambda's capture by reference, collects the litres that
    // oblicz_czas prices for each use row. It is read only after the last use row.
    float used = 0;
    const auto useRow = [&](const QString& label, float figure, const QString& pattern, const QString& kind) {
        lines << materialOpening(label) + format::number(figure, pattern) + CellClosing +
                     oblicz_czas(kind, figure, c.rates, used);
    };
    // A vehicle gets a kilometre row and a special-device work row, while equipment gets only a
    // work row, so its kilometres are neither shown nor priced. The starts and standby rows follow
    // in both cases.
    if (c.vehicle) {
        useRow(QStringLiteral("Przebyto kilometrów:"), c.use.km, FigurePattern, QStringLiteral("kilometry"));
        useRow(QStringLiteral("Czas pracy urządzeń specjalnych (minut):"), c.use.work, CountPattern,
               QStringLiteral("minuty"));
    } else {
        useRow(QStringLiteral("Czas pracy (minut):"), c.use.work, CountPattern, QStringLiteral("minuty"));
    }
    useRow(QStringLiteral("Wykonano rozruchów:"), c.use.starts, CountPattern, QStringLiteral("rozruch"));
    useRow(QStringLiteral("Czas pracy na postoju (minut):"), c.use.standby, CountPattern,
           QStringLiteral("postoj"));

    lines << totalRow(QStringLiteral("W sumie zużyto:"), used);
    // With periodOnly set, the result is before + taken - used; for example, 30 + 50 - 25 gives
    // 55. Otherwise it is overall + settled - used; for example, 40 + 10 - 12 gives 38.
    if (c.periodOnly) {
        lines << totalRow(QStringLiteral("Pozostało litrów w wybranym okesie:"),
                          c.totals.before + c.totals.taken - used);
    } else {
        // The fuel state already takes off the period's settlements as stored; the card takes off
        // the period's use as it prices it instead, once.
        lines << totalRow(QStringLiteral("Pozostało litrów:"), c.totals.overall + c.use.settled - used);
    }

    // The closing lines are a dotted line of 94 points and, indented by 25 no-break spaces, the
    // caption for the person who checked the statement.
    lines << QStringLiteral("</table><br><br><br>")
          << QStringLiteral("<div align=left><font size=1>") + QString(94, QLatin1Char('.')) +
                 QStringLiteral("</font></div>")
          << QStringLiteral("<div align=left><font size=1><I>") + QStringLiteral("&nbsp;").repeated(25) +
                 QStringLiteral("Zestawienie sprawdził(a)</I></font></div>");
    return lines;
}

} // namespace road_card
