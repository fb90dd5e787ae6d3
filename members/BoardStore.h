#pragma once

#include "Db.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace board {

// The functions of a board, in the column order of Zarzad: the board's ten, then the audit
// commission's five.
enum Function {
    Prezes,
    wcPrezes,
    Naczelnik,
    zaNaczelnik,
    Sekretarz,
    Skarbnik,
    Kronikarz,
    Gospodarz,
    Czlonek,
    Czlonek2,
    Czlonek_komisja1,
    Czlonek_komisja2,
    Przewodniczacy,
    zaPrzewodniczacy,
    Sekretarz2,
    FunctionCount
};
// The column of a function.
QString column(Function f);

// The end date of the term that is current.
inline const QString CurrentTermEnd = QStringLiteral("---");

// A term of the history: the id of the board row it began with, and its dates.
struct Term
{
    int id_zarzad = 0;
    QString Data_od, Data_do;
    bool isCurrent() const { return Data_do == CurrentTermEnd; }
};

} // namespace board

// A board: the current one (a row of Zarzad) or a term's copy (a row of Zarzad_szcz).
struct Zarzad
{
    int id = 0;
    QString NIP_ID;
    std::array<QString, board::FunctionCount> functions;
    QString Uwagi;
    std::optional<QString> Ost_Edit;

    QString& operator[](board::Function f) { return functions[f]; }
    const QString& operator[](board::Function f) const { return functions[f]; }
};

namespace board {

// The body of the printout zarzad.htm under `title`; the names are HTML-escaped.
QStringList printoutBody(const QString& title, const Zarzad& z);

} // namespace board

// The SQL of the board and its terms. Every statement binds its values and filters by the unit.
// Failures throw DbError with the server's message.
class BoardStore
{
public:
    explicit BoardStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The unit's current board, or nothing when it has none yet.
    std::optional<Zarzad> current(const QString& nip) const;
    // The unit's terms, the earliest first.
    QList<board::Term> terms(const QString& nip) const;
    // The board as it was entered when the term began; its id is the history row's.
    std::optional<Zarzad> term(const QString& nip, int idZarzad) const;

    // Rewrites board row z.id of unit z.NIP_ID with z's names, remarks and stamp, provided the row
    // still carries the stamp `expected`. Returns the rows written: 0 when the row is gone or
    // another save has stamped it. The terms keep their copies.
    int update(const Zarzad& z, const std::optional<QString>& expected);

    // A new board, all or nothing: the term `closing` (0: none) ends today, the unit's board is
    // replaced by z, and z's term begins on `from` (yyyy-MM-dd) as the current one. Fills z.id.
    void startTerm(Zarzad& z, int closing, const QString& from);

    // Deletes an archived term; the current one stays.
    void deleteTerm(const QString& nip, int idZarzad);
    // New dates of a term; the end date stays when `to` is nothing.
    void changeDates(const QString& nip, int idZarzad, const QString& from, const std::optional<QString>& to);

private:
    QSqlDatabase m_db;
};
