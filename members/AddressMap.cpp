/*
 * A single shared AddressMap; open only re-emits its arguments through requested.
 */
#include "AddressMap.h"

AddressMap& addressMap()
{
    static AddressMap requests;
    return requests;
}

void AddressMap::open(QWidget* owner, const QStringList& lines)
{
    emit requested(owner, lines);
}
