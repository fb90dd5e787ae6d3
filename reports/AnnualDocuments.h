#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The two documents about one data year of a unit: the annual activity summary (actions by kind,
// every member's and item's callouts and action time, competitions) and the general annual report
// (up to seven chosen sections of counts and lists). Both are HTML lines written to tmp_obj in
// Windows-1250 with CR LF; the word processor gets an OpenDocument text made from the same lines.
namespace annual_documents {

inline const QString SummaryFile = QStringLiteral("roczne_zes.htm");
inline const QString SummaryWordFile = QStringLiteral("roczne_zes_doc.odt");
inline const QString GeneralFile = QStringLiteral("General_Report.htm");
inline const QString GeneralWordFile = QStringLiteral("General_Report2.odt");

// --- the annual activity summary ---

struct SummaryRequest
{
    QString unit;
    QString year;
    QString unitName;  // blank: the title names no unit
    QStringList kinds; // the action kinds in the order their sections are written
};

// The four sections, numbered 0 to 3 as the form's progress bars.
enum SummarySection { Actions, Members, Equipment, Competitions };

// Hears the progress of a section: `done` of `total` rows; `total` 0 once the section is finished.
using SectionProgress = std::function<void(SummarySection section, int done, int total)>;

// The body lines from the title to the last section. Throws DbError.
QStringList summaryBody(const SummaryRequest& request, const SectionProgress& progress = {});

// --- the general annual report ---

// The sections in their order in the document.
enum GeneralSection { Trainings, Decorations, Contests, NewMembers, ActionKinds, MemberCallouts, Referrals };
using Chosen = std::array<bool, 7>;

struct GeneralRequest
{
    QString unit;
    QString year;
    QString unitName;
    Chosen chosen{};
};

// The body lines from the title to the last chosen section with rows. `step` hears the progress
// bar's position before each of the seven sections (2 to 8), chosen or not. Throws DbError.
QStringList generalBody(const GeneralRequest& request, const std::function<void(int)>& step = {});

// --- files ---

// Every line of a document: the standard head with the print footer, the body, then the closing
// lines (the summary closes with "</body>" and "</html>", the report with "</body></html>").
QStringList summaryLines(const QStringList& body, const QString& footer);
QStringList generalLines(const QStringList& body, const QString& footer);

// Writes the lines to tmp_obj/<name> (replacing an earlier file once the new one is complete) and
// returns the full path. Throws std::runtime_error when the file cannot be written.
QString write(const QString& name, const QStringList& lines);

// Writes the lines as an OpenDocument text tmp_obj/<name> and returns its path. Throws
// std::runtime_error.
QString writeWordDocument(const QString& name, const QStringList& lines);

// Whether the desktop has an application for the word processor's documents.
bool wordProcessorAvailable();

// Prints a written document: Imprimo with the path alone, else the default printer.
void print(const QString& path);

} // namespace annual_documents
