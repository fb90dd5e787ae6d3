/*
 * Filters and decodes text that crosses into other formats, with no shared state. xmlAllowed tests
 * one code point against the XML 1.0 character set, and xmlText uses it to drop what an XML
 * document cannot hold while keeping valid surrogate pairs. utf8OrWindows1250 decodes bytes as
 * UTF-8 and falls back to Windows-1250. inWindows1250Range encodes one character to test its byte.
 */
#include "Encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace encoding {

bool xmlAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlText(const QString& text)
{
    // Called for what is not a surrogate pair: a surrogate there stands alone.
    const auto bad = [](char16_t c) { return QChar::isSurrogate(c) || !xmlAllowed(c); };
    // The text is walked as raw UTF-16 units; a high surrogate followed by a low one is a valid
    // pair and is skipped as one character.
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin;
    // Most texts hold nothing to drop: they are returned as they are, without a copy.
    for (; p < end; ++p) {
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            ++p;
            continue;
        }
        if (bad(*p))
            break;
    }
    // Reaching the end means no unit was dropped.
    if (p == end)
        return text;

    QString out;
    out.reserve(text.size());
    // Everything before the first bad unit is already checked and copied at once; the second loop
    // starts on that unit, so it is skipped.
    out.append(QStringView(begin, p - begin));
    for (; p < end; ++p) {
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            out.append(QChar(p[0])).append(QChar(p[1]));
            ++p;
        } else if (!bad(*p)) {
            out.append(QChar(*p));
        }
    }
    return out;
}

QString utf8OrWindows1250(const QByteArray& bytes, bool* utf8)
{
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // Stateless keeps nothing for a later call, so a sequence cut off at the end counts as an
    // error too.
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = fromUtf8(body);
    const bool valid = !fromUtf8.hasError();
    if (utf8)
        *utf8 = valid;
    if (valid)
        return text;
    // The fallback decodes the same body, so a leading byte-order mark is dropped here as well.
    QStringDecoder fromWindows1250("windows-1250");
    return fromWindows1250(body);
}

bool inWindows1250Range(QChar c, unsigned char first, unsigned char last)
{
    QStringEncoder encode("windows-1250");
    const QByteArray code = encode(QString(c));
    // A character without a code sets the error, and any code longer than one byte is refused.
    if (encode.hasError() || code.size() != 1)
        return false;
    const auto byte = static_cast<unsigned char>(code.at(0));
    return byte >= first && byte <= last;
}

} // namespace encoding
