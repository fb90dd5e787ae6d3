#pragma once

#include "Documents.h"

#include <QDate>
#include <QString>

// The printed referrals for a member's periodic examination, built from the member editor's inputs
// and the unit's and account's data. Every stored text is HTML-escaped.
namespace referral {

// The templates of the editor's combo, in its order.
enum class Template { Default = 0, Extended = 1, DriversPsychological = 2, DriversMedical = 3 };

// The file in tmp_obj: the default and the drivers' medical referral share "bad_lekarskie.htm".
QString fileName(Template t);
// The kind of referral a printout records: both members' templates are one kind.
int typeOf(Template t);

// Whether the member's group (the index of the editor's group combo) takes the female wording:
// "Kobieta" and "Dziewczyna".
bool female(int groupIndex);

// A father's first name in the genitive of "syn / córka ...": "-" when blank; each word of the
// name declined on its own, blanks around the name ignored, a name typed in capitals written with
// one capital.
QString fatherGenitive(const QString& name);

// The member as the editor shows him, saved or not.
struct Person
{
    QString surname, firstName, fatherName;
    QString birthDate; // "yyyy-MM-dd"
    QString birthPlace, address;
    QString postalCode; // with the mask's characters
    QString town, pesel, function;
    bool female = false;
};

// Who sends the member: the unit's name, address and town, and for the extended template the
// managing account's; `loaded` false prints a dotted line for the unit's seal instead.
struct Sender
{
    bool loaded = false;
    QString unitName, unitAddress, unitTown;
    QString accountName, accountTown, accountAddress, accountCode;
};
// The sender of the working state.
Sender senderOfState();

// The referral document; `today` gives the year and the date it prints.
Documents::HtmlDocument document(Template t, const Person& p, const Sender& s, const QDate& today);

} // namespace referral
