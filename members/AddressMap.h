#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// The map window belongs to the actions subsystem, a later library; the main window connects this
// request to it.
class AddressMap : public QObject
{
    Q_OBJECT
public:
    // Asks for the map over `owner`, modally, with one marker per address line.
    void open(QWidget* owner, const QStringList& lines);

signals:
    void requested(QWidget* owner, const QStringList& lines);
};

AddressMap& addressMap();
