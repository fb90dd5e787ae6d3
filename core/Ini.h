#pragma once

#include <QString>
#include <QVariant>

// Values of KestrovDesk.ini in the program folder ("Grupa/Klucz").
QVariant iniValue(const QString& key, const QVariant& defaultValue = {});
