// The boards' tables, the same for SQLite and PostgreSQL, and the steps that
// bring an older database up to them.
#pragma once
#include "database.h"

namespace board {

// The version a database has once migrate() has run.
int schemaVersion();
// Creates the tables or upgrades them, each step in one transaction; several
// servers starting on one database at once apply each step once.
void migrate(Connection& db);
// The version a database is at: 0 for an empty one.
int storedSchemaVersion(Connection& db);

}  // namespace board
