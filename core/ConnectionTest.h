#pragma once

#include "Connections.h"

#include <QList>
#include <QString>
#include <QStringList>

// The checks of the connection test, without a window. Each step says what it checked and, when it
// failed, why; the window turns the steps into its three lines.
namespace connection_test {

struct Step
{
    QString name;  // what was checked, e.g. "Logowanie"
    QString error; // empty when the step passed
    bool ok() const { return error.isEmpty(); }
};

// --- single steps ---

// A unit is active: its id is not empty.
Step unit(const QString& nipId);

// The local database file is in the program folder.
Step localFile();
// The program's local connection, opened again (closed when it fails).
Step localDatabase();
// The program's local connection holds the tables the program reads at start-up.
Step localTables();

// The hosted server answers: its TCP port, its configured socket, or, for the private server, that
// server's socket (the private server is started when it is not running, as connecting would).
Step server(const HostedSettings& s);
// The server accepts the configured user and password (no database selected yet).
Step login(const HostedSettings& s);
// The configured database can be selected.
Step database(const HostedSettings& s);
// The configured database holds every table of the hosted schema.
Step tables(const HostedSettings& s);
// The Internet is reachable (the host name lookup of net2()).
Step internet();
// The program's hosted connection, opened again (closed when it fails).
Step programConnection();

// --- the two database lines of the test ---

struct Result
{
    QList<Step> steps; // in the order they ran; the run stops after the first failing step
    bool ok() const;
    // The failing steps as "name: reason", one per line ("\r\n").
    QString description() const;
};

// File, connection, tables. A missing file leaves the program's local connection untouched.
Result testLocal();

// Server, login, database, tables (with the settings of KestrovDesk.ini), then the program's hosted
// connection is opened again. Until every check passed the program's hosted connection stays
// closed. When a server reached over the network does not answer, the Internet check tells whether
// the network is the cause.
Result testRemote();

// Table names of the hosted schema (db/hosted.sql), in the order it creates them.
QStringList schemaTables();

} // namespace connection_test
