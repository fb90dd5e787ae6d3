#pragma once

// A document whose first table has a head (<thead>), as the program's list printouts are: the head
// is repeated at the top of every page and rows are never split, so the table is laid out a page at a
// time, each page as a small document of its own (Paper.cpp). Laying a whole long table out takes
// time that grows faster than its rows, memory as the document again, and past some 2,800 pages runs
// out of the layout's coordinates; a page at a time takes neither.

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace imprimo {

class HeadedTable
{
public:
    // The document's headed table, when its first table has a head, no table or comment inside it,
    // and rows that are whole <tr>...</tr> elements, each of the same number of cells and none
    // spanning rows or columns; otherwise none, and the document is laid out whole.
    static std::unique_ptr<HeadedTable> find(QString html);

    int rows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }

    // The HTML of a page showing rows [first, first + count): the document up to the table on the
    // first page (else its head up to <body>), the table's own tag and head, the rows, and the rest
    // of the document on the last page (else the end of the table).
    QString page(int first, int count, bool opening, bool closing) const;

    // The document with the given rows of the body only, all on its first page.
    QString sample(const QList<int>& rows) const;

    // The texts of a row's cells without their tags, for telling which rows are widest.
    QStringList cellTexts(int row) const;

    // The length of the longest row's HTML.
    qsizetype longestRow() const;

private:
    QString m_html;
    qsizetype m_bodyEnd = 0;    // the end of the <body> tag
    qsizetype m_tableStart = 0; // where <table begins
    qsizetype m_rowsStart = 0;  // where the first row of the body begins: the table's tag and head lie before
    qsizetype m_tableEnd = 0;   // where </table> begins
    QList<std::pair<qsizetype, qsizetype>> m_rows; // [start, end) of each row of the body
    int m_columns = 0;
};

} // namespace imprimo
