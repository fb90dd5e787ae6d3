#pragma once

#include <QList>
#include <QString>

#include <functional>

// The global dictionaries of the hosted database. They belong to no unit and no account: every
// installation reads the same rows. Every text travels as a bound value.
namespace dictionaries {

// A row of the member kinds (`Rodzaje_straz`), its text as stored, blanks included.
struct Entry
{
    int id = 0;
    QString text;
    bool null = false; // the column holds NULL
};

// The member kinds ordered by their text. Throws DbError.
QList<Entry> memberKinds();

// Stores a new member kind exactly as typed. Throws DbError.
void addMemberKind(const QString& text);

enum class Outcome { Saved, Declined, Gone };

// Called with the text another installation stored meanwhile; true lets the rename write over it.
using Overwrite = std::function<bool(const QString& current)>;

// Renames the member kind as it was loaded. A row deleted meanwhile gives Gone. A row whose text
// another installation changed meanwhile is written only when `overwrite` agrees (asked with no
// lock held); otherwise Declined. Throws DbError.
Outcome renameMemberKind(const Entry& loaded, const QString& text, const Overwrite& overwrite);

// Deletes a member kind; a row already gone is no error. Throws DbError.
void removeMemberKind(int id);

// Stores a new action kind (`Akcje_slowniki`). Throws DbError.
void addActionKind(const QString& text);

} // namespace dictionaries
