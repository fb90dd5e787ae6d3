#pragma once

#include <QString>

// Passwords are kept only as Argon2id hashes (libsodium's self-describing string form), made at
// libsodium's interactive cost. A hash records its own cost, and verify reads it from there.
namespace passwords {

// The hash of a password; throws std::runtime_error when hashing runs out of memory.
QString hash(const QString& password);

// True when `password` matches `storedHash`; an empty or malformed hash never matches.
bool verify(const QString& storedHash, const QString& password);

} // namespace passwords
