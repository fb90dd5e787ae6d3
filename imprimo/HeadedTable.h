#pragma once

// A document with a long table, as the program's list printouts are: the table is laid out a page at a
// time, each page as a small document of its own (Paper.cpp), its head (<thead>), when it has one,
// repeated at the top of every page and its rows never split unless one is taller than a page. Laying a
// whole long table out takes time that grows faster than its rows, memory as the document again, and
// past some 2,700 pages runs out of the layout's coordinates; a page at a time takes neither.

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace imprimo {

// A table of more body rows than this is laid out a page at a time whatever its head; a table with a
// head always is, so that its head is repeated and its rows are kept whole.
inline constexpr int LongTableRows = 200;

class HeadedTable
{
public:
    // The table of the document laid out a page at a time: of the tables standing in the document's body
    // outside any other table, whose body rows are whole <tr>...</tr> elements with nothing but blanks,
    // comments and <tbody> tags between them, each of the same number of cells and none spanning rows or
    // columns, and with no table inside, the one of the most rows that has a head or more than
    // LongTableRows rows. Its head rows may span columns. None when no table is such, and the document
    // is laid out whole.
    static std::unique_ptr<HeadedTable> find(QString html);

    int rows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    int headRows() const { return m_headRows; }
    // How many tables stand before this one in the document's body, outside any other table: the
    // table's place among the tables of the root frame of a page that opens the document.
    int tablesBefore() const { return m_tablesBefore; }

    // The HTML of a page showing rows [first, first + count): the document up to the table on the
    // first page (else its head up to <body>), the table's own tag and head (on a page after the first
    // only with `head`), the rows, and the rest of the document on the last page (else
    // the end of the table).
    QString page(int first, int count, bool opening, bool closing, bool head = true) const;

    // The document with the given rows of the body only.
    QString sample(const QList<int>& rows) const;

    // The texts of a row's cells without their tags, for telling which rows are widest.
    QStringList cellTexts(int row) const;

    // The length of the longest row's HTML, without zero-width spaces.
    qsizetype longestRow() const;

private:
    QString m_html;
    qsizetype m_bodyEnd = 0;    // the end of the <body> tag
    qsizetype m_tableStart = 0; // where <table begins
    qsizetype m_tagEnd = 0;     // where the <table> tag ends
    qsizetype m_rowsStart = 0;  // where the first row of the body begins: the table's tag and head lie before
    qsizetype m_tableEnd = 0;   // where </table> begins
    QList<std::pair<qsizetype, qsizetype>> m_rows; // [start, end) of each row of the body
    int m_columns = 0;
    int m_headRows = 0;
    int m_tablesBefore = 0;
};

} // namespace imprimo
