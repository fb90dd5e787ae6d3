#pragma once

#include "ActionRows.h"
#include "Documents.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one-page report of an action as the action editor shows it: its basic data, participants,
// equipment, consumables and notes. It is built from what the editor holds, so rows added since
// the last save are in it too. Every stored or typed text is HTML-escaped.
namespace action_report {

inline const QString FileName = QStringLiteral("akcja_rep.htm");

struct Report
{
    QString departureDate, departureTime; // "yyyy-MM-dd", "hh:mm"
    QString arrivalDate, arrivalTime;
    QString number; // Nr_ewidencyjny_akcji as typed
    QString kind, place, town, address, commander, driver;
    QString hours, minutes;
    bool outOfArea = false;
    QString water, foam, sorbent, dispersant; // the consumables as typed
    QString notes;
    QList<ParticipantRow> participants;
    QList<ActionEquipmentRow> equipment;
};

// The body lines of the report, between the head with its print footer and "</body>".
QStringList bodyLines(const Report& r);

// The report as a document of tmp_obj.
Documents::HtmlDocument document(const Report& r);

} // namespace action_report
