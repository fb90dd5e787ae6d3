#pragma once

// What the rights of the move's account on the target show it, read from SHOW GRANTS.

#include <QSet>
#include <QString>
#include <QStringList>

namespace move_grants {

// The kinds of objects of `database` that information_schema does not show to the session's
// account (its grants as SHOW GRANTS lists them: its own, those of its roles that are on in the
// session and of the roles those roles have, and PUBLIC's), each with the right that shows them, as
// MariaDB shows them: events to an account with EVENT on the database; procedures and functions
// with EXECUTE, CREATE ROUTINE or ALTER ROUTINE on it, or with SELECT on mysql.proc (a right on one
// routine shows that one only); the triggers of a table with TRIGGER, INSERT, UPDATE or DELETE on
// it, of every table with one of them on the database. Rights on all databases count for this one.
QStringList unseenObjects(const QStringList& showGrants, const QString& database);

} // namespace move_grants
