/*
 * Hashes and checks passwords with libsodium's Argon2id string functions, initialising the library
 * first on every call.
 */
#include "Passwords.h"

#include "PasswordCost.h"

#include <sodium.h>

#include <stdexcept>

namespace passwords {

namespace detail {
HashCost hashCost = {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
} // namespace detail

namespace {

void initSodium()
{
    // The static runs sodium_init only on the first call; a failure is kept, so every later call
    // throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hash(const QString& password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          detail::hashCost.opsLimit, detail::hashCost.memLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password)
{
    initSodium();
    const QByteArray h = storedHash.trimmed().toLatin1();
    // A hash string plus its terminating NUL fits in crypto_pwhash_STRBYTES, so a longer text is
    // rejected before libsodium reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace passwords
