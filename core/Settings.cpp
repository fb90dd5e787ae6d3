/*
 * Reads and writes the one-row local settings table, writes the account switches to the hosted
 * account and unit rows, and manages the postal-hint marker file. Colours cross between QColor and
 * settings text through the named-colour table and a "$" hexadecimal form, both packed as
 * 0x00BBGGRR. load() sets Ustawienia_zapisane to 1 once row 1 is found, and save() reads that flag
 * to choose between UPDATE and INSERT, so a value returned by load() should be the one passed back
 * to save().
 */
#include "Settings.h"

#include "Db.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QSqlRecord>

namespace settings {
namespace {

// Colour values as 0x00BBGGRR.
struct NamedColour
{
    // The name as stored in the settings text, compared without regard to case when read.
    const char* name;
    quint32 value;
};

// Searched in order by both directions of the conversion, so where a name is matched first it
// wins.
const NamedColour kNamedColours[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// The colour given back for any text that names no colour; it matches the default of
// Ustawienia::Kolor_listy.
const QColor kDefaultRowColour(240, 240, 240);

// Packs red into the low byte: QColor(1,2,3) gives 0x030201.
quint32 bgr(const QColor& c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// The inverse of bgr(); any top byte of `v` is dropped.
QColor fromBgr(quint32 v)
{
    return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

int yesNo(int v)
{
    return v != 0 ? 1 : 0;
}

} // namespace

// A colour in the table gives its name; any other gives "$" and eight upper-case hexadecimal
// digits, so QColor(1,2,3) gives "$00030201".
QString colourToText(const QColor& colour)
{
    const quint32 v = bgr(colour);
    for (const NamedColour& n : kNamedColours) {
        if (n.value == v)
            return QLatin1String(n.name);
    }
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

QColor colourFromText(const QString& text)
{
    const QString t = text.trimmed();
    for (const NamedColour& n : kNamedColours) {
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return fromBgr(n.value);
    }
    bool ok = false;
    quint32 v = 0;
    // "$" plus at most eight digits; a bare "$" fails the conversion and gives the default colour.
    if (t.startsWith(QLatin1Char('$')) && t.size() <= 9)
        v = t.mid(1).toUInt(&ok, 16);
    else if (!t.isEmpty() && t.at(0).isDigit())
        v = t.toUInt(&ok, 10);
    // The top byte marks system and palette colours, which have no fixed RGB value.
    if (!ok || v > 0xFFFFFF)
        return kDefaultRowColour;
    return fromBgr(v);
}

// Any index outside 0-4 gives 0, which no index of the combo returns, so indexForDays(0) is -1.
int daysForIndex(int index)
{
    static const int days[] = {60, 45, 30, 14, 7};
    return index >= 0 && index < 5 ? days[index] : 0;
}

// indexForDays(14) finds 14 at index 3.
int indexForDays(int days)
{
    for (int i = 0; i < 5; ++i) {
        if (daysForIndex(i) == days)
            return i;
    }
    return -1;
}

// Any value without a saved row keeps the struct defaults, with Ustawienia_zapisane left at 0 so
// that the next save inserts.
Ustawienia load()
{
    Ustawienia u;
    // Only row 1 is ever written: a stray row with id 0 must not hide it.
    Sql q(db::local(), QStringLiteral("SELECT * FROM Ustawienia WHERE id=:id"));
    q.bind(QStringLiteral(":id"), 1).exec();
    if (!q.next())
        return u;

    u.Ustawienia_zapisane = 1;
    u.Koloruj_liste = yesNo(q.value(QStringLiteral("czy_kolorowac_liste")).toInt());
    // With colouring off the stored text, written as "0" by save(), is never read, and the default
    // colour stays.
    if (u.Koloruj_liste)
        u.Kolor_listy = colourFromText(q.value(QStringLiteral("kolor_listy")).toString());
    u.Przypomnienia = q.value(QStringLiteral("Przypomnienia")).toInt();
    u.Ile_dni = q.value(QStringLiteral("ile_dni")).toInt();

    const QVariant port = q.value(QStringLiteral("Port_SMTP"));
    // A NULL port or dictionaries switch falls back to 587 or 1; a NULL in any other integer
    // column reads as 0.
    u.Port_SMTP = port.isNull() ? 587 : port.toInt();
    u.Email_SMTP = q.value(QStringLiteral("e_mail")).toString();
    u.Password_SMTP = q.value(QStringLiteral("Password_SMTP")).toString();
    u.User_SMTP = q.value(QStringLiteral("User_Name")).toString();
    u.Host_SMTP = q.value(QStringLiteral("Host")).toString();
    const QVariant dictionaries = q.value(QStringLiteral("Laduj_slowniki"));
    u.Laduj_slowniki = dictionaries.isNull() ? 1 : dictionaries.toInt();

    // Files made before the update check and adverts existed lack the two last columns.
    const QSqlRecord row = q.query().record();
    // Both columns are checked before either is read; for such a file the update check is off
    // (unlike the struct default of 1) and adverts are on.
    if (row.indexOf(QStringLiteral("sprawdzaj_aktualizacje")) < 0 ||
        row.indexOf(QStringLiteral("Wyswietlaj_reklamy")) < 0) {
        u.Sprawdzaj_aktualizacje = 0;
        u.Wyswietlaj_reklamy = 1;
    } else {
        u.Sprawdzaj_aktualizacje = q.value(QStringLiteral("sprawdzaj_aktualizacje")).toInt();
        u.Wyswietlaj_reklamy = q.value(QStringLiteral("Wyswietlaj_reklamy")).toInt();
    }
    return u;
}

void save(const Ustawienia& u)
{
    const QString statement =
        u.Ustawienia_zapisane == 1
            ? QStringLiteral(
                  "UPDATE Ustawienia SET czy_kolorowac_liste=:czy_kolorowac_liste,kolor_listy=:kolor_listy,"
                  "Przypomnienia=:Przypomnienia,ile_dni=:ile_dni,Port_SMTP=:Port_SMTP,e_mail=:e_mail,"
                  "User_Name=:User_Name,Host=:Host,Password_SMTP=:Password_SMTP,"
                  "Laduj_slowniki=:Laduj_slowniki,sprawdzaj_aktualizacje=:sprawdzaj_aktualizacje,"
                  "Wyswietlaj_reklamy=:Wyswietlaj_reklamy WHERE id=:id")
            : QStringLiteral(
                  "INSERT INTO Ustawienia (id,czy_kolorowac_liste,kolor_listy,Przypomnienia,ile_dni,"
                  "Port_SMTP,e_mail,User_Name,Password_SMTP,Host,Laduj_slowniki,sprawdzaj_aktualizacje,"
                  "Wyswietlaj_reklamy) VALUES (:id,:czy_kolorowac_liste,:kolor_listy,:Przypomnienia,"
                  ":ile_dni,:Port_SMTP,:e_mail,:User_Name,:Password_SMTP,:Host,:Laduj_slowniki,"
                  ":sprawdzaj_aktualizacje,:Wyswietlaj_reklamy)");
    // With a switch off, its dependent value is written as a fixed blank ("0" colour, 0 days)
    // rather than as the value held in memory.
    const bool colouring = u.Koloruj_liste != 0;
    const bool reminders = u.Przypomnienia != 0;
    Sql q(db::local(), statement);
    q.bind(QStringLiteral(":id"), 1)
        .bind(QStringLiteral(":czy_kolorowac_liste"), colouring ? 1 : 0)
        .bind(QStringLiteral(":kolor_listy"), colouring ? colourToText(u.Kolor_listy) : QStringLiteral("0"))
        .bind(QStringLiteral(":Przypomnienia"), reminders ? 1 : 0)
        .bind(QStringLiteral(":ile_dni"), reminders ? u.Ile_dni : 0)
        .bind(QStringLiteral(":Port_SMTP"), u.Port_SMTP)
        .bind(QStringLiteral(":e_mail"), u.Email_SMTP)
        .bind(QStringLiteral(":User_Name"), u.User_SMTP)
        .bind(QStringLiteral(":Host"), u.Host_SMTP)
        .bind(QStringLiteral(":Password_SMTP"), u.Password_SMTP)
        .bind(QStringLiteral(":Laduj_slowniki"), yesNo(u.Laduj_slowniki))
        .bind(QStringLiteral(":sprawdzaj_aktualizacje"), yesNo(u.Sprawdzaj_aktualizacje))
        .bind(QStringLiteral(":Wyswietlaj_reklamy"), 1)
        .exec();
}

// The account row is updated first, then every unit row carrying that Head_ID. The unit update
// runs even for a blank or "0" id, which then matches the units with Head_ID 0.
void saveAccountSwitches(const QString& headId, const AccountSwitches& s)
{
    const QString trimmed = headId.trimmed();
    // A blank id compares as 0, as a lenient server would compare it; a strict one refuses ''.
    const QVariant head = trimmed.isEmpty() ? QVariant(0) : QVariant(trimmed);
    const auto run = [&](const QString& statement) {
        Sql(db::hosted(), statement)
            .bind(QStringLiteral(":Pisz_logi"), s.Pisz_logi)
            .bind(QStringLiteral(":New_karta_drogowa"), s.New_karta_drogowa)
            .bind(QStringLiteral(":Ekwiwalent_Godz"), s.Ekwiwalent_Godz)
            .bind(QStringLiteral(":head"), head)
            .exec();
    };
    if (!trimmed.isEmpty() && trimmed != QLatin1String("0"))
        run(QStringLiteral(
            "UPDATE Jednostki_Head SET Pisz_logi=:Pisz_logi,New_karta_drogowa=:New_karta_drogowa,"
            "Ekwiwalent_Godz=:Ekwiwalent_Godz WHERE Head_ID=:head"));
    run(QStringLiteral("UPDATE Jednostka_OSP SET Pisz_logi=:Pisz_logi,New_karta_drogowa=:New_karta_drogowa,"
                       "Ekwiwalent_Godz=:Ekwiwalent_Godz WHERE Head_ID=:head"));
}

// When the file already exists it is left as it is, whatever it contains; a file that cannot be
// opened is not written.
void setPostalHintMarker(bool on)
{
    const QString path = programPath(QStringLiteral("pkod.dat"));
    if (!on) {
        QFile::remove(path);
        return;
    }
    if (QFile::exists(path))
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("Kod pocztowy\r\n");
}

} // namespace settings
