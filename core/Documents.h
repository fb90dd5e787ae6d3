#pragma once

#include "Imprimo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTML printouts and help pages of the program. Every printout is written the same way: the
// standard head, the print footer, the body lines, "</body>" and "</html>" (unless `closed` is off), in
// Windows-1250 (other characters as numeric references) with CR LF after every line, into tmp_obj of the
// program folder; then it goes to Imprimo, or to the default printer when Imprimo is missing.
namespace Documents {

// The name and version written into the generator meta tag.
inline const QString ProgramCaption = QStringLiteral("Kestrov Vandel 5.3 [VD]");

struct HtmlDocument
{
    QString name;       // file name in tmp_obj, e.g. "zarzad.htm"
    QStringList body;   // body lines without their line ends
    bool credit = true; // the program's credit line at the top right; the settlement requests go without it
    bool closed = true; // "</body>" and "</html>" at the end; the reminders' referral goes without them
    // The document's name in its <title>, which names its print job; titleOf(name) when empty.
    QString title = QString();
};

// The head as one text, from "<html>" to "<body>" and the credit line (or "<body>" and a line break
// without it); the print footer follows it directly. A `title` is written as the document's <title>:
// Imprimo names the print job by it.
QString head(bool credit = true, const QString& title = {});

// The name of the document the program writes as `name` into tmp_obj ("Raport z akcji" for
// "akcja_rep.htm"); the file's name for a name it does not know.
QString titleOf(const QString& name);

// Stored text for a document: HTML-escaped, every line break (CR LF, LF or CR) a "<br>".
QString htmlText(const QString& text);

// Windows-1250 bytes of the text; characters the code page lacks become "?".
QByteArray toWindows1250(const QString& text);

// The same for an HTML document: a character the code page lacks is written as its numeric character
// reference ("&#1046;"), which every reader of the document turns back into the character.
QByteArray toWindows1250Html(const QString& text);

// The characters of the text that Windows-1250 lacks, each once, in the order they first appear.
QString missingFromWindows1250(const QString& text);

// The whole file: every line in Windows-1250 with CR LF after it. A lone LF inside a line becomes CR LF.
QByteArray encodeLines(const QStringList& lines);
// An HTML text whose amounts grouped by blanks ("1 025,42") keep their groups on one line: each
// thousands' blank becomes a no-break space.
QString keepNumbersWhole(const QString& html);
// The same for the lines of an HTML document, with references for the characters the code page lacks;
// no amount in it breaks between its digit groups.
QByteArray encodeHtmlLines(const QStringList& lines);

// The bytes of a document with the given print footer.
QByteArray documentBytes(const HtmlDocument& doc, const QString& footer);

// <program folder>/tmp_obj/<name>.
QString documentPath(const QString& name);

// Writes `bytes` as the file `name` of tmp_obj, made when missing, and returns its full path. An
// earlier file of the name is replaced only once the new one is complete; a link or a pipe put at the
// name is replaced, never followed (tmp_obj::open()). Throws std::runtime_error when the file cannot
// be written, also when tmp_obj is a link.
QString writeFile(const QString& name, const QByteArray& bytes);

// Removes the file `name` of tmp_obj; a link there goes, never what it leads to. Nothing happens
// when there is no such file, or when tmp_obj is a link.
void removeFile(const QString& name);

// Writes the document into tmp_obj (writeFile) and returns its full path.
QString writeDocument(const HtmlDocument& doc, const QString& footer);
// The same with the print footer of the working state (the date the program started).
QString writeDocument(const HtmlDocument& doc);

// Hands a written document to Imprimo with its codes, or prints it on the default printer when Imprimo
// is missing. `hiddenFallback` marks the documents that print without a window; printing straight to
// the default printer never shows one, so both kinds print alike.
void print(const QString& path, const QStringList& codes, bool hiddenFallback = false);

// Writes the document with the working state's footer and prints it, under the busy cursor.
QString Drukuj_HTML(const HtmlDocument& doc, const QStringList& codes, bool hiddenFallback = false);

// <program folder>/Help/<page>.
QString helpPath(const QString& page);

// A form's help page: Imprimo when present, else the desktop's viewer when the page exists, else the
// "Brak aplikacji" warning box.
void Pokaz_pomoc(const QString& page, const QStringList& codes = imprimo::PreviewPortrait);

// The main window's help (index.htm): checks the page also when Imprimo is present and reports a
// missing page in a message window; without Imprimo a missing page shows nothing.
void mainWindowHelp();

// The dictionaries' help: as Pokaz_pomoc, but a missing page is reported in a message window.
void dictionaryHelp(const QString& page = QStringLiteral("slowniki.htm"));

} // namespace Documents
