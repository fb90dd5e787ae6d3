#pragma once

#include <QString>
#include <QStringList>

// Hands a generated document or a help page to the Imprimo printing program of the program folder.
// The codes tell it what to do: first "0" preview or "1" print at once, then "TAK" landscape or
// "NIE" portrait.
namespace imprimo {

inline const QStringList PreviewPortrait{QStringLiteral("0"), QStringLiteral("NIE")};
inline const QStringList PreviewLandscape{QStringLiteral("0"), QStringLiteral("TAK")};
// The equipment card passes both codes as one argument.
inline const QStringList PreviewLandscapeJoined{QStringLiteral("0,TAK")};
inline const QStringList PrintNow{QStringLiteral("1")};
inline const QStringList PrintPortrait{QStringLiteral("1"), QStringLiteral("NIE")};
inline const QStringList NoCodes{};
// After the codes: Imprimo deletes the document once it has read it. Imprimo deletes only a file in
// tmp_obj of its program folder.
inline const QString RemoveAfterLoad = QStringLiteral("--remove-after-load");

QString programPath();
bool exists();

// The command line: the document's full path, then the codes.
QStringList arguments(const QString& document, const QStringList& codes);

// Starts Imprimo on the document without waiting; false when the program is missing.
bool start(const QString& document, const QStringList& codes);

} // namespace imprimo
