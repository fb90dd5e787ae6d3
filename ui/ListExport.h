#pragma once

#include "ListTable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The writers of the list export, free of any window: each turns a list into the output of one
// format. `row` is asked before each row with the row's 1-based number and `cell` before each cell
// of the spreadsheet; either answering false stops the writer there (a cancelled export).
namespace ListExport {

using RowCheck = std::function<bool(int row)>;
using CellCheck = std::function<bool()>;

struct Lines
{
    QStringList lines;
    bool cancelled = false;
};

// The HTML table: its lines without line ends. The header, the captions and the cell texts are
// escaped, so that whatever they hold shows as text.
Lines html(const ListTable& list, const QString& header, bool colour, const RowCheck& row = {},
           const CellCheck& cell = {});

// The text file: the title, then per row every column's caption and text, each followed by the
// separator.
Lines text(const ListTable& list, const QString& title, const QString& separator, const RowCheck& row = {});

// One column: the header, then the column's text of every row.
QStringList column(const ListTable& list, const QString& header, int column);

struct Xml
{
    QByteArray document; // UTF-8
    bool cancelled = false;
};
// Root "xml", one element per row named `rowName`, in it one element per column named after its
// caption, holding the cell's text.
Xml xml(const ListTable& list, const QString& rowName, const RowCheck& row = {});

// Writes the word processor's document (OpenDocument text) to `path`: the header as a centred bold
// title, the table with its bold caption row and every cell aligned as its column, then the count
// line. Returns false, writing nothing, when the row check stopped it. Throws std::runtime_error when
// the file cannot be written; an earlier file of the name is then left as it was.
bool document(const ListTable& list, const QString& header, const QString& path, const RowCheck& row = {});

// Writes the spreadsheet to `path`: title, header row, data rows, the count line below the rows
// written. Returns the number of data rows written. Throws std::runtime_error when the file cannot
// be written; an earlier file of the name is then left as it was.
// A data cell that shows a number or a date is stored as one (Workbook::valueOf).
// `cutCells`, when given, receives the names of the cells whose text was cut at the cell's limit.
int workbook(const ListTable& list, const QString& header, bool colour, const QString& path,
             const RowCheck& row = {}, const CellCheck& cell = {}, QStringList* cutCells = nullptr);

// The spreadsheet column width (characters) for a list column of `pixels`.
double spreadsheetWidth(int pixels);

// The caption cleaned by the export's naming rules and then made a valid XML name: characters
// that cannot stand in a name are dropped, "_" goes in front of a name that cannot start with its
// first character, and "_" stands for a name left empty.
QString elementName(const QString& caption);

// Writes the bytes to a temporary file beside `path` and puts it in the file's place once complete,
// so that a write that fails leaves an earlier file as it was. Throws std::runtime_error when it
// cannot.
void writeBytes(const QString& path, const QByteArray& bytes);
// Writes the lines as Windows-1250 with CR LF after each in the same way.
void writeLines(const QString& path, const QStringList& lines);
// The same for an HTML document: characters the code page lacks become numeric references.
void writeHtmlLines(const QString& path, const QStringList& lines);

// What the user is told when the text lines hold characters Windows-1250 lacks (they are written as
// "?"), naming them; empty when there are none.
QString lostCharactersText(const QStringList& lines);
// What the user is told when cells of the spreadsheet were cut at the cell's limit, naming them;
// empty when none was.
QString cutCellsText(const QStringList& cells);

} // namespace ListExport

// One export of a list: writes the file of a format and opens or prints it, showing the progress
// window "Eksport danych..." with its cancel button while it works.
class TExportuj_Liste
{
public:
    TExportuj_Liste(const ListTable& list, const QString& action, const QString& path, const QString& format,
                    const QString& header, quint8 colour);
    ~TExportuj_Liste();
    TExportuj_Liste(const TExportuj_Liste&) = delete;
    TExportuj_Liste& operator=(const TExportuj_Liste&) = delete;

    // Writes the format ("HTML", "DOC", "XLS", "XML", "TXT"); another format writes nothing.
    // Throws std::runtime_error with the message for the user when a file cannot be written.
    void Eksportuj();
    // The single-column text export of column `column`.
    void Eksport_Kolumny(int column);

    // The export's naming rules for an XML element name.
    static QString Popraw_nazwe_XML(const QString& text);

    void AnulujClick();
    bool cancelled() const { return m_cancel != 0; }
    // The file the export left for the user to open (empty when it wrote none or printed), and
    // whether a program of the desktop took it.
    QString savedFile() const { return m_saved; }
    bool opened() const { return m_opened; }
    // The file an office program held open, which the export therefore left as it was, writing
    // savedFile() beside it instead; empty when none was.
    QString heldFile() const { return m_held; }
    // The progress window while the export runs (null once it has closed).
    QWidget* progressWindow() const { return m_window; }

private:
    void Eksport_HTML();
    void Eksport_XLS();
    void Eksport_XML();
    void Eksport_TXT();

    // Lets the windows paint and the cancel button be pressed, at most every few milliseconds so
    // that long lists do not spend their time there.
    void letEventsThrough(bool now = false);
    bool nextRow(int row);
    bool nextCell();
    // Makes tmp_obj, refusing one that is a link. An earlier file at the target
    // stays until the new one is complete, and stays when the write fails; a cancelled export
    // removes it, as it leaves no file behind.
    void prepareTarget();
    // `path`, or a new name beside it when an office program holds that file open (noted in
    // heldFile()): a file the user still has open is never replaced under the program showing it.
    QString unheld(const QString& path);
    void closeWindow();
    void deliver(const QString& path);
    // Hands the written file to the desktop's program for its type.
    void openSaved(const QString& path);
    void tell(const QString& text);

    QString m_path;
    QString m_action;
    ListTable m_list;
    QString m_header;
    QString m_format;
    quint8 m_cancel = 0;
    quint8 m_colour = 0;
    QString m_saved;
    bool m_opened = false;
    QString m_held;

    QPointer<QWidget> m_window;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_label = nullptr;
    QElapsedTimer m_sinceEvents;
};
