#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The local postal-code table `Kody_pocztowe`: codes in the form "NN-NNN" with their towns. The
// program only reads it (Miasto_dla_kodu); its rows come with the local database file. This is how
// a list of codes gets into that file.
namespace postal_codes {

// "NN-NNN", the form the postal-code fields produce and the only one the table holds.
bool isCode(const QString& code);

// A code as a list writes it ("NN-NNN", or the five digits alone; blanks around) in the stored
// form; empty for anything else.
QString normalised(const QString& text);

struct ImportResult
{
    int read = 0;         // pairs of code and town read from the list
    int added = 0;        // pairs the table did not hold yet
    QStringList rejected; // "<line number>: <line>" of lines holding no code and town
    int windows1250 = 0;  // lines that were no UTF-8 and were read as Windows-1250
};

// Adds the pairs of a list that the table lacks, in one transaction. The list holds one pair a
// line, its columns separated by ";", "," or a tab (fields may be quoted with double quotes), each
// line in UTF-8 or, when it is no UTF-8, in Windows-1250. A first line that names its columns picks the code
// ("Kod", "Kod pocztowy", "PNA") and the town ("Miasto", "Miejscowość") by name, so an official list with
// more columns can be read as it is; without it, the first column is the code and the second the town. Empty
// lines are skipped. Throws DbError, and then adds nothing.
ImportResult importList(QSqlDatabase local, const QByteArray& content);

} // namespace postal_codes
