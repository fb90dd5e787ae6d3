#include "ImprimoCore.h"

#include "BusyCursor.h"
#include "FolderWrite.h"
#include "Lengths.h"
#include "LongLists.h"
#include "Markup.h"
#include "Nesting.h"
#include "Paper.h"
#include "QtTranslation.h"
#include "TableMarkup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace imprimo {

namespace {

// Launchers that do not go through a shell may hand the quotes over as part of the value.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

void applyCode(Request& request, const QString& code)
{
    const QString upper = code.toUpper();
    if (upper == u"0")
        request.mode = Mode::Preview;
    else if (upper == u"1")
        request.mode = Mode::Print;
    else if (!code.isEmpty() && upper != u"TAK" && upper != u"NIE")
        request.ignored << code;
}

// Browsers read the old named entities also without their closing semicolon ("&nbsp<i>"), and
// documents written for them rely on it; Qt's parser would print such an entity as it stands.
QString withClosedEntities(const QString& html)
{
    static const QRegularExpression open(QStringLiteral("&(nbsp|amp|lt|gt|quot|copy|reg)(?![;A-Za-z0-9])"));
    QString closed = html;
    closed.replace(open, QStringLiteral("&\\1;"));
    return closed;
}

// A browser ignores the end tag of a block (</div>, </p>, </center>) when no such block is open
// inside the table cell it stands in; the report printouts rely on it in their header cells. Qt's
// parser would close the block opened around the table instead and break the table in two, so such
// end tags go.
QString withoutStrayEndTags(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([^\\s/>]+)[^>]*>"));
    const auto isBlock = [](const QString& name) {
        return name == u"div" || name == u"p" || name == u"center";
    };
    QStringList open; // the tables, rows, cells and blocks open at this point, innermost last
    const auto popTo = [&open](std::initializer_list<QStringView> names, bool including) {
        for (qsizetype i = open.size() - 1; i >= 0; --i) {
            for (QStringView name : names) {
                if (open.at(i) == name) {
                    open.resize(including ? i : i + 1);
                    return true;
                }
            }
        }
        return false;
    };
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toLower();
        const bool end = !m.capturedView(1).isEmpty();
        if (!end) {
            if (name == u"table" || isBlock(name)) {
                open.append(name);
            } else if (name == u"tr") {
                popTo({u"table"}, false);
                open.append(name);
            } else if (name == u"td" || name == u"th") {
                popTo({u"tr", u"table"}, false);
                open.append(name);
            }
            continue;
        }
        if (name == u"table" || name == u"tr" || name == u"td" || name == u"th") {
            popTo({name}, true);
            continue;
        }
        if (!isBlock(name))
            continue;
        // The nearest open block of that name within the current cell, if any.
        qsizetype found = -1;
        for (qsizetype i = open.size() - 1; i >= 0; --i) {
            const QString& o = open.at(i);
            if (o == name) {
                found = i;
                break;
            }
            if (o == u"td" || o == u"th" || o == u"tr" || o == u"table")
                break;
        }
        if (found >= 0) {
            open.resize(found);
            continue;
        }
        out += QStringView(html).sliced(copied, m.capturedStart() - copied);
        copied = m.capturedEnd();
    }
    out += QStringView(html).sliced(copied);
    return out;
}

// Qt lays out a table inside a table about twice for every level around it: twenty levels take
// minutes, thousands overflow the stack, and even eight levels around a few thousand lines take most
// of a minute. The printouts and help pages nest no table in another, so a table deeper than this is
// written out as lines of text instead, which keeps what it says and its cost bounded.
constexpr int MaxTableDepth = 4;

QString withTablesFlattenedBeyond(const QString& html, int maxDepth)
{
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(table|tr|td|th|thead|tbody|tfoot|caption|colgroup|col)(?=[\\s/>])[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    struct Table
    {
        bool flat;
        bool rowOpen;
    };
    QList<Table> open; // innermost last
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toLower();
        const bool end = !m.capturedView(1).isEmpty();
        QString replacement;
        if (name == u"table" && !end) {
            if (open.size() < maxDepth) {
                open.append({false, false});
                continue;
            }
            open.append({true, false});
            replacement = QStringLiteral("<div>");
        } else if (open.isEmpty() || !open.last().flat) {
            if (name == u"table" && end && !open.isEmpty())
                open.removeLast();
            continue;
        } else if (name == u"table") {
            replacement = open.last().rowOpen ? QStringLiteral("</div></div>") : QStringLiteral("</div>");
            open.removeLast();
        } else if (name == u"tr") {
            Table& t = open.last();
            if (end) {
                replacement = t.rowOpen ? QStringLiteral("</div>") : QString();
                t.rowOpen = false;
            } else {
                replacement = t.rowOpen ? QStringLiteral("</div><div>") : QStringLiteral("<div>");
                t.rowOpen = true;
            }
        } else if ((name == u"td" || name == u"th") && end) {
            replacement = QStringLiteral(" ");
        }
        if (out.isEmpty())
            out.reserve(html.size());
        out += QStringView(html).sliced(copied, m.capturedStart() - copied);
        out += replacement;
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return html;
    out += QStringView(html).sliced(copied);
    return out;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Request parseArguments(const QStringList& args)
{
    Request request;
    bool haveDocument = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"--pdf") {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
                request.error = QStringLiteral("Po --pdf brakuje nazwy pliku PDF.");
                return request;
            }
            request.pdfPath = args.at(++i);
        } else if (arg == u"--remove-after-load") {
            request.removeAfterLoad = true;
        } else if (!haveDocument) {
            // The path is taken whole: folder names may hold commas and blanks.
            request.document = unquoted(arg);
            haveDocument = true;
        } else {
            for (const QString& code : arg.split(u','))
                applyCode(request, unquoted(code));
        }
    }
    if (request.document.isEmpty())
        request.error = QStringLiteral("Nie podano dokumentu do wydruku.");
    return request;
}

Output outputFor(const Request& request, const std::function<bool()>& hasDefaultPrinter)
{
    if (!request.pdfPath.isEmpty())
        return Output::Pdf;
    if (request.mode == Mode::Print && hasDefaultPrinter())
        return Output::Printer;
    return Output::Preview;
}

QString declaredCharset(const QByteArray& data)
{
    // The charset can only be declared in the head; the body may quote such text freely.
    QString head = QString::fromLatin1(data);
    const qsizetype body = head.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body >= 0)
        head.truncate(body);

    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9._:\-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(head);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

DecodedDocument decodeDocument(const QByteArray& data)
{
    if (const auto bom = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*bom);
        return {decoder.decode(data), QString::fromLatin1(QStringConverter::nameForEncoding(*bom)).toLower()};
    }

    const QString declared = declaredCharset(data);
    if (!declared.isEmpty()) {
        QStringDecoder decoder(declared.toLatin1().constData());
        if (decoder.isValid())
            return {decoder.decode(data), declared};
    }

    QStringDecoder utf8(QStringConverter::Utf8);
    const QString asUtf8 = utf8.decode(data);
    if (!utf8.hasError())
        return {asUtf8, QStringLiteral("utf-8")};

    QStringDecoder cp1250("windows-1250");
    return {cp1250.decode(data), QStringLiteral("windows-1250")};
}

Document::Document(qint64 pictureBudget, QObject* parent) : QTextDocument(parent), m_pictures(pictureBudget)
{
}

void Document::setPrintedHtml(const QString& html)
{
    m_table = PagedTables::find(html);
    // A row too long for one paragraph is laid out whole, where the length check below refuses it.
    if (m_table && m_table->longestUnit() > MaxParagraphLength)
        m_table.reset();
    setHtml(m_table && m_table->isLong() ? m_table->skeleton() : html);
}

QVariant Document::loadResource(int type, const QUrl& name)
{
    // The copy that printing lays out has no base URL and asks us with the name as written, so the
    // name is resolved against the document's folder here.
    const QUrl url = baseUrl().resolved(name);
    const QString key = QString::number(type) + u' ' + url.toString();
    if (const auto known = m_loaded.constFind(key); known != m_loaded.cend())
        return *known;

    // Only local files are read; a remote reference fetches nothing.
    QVariant loaded = url.isLocalFile() ? loadFile(type, url.toLocalFile()) : QVariant();
    if (!loaded.isValid()) {
        if (type == QTextDocument::ImageResource)
            // Without a picture Qt would read the name once more itself, with no bound, and print a
            // broken-picture icon when that fails too: one transparent pixel leaves the place empty.
            loaded = emptyBox();
        else if (type == QTextDocument::StyleSheetResource)
            loaded = QString();
        else
            loaded = QByteArray();
    }
    // Layout and every printed page ask again; the file is read once.
    m_loaded.insert(key, loaded);
    return loaded;
}

QVariant Document::loadFile(int type, const QString& path)
{
    LimitedFile file(path, MaxLinkedFileSize);
    if (!file.isOpen())
        return {};
    // Another name of a file already read ("herb.png?2", a link, "pics/../herb.png") takes what
    // was read then, instead of reading and decoding it again.
    const std::pair key(type, file.identity());
    if (const auto known = m_files.constFind(key); known != m_files.cend())
        return *known;
    const std::optional<QByteArray> bytes = file.readAll();
    if (!bytes)
        return {};
    QVariant loaded;
    if (type == QTextDocument::ImageResource)
        loaded = m_pictures.decode(*bytes);
    else if (type == QTextDocument::StyleSheetResource)
        loaded = QString::fromUtf8(*bytes);
    else
        loaded = *bytes;
    m_files.insert(key, loaded);
    return loaded;
}

bool loadDocument(Document& doc, const QString& path, QString* error, FileIdentity* read)
{
    LimitedFile file(path, MaxDocumentSize);
    const std::optional<QByteArray> bytes = file.readAll();
    if (!bytes) {
        *error = QStringLiteral("Nie można otworzyć dokumentu: ") + path;
        if (file.refusal() == LimitedFile::Refusal::NotRegular)
            *error += QStringLiteral(" (to nie jest zwykły plik)");
        else if (file.refusal() == LimitedFile::Refusal::TooLarge)
            *error +=
                QStringLiteral(" (dokument jest większy niż %1 MB)").arg(MaxDocumentSize / (1024 * 1024));
        return false;
    }
    if (read)
        *read = file.identity();
    const DecodedDocument decoded = decodeDocument(*bytes);

    const QFileInfo info(path);
    // Pictures of the printouts and help pages lie next to them and are linked by relative names.
    doc.setBaseUrl(QUrl::fromLocalFile(info.absolutePath() + u'/'));
    doc.setMetaInformation(QTextDocument::DocumentUrl,
                           QUrl::fromLocalFile(info.absoluteFilePath()).toString());
    QString unclosedQuote;
    const QString plain = withLongWordsBreakable(
        withPlainTags(withClosedEntities(withUnwrappedStyles(decoded.html)), &unclosedQuote));
    // The rest of the document would go into the value: printed, it would end at that tag.
    if (!unclosedQuote.isEmpty()) {
        *error = QStringLiteral("Nie można wydrukować dokumentu: %1 (%2)").arg(path, unclosedQuote);
        return false;
    }
    if (mostPicturesInAParagraph(plain) > MaxParagraphPictures) {
        *error = QStringLiteral("Nie można wydrukować dokumentu: %1 (akapit z więcej niż %2 obrazkami)")
                     .arg(path)
                     .arg(MaxParagraphPictures);
        return false;
    }
    doc.setPrintedHtml(withNestingBoundedAt(withTablesFlattenedBeyond(
        withLongListsSplit(withoutStrayEndTags(withTablesAsParsed(plain))), MaxTableDepth)));
    boundLengths(doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The zero-width spaces where a long word may break are no part of the text.
        if (block.length() > MaxParagraphLength &&
            block.length() - block.text().count(QChar(0x200B)) > MaxParagraphLength) {
            QString limit = QString::number(MaxParagraphLength);
            for (qsizetype at = limit.size() - 3; at > 0; at -= 3)
                limit.insert(at, u' ');
            *error = QStringLiteral("Nie można wydrukować dokumentu: %1 (akapit dłuższy niż %2 znaków)")
                         .arg(path, limit);
            return false;
        }
    }
    return true;
}

bool removeLoadedDocument(const QString& path, const FileIdentity& read, const QString& folder,
                          QString* error)
{
    const QString notRemoved = QStringLiteral("Nie usunięto dokumentu %1: %2").arg(path);
    try {
        // The folder is held as the program's one writer holds it: tmp_obj made a link is refused,
        // and the file is looked at and removed by its name in that folder.
        const folder_write::Folder held(folder, false);
        const QFileInfo info(path);
        if (QDir::cleanPath(info.absolutePath()) != held.path()) {
            *error = notRemoved.arg(QStringLiteral("dokument nie leży w folderze %1").arg(folder));
            return false;
        }
        const int fd = held.openFile(info.fileName());
        struct stat fileStat;
        const bool theOneRead = fd >= 0 && ::fstat(fd, &fileStat) == 0 &&
                                quint64(fileStat.st_dev) == read.device &&
                                quint64(fileStat.st_ino) == read.inode;
        if (fd >= 0)
            ::close(fd);
        if (!theOneRead) {
            *error = notRemoved.arg(QStringLiteral("to nie jest zwykły plik, który został wczytany"));
            return false;
        }
        if (!held.remove(info.fileName())) {
            *error = notRemoved.arg(systemError(errno));
            return false;
        }
        return true;
    } catch (const std::runtime_error& e) {
        *error = notRemoved.arg(QString::fromUtf8(e.what()));
        return false;
    }
}

void setUpPrinter(QPrinter& printer, bool landscape, const QString& docName)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(docName);
}

bool printToPdf(const QTextDocument& doc, const QString& pdfPath, bool landscape, QString* error)
{
    Paper paper(doc);
    return printToPdf(paper, pdfPath, landscape, error);
}

bool printToPdf(Paper& paper, const QString& pdfPath, bool landscape, QString* error)
{
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Nie można zapisać pliku PDF: %1 (%2)").arg(pdfPath, out.errorString());
        return false;
    }
    {
        // A writer on our own file is what tells whether every byte was written.
        QPdfWriter writer(&out);
        setUpPdfPage(writer, landscape);
        writer.setTitle(documentTitle(paper.document()));
        if (!paper.printOnPages(writer)) {
            // Not committed, the temporary file goes with `out`.
            *error = QStringLiteral("Nie można wydrukować dokumentu do pliku PDF %1: %2")
                         .arg(pdfPath, paper.error());
            return false;
        }
    }
    QString reason;
    if (!out.flush() || out.error() != QFileDevice::NoError)
        reason = out.errorString();
    else if (out.size() == 0)
        reason = QStringLiteral("nic nie zostało zapisane");
    else if (::fsync(out.handle()) != 0)
        reason = systemError(errno);
    else if (!out.commit())
        reason = out.errorString();
    if (!reason.isEmpty()) {
        // Not committed, the temporary file goes with `out`; an earlier file at pdfPath stays.
        *error = QStringLiteral("Nie udało się zapisać dokumentu do pliku PDF: %1 (%2)").arg(pdfPath, reason);
        return false;
    }
    return true;
}

namespace {

// The stand-in for the default printer in tests: its name and the PDF file it writes.
struct TestPrinter
{
    QString name;
    QString pdfFile;
};

TestPrinter& testPrinter()
{
    static TestPrinter p;
    return p;
}

} // namespace

void setDefaultPrinterForTests(const QString& name, const QString& pdfFile)
{
    testPrinter() = {name, pdfFile};
}

QString sentToPrinter(const PrintJob& job)
{
    return QStringLiteral("Wysłano do drukarki „%1”: %2, stron: %3.")
        .arg(job.printer, job.document)
        .arg(job.pages);
}

bool printToDefaultPrinter(Paper& paper, bool landscape, QString* error, PrintJob* job)
{
    const QString title = documentTitle(paper.document());
    const TestPrinter& stand = testPrinter();
    QString name;
    std::unique_ptr<QPrinter> printer;
    if (!stand.name.isEmpty()) {
        name = stand.name;
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(stand.pdfFile);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            *error = QStringLiteral("Brak domyślnej drukarki. Ustaw drukarkę domyślną w systemie "
                                    "albo wybierz podgląd wydruku.");
            return false;
        }
        name = info.printerName();
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    setUpPrinter(*printer, landscape, title);
    int pages = 0;
    if (!printOnPrinter(paper, *printer, error, &pages))
        return false;
    if (job)
        *job = {name, title, pages};
    return true;
}

bool printNow(Paper& paper, bool landscape, QString* error, const std::function<void(const QString&)>& tell)
{
    PrintJob job;
    if (!printToDefaultPrinter(paper, landscape, error, &job))
        return false;
    tell(sentToPrinter(job));
    return true;
}

namespace {

// What went wrong, for the message: the layout's or the device's reason, else the printer's state.
QString failureReason(const Paper& paper)
{
    return paper.error().isEmpty() ? QStringLiteral("drukarka zgłosiła błąd") : paper.error();
}

QString printFailure(const QPrinter& printer, const QString& reason)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("Drukowanie do pliku %1 nie powiodło się: %2.")
            .arg(printer.outputFileName(), reason);
    if (!printer.printerName().isEmpty())
        return QStringLiteral("Drukowanie na drukarce %1 nie powiodło się: %2.")
            .arg(printer.printerName(), reason);
    return QStringLiteral("Drukowanie nie powiodło się: %1.").arg(reason);
}

} // namespace

bool printOnPrinter(Paper& paper, QPrinter& printer, QString* error, int* pages)
{
    int printed = 0;
    const auto count = [&printed](int) { return ++printed > 0; };
    // A printout that would lose a text, or draw one twice or too small, is refused before its job
    // begins.
    if (paper.check(printer) && paper.printOnPages(printer, count) &&
        printer.printerState() != QPrinter::Error) {
        if (pages)
            *pages = printed;
        return true;
    }
    *error = printFailure(printer, failureReason(paper));
    return false;
}

QString documentTitle(const QTextDocument& doc)
{
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle).simplified();
    if (!title.isEmpty())
        return title;
    return QUrl(doc.metaInformation(QTextDocument::DocumentUrl)).fileName();
}

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Imprimo"));
    translateQt();
}

bool PagedPrinter::newPage()
{
    if (m_ask && !m_ask())
        return false;
    return QPrinter::newPage();
}

QPrinter* Preview::setUp(QPrinter& printer, bool landscape, const QString& title)
{
    setUpPrinter(printer, landscape, title);
    return &printer;
}

Preview::Preview(const QTextDocument& doc, bool landscape) : Preview(*new Paper(doc), landscape)
{
    m_own.reset(&m_paper);
}

Preview::Preview(Paper& paper, bool landscape)
    // The printer is set up before the window is made: its tool bar ticks the orientation it finds then.
    : m_paper(paper), m_printer(QPrinter::HighResolution),
      m_dialog(setUp(m_printer, landscape, documentTitle(paper.document())))
{
    m_dialog.setWindowTitle(documentTitle(paper.document()) + QStringLiteral(" - Imprimo"));
    QObject::connect(&m_dialog, &QPrintPreviewDialog::paintRequested, &m_dialog,
                     [this](QPrinter* printer) { paint(*printer); });
    useByKeys();
}

Preview::~Preview() = default;

void Preview::paint(QPrinter& printer)
{
    // The preview's pages are drawn on a recording of the printer; the print action of its tool bar
    // draws on the printer itself, where a job once begun cannot be withdrawn, so it has no "Anuluj".
    const bool previewing = printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
    const QString doing =
        previewing ? QStringLiteral("Przygotowanie podglądu wydruku") : QStringLiteral("Drukowanie");
    int page = 1;
    const auto label = [&doing, &page] { return QStringLiteral("%1... Strona %2").arg(doing).arg(page); };
    // The pages are made before the preview window first shows, so the progress window stands alone.
    QProgressDialog progress(label(), previewing ? QStringLiteral("Anuluj") : QString(), 0, 0,
                             m_dialog.isVisible() ? &m_dialog : nullptr);
    progress.setWindowTitle(m_dialog.windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.show();
    BusyCursor busy;
    QCoreApplication::processEvents();
    bool stopped = false;
    // The page reached is told once a second: a screen reader would otherwise fall behind reading it.
    QElapsedTimer told;
    told.start();
    m_printer.beforeNewPage([&] {
        ++page;
        if (told.hasExpired(1000)) {
            progress.setLabelText(label());
            told.restart();
        }
        // The progress window is the only one taking input meanwhile (application modal): the events
        // draw it and deliver "Anuluj".
        QCoreApplication::processEvents();
        stopped = previewing && progress.wasCanceled();
        return !stopped;
    });
    const auto stopAsking = qScopeGuard([this] { m_printer.beforeNewPage({}); });
    // The pages go to the printer only once they are known to balance (Account.h): the preview's own
    // pages are that check.
    // The preview keeps the text of each page, which a screen reader reads with the page shown.
    m_paper.keepPageTexts(previewing);
    const bool printed = (previewing || m_paper.check(printer)) && m_paper.printOnPages(printer) &&
                         printer.printerState() != QPrinter::Error;
    m_paper.keepPageTexts(false);
    if (previewing)
        m_texts = m_paper.pageTexts();
    if (stopped || (previewing && progress.wasCanceled())) {
        m_cancelled = true;
        // The window is on its way to the screen when its first pages are cancelled: it stays off it
        // and closes as soon as its loop runs.
        if (!m_dialog.isVisible())
            m_dialog.setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(&m_dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    progress.close();
    if (!printed)
        QMessageBox::critical(
            &m_dialog, QStringLiteral("Imprimo"),
            previewing ? QStringLiteral("Drukowanie nie powiodło się: %1.").arg(failureReason(m_paper))
                       : printFailure(printer, failureReason(m_paper)));
}

} // namespace imprimo
