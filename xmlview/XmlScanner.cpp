/*
 * Weighs the raw XML input one character at a time before the reader gets it, and sizes the
 * declared entities. scan() turns bytes or UTF-16 units into characters and counts lines. It feeds
 * each character to take(), which records it in m_recent before dispatch() moves between markup
 * states. The text-like states count characters through count(), which sets stop once the text
 * limit is passed. A reference is gathered into m_name and weighed by EntitySizes, which knows
 * nothing until declare() gets the reader's declarations.
 */
#include "XmlScanner.h"

#include <algorithm>

namespace xmlview {
namespace {

bool isPredefinedEntity(QStringView name)
{
    return name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos";
}

} // namespace

void EntitySizes::declare(const QXmlStreamEntityDeclarations& declarations)
{
    for (const QXmlStreamEntityDeclaration& d : declarations) {
        // Only entities without a system id, public id or notation go into m_values, so size()
        // never follows a reference to any other kind.
        if (d.systemId().isEmpty() && d.publicId().isEmpty() && d.notationName().isEmpty())
            m_values.insert(d.name().toString(), d.value().toString());
    }
    // m_largest is the largest size over every value known so far; size() caches each result in
    // m_sizes.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        m_largest = std::max(m_largest, size(it.key()));
    // Declarations count as known from here on, and a document type as seen even if doctypeEnded()
    // was never called.
    m_declared = true;
    m_doctype = true;
}

qsizetype EntitySizes::ofReference(const QString& name)
{
    // Character references and the five predefined entities count as one character each.
    if (name.startsWith(u'#') || isPredefinedEntity(name))
        return 1;
    if (m_values.contains(name))
        return size(name);
    // With no document type declaration seen, nothing can be declared, so the reference counts as
    // written: "&foo;" counts 3 + 2 = 5.
    if (!m_doctype)
        return name.size() + 2;
    // Once the declaration has ended, an unmatched name counts as the largest known entity or as
    // written, whichever is more; while the declarations are still unknown, it counts as the
    // reader's whole limit.
    return m_declared ? std::max<qsizetype>(m_largest, name.size() + 2) : EntityExpansionLimit;
}

qsizetype EntitySizes::size(const QString& name, int nesting)
{
    // Sizes are cached per name, so an entity referred to many times is measured once.
    if (const auto known = m_sizes.constFind(name); known != m_sizes.cend())
        return *known;
    // A loop of entities, or one too deep to follow, is as large as the reader allows.
    if (nesting > 32)
        return EntityExpansionLimit;
    // A name without a value gives an empty string, and so a size of 0 before the clamp.
    const QString value = m_values.value(name);
    qsizetype total = value.size();
    // Each inner reference swaps its written length for its own size: for a value "a&x;b" (5
    // characters), where x expands to 10, the size is 5 + 10 - 3 = 12. The loop stops early once
    // the limit is reached, since the result is clamped to it anyway.
    for (qsizetype amp = value.indexOf(u'&'); amp >= 0 && total < EntityExpansionLimit;
         amp = value.indexOf(u'&', amp + 1)) {
        const qsizetype end = value.indexOf(u';', amp);
        if (end < 0)
            break;
        const QString inner = value.mid(amp + 1, end - amp - 1);
        // Character references and undeclared names stay counted at their written length.
        if (m_values.contains(inner) && !isPredefinedEntity(inner))
            total += size(inner, nesting + 1) - (end - amp + 1);
    }
    // The clamp keeps a cached size no larger than what the reader would accept.
    total = std::min<qsizetype>(total, EntityExpansionLimit);
    m_sizes.insert(name, total);
    return total;
}

qsizetype Scanner::scan(const QByteArray& data, qsizetype from)
{
    stop = Stop::None;
    // m_offset is where data[from] lies in the whole input. When scan() is called again on the
    // same chunk after a stop, base comes out unchanged.
    const qint64 base = m_offset - from; // the offset of data[0] in the whole input
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    // The width is detected once, from the first bytes of the first scan.
    if (m_width == 0)
        detectWidth(bytes + from, size - from);
    qsizetype i = from;
    while (i < size) {
        char32_t unit;
        if (m_width == 1) {
            unit = bytes[i++];
        } else if (m_carry >= 0) {
            unit = combine(uchar(m_carry), bytes[i++]);
            m_carry = -1;
        } else if (i + 1 < size) {
            unit = combine(bytes[i], bytes[i + 1]);
            i += 2;
        } else {
            // A lone last byte is kept as m_carry but counted as scanned, so the returned position
            // and m_offset pass it.
            m_carry = bytes[i++];
            break;
        }
        if (unit == u'\n')
            ++line;
        // enterToken() measures back from this offset to find where a token's "<" lies.
        m_unitEnd = base + i;
        take(unit);
        // On a stop the returned position is just after the character that set it, so the next
        // scan resumes there.
        if (stop != Stop::None)
            break;
    }
    m_offset = base + i;
    return i;
}

// UTF-16 is read by its code units, everything else byte by byte: in UTF-8 and the single-byte
// code pages the characters of markup are the ASCII bytes.
void Scanner::detectWidth(const uchar* b, qsizetype n)
{
    m_width = 1;
    if (n < 2)
        return;
    // A byte order mark, or "<" with a zero byte after it, marks UTF-16; fewer than two bytes stay
    // byte by byte.
    if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0)) {
        m_width = 2;
        m_littleEndian = true;
    } else if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<')) {
        m_width = 2;
        m_littleEndian = false;
    }
}

char32_t Scanner::combine(uchar first, uchar second) const
{
    // Little-endian bytes 0x3C 0x00 give 0x003C, which is "<".
    return m_littleEndian ? char32_t(first | (second << 8)) : char32_t((first << 8) | second);
}

void Scanner::count(qsizetype characters)
{
    // m_expanded adds up over every scan of the document, and the stop comes only once it exceeds
    // the limit.
    m_expanded += characters;
    if (m_expanded > m_limits.text)
        stop = Stop::Text;
}

// A character of text or of an attribute value; the continuation bytes of UTF-8 add nothing.
void Scanner::countUnit(char32_t unit)
{
    // In UTF-8 a character of several bytes counts once, by its lead byte.
    if (m_width == 1 && (unit & 0xC0) == 0x80)
        return;
    count(1);
}

// Enters a comment, processing instruction or CDATA section whose opening, "<" included, was the
// last `opening` characters.
void Scanner::enterToken(State state, int opening)
{
    m_state = state;
    // After "<!--" in UTF-16, four characters of two bytes lead back 8 bytes from m_unitEnd to the
    // offset of "<".
    m_tokenAt = m_unitEnd - qint64(opening) * m_width;
}

void Scanner::leaveToken(State state)
{
    m_state = state;
    m_tokenAt = -1;
}

void Scanner::startReference(State back)
{
    m_back = back;
    // m_name holds raw units: UTF-8 bytes, or UTF-16 units stored as byte pairs in native order,
    // which endReference() reads back the same way.
    m_name.clear();
    m_state = State::Ref;
}

void Scanner::endReference()
{
    const QString name =
        m_width == 1
            ? QString::fromUtf8(m_name)
            : QString::fromUtf16(reinterpret_cast<const char16_t*>(m_name.constData()), m_name.size() / 2);
    m_state = m_back;
    // The reference is weighed only once the state it interrupted is restored.
    count(entities.ofReference(name));
}

void Scanner::take(char32_t u)
{
    // The oldest character falls off the top byte. A non-ASCII character is stored as 0x80, so it
    // never matches the ASCII patterns that are compared against.
    m_recent = (m_recent << 8) | (u < 0x80 ? u : 0x80);
    dispatch(u);
}

void Scanner::dispatch(char32_t u)
{
    switch (m_state) {
    case State::Text:
        // Markup characters such as "<" are never counted as text.
        if (u == u'<')
            m_state = State::Lt;
        else if (u == u'&')
            startReference(State::Text);
        else
            countUnit(u);
        break;
    case State::Lt:
        if (u == u'/') {
            m_state = State::EndTag;
        } else if (u == u'?') {
            // "<?" is the two characters back to the "<".
            enterToken(State::Pi, 2);
        } else if (u == u'!') {
            // m_bang gathers what follows "<!" until it is known to be a comment, a CDATA section
            // or some other declaration.
            m_bang.clear();
            m_state = State::Bang;
        } else {
            // Any other character after "<" starts a start tag, and the attribute count begins
            // again for each element.
            m_attributes = 0;
            m_state = State::StartTag;
        }
        break;
    case State::StartTag:
        if (u == u'"' || u == u'\'') {
            m_quote = u;
            m_state = State::AttrValue;
        } else if (u == u'=') {
            if (++m_attributes > m_limits.attributes)
                stop = Stop::Attributes;
        } else if (u == u'>') {
            m_state = State::Text;
        }
        break;
    case State::AttrValue:
        if (u == m_quote)
            m_state = State::StartTag;
        else if (u == u'&')
            startReference(State::AttrValue);
        else
            countUnit(u);
        break;
    case State::EndTag:
        if (u == u'>')
            m_state = State::Text;
        break;
    case State::Pi:
        // The current character is in the low byte of m_recent, so the next byte up is the one
        // before it: this matches "?>".
        if (u == u'>' && (m_recent & 0xFF00) == (u'?' << 8))
            leaveToken(State::Text);
        else
            countUnit(u);
        break;
    case State::Bang: {
        // A non-ASCII character is stored as 0x01, which matches neither prefix.
        m_bang += u < 0x80 ? char(u) : '\x01';
        static const QByteArray comment("--"), cdata("[CDATA[");
        if (m_bang == comment) {
            // Clearing m_recent keeps the dashes of "<!--" from ending the comment, as they would
            // in "<!-->".
            m_recent = 0;
            // 4 is the length of "<!--"; below, 9 is the length of "<![CDATA[".
            enterToken(State::Comment, 4);
        } else if (m_bang == cdata) {
            enterToken(State::CData, 9);
        } else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang)) {
            // Any other declaration; only the document type's can occur before the root.
            m_brackets = m_bang.startsWith('[') ? 1 : 0;
            m_state = State::Doctype;
            dispatch(u);
        }
        break;
    }
    case State::Comment:
        if ((m_recent & 0xFFFFFF) == ((u'-' << 16) | (u'-' << 8) | u'>'))
            leaveToken(State::Text);
        else
            countUnit(u);
        break;
    case State::CData:
        if ((m_recent & 0xFFFFFF) == ((u']' << 16) | (u']' << 8) | u'>'))
            leaveToken(State::Text);
        else
            countUnit(u);
        break;
    case State::Doctype:
        // Quoted literals are passed over, so brackets and ">" inside them do not count.
        if (u == u'"' || u == u'\'') {
            m_quote = u;
            m_state = State::DoctypeQuote;
        } else if (u == u'[') {
            ++m_brackets;
        } else if (u == u']') {
            --m_brackets;
        } else if (u == u'>' && m_brackets <= 0) {
            m_state = State::Text;
            stop = Stop::DoctypeEnd;
        } else if (m_recent == ((u'<' << 24) | (u'!' << 16) | (u'-' << 8) | u'-')) {
            m_recent = 0;
            enterToken(State::DoctypeComment, 4);
        }
        break;
    case State::DoctypeQuote:
        if (u == m_quote)
            m_state = State::Doctype;
        break;
    case State::DoctypeComment:
        if ((m_recent & 0xFFFFFF) == ((u'-' << 16) | (u'-' << 8) | u'>'))
            leaveToken(State::Doctype);
        else
            countUnit(u);
        break;
    case State::Ref:
        if (u == u';') {
            endReference();
        } else if (m_name.size() < 1024 && u != u'<' && u != u'&' && u != u'>' && u != m_quote && u != u' ' &&
                   u != u'\n' && u != u'\r' && u != u'\t') {
            if (m_width == 1) {
                m_name += char(u);
            } else {
                const char16_t unit = char16_t(u);
                m_name.append(reinterpret_cast<const char*>(&unit), 2);
            }
        } else {
            // Not a reference after all: the reader will say what is wrong.
            m_state = m_back;
            dispatch(u);
        }
        break;
    }
}

} // namespace xmlview
