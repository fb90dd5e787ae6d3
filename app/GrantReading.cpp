#include "GrantReading.h"

#include <QRegularExpression>

namespace move_grants {

namespace {

// The privileges one grant of SHOW GRANTS gives on one level: "GRANT EVENT, EXECUTE ON `osp`.* TO
// `kestrov`@`%`".
struct Grant
{
    QString grantee;  // `user`@`host`, `role` or PUBLIC
    QString database; // as granted: `*` for every database, else a name or a pattern (% _ \)
    QString table;    // `*` for every table of the database; empty for a routine's grant
    QSet<QString> privileges;
};

QString unquoted(const QString& name)
{
    if (name == QLatin1String("*"))
        return name;
    return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
}

// The grants of SHOW GRANTS's lines. The lines are read, never shown: the account's own line may
// hold its password's hash.
QList<Grant> grantsOf(const QStringList& lines)
{
    static const QString name = QStringLiteral("(?:\\*|`(?:[^`]|``)*`)");
    static const QRegularExpression line(
        QStringLiteral("^GRANT (.+?) ON ((?:PROCEDURE|FUNCTION|PACKAGE|PACKAGE BODY) )?(%1)\\.(%1) TO "
                       "(`(?:[^`]|``)*`(?:@`(?:[^`]|``)*`)?|PUBLIC)")
            .arg(name));
    QList<Grant> grants;
    for (const QString& text : lines) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        Grant g{m.captured(5),
                unquoted(m.captured(3)),
                m.captured(2).isEmpty() ? unquoted(m.captured(4)) : QString(),
                {}};
        // "SELECT (`a`, `b`), INSERT": the privileges, each without its columns.
        QString privilege;
        int depth = 0;
        bool inName = false;
        for (const QChar c : m.captured(1) + QLatin1Char(',')) {
            if (c == QLatin1Char('`'))
                inName = !inName;
            else if (!inName && c == QLatin1Char('('))
                ++depth;
            else if (!inName && c == QLatin1Char(')'))
                --depth;
            else if (!inName && depth == 0 && c == QLatin1Char(',')) {
                g.privileges << privilege.simplified().toUpper();
                privilege.clear();
            } else if (depth == 0 && !inName)
                privilege += c;
        }
        grants << g;
    }
    return grants;
}

// How closely a database grant's name, where % and _ stand for any characters and \ takes their
// meaning away, names `database`, as the server ranks its grants: 128 for the very name, else the
// place of its first wildcard in the name as written, counted from 1 (a longer fixed beginning
// names it more closely); 0 when it does not name it.
int closeness(const QString& pattern, const QString& database)
{
    QString expression;
    int firstWildcard = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            expression += QRegularExpression::escape(QString(pattern[++i]));
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            expression += c == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
            if (firstWildcard == 0)
                firstWildcard = int(std::min<qsizetype>(i + 1, 127));
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    if (!QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(database).hasMatch())
        return 0;
    return firstWildcard == 0 ? 128 : firstWildcard;
}

// The privileges the grants give on every table of `database`. The server takes a grantee's rights
// on a database from one of its grants on databases, the one naming it most closely; of two that
// name it equally closely only what both give is counted, which is never more than the server
// gives. Rights on every database add to them.
QSet<QString> privilegesOn(const QList<Grant>& grants, const QString& database)
{
    QSet<QString> on;
    QMap<QString, std::pair<int, QSet<QString>>> closest; // by grantee
    for (const Grant& g : grants) {
        if (g.database == QLatin1String("*")) {
            on += g.privileges;
            continue;
        }
        const int rank = g.table == QLatin1String("*") ? closeness(g.database, database) : 0;
        if (rank == 0)
            continue;
        auto found = closest.find(g.grantee);
        if (found == closest.end())
            closest.insert(g.grantee, {rank, g.privileges});
        else if (rank > found->first)
            *found = {rank, g.privileges};
        else if (rank == found->first)
            found->second &= g.privileges;
    }
    for (const auto& [rank, privileges] : std::as_const(closest))
        on += privileges;
    return on;
}

bool anyOf(const QSet<QString>& privileges, const QStringList& wanted)
{
    if (privileges.contains(QStringLiteral("ALL PRIVILEGES")) || privileges.contains(QStringLiteral("ALL")))
        return true;
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const QString& p) { return privileges.contains(p); });
}

} // namespace

QStringList unseenObjects(const QStringList& showGrants, const QString& database)
{
    const QList<Grant> grants = grantsOf(showGrants);
    const QSet<QString> onDatabase = privilegesOn(grants, database);
    bool procTable = anyOf(privilegesOn(grants, QStringLiteral("mysql")), {QStringLiteral("SELECT")});
    for (const Grant& g : grants) {
        if (g.table == QLatin1String("proc") && closeness(g.database, QStringLiteral("mysql")) == 128 &&
            anyOf(g.privileges, {QStringLiteral("SELECT")}))
            procTable = true;
    }
    QStringList unseen;
    if (!anyOf(onDatabase, {QStringLiteral("EVENT")}))
        unseen << QStringLiteral("Do sprawdzenia zdarzeń potrzebne jest prawo EVENT do tej bazy danych.");
    if (!procTable && !anyOf(onDatabase, {QStringLiteral("EXECUTE"), QStringLiteral("CREATE ROUTINE"),
                                          QStringLiteral("ALTER ROUTINE")}))
        unseen << QStringLiteral(
            "Do sprawdzenia procedur i funkcji potrzebne jest prawo EXECUTE, CREATE ROUTINE "
            "lub ALTER ROUTINE do tej bazy danych (albo SELECT do tabeli mysql.proc).");
    if (!anyOf(onDatabase, {QStringLiteral("TRIGGER"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                            QStringLiteral("DELETE")}))
        unseen << QStringLiteral("Do sprawdzenia wyzwalaczy potrzebne jest prawo TRIGGER, INSERT, UPDATE lub "
                                 "DELETE do tej bazy danych.");
    return unseen;
}

} // namespace move_grants
