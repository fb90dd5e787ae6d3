/*
 * Text and date helpers for the application: repairing mis-decoded Polish text, looking up a city
 * by postal code, converting dates to the order of today's date, wording an age in years,
 * downloading a URL to a file, checking that a host name resolves, and showing rights and
 * write-failure messages. The repair table is built once, on first use, and shared by every call
 * to Popraw_polskie_znaki. The one-argument date and age helpers read today's date and the shared
 * working state, then pass them to the overloads that do the work, so those overloads can be
 * driven with fixed values.
 */
#include "Helpers.h"

#include "Db.h"
#include "FileWrite.h"
#include "Format.h"
#include "Ini.h"
#include "Net.h"
#include "Notices.h"
#include "WorkingState.h"

#include <QByteArray>
#include <QHash>
#include <QHostInfo>
#include <QList>
#include <QSaveFile>
#include <QStringConverter>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One text replacement: every occurrence of `from` becomes `to`.
struct Repair
{
    QString from;
    QString to;
};

// The repairs as Windows-1250 byte sequences, applied in this order. Windows-1250 is one byte per
// character, so replacing the decoded sequences in the text equals replacing the bytes, and
// characters outside Windows-1250 (which no sequence contains) pass through unharmed.
const QList<Repair>& repairs()
{
    static const QList<Repair> list = [] {
        // Windows-1250 bytes of the letters written by the repairs.
        const char* eOgonek = "\xEA";
        const char* aOgonek = "\xB9";
        const char* zDotAbove = "\xBF";
        const char* lStroke = "\xB3";
        const char* oAcute = "\xF3";
        const char* cAcute = "\xE6";
        const char* capitalSAcute = "\x8C";
        const char* sAcute = "\x9C";
        const char* nAcute = "\xF1";
        const char* capitalEOgonek = "\xCA";
        const char* capitalLStroke = "\xA3";
        const char* zAcute = "\x9F";
        // Each repair runs on the output of the earlier ones, so a row whose bytes begin another
        // row's bytes is listed before that shorter row; otherwise the shorter row would consume
        // the sequence first.
        const std::pair<const char*, const char*> rows[] = {
            {"\xB6", sAcute},
            {"\xC4\x99", eOgonek},
            {"\xC4\x85", aOgonek},
            {"\xB1", aOgonek},
            {"\xC5\xBC", zDotAbove},
            {"\xC5\x82", lStroke},
            {"\xC3\xB3", oAcute},
            {"\xC4\x87", cAcute},
            {"\xC5\x9B\x9B", capitalSAcute},
            {"\xC5\x9A", capitalSAcute},
            {"\xC5\x9B", sAcute},
            {"\xC5\x84", nAcute},
            {"\xE2\x80\x9E", "\""},
            {"\xE2\x80\x9D", "\""},
            {"&quot;", "\""},
            {"\xC4", capitalEOgonek},
            {"\xC5", capitalLStroke},
            {"\xA3\xBA", zAcute},
        };
        QStringDecoder decode("windows-1250");
        QList<Repair> out;
        // Without a Windows-1250 decoder the list stays empty, so Popraw_polskie_znaki returns
        // every text unchanged.
        if (!decode.isValid())
            return out;
        for (const auto& [from, to] : rows)
            out.append({decode(QByteArray(from)), decode(QByteArray(to))});
        return out;
    }();
    return list;
}

// Character `position` (counted from 1) of the text, or a null character past its end.
QChar charAt(const QString& text, int position)
{
    return position >= 1 && position <= text.size() ? text.at(position - 1) : QChar();
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('.');
}

struct DateParts
{
    QString first, second, third;
};

// The texts before the first "-", between the first two and after the second, each trimmed.
DateParts splitDate(const QString& text)
{
    const qsizetype a = text.indexOf(QLatin1Char('-'));
    // With no second "-", the third part is empty and the second part runs to the end.
    const qsizetype b = text.indexOf(QLatin1Char('-'), a + 1);
    if (b < 0)
        return {text.left(a).trimmed(), text.mid(a + 1).trimmed(), QString()};
    return {text.left(a).trimmed(), text.mid(a + 1, b - a - 1).trimmed(), text.mid(b + 1).trimmed()};
}

QString twoDigits(const QString& s)
{
    return s.rightJustified(2, QLatin1Char('0'));
}

QString yearWord(int years)
{
    const QString n = QString::number(years);
    // Two-digit ages take the Polish plural by their last digit, so 23 gives "lata" and 25 gives
    // "lat"; ages of three or more digits fall through to the checks below and get "lat".
    if (n.size() == 2) {
        if (n.at(0) == QLatin1Char('1'))
            return QStringLiteral("lat"); // 12, 13 and 14 too
        return n.at(1) >= QLatin1Char('2') && n.at(1) <= QLatin1Char('4') ? QStringLiteral("lata")
                                                                          : QStringLiteral("lat");
    }
    if (years == 1)
        return QStringLiteral("rok");
    return years >= 2 && years <= 4 ? QStringLiteral("lata") : QStringLiteral("lat");
}

size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    const qint64 length = qint64(size * count);
    // Returning anything other than size * count makes libcurl stop the transfer with a write
    // error, so a short write to the save file fails the download.
    return static_cast<QSaveFile*>(file)->write(data, length) == length ? size * count : 0;
}

const QString RightsCaption = QStringLiteral("Odmowa dostępu!");

} // namespace

QString Popraw_polskie_znaki(const QString& text)
{
    // Most texts hold none of the characters a repair starts with: they pass unchanged without a
    // search per repair.
    static const std::vector<bool> starts = [] {
        // One flag per UTF-16 code unit, so any QChar can index the table without a bounds check.
        std::vector<bool> s(0x10000, false);
        for (const Repair& r : repairs()) {
            if (!r.from.isEmpty())
                s[r.from.front().unicode()] = true;
        }
        return s;
    }();
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return starts[c.unicode()]; }))
        return text;
    QString out = text;
    for (const Repair& r : repairs())
        out.replace(r.from, r.to);
    return out;
}

QString Miasto_dla_kodu(const QString& code)
{
    try {
        // DISTINCT can still yield several rows for one code; only the first row's city is
        // returned. No match or a database error both give an empty string.
        Sql q(db::local(), QStringLiteral("SELECT DISTINCT Kod,Miasto FROM Kody_pocztowe WHERE Kod=:kod"));
        q.bind(QStringLiteral(":kod"), code).exec();
        if (q.next())
            return q.value(QStringLiteral("Miasto")).toString();
    } catch (const DbError&) {
    }
    return QString();
}

QString Konwertuj_date(const QString& text)
{
    return Konwertuj_date(text, QDate::currentDate().toString(format::Date));
}

// Reorders a date typed as year-month-day or day-month-year to match the layout of `today`, using
// the separator found in `today`. Example: input "2024-03-05" with today "05.03.2024" has a dash
// at position 5 and a "." at today's position 3, so the third rule splits it into 2024, 03, 05 and
// returns "05.03.2024". If no rule applies, the result is empty.
QString Konwertuj_date(const QString& text, const QString& today)
{
    const QChar dash = QLatin1Char('-');
    // Dots are turned into dashes first, so "." and "-" are accepted alike in the input.
    const QString in = QString(text).replace(QLatin1Char('.'), dash);
    const bool dash3 = charAt(in, 3) == dash, dash5 = charAt(in, 5) == dash;
    const QChar sep3 = charAt(today, 3), sep5 = charAt(today, 5);

    // Later rules override earlier ones.
    QString result;
    if (dash3 && isSeparator(sep3))
        result = QString(in).replace(dash, sep3);
    if (dash5 && isSeparator(sep5))
        result = QString(in).replace(dash, sep5);
    if (dash5 && isSeparator(sep3)) {
        const DateParts p = splitDate(in); // year, month, day
        // Day and month are padded to two digits; the year is kept as typed.
        result = twoDigits(p.third) + sep3 + twoDigits(p.second) + sep3 + p.first;
    }
    if (dash3 && isSeparator(sep5)) {
        const DateParts p = splitDate(in); // day, month, year
        result = p.third + sep5 + twoDigits(p.second) + sep5 + twoDigits(p.first);
    }
    return result;
}

QString Wiek_w_latach(const QString& prefix, const QDate& date)
{
    return Wiek_w_latach(prefix, date, state().Data_serwera, QDate::currentDate().year());
}

// Counts whole years from the birth date up to the server's date: the year difference is reduced
// by one when the server's month and day fall before the birthday. Example: born 15 June 2000,
// server date in May, currentYear 2024 gives 23 and "23 lata".
QString Wiek_w_latach(const QString& prefix, const QDate& date, const QString& serverDate, int currentYear)
{
    // The birth date is passed through Konwertuj_date, so it is read in the layout of today's
    // date; an empty conversion gives an invalid date and an empty result.
    const QDate birth = QDate::fromString(Konwertuj_date(date.toString(format::Date)), format::Date);
    const QDate server = QDate::fromString(serverDate.trimmed(), format::Date);
    if (!birth.isValid() || !server.isValid())
        return QString();
    int years = currentYear - birth.year();
    if ((server.month() == birth.month() && server.day() < birth.day()) || server.month() < birth.month())
        --years;
    return prefix + QString::number(years) + QLatin1Char(' ') + yearWord(years);
}

bool Pobierz_plik_URL(const QString& url, const QString& path)
{
    // Called before any easy handle is created.
    net::curlReady();

    // QSaveFile writes next to the target and renames on commit, so a failed download leaves no
    // half-written file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return false;

    const QByteArray address = url.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Only http and https are allowed, both for the first request and for every redirect.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Stops libcurl from using signals for timeouts, which matters when downloads run off the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A dead server or a stalled transfer ends the download instead of hanging the caller.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);

    if (curl_easy_perform(c) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that succeeds at the network level but returns a non-2xx status, such as a 404
    // page, is not committed.
    if (status < 200 || status > 299)
        return false;
    return file_write::commit(file);
}

// Blocks the caller for the DNS lookup and reports only that the host name resolved to at least
// one address; no connection is opened.
bool net2()
{
    const QString working = QStringLiteral("Sprawdzanie połączenia z Internetem...");
    emit stateEvents().workingNotice(working);

    QString host = iniValue(QStringLiteral("Internet/Host")).toString().trimmed();
    if (host.isEmpty())
        host = QString::fromLatin1(DefaultInternetHost);
    const QHostInfo found = QHostInfo::fromName(host);
    const bool resolved = found.error() == QHostInfo::NoError && !found.addresses().isEmpty();

    // An empty notice clears the "checking" message once the lookup has finished, whatever its
    // result.
    emit stateEvents().workingNotice(QString());
    return resolved;
}

void Not_User_Right_Message(const QString& code)
{
    // User management gets its own message, naming the account type that may use it, instead of
    // the per-module text.
    if (code == QLatin1String("USER")) {
        notices::Okno_Komunikatu(RightsCaption,
                                 QStringLiteral("Zarządzać użytkownikami może tylko i wyłącznie użytkownik "
                                                "zalogowany na koncie Administrator Gminy"),
                                 2);
        return;
    }
    static const QHash<QString, QString> modules = {
        {QStringLiteral("CZ"), QStringLiteral("Członkowie OSP")},
        {QStringLiteral("AK"), QStringLiteral("Akcje - Wyjazdy")},
        {QStringLiteral("SP"), QStringLiteral("Sprzęty")},
        {QStringLiteral("DB"), QStringLiteral("Baza danych Kestrov")},
    };
    const QString user = state().Uzytkownik;
    notices::Okno_Komunikatu(RightsCaption,
                             QStringLiteral("Użytkowniku: ") + user +
                                 QStringLiteral("\r\nNie masz wystarczających uprawnień do modułu:\r\n") +
                                 modules.value(code),
                             2);
}

void Komunikat_brak_zapisu(const QString& file)
{
    notices::messageBox(
        notices::Icon::Critical, QStringLiteral("Kestrov"),
        QStringLiteral("Nie można zapisać do bazy!\r\nW komputerze zalogowany jesteś na koncie o "
                       "ograniczonym dostępie. Zaloguj się jako Administrator lub przydziel "
                       "prawo Użytkownikowi do katalogu gdzie jest zainstalowany Kestrov") +
            (file.isEmpty() ? QString() : QStringLiteral("\r\nPlik: ") + file));
}
