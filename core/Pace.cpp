/*
 * Scales pause lengths by one shared factor: with factor 0.01, 50 ms gives lround(0.5) = 1 ms, and
 * 30 ms gives 0, which is raised to 1.
 */
#include "Pace.h"

#include <algorithm>
#include <cmath>

namespace pace {
namespace {

double g_factor = 1.0;

} // namespace

int ms(int nominalMs)
{
    if (nominalMs <= 0 || g_factor == 1.0)
        return nominalMs;
    return std::max(1, int(std::lround(nominalMs * g_factor)));
}

double factor()
{
    return g_factor;
}

void setFactor(double factor)
{
    g_factor = factor;
}

ScopedFactor::ScopedFactor(double factor) : m_previous(g_factor)
{
    g_factor = factor;
}

ScopedFactor::~ScopedFactor()
{
    g_factor = m_previous;
}

} // namespace pace
