/*
 * Builds the program's HTML printouts and opens its help pages. documentBytes joins head() with
 * the footer, the body lines and the closing tags, and sends them through withCrLf,
 * keepNumbersWhole and toWindows1250Html. writeFile stores the result in tmp_obj, and print or
 * Drukuj_HTML hand the path to Imprimo, or to the desktop launcher when Imprimo is absent. The
 * help functions resolve pages under Help and open them the same way. inWindows1250 shares one
 * process-wide cache, guarded by a mutex, across all callers.
 */
#include "Documents.h"

#include "BusyCursor.h"
#include "Format.h"
#include "Launcher.h"
#include "Notices.h"
#include "ProgramFolder.h"
#include "TmpObj.h"
#include "WorkingState.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringEncoder>

#include <stdexcept>

namespace Documents {
namespace {

const QString Credit = QStringLiteral("<div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>"
                                      "Zespół KestrovDesk</i></font></div>");

const QString HelpMissing = QStringLiteral("Nie mogę odszukać modułu pomocy na Twoim dysku") + format::CRLF +
                            QStringLiteral("Ponowna instalacja Kestrov powinna naprawić problem");

// ICU writes SUB (0x1A) for a character the code page lacks.
constexpr char Substitute = '\x1A';

} // namespace

QString head(bool credit, const QString& title)
{
    // The meta tag declares windows-1250 to match the bytes toWindows1250Html produces. The title
    // is escaped so that a "<" in it cannot open a tag. Without the credit, "<body>" is followed
    // by a plain CR LF.
    return QStringLiteral("<html>") + format::CRLF +
           QStringLiteral(
               "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"
               "<meta name=\"generator\" content=\"") +
           ProgramCaption + QStringLiteral("\">") + format::CRLF +
           (title.isEmpty() ? QString()
                            : QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>") +
                                  format::CRLF) +
           QStringLiteral(
               "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px "
               "solid black; border-collapse: collapse;} --></STYLE></HEAD>") +
           format::CRLF + QStringLiteral("<body>") + (credit ? Credit : format::CRLF);
}

QString htmlText(const QString& text)
{
    // Escaping comes first so that the "<br>" tags added below stay tags and are not themselves
    // escaped.
    QString html = text.toHtmlEscaped();
    // CR LF is folded before lone CR so a Windows line end gives one "<br>", not two: "a\r\nb"
    // becomes "a\nb" and then "a<br>b".
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

QByteArray toWindows1250(const QString& text)
{
    QStringEncoder encoder("windows-1250");
    QByteArray bytes = encoder.encode(text);
    // Each SUB byte from the encoder becomes "?", so callers see a visible mark for every lost
    // character.
    bytes.replace(Substitute, '?');
    return bytes;
}

namespace {

// Whether the code page has the character; each character is looked up once.
bool inWindows1250(char32_t c)
{
    // ASCII is shared by every code page, so these characters skip the lock and the cache.
    if (c < 0x80)
        return true;
    static QHash<char32_t, bool> known;
    static QMutex guard;
    // The lock covers both the lookup and the insert, so concurrent callers never touch the static
    // hash at the same time.
    QMutexLocker lock(&guard);
    const auto it = known.constFind(c);
    if (it != known.cend())
        return *it;
    QStringEncoder encoder("windows-1250");
    // A character belongs to the code page when it encodes to anything other than the single SUB
    // byte.
    const bool has = encoder.encode(QString::fromUcs4(&c, 1)) != QByteArray(1, Substitute);
    known.insert(c, has);
    return has;
}

QString withCrLf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + format::CRLF;
    // Lines built with "\n" inside still end every line with CR LF on disk.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // After CR LF is folded to LF, every LF becomes CR LF: "a\nb" plus the line end "\r\n" ends up
    // as "a\r\nb\r\n". A lone CR is left unchanged.
    text.replace(QStringLiteral("\n"), format::CRLF);
    return text;
}

} // namespace

QByteArray toWindows1250Html(const QString& text)
{
    const QByteArray bytes = toWindows1250(text);
    // A "?" already in the text also takes the slower path below. That path yields the same bytes
    // for it, because "?" is ASCII.
    if (!bytes.contains('?'))
        return bytes; // every character is in the code page
    QString referenced;
    referenced.reserve(text.size() + 32);
    // Code points are used rather than UTF-16 units, so U+1F600 becomes one reference,
    // "&#128512;", instead of two halves of a surrogate pair.
    for (char32_t c : text.toUcs4()) {
        if (inWindows1250(c))
            referenced += QString::fromUcs4(&c, 1);
        else
            referenced += QStringLiteral("&#%1;").arg(uint(c));
    }
    return toWindows1250(referenced);
}

QString missingFromWindows1250(const QString& text)
{
    QString missing;
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // The contains check keeps each missing character once, in the order it first appears.
        if (!inWindows1250(c) && !missing.contains(one))
            missing += one;
    }
    return missing;
}

QByteArray encodeLines(const QStringList& lines)
{
    return toWindows1250(withCrLf(lines));
}

QString keepNumbersWhole(const QString& html)
{
    // A blank between a digit and a group of three digits that the rest of an amount follows
    // ("1 234 567,89") is a thousands' blank; phone numbers and other groups of digits keep theirs.
    static const QRegularExpression groupBlank(QStringLiteral("(?<=\\d) (?=\\d{3}(?: \\d{3})*,\\d)"));
    // Text without a blank cannot match, so the regular expression is skipped.
    if (!html.contains(QLatin1Char(' ')))
        return html;
    // The input is const, so the replacement works on a copy. For "1 234 567,89" both blanks are
    // followed by digit groups leading to ",8", so both become "&nbsp;". In "123 456" there is no
    // comma, so nothing changes.
    return QString(html).replace(groupBlank, QStringLiteral("&nbsp;"));
}

QByteArray encodeHtmlLines(const QStringList& lines)
{
    // Line ends are fixed first and numbers next; the "&nbsp;" they add is ASCII, so it passes
    // through the encoding untouched.
    return toWindows1250Html(keepNumbersWhole(withCrLf(lines)));
}

QString titleOf(const QString& name)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("czlonek_rep.htm"), QStringLiteral("Karta członka OSP")},
        {QStringLiteral("bad_lekarskie.htm"), QStringLiteral("Skierowanie na badania lekarskie")},
        {QStringLiteral("bad_lekarskie2.htm"), QStringLiteral("Skierowanie kierowcy na badania lekarskie")},
        {QStringLiteral("bad_psycholog.htm"),
         QStringLiteral("Skierowanie kierowcy na badania psychologiczne")},
        {QStringLiteral("zarzad.htm"), QStringLiteral("Zarząd jednostki OSP")},
        {QStringLiteral("zawody.htm"), QStringLiteral("Zawody")},
        {QStringLiteral("sprzet.htm"), QStringLiteral("Karta sprzętu")},
        {QStringLiteral("tankowania_raport.htm"), QStringLiteral("Karta drogowa")},
        {QStringLiteral("akcja_rep.htm"), QStringLiteral("Raport z akcji")},
        {QStringLiteral("cur_akcja.htm"), QStringLiteral("Wniosek o wypłatę ekwiwalentu")},
        {QStringLiteral("rozliczenie_akcji.htm"), QStringLiteral("Rozliczenie czasu akcji")},
        {QStringLiteral("reports.htm"), QStringLiteral("Raport")},
        {QStringLiteral("roczne_zes.htm"), QStringLiteral("Zestawienie roczne")},
        {QStringLiteral("General_Report.htm"), QStringLiteral("Ogólny raport roczny jednostki OSP")},
        {QStringLiteral("report.htm"), QStringLiteral("Lista")}};
    // An unknown name is its own title.
    return titles.value(name, name);
}

QByteArray documentBytes(const HtmlDocument& doc, const QString& footer)
{
    QStringList lines;
    lines.reserve(doc.body.size() + 3);
    // The footer joins the head's text in the first line. An explicit title wins over the one
    // looked up by name.
    lines << head(doc.credit, doc.title.isEmpty() ? titleOf(doc.name) : doc.title) + footer;
    lines << doc.body;
    if (doc.closed)
        lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return encodeHtmlLines(lines);
}

QString documentPath(const QString& name)
{
    return programPath(QStringLiteral("tmp_obj/") + name);
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = documentPath(name);
    QString error;
    try {
        // A false return fills `error`, and an exception from opening or writing supplies its own
        // text. Both end in the same runtime_error, which names the path.
        if (tmp_obj::open()->write(name, bytes, &error))
            return path;
    } catch (const std::runtime_error& e) {
        error = QString::fromUtf8(e.what());
    }
    throw std::runtime_error(
        (QStringLiteral("Nie można zapisać wydruku: ") + path + format::CRLF + error).toStdString());
}

void removeFile(const QString& name)
{
    try {
        // Any runtime_error is swallowed, so removing a file never fails for the caller.
        folder_write::Folder(tmp_obj::path(), false).remove(name);
    } catch (const std::runtime_error&) {
        // No tmp_obj, or one that is a link: nothing of the program's to remove there.
    }
}

QString writeDocument(const HtmlDocument& doc, const QString& footer)
{
    return writeFile(doc.name, documentBytes(doc, footer));
}

QString writeDocument(const HtmlDocument& doc)
{
    // The footer comes from the working state at the moment of the call.
    return writeDocument(doc, state().Stopka_wydruku);
}

void print(const QString& path, const QStringList& codes, [[maybe_unused]] bool hiddenFallback)
{
    // The busy cursor stays up while the document is handed over. `hiddenFallback` does not change
    // which route is taken.
    BusyCursor busy;
    if (imprimo::exists())
        imprimo::start(path, codes);
    else
        Launcher::print(path);
}

QString Drukuj_HTML(const HtmlDocument& doc, const QStringList& codes, bool hiddenFallback)
{
    // This cursor spans both the writing and the printing; print() adds its own nested one.
    BusyCursor busy;
    const QString path = writeDocument(doc);
    print(path, codes, hiddenFallback);
    return path;
}

QString helpPath(const QString& page)
{
    return programPath(QStringLiteral("Help/") + page);
}

void Pokaz_pomoc(const QString& page, const QStringList& codes)
{
    const QString path = helpPath(page);
    // With Imprimo present the page is passed on without checking that it exists.
    if (imprimo::exists())
        imprimo::start(path, codes);
    else if (QFileInfo::exists(path))
        Launcher::openFile(path);
    else
        notices::messageBox(notices::Icon::Warning, QStringLiteral("Brak aplikacji"), HelpMissing);
}

void mainWindowHelp()
{
    const QString path = helpPath(QStringLiteral("index.htm"));
    // Existence is checked once and used by both branches.
    const bool pagePresent = QFileInfo::exists(path);
    if (imprimo::exists()) {
        if (pagePresent)
            imprimo::start(path, imprimo::PreviewPortrait);
        else
            notices::Okno_Komunikatu(QStringLiteral("Brak aplikacji..."), HelpMissing, 1);
    } else if (pagePresent) {
        // Without Imprimo, a missing index page silently does nothing.
        Launcher::openFile(path);
    }
}

void dictionaryHelp(const QString& page)
{
    const QString path = helpPath(page);
    // This follows the same order as Pokaz_pomoc, but always uses the portrait preview codes and
    // reports a missing page through Okno_Komunikatu.
    if (imprimo::exists())
        imprimo::start(path, imprimo::PreviewPortrait);
    else if (QFileInfo::exists(path))
        Launcher::openFile(path);
    else
        notices::Okno_Komunikatu(QStringLiteral("Brak aplikacji..."), HelpMissing, 1);
}

} // namespace Documents
