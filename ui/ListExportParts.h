#pragma once

#include "ListExport.h"

// What the writers of the list export share.
namespace ListExport::detail {

enum class Side { Left, Centre, Right };

inline Side sideOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return Side::Right;
    if (alignment & Qt::AlignHCenter)
        return Side::Centre;
    return Side::Left;
}

inline bool allowed(const RowCheck& check, int row)
{
    return !check || check(row);
}

inline bool allowed(const CellCheck& check)
{
    return !check || check();
}

} // namespace ListExport::detail
