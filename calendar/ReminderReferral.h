#pragma once

#include "Documents.h"
#include "ReferralDocuments.h"

// The medical referral printed from the reminder detail window. It is a document of its own, older
// than the member editor's templates: its legal basis, its rows and its signature block differ, and
// it ends without "</body>" and "</html>". Every stored text is HTML-escaped.
namespace reminders {

// "bad_lekarskie.htm" for the member, sent by the unit of `sender` (its seal line when not loaded).
Documents::HtmlDocument referralDocument(const referral::Person& member, const referral::Sender& sender);

} // namespace reminders
