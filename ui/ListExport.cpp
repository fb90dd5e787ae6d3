/*
 * Builds list exports and carries them out. The ListExport functions turn a ListTable into text
 * lines, a single column, XML or a spreadsheet, and compose the warnings about lost or cut
 * characters. Each builder polls a row or cell callback that can cancel it. TExportuj_Liste owns a
 * small progress window with a cancel button. Its Eksportuj picks the builder by format and feeds
 * it nextRow/nextCell, which update the bar, let events through about every 20 ms and report
 * cancellation. It then writes the result and prints or opens it through deliver or openSaved. A
 * Closer closes the window on every way out, thrown exceptions included.
 */
#include "ListExport.h"
#include "ListExportParts.h"

#include "Dialogs.h"
#include "Documents.h"
#include "Encoding.h"
#include "FileWrite.h"
#include "FolderWrite.h"
#include "Launcher.h"
#include "OdtDocument.h"
#include "ProgramFolder.h"
#include "TmpObj.h"
#include "Workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace ListExport {

using namespace detail;

namespace {

Workbook::Align spreadsheetAlign(Side side)
{
    // Left, and any side not listed, maps to Left.
    switch (side) {
    case Side::Right:
        return Workbook::Align::Right;
    case Side::Centre:
        return Workbook::Align::Centre;
    case Side::Left:
        break;
    }
    return Workbook::Align::Left;
}

// XML 1.0 name characters (without ":", which would name a namespace).
bool nameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool nameChar(char32_t c)
{
    // elementName uses this test to drop characters a name may not hold. nameStart decides whether
    // the first kept character needs a leading "_".
    return nameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

Lines text(const ListTable& list, const QString& title, const QString& separator, const RowCheck& row)
{
    // The title is the first line. Every row line repeats each caption next to its value: columns
    // Name and Age with separator ";" and a row Ann, 30 give "Name;Ann;Age;30;".
    Lines out;
    out.lines.reserve(list.rows.size() + 1);
    out.lines << title;
    const int columns = int(list.columns.size());
    for (int r = 0; r < list.rows.size(); ++r) {
        // The check gets the 1-based row number. When it refuses, the lines built so far are
        // returned with cancelled set.
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
        QString line;
        for (int c = 0; c < columns; ++c)
            line += list.columns.at(c).caption + separator + list.text(r, c) + separator;
        out.lines << line;
    }
    return out;
}

QStringList column(const ListTable& list, const QString& header, int column)
{
    // The header comes first, then this column's text for every row. There is no check callback,
    // so this export cannot be cancelled.
    QStringList lines;
    lines.reserve(list.rows.size() + 1);
    lines << header;
    for (int r = 0; r < list.rows.size(); ++r)
        lines << list.text(r, column);
    return lines;
}

Xml xml(const ListTable& list, const QString& rowName, const RowCheck& row)
{
    Xml out;
    QStringList names;
    // Element names are worked out once per column. Two captions that clean to the same text give
    // the same element name.
    for (const ListColumn& c : list.columns)
        names << elementName(c.caption);
    const QString rowElement = elementName(rowName);

    QXmlStreamWriter writer(&out.document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("xml"));
    for (int r = 0; r < list.rows.size(); ++r) {
        // On cancellation the document built so far stays in out, marked cancelled; the caller
        // throws it away.
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
        writer.writeStartElement(rowElement);
        for (int c = 0; c < names.size(); ++c)
            writer.writeTextElement(names.at(c), encoding::xmlText(list.text(r, c)));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

double spreadsheetWidth(int pixels)
{
    // Maps a list column's pixel width to a spreadsheet width: 0–2 gives 5, 3–50 gives 10, and
    // anything else, negative values included, gives 20. For example, 100 pixels gives 20.
    if (pixels >= 0 && pixels <= 2)
        return 5;
    if (pixels >= 3 && pixels <= 50)
        return 10;
    return 20;
}

int workbook(const ListTable& list, const QString& header, bool colour, const QString& path,
             const RowCheck& row, const CellCheck& cell, QStringList* cutCells)
{
    using Style = Workbook::Style;
    Workbook book(path);
    book.write(0, 0, header, Style{.size = 10, .bold = true});

    const int columns = int(list.columns.size());
    QList<Workbook::Align> aligns;
    bool stopped = false;
    // The alignments are collected for every column even after a stop, so aligns stays as long as
    // the column count. A refused caption cell stops the rest of the export.
    for (int c = 0; c < columns; ++c) {
        const ListColumn& column = list.columns.at(c);
        aligns << spreadsheetAlign(sideOf(column.alignment));
        if (stopped || !allowed(cell)) {
            stopped = true;
            continue;
        }
        book.setColumnWidth(c, spreadsheetWidth(column.width));
        book.write(1, c, column.caption, Style{.size = 8, .bold = true, .fill = 15, .align = aligns.last()});
    }

    int written = 0;
    // Row 0 holds the header and row 1 the captions, so list row r goes to sheet row r+2. With
    // colour on, every odd list row gets fill 6.
    for (int r = 0; r < list.rows.size() && !stopped; ++r) {
        if (!allowed(row, r + 1))
            break;
        const int fill = colour && r % 2 == 1 ? 6 : 0;
        for (int c = 0; c < columns; ++c) {
            if (!allowed(cell)) {
                stopped = true;
                break;
            }
            if (c == 0)
                written = r + 1; // a row begun counts as written, so the count line goes below it
            book.writeValue(r + 2, c, list.text(r, c), Style{.size = 8, .fill = fill, .align = aligns.at(c)});
        }
        if (columns == 0)
            written = r + 1;
    }

    // The count line goes right below the last begun row: with 3 rows written, data fills rows 2–4
    // and the count lands in row 5.
    book.write(written + 2, 0, QStringLiteral("Pozycja na liście: ") + QString::number(written),
               Style{.size = 8, .bold = true});
    book.close();
    // The list of cut cells is read only after close(), once the whole workbook is written.
    if (cutCells)
        *cutCells = book.cutCells();
    return written;
}

QString elementName(const QString& caption)
{
    // "1 Kwota (zł)" becomes "_1_Kwota_(zł)" and then "_1_Kwota_zł", all of whose characters are
    // name characters. A caption with nothing left becomes "_".
    const QString cleaned = TExportuj_Liste::Popraw_nazwe_XML(caption);
    QString name;
    const QList<uint> chars = cleaned.toUcs4();
    for (char32_t c : chars) {
        if (!nameChar(c))
            continue;
        if (name.isEmpty() && !nameStart(c))
            name += QLatin1Char('_');
        name += QString::fromUcs4(&c, 1);
    }
    return name.isEmpty() ? QStringLiteral("_") : name;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QString error;
    // Throws, naming the path and the write's reason. The exception leaves the engine's methods,
    // and their Closer still closes the window.
    if (!file_write::writeWhole(path, bytes, &error))
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, error).toStdString());
}

void writeLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, Documents::encodeLines(lines));
}

void writeHtmlLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, Documents::encodeHtmlLines(lines));
}

QString lostCharactersText(const QStringList& lines)
{
    // Returns no text when every character fits Windows-1250. Otherwise it lists the first 40
    // unmappable characters, followed by " ..." when there are more.
    const QString missing = Documents::missingFromWindows1250(lines.join(QLatin1Char('\n')));
    if (missing.isEmpty())
        return {};
    // Named one by one, a few dozen at most: enough for the user to find the
    // rows.
    constexpr int Named = 40;
    QStringList named;
    const QList<uint> codes = missing.toUcs4();
    for (qsizetype i = 0; i < codes.size() && i < Named; ++i) {
        const char32_t c = codes.at(i);
        named << QString::fromUcs4(&c, 1);
    }
    return QStringLiteral("Plik tekstowy jest zapisany w kodzie Windows-1250, "
                          "który nie zna niektórych znaków "
                          "z listy. W pliku zamiast nich stoi znak \"?\":") +
           QStringLiteral("\r\n") + named.join(QLatin1Char(' ')) +
           (codes.size() > Named ? QStringLiteral(" ...") : QString());
}

QString cutCellsText(const QStringList& cells)
{
    // Returns no text when no cell was cut. Otherwise it names the first 20 cells, followed by ",
    // ..." when there are more.
    if (cells.isEmpty())
        return {};
    constexpr int Named = 20;
    return QStringLiteral("Komórka arkusza mieści najwyżej %1 znaków. Dłuższe teksty "
                          "zapisano w arkuszu "
                          "skrócone do tej długości, bez reszty. Skrócone komórki:")
               .arg(Workbook::MaxCellText) +
           QStringLiteral("\r\n") + cells.mid(0, Named).join(QStringLiteral(", ")) +
           (cells.size() > Named ? QStringLiteral(", ...") : QString());
}

} // namespace ListExport

namespace {

// Removes the file at `path` through its folder's descriptor: a link put at the
// name goes, never what it leads to.
void removeFile(const QString& path)
{
    const QFileInfo info(path);
    const folder_write::Folder folder(info.absolutePath(), false);
    // A name that is absent or is not a plain file is left alone without error. Only a failed
    // removal throws.
    if (folder.entry(info.fileName()) == folder_write::Folder::Entry::File && !folder.remove(info.fileName()))
        throw std::runtime_error(QStringLiteral("Nie można usunąć pliku %1").arg(path).toStdString());
}

QString withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    // The suffix check ignores case, so "a.XLSX" stays as it is. Otherwise "a.b.txt" with "xlsx"
    // becomes "a.b.xlsx", because completeBaseName keeps the inner dots.
    if (info.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

// Pause between two looks at the window's events during an export.
constexpr int EventPauseMs = 20;

} // namespace

TExportuj_Liste::TExportuj_Liste(const ListTable& list, const QString& action, const QString& path,
                                 const QString& format, const QString& header, quint8 colour)
    : m_path(path), m_action(action), m_header(header), m_format(format), m_colour(colour)
{
    // Above the window that started the export, so that its cancel button stays
    // usable while that window is modal.
    QWidget* above = QApplication::activeModalWidget();
    if (!above)
        above = QApplication::activeWindow();
    m_window = new QWidget(above, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("Eksport_danych"));
    // With delete-on-close off, close() only hides the window; the destructor deletes it.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle(QStringLiteral("Eksport danych..."));
    m_window->setFixedSize(380, 120);
    m_window->setBackgroundRole(QPalette::Button);
    m_window->setAutoFillBackground(true);

    m_label = new QLabel(QStringLiteral("Eksport danych. Proszę Czekać..."), m_window);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = m_label->font();
    font.setPointSize(10);
    m_label->setFont(font);
    m_label->setGeometry(0, 0, 380, 22);

    m_bar = new QProgressBar(m_window);
    m_bar->setGeometry(8, 24, 353, 16);
    m_bar->setTextVisible(false);

    m_cancelButton = new QPushButton(QStringLiteral("&Anuluj"), m_window);
    m_cancelButton->setObjectName(QStringLiteral("Anuluj"));
    m_cancelButton->setGeometry(152, 48, 75, 25);
    // Stays disabled until Eksport_HTML or Eksport_XLS enables it.
    m_cancelButton->setEnabled(false);
    QObject::connect(m_cancelButton, &QPushButton::clicked, m_window, [this] { AnulujClick(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - QPoint(190, 60));
    m_window->show();
    // Lets the window paint before the copy of the list and the export itself take their time.
    letEventsThrough(true);

    m_list = list;
    m_bar->setMaximum(int(m_list.rows.size()));
}

TExportuj_Liste::~TExportuj_Liste()
{
    delete m_window.data();
}

void TExportuj_Liste::AnulujClick()
{
    // Only sets the flag. The builder stops at its next nextRow or nextCell check.
    m_cancel = 1;
}

QString TExportuj_Liste::Popraw_nazwe_XML(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Trims characters up to 0x20 from both ends and puts "_" before a leading digit. It then
    // turns spaces and "?" into "_" and removes each of ".%()/\<>;$#@:".
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    QString name = text.mid(from, to - from);
    if (!name.isEmpty() && name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QString removed = QStringLiteral(".%()/\\<>;$#@:");
    name.removeIf([](QChar c) { return removed.contains(c); });
    name.replace(QLatin1Char('?'), QLatin1Char('_'));
    return name;
}

void TExportuj_Liste::letEventsThrough(bool now)
{
    // Unless now is set, events are processed only once 20 ms have passed since the last time.
    if (!now && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventPauseMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

bool TExportuj_Liste::nextRow(int row)
{
    // The bar and the events are updated on the first row and then whenever 20 ms have passed. It
    // returns false from the moment the cancel flag is set.
    if (row == 1 || m_sinceEvents.elapsed() >= EventPauseMs) {
        if (m_bar)
            m_bar->setValue(row);
        letEventsThrough(true);
    }
    return m_cancel == 0;
}

bool TExportuj_Liste::nextCell()
{
    letEventsThrough();
    return m_cancel == 0;
}

void TExportuj_Liste::prepareTarget()
{
    tmp_obj::open();
}

QString TExportuj_Liste::unheld(const QString& path)
{
    const QString free = tmp_obj::unheldPath(path);
    // When tmp_obj gives back another path, the absolute form of the asked-for path is kept in
    // m_held.
    if (free != path)
        m_held = QFileInfo(path).absoluteFilePath();
    return free;
}

void TExportuj_Liste::closeWindow()
{
    if (m_bar)
        m_bar->setValue(0);
    if (m_window)
        m_window->close();
}

void TExportuj_Liste::deliver(const QString& path)
{
    // A print that cannot be made tells the user why as it fails (the printing of
    // Dialogs), also when the fallback of a missing Imprimo prints another
    // document; nothing is left to add here.
    if (m_action == QLatin1String("print")) {
        // The print shows a progress window of its own, whose "Anuluj" ends it:
        // this one's part is done, and a second window with a button that could no
        // longer stop anything would stay.
        closeWindow();
        Launcher::print(path);
    } else {
        openSaved(path);
    }
}

void TExportuj_Liste::openSaved(const QString& path)
{
    m_saved = QFileInfo(path).absoluteFilePath();
    // The desktop starts its opener without waiting for it: a type no program
    // handles is opened by none, though the start succeeded.
    const bool started = Launcher::openFile(path);
    // m_opened is true only if the start succeeded and an application is registered for the file's
    // suffix.
    m_opened = started && Launcher::hasApplicationFor(QFileInfo(path).suffix());
}

void TExportuj_Liste::tell(const QString& text)
{
    // An empty text shows nothing. The message is parented to the progress window's parent, so it
    // is not tied to the progress window.
    if (text.isEmpty())
        return;
    Dialogs::messageBox(m_window ? m_window->parentWidget() : nullptr, QMessageBox::Warning,
                        QStringLiteral("Eksport danych..."), text);
}

void TExportuj_Liste::Eksportuj()
{
    struct Closer
    {
        TExportuj_Liste* engine;
        ~Closer() { engine->closeWindow(); }
    } closer{this};

    // An unknown format does nothing, and the window is still closed.
    if (m_format == QLatin1String("HTML") || m_format == QLatin1String("DOC"))
        Eksport_HTML();
    else if (m_format == QLatin1String("XLS"))
        Eksport_XLS();
    else if (m_format == QLatin1String("XML"))
        Eksport_XML();
    else if (m_format == QLatin1String("TXT"))
        Eksport_TXT();
}

void TExportuj_Liste::Eksport_HTML()
{
    prepareTarget();
    m_cancelButton->setEnabled(true);
    // A DOC for printing goes down the HTML path below. Only a saved DOC becomes an .odt, and a
    // cancelled one is removed.
    if (m_format == QLatin1String("DOC") && m_action != QLatin1String("print")) {
        // The text document for the word processor: the same table as an
        // OpenDocument text, under the target's name as every format is.
        const QString document = unheld(withSuffix(m_path, QStringLiteral("odt")));
        const bool written =
            ListExport::document(m_list, m_header, document, [this](int row) { return nextRow(row); });
        m_bar->setValue(0);
        if (!written) {
            removeFile(document);
            return;
        }
        openSaved(document);
        return;
    }

    // Used for HTML, and for DOC when printing. A cancelled export removes the file at the target
    // path.
    m_path = unheld(m_path);
    const ListExport::Lines out = ListExport::html(
        m_list, m_header, m_colour == 1, [this](int row) { return nextRow(row); },
        [this] { return nextCell(); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeHtmlLines(m_path, out.lines);
    deliver(m_path);
}

void TExportuj_Liste::Eksport_XLS()
{
    // The suffix is forced to xlsx before unheld, so the check works on the final name.
    m_path = unheld(withSuffix(m_path, QStringLiteral("xlsx")));
    prepareTarget();
    m_cancelButton->setEnabled(true);
    QStringList cut;
    ListExport::workbook(
        m_list, m_header, m_colour == 1, m_path, [this](int row) { return nextRow(row); },
        [this] { return nextCell(); }, &cut);
    m_bar->setValue(0);
    tell(ListExport::cutCellsText(cut));
    // Shown also after a cancellation, with the rows written so far; the file is
    // the user's.
    openSaved(m_path);
}

void TExportuj_Liste::Eksport_XML()
{
    m_path = unheld(m_path);
    prepareTarget();
    // The cancel button is not enabled for XML, though nextRow still updates the bar and lets
    // events through.
    const ListExport::Xml out = ListExport::xml(m_list, m_header, [this](int row) { return nextRow(row); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeBytes(m_path, out.document);

    if (m_action == QLatin1String("print")) {
        deliver(m_path);
        return;
    }
    // A viewer file named XmlGlance in the program's folder opens the saved file when it exists;
    // otherwise the desktop's opener is used.
    const QString viewer = programPath(QStringLiteral("XmlGlance"));
    if (QFileInfo::exists(viewer)) {
        m_saved = QFileInfo(m_path).absoluteFilePath();
        m_opened = Launcher::start(viewer, {m_path});
    } else {
        openSaved(m_path);
    }
}

void TExportuj_Liste::Eksport_TXT()
{
    m_path = unheld(m_path);
    prepareTarget();
    // The header carries the separator after its first "^": "Lista członków^;" gives the title
    // "Lista członków" and the separator ";". Without a "^" the separator is empty.
    const qsizetype mark = m_header.indexOf(QLatin1Char('^'));
    const QString title = mark < 0 ? m_header : m_header.left(mark);
    const QString separator = mark < 0 ? QString() : m_header.mid(mark + 1);
    const ListExport::Lines out =
        ListExport::text(m_list, title, separator, [this](int row) { return nextRow(row); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeLines(m_path, out.lines);
    tell(ListExport::lostCharactersText(out.lines));
    deliver(m_path);
}

void TExportuj_Liste::Eksport_Kolumny(int column)
{
    struct Closer
    {
        TExportuj_Liste* engine;
        ~Closer() { engine->closeWindow(); }
    } closer{this};

    // A single column is written in one go, with no progress updates and no cancellation.
    m_path = unheld(m_path);
    const QStringList lines = ListExport::column(m_list, m_header, column);
    ListExport::writeLines(m_path, lines);
    tell(ListExport::lostCharactersText(lines));
    deliver(m_path);
}
