#pragma once

// The tables of a document that are laid out a page at a time (TablePages.h): every table standing in
// the document's body outside any other table whose rows can be told apart, each page a small
// document of its own. Laying a long table out whole takes time that grows faster than its rows,
// memory as the document again, and past some 2,700 pages runs out of the layout's coordinates; and
// the layout of a whole table splits a row at a page's end, with its lines on two pages. A page at a
// time takes neither, keeps each row whole and repeats a table's head (<thead>) on every page.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace imprimo {

// A document of more units of rows than this is long: it is laid out a page at a time whatever comes,
// and only its tables' heads are kept whole. A shorter one is laid out whole first, and a page at a
// time only where that splits a row across two pages.
inline constexpr int LongTableUnits = 200;

class PagedTables
{
public:
    // A table laid out a page at a time: positions in the document's HTML.
    struct Table
    {
        qsizetype start = 0;  // where <table begins
        qsizetype tagEnd = 0; // where the <table> tag ends
        qsizetype rowsStart =
            0; // where its first body row begins: the tag, caption, columns and head lie before
        qsizetype closeEnd = 0; // where its </table> tag ends
        int headRows = 0;
        int columns = 0;
        // How many tables Qt makes before this one in the document's body, outside any other table (a
        // table without cells makes none).
        int tablesBefore = 0;
        int firstUnit = 0;
        int units = 0;
        // The start tags of the elements open around the table (a <div> of a style, a <font>): a
        // page's document that begins with the table opens them first, so that the table's rows
        // look on every page as they do on the first.
        QString around;
    };

    // The rows of a table that stand on one page together: a row, or rows that a cell spanning rows
    // joins.
    struct Unit
    {
        qsizetype start = 0;
        qsizetype end = 0;
        int table = 0;
        int rows = 1;
    };

    // The document's tables laid out a page at a time: of the tables standing in its body outside any
    // other table, those whose body rows are whole <tr>...</tr> elements with nothing but blanks,
    // comments and <tbody>/<tfoot> tags between them, with a caption, columns and a head only before
    // them, and that have a head or more than one unit of rows. Cells may span rows and columns and
    // hold tables. None when no table is such, and the document is laid out whole.
    static std::unique_ptr<PagedTables> find(QString html);

    int tables() const { return int(m_tables.size()); }
    const Table& table(int index) const { return m_tables.at(index); }
    int units() const { return int(m_units.size()); }
    bool isLong() const { return units() > LongTableUnits; }
    const Unit& unit(int index) const { return m_units.at(index); }

    // The HTML of a page holding units [first, first + count): on the document's first page the
    // document up to its first unit, else its head up to <body>, followed by what stands between the
    // unit's table and the table before it when the unit opens its table and `before` is set, or else
    // by that table's own tag and, with `head` or when the unit opens the table, its caption and head;
    // the units and what stands between them; and the rest of the document on its last page
    // (`closing`), else the end of the table.
    QString page(int first, int count, bool closing, bool head, bool before) const;

    // The document with only the given units of its tables, in order.
    QString sample(const QList<int>& units) const;

    // The document with each table's rows replaced by one row of a cell holding `rows` alone, and with
    // `caption` at the beginning of each table's caption: what the document says around its tables.
    QString marked(QChar rows, QChar caption) const;

    // The document's head and a table of the units [first, first + count) of one table alone.
    QString unitsAlone(int first, int count) const;

    // The document with its tables' head only.
    QString skeleton() const { return sample({}); }

    // The texts of a unit's cells without their tags, each with the column it begins in, for telling
    // which units are widest; a cell spanning columns has none.
    QList<std::pair<int, QString>> cellTexts(int unit) const;

    // The length of the longest unit's HTML, without zero-width spaces.
    qsizetype longestUnit() const;

private:
    QString m_html;
    qsizetype m_bodyEnd = 0; // the end of the <body> tag
    QList<Table> m_tables;
    QList<Unit> m_units;
};

} // namespace imprimo
