#include "Workbook.h"

#include "Encoding.h"
#include "FileWrite.h"
#include "FolderWrite.h"
#include "Format.h"
#include "OdtDocument.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The classic 56-colour palette of spreadsheet programs, index 1 first.
constexpr std::array<unsigned, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, // 1-8
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, // 9-16
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, // 17-24
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, // 25-32
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, // 33-40
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, // 41-48
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333, // 49-56
};

// Spreadsheets keep numbers as doubles, exact to 15 digits.
constexpr int ExactDigits = 15;
// A whole number this long names something (a phone, a PESEL, a NIP, an account) rather than
// counts it: summing it means nothing and a spreadsheet would show it without its leading zeros.
constexpr int IdentifierDigits = 9;

QString writeError(const QString& path, lxw_error error)
{
    return QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, QString::fromUtf8(lxw_strerror(error)));
}

// Whether every XML part of the package is whole. The library assembles the parts in temporary
// files and does not notice when writing them failed (a full disk): it then packs the parts cut
// short and reports success.
bool wholeParts(const QByteArray& package)
{
    try {
        const QMap<QString, QByteArray> parts = odt::readArchive(package);
        for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
            if (!part.key().endsWith(QLatin1String(".xml")) && !part.key().endsWith(QLatin1String(".rels")))
                continue;
            QXmlStreamReader xml(part.value());
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return false;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

} // namespace

struct Workbook::Data
{
    QString path;
    // The library opens the file by its name and writes the whole package there when it is closed:
    // a folder of this process's own (0700), so that nothing else can put a link at that name. The
    // package goes to the path from there.
    QTemporaryDir staging;
    QString package() const { return staging.filePath(QStringLiteral("arkusz.xlsx")); }
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    // One file format per distinct look and number format; a workbook carries only a handful.
    struct Known
    {
        Style style;
        QString numberFormat;
        lxw_format* format;
    };
    std::vector<Known> formats;
    QStringList cut;

    // `numberFormat` shows a number or a date ("#,##0.00", "yyyy-mm-dd"); empty for the general one.
    lxw_format* format(const Style& style, const QString& numberFormat = {})
    {
        if (style == Style{} && numberFormat.isEmpty())
            return nullptr;
        for (const Known& known : formats)
            if (known.style == style && known.numberFormat == numberFormat)
                return known.format;
        lxw_format* f = workbook_add_format(book);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        if (style.size > 0)
            format_set_font_size(f, style.size);
        if (style.bold)
            format_set_bold(f);
        if (style.italic)
            format_set_italic(f);
        if (style.wrap)
            format_set_text_wrap(f);
        if (style.border)
            format_set_border(f, LXW_BORDER_THIN);
        if (style.fill >= 1 && style.fill <= int(kPalette.size())) {
            const unsigned rgb = paletteColour(style.fill);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            // The library reads colour 0 as "none"; black has its own value.
            format_set_bg_color(f, rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb));
        }
        switch (style.align) {
        case Align::General:
            break;
        case Align::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case Align::Centre:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case Align::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        }
        formats.push_back({style, numberFormat, f});
        return f;
    }
};

Workbook::Workbook(const QString& path) : d(std::make_unique<Data>())
{
    d->path = path;
    // A path no file can be made at is told now, before any cell is written.
    const QFileInfo target(path);
    QString reason;
    bool writable = false;
    try {
        writable = folder_write::Folder(target.absolutePath(), false).canWrite(target.fileName(), &reason);
    } catch (const std::runtime_error& e) {
        reason = QString::fromUtf8(e.what());
    }
    if (!writable)
        throw std::runtime_error(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(path, reason).toStdString());
    if (!d->staging.isValid())
        throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku %1: %2")
                                     .arg(path, d->staging.errorString())
                                     .toStdString());
    const QByteArray name = QFile::encodeName(d->package());
    d->book = workbook_new(name.constData());
    if (!d->book)
        throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku %1").arg(path).toStdString());
    d->sheet = workbook_add_worksheet(d->book, nullptr);
    if (!d->sheet) {
        workbook_close(d->book);
        d->book = nullptr;
        throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku %1").arg(path).toStdString());
    }
}

Workbook::~Workbook()
{
    // Not closed, the workbook is unfinished (its writing was given up or failed): nothing of it
    // reaches the path, and the file there stays as it was.
    if (d->book)
        lxw_workbook_free(d->book);
}

void Workbook::write(int row, int column, const QString& text, const Style& style)
{
    if (!d->book)
        throw std::logic_error("Workbook::write after close");
    lxw_format* format = d->format(style);
    lxw_error error;
    if (text.isEmpty()) {
        if (!format)
            return; // a blank cell without a look is no cell at all
        error = worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(column), format);
    } else {
        QString kept = encoding::xmlText(text);
        if (kept.size() > MaxCellText) {
            // The cut never parts the two halves of a character outside the basic plane.
            kept.truncate(kept.at(MaxCellText - 1).isHighSurrogate() ? MaxCellText - 1 : MaxCellText);
            d->cut.append(cellName(row, column));
        }
        const QByteArray utf8 = kept.toUtf8();
        error = worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format);
    }
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(writeError(d->path, error).toStdString());
}

Workbook::Value Workbook::valueOf(const QString& text)
{
    Value value;
    static const QRegularExpression numberText(
        QStringLiteral("^(-?)(\\d{1,3}(?:[ \\x{00A0}]\\d{3})+|\\d+)(?:,(\\d+))?$"));
    if (const QRegularExpressionMatch m = numberText.match(text); m.hasMatch()) {
        const QString written = m.captured(2);
        const QString whole = QString(written).remove(QLatin1Char(' ')).remove(QChar(0x00A0));
        const bool grouped = whole.size() != written.size();
        const QString fraction = m.captured(3);
        const bool leadingZero = whole.size() > 1 && whole.startsWith(QLatin1Char('0'));
        const bool identifier = fraction.isEmpty() && whole.size() >= IdentifierDigits;
        const qsizetype digits = (whole == QLatin1String("0") ? 0 : whole.size()) + fraction.size();
        if (leadingZero || identifier || digits > ExactDigits)
            return value;
        value.type = Value::Type::Number;
        const QString plain =
            m.captured(1) + whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
        value.number = plain.toDouble() + 0.0; // "-0" is 0
        value.numberFormat =
            (grouped ? QStringLiteral("#,##0") : QStringLiteral("0")) +
            (fraction.isEmpty() ? QString() : QLatin1Char('.') + QString(fraction.size(), u'0'));
        return value;
    }
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (dateText.match(text).hasMatch()) {
        // Spreadsheets count days from 1900-01-01; an earlier date has no number there.
        const QDate date = QDate::fromString(text, format::Date);
        if (date.isValid() && date >= QDate(1900, 1, 1)) {
            value.type = Value::Type::Date;
            value.date = date;
            value.numberFormat = QStringLiteral("yyyy-mm-dd");
        }
    }
    return value;
}

void Workbook::writeValue(int row, int column, const QString& text, const Style& style)
{
    const Value value = valueOf(text);
    if (value.type == Value::Type::Text) {
        write(row, column, text, style);
        return;
    }
    if (!d->book)
        throw std::logic_error("Workbook::writeValue after close");
    lxw_format* format = d->format(style, value.numberFormat);
    lxw_error error;
    if (value.type == Value::Type::Number) {
        error = worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), value.number, format);
    } else {
        lxw_datetime day{value.date.year(), value.date.month(), value.date.day(), 0, 0, 0};
        error = worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(column), &day, format);
    }
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(writeError(d->path, error).toStdString());
}

void Workbook::setColumnWidth(int column, double width)
{
    if (!d->book)
        throw std::logic_error("Workbook::setColumnWidth after close");
    const lxw_error error =
        worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(writeError(d->path, error).toStdString());
}

void Workbook::close()
{
    if (!d->book)
        return;
    lxw_workbook* book = std::exchange(d->book, nullptr);
    d->sheet = nullptr;
    d->formats.clear();
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(writeError(d->path, error).toStdString());
    QFile written(d->package());
    const QByteArray package = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    if (package.isEmpty() || !wholeParts(package))
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: arkusz nie został zapisany w całości "
                           "(być może zabrakło miejsca na dysku)")
                .arg(d->path)
                .toStdString());
    QString reason;
    if (!file_write::writeWhole(d->path, package, &reason))
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(d->path, reason).toStdString());
}

QStringList Workbook::cutCells() const
{
    return d->cut;
}

QString Workbook::cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

unsigned Workbook::paletteColour(int index)
{
    if (index < 1 || index > int(kPalette.size()))
        return 0;
    return kPalette[std::size_t(index - 1)];
}
