#pragma once

#include <QString>

// Makes the unit with this id the active one: the working state takes its data and data years,
// the previous unit's name lists are dropped, and StateEvents::unitChanged tells the windows.
// Returns false (and changes nothing) when the active account has no such unit. Throws DbError.
bool switchUnit(const QString& nip);
