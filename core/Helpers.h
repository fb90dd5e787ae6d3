#pragma once

#include <QString>

// Repairs Polish letters and typographic quotes that reached the database in the wrong encoding
// (UTF-8 or ISO-8859-2 bytes read as Windows-1250). The rules work on the text's Windows-1250
// bytes, in a fixed order, so a later rule can match what an earlier one wrote.
QString Popraw_polskie_znaki(const QString& text);
