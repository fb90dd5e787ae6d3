#pragma once

// The look over the raw input that the XML reader of XmlTree.cpp gets only afterwards, so that a
// document past its limits is refused before the reader pays for it.

#include "XmlTree.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QXmlStreamEntityDeclarations>

namespace xmlview {

// The reader expands one entity reference into at most this many characters (nested ones included);
// a longer expansion makes the document invalid.
inline constexpr int EntityExpansionLimit = 4096;

// How many characters each declared entity expands into, nested references included, at most the
// reader's limit; a reference to an entity the reader would not expand counts as written.
class EntitySizes
{
public:
    void declare(const QXmlStreamEntityDeclarations& declarations);

    // The document type declaration has ended; the reader may hand over its entities a little later.
    void doctypeEnded() { m_doctype = true; }

    // A reference that matches no declared name may still name one: the name was read from the raw
    // bytes, which a single-byte code page spells differently. It counts as the largest entity then,
    // and as the largest possible one while the declarations are not known yet.
    qsizetype ofReference(const QString& name);

private:
    qsizetype size(const QString& name, int nesting = 0);

    QHash<QString, QString> m_values;
    QHash<QString, qsizetype> m_sizes;
    qsizetype m_largest = 0;
    bool m_doctype = false;
    bool m_declared = false;
};

// Looks over the raw input before the reader gets it, for what the reader would only notice after
// paying for it: the attributes of one element (the reader checks them for doubles pairwise once
// the tag ends) and the characters that text, attribute values, comments, processing instructions
// and CDATA sections expand into (the reader gathers a whole value, entities expanded, before
// handing it on). It also tells where the comment, processing instruction or CDATA section it is in
// began: the reader, handed such a token in pieces, reads it again from its start with every piece.
// Markup is followed closely enough to know where text, attribute values, comments, processing
// instructions, CDATA sections and the document type declaration lie; a malformed file is left to
// the reader to report.
class Scanner
{
public:
    enum class Stop { None, DoctypeEnd, Attributes, Text };

    explicit Scanner(const Limits& limits) : m_limits(limits) {}

    EntitySizes entities;
    Stop stop = Stop::None;
    qint64 line = 1;

    // Where the comment, processing instruction or CDATA section that the scan ended in began: the
    // offset of its "<" in the whole input; -1 when the scan ended outside one.
    qint64 unfinishedToken() const { return m_tokenAt; }

    // Scans `data` from `from` on and returns where it stopped: at the end, just after the end of the
    // document type declaration (the entities are known from there on) or at the character that
    // breaks a limit (`stop` tells which). `data` continues the input where the last scan stopped.
    qsizetype scan(const QByteArray& data, qsizetype from);

private:
    enum class State {
        Text,
        Lt,
        StartTag,
        AttrValue,
        EndTag,
        Pi,
        Bang,
        Comment,
        CData,
        Doctype,
        DoctypeQuote,
        DoctypeComment,
        Ref
    };

    void detectWidth(const uchar* b, qsizetype n);
    char32_t combine(uchar first, uchar second) const;
    void count(qsizetype characters);
    void countUnit(char32_t unit);
    void enterToken(State state, int opening);
    void leaveToken(State state);
    void startReference(State back);
    void endReference();
    void take(char32_t u);
    void dispatch(char32_t u);

    const Limits& m_limits;
    State m_state = State::Text;
    State m_back = State::Text;
    int m_width = 0;
    bool m_littleEndian = true;
    int m_carry = -1;
    char32_t m_quote = 0;
    quint32 m_recent = 0; // the last four characters, those outside ASCII as 0x80
    QByteArray m_bang;
    QByteArray m_name;
    int m_brackets = 0;
    int m_attributes = 0;
    qsizetype m_expanded = 0;
    qint64 m_offset = 0;   // bytes of the input scanned
    qint64 m_unitEnd = 0;  // the offset just after the character being taken
    qint64 m_tokenAt = -1; // see unfinishedToken()
};

} // namespace xmlview
