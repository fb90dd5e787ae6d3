#pragma once

#include <cstddef>

// The cost at which passwords::hash makes new hashes. The program always uses libsodium's
// interactive cost and has no setting for it; only the test harness lowers it, so that tests storing
// many passwords stay quick. A hash records its own cost, so passwords::verify accepts either.
namespace passwords::detail {

struct HashCost
{
    unsigned long long opsLimit;
    std::size_t memLimit;
};

extern HashCost hashCost;

} // namespace passwords::detail
