/*
 * Builds the HTML lines of referral documents for members' medical and psychological examinations.
 * document hands each template to one builder, which joins shared pieces into a QStringList body:
 * sender block, legal basis, purpose and signatures. Every value taken from Person or Sender is
 * escaped, and the wording follows Person::female. fatherGenitive puts the father's first name
 * into the genitive using ending rules. senderOfState copies the unit and account data from the
 * working state and marks it loaded only when Dane_jednostki is 1. Without loaded data, the sender
 * block becomes a dotted line for a seal.
 */
#include "ReferralDocuments.h"

#include "Format.h"
#include "ReferralStore.h"
#include "WorkingState.h"

#include <QHash>

namespace referral {
namespace {

// The non-breaking space keeps pairs such as surname and first name, or postal code and town, on
// one line, and it is not collapsed when repeated.
const QString Nbsp = QStringLiteral("&nbsp;");
// The dotted line is a field to fill by hand, used for the seal, the signatures and the place and
// date.
const QString DottedLine = QStringLiteral("..............................................................");

QString e(const QString& text)
{
    // Escapes &, <, > and quotes so that stored text cannot change the markup around it.
    return text.toHtmlEscaped();
}

QString blanks(int n)
{
    // blanks(3) gives three &nbsp;, an indent that HTML will not collapse.
    return Nbsp.repeated(n);
}

// The genitive of one word of a first name, in small letters.
QString genitiveOfWord(const QString& w)
{
    // Stems that drop or change a vowel are looked up before any ending rule. The keys are lower
    // case because the caller lower-cases each word.
    static const QHash<QString, QString> irregular{
        {QStringLiteral("aleksander"), QStringLiteral("aleksandra")},
        {QStringLiteral("kacper"), QStringLiteral("kacpra")},
        {QStringLiteral("kasper"), QStringLiteral("kaspra")},
        {QStringLiteral("sylwester"), QStringLiteral("sylwestra")},
        {QStringLiteral("lew"), QStringLiteral("lwa")},
        {QStringLiteral("wawrzyniec"), QStringLiteral("wawrzyńca")},
    };
    if (const auto it = irregular.constFind(w); it != irregular.constEnd())
        return *it;

    // The caller passes only words of two or more letters, so back() always has a character to
    // return.
    const QChar last = w.back();
    const QChar before = w.size() > 1 ? w.at(w.size() - 2) : QChar();
    // Maciek, Zdzisiek: the "ie" goes and softens the consonant before it.
    if (w.endsWith(QStringLiteral("iek")) && w.size() > 3) {
        // The "iek" rule must run before the plain "ek" rule. If it did not, "maciek" would become
        // "macika" rather than "maćka". A consonant missing from the map stays as it is.
        static const QHash<QChar, QChar> soft{{u'c', u'ć'}, {u's', u'ś'}, {u'z', u'ź'}, {u'n', u'ń'}};
        QString base = w.chopped(3);
        const QChar consonant = base.back();
        base.back() = soft.value(consonant, consonant);
        return base + QStringLiteral("ka");
    }
    // Marek, Przemek, Jacek, Paweł: the "e" before the last letter goes.
    if (w.endsWith(QStringLiteral("ek")) && w.size() > 2)
        return w.chopped(2) + QStringLiteral("ka");
    // "paweł" becomes "pawła".
    if (w.endsWith(QStringLiteral("eł")) && w.size() > 2)
        return w.chopped(2) + QStringLiteral("ła");
    // "jerzy" becomes "jerzego". An "i" ending keeps its letter, so "antoni" becomes "antoniego".
    if (last == u'y') // Jerzy, Ignacy
        return w.chopped(1) + QStringLiteral("ego");
    if (last == u'i') // Antoni
        return w + QStringLiteral("ego");
    // "bonawentura" becomes "bonawentury". A final "a" after k, g or i takes "i" instead.
    if (last == u'a') // Kuba, Bonawentura; after "k", "g" and "i" it is "i"
        return w.chopped(1) + (before == u'k' || before == u'g' || before == u'i' ? QStringLiteral("i")
                                                                                  : QStringLiteral("y"));
    // After k or i the "o" becomes "a", so "mieszko" gives "mieszka". Otherwise "na" is appended,
    // so "bruno" gives "brunona".
    if (last == u'o') // Mieszko, Stasio; Bruno, Hugo
        return before == u'k' || before == u'i' ? w.chopped(1) + QStringLiteral("a")
                                                : w + QStringLiteral("na");
    // A final soft consonant is spelled as its plain letter followed by "ia", so "staś" becomes
    // "stasia". Any other ending just takes "a", so "jan" becomes "jana".
    switch (last.unicode()) {
    case u'ś': // Staś
        return w.chopped(1) + QStringLiteral("sia");
    case u'ć':
        return w.chopped(1) + QStringLiteral("cia");
    case u'ń':
        return w.chopped(1) + QStringLiteral("nia");
    case u'ź':
        return w.chopped(1) + QStringLiteral("zia");
    default:
        return w + QStringLiteral("a");
    }
}

QString names(const Person& p)
{
    // Surname comes first, and each part is escaped separately.
    return e(p.surname) + Nbsp + e(p.firstName);
}

QString residence(const Person& p)
{
    // Gives "address, code&nbsp;town", with each part escaped.
    return e(p.address) + QStringLiteral(", ") + e(p.postalCode) + Nbsp + e(p.town);
}

QString exposure(bool female)
{
    // Only the participle changes with gender. The rest of the sentence is shared by both forms.
    return QStringLiteral("polegających na walce z pożarami, klęskami żywiołowymi oraz innymi miejscowymi "
                          "zagrożeniami ") +
           (female ? QStringLiteral("narażona") : QStringLiteral("narażony")) +
           QStringLiteral(
               " jest na czynniki szkodliwe i niebezpieczne dla zdrowia wynikające ze specyfiki tych "
               "działań.");
}

// The unit's name, address and town, or the dotted line of its seal.
QStringList senderBlock(const Sender& s)
{
    // Without loaded unit data, the block is a single element: a dotted field with the seal
    // caption under it.
    if (!s.loaded)
        return {QStringLiteral("<br><br><br><br><div align=left><font size=1>") + DottedLine +
                QStringLiteral("<br>(pieczęć nagłówkowa podmiotu kierującego na badanie)</font></div><br>")};
    // The label is literal markup, and only the value is escaped.
    const auto row = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td width=\"20%\"><font size=1><b><i>") + label +
               QStringLiteral("</i></b></font></td><td width=\"80%\"><font size=1><b>") + e(value) +
               QStringLiteral("</b></font></td></tr>");
    };
    return {QStringLiteral("<table border=0 width=\"70%\">"), row(QStringLiteral("Jednostka:"), s.unitName),
            row(QStringLiteral("Adres:"), s.unitAddress), row(QStringLiteral("Miejscowość:"), s.unitTown),
            QStringLiteral("</table><br>")};
}

QStringList legalBasis()
{
    // The second line ends with "kieruję", and the person block that follows completes that
    // sentence.
    return {
        QStringLiteral("<div align=left><font size=3>Rozporządzenie Ministra Zdrowia z dnia 11 kwietnia 2022 "
                       "r. w sprawie przeprowadzania okresowych badań lekarskich strażaka ratownika "
                       "ochotniczej straży pożarnej<br>"),
        QStringLiteral("oraz badań lekarskich kandydata na strażaka ratownika ochotniczej straży pożarnej, "
                       "kieruję</font></div><br>")};
}

// The purpose of the examination; the third line indented by `indent` blanks.
QStringList purpose(int indent, bool closingBreak)
{
    // Default uses indent 4 and a closing break. Extended uses indent 7 and no break, because its
    // next line opens its own div.
    return {
        QStringLiteral("<div align=left><font size=3>na okresowe badania lekarskie, których celem jest "
                       "stwierdzenie zdolności osoby do bezpośredniego udziału w działaniach ratowniczych "
                       "polegających na walce z pożarami,<br>"),
        QStringLiteral("klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami przy pomocy "
                       "specjalistycznego sprzętu, w tym również sprzętu ochrony dróg oddechowych.<br>"),
        blanks(indent) +
            QStringLiteral("Dodatkowo celem okresowych badań lekarskich jest stwierdzenie zdolności osoby do "
                           "udziału w szkoleniach ratowniczych, zawodach sportowych, zawodach ") +
            QStringLiteral("sportowo-pożarniczych oraz ćwiczeniach ratowniczych.</font></div>") +
            (closingBreak ? QStringLiteral("<br>") : QString())};
}

QStringList signatures(const QString& rightCaption)
{
    // Two equal cells hold the place and date on the left and rightCaption on the right. The
    // caption is inserted unescaped, and the callers pass only literals.
    const QString cell = QStringLiteral("<td width=\"50%\" align=center><font size=1>");
    return {QStringLiteral("<table border=0 width=\"100%\">"),
            QStringLiteral("<tr>") + cell + DottedLine + QStringLiteral("</font></td>") + cell + DottedLine +
                QStringLiteral("</font></td></tr>"),
            QStringLiteral("<tr>") + cell + QStringLiteral("(miejscowość i data)</font></td>") + cell +
                rightCaption + QStringLiteral("</font></td></tr>"),
            QStringLiteral("</table>")};
}

QStringList membersDefault(const Person& p, const Sender& s)
{
    // The order is sender block, title, legal basis, a table of the person's data, purpose,
    // membership statement, then eleven breaks that leave room before the signature table.
    const bool f = p.female;
    QStringList body = senderBlock(s);
    body << QStringLiteral(
                "<div align=center><font size=4><b>Skierowanie na okresowe badania lekarskie członka "
                "Ochotniczej Straży Pożarnej<br>")
         << QStringLiteral("biorącego bezpośredni udział w działaniach ratowniczych</b></font></div>"
                           "<br><br><br><br>")
         << legalBasis() << QStringLiteral("<table border=0 align=center width=\"90%\">");
    const auto row = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td width=\"40%\"><font size=3>") + label +
               QStringLiteral("</font></td><td width=\"60%\"><b>") + value + QStringLiteral("</b></td></tr>");
    };
    // Each label takes its gendered form. names and residence escape internally, so they are
    // passed as they are. The father's name is declined first and escaped afterwards.
    body << row(f ? QStringLiteral("Panią:") : QStringLiteral("Pana:"), names(p))
         << row(f ? QStringLiteral("Urodzoną dnia: ") : QStringLiteral("Urodzonego dnia: "), e(p.birthDate))
         << row(f ? QStringLiteral("Córka: ") : QStringLiteral("Syn: "), e(fatherGenitive(p.fatherName)))
         << row(f ? QStringLiteral("Zamieszkała w: ") : QStringLiteral("Zamieszkały w: "), residence(p))
         << row(f ? QStringLiteral("Posiadająca numer PESEL: ") : QStringLiteral("Posiadający numer PESEL: "),
                e(p.pesel))
         << QStringLiteral("</table><br>");
    body << purpose(4, true);
    body << QStringLiteral("<br><div align=left><font size=3>") +
                (f ? QStringLiteral("Pani: ") : QStringLiteral("Pan: ")) + QStringLiteral("<b>") + names(p) +
                QStringLiteral("</b> jest członkiem <b>") + e(s.unitName) + QStringLiteral("</b><br>")
         << QStringLiteral("w której pełni funkcję: <b>") + e(p.function) +
                QStringLiteral("</b> i z powodu udziału w działaniach ratowniczych<br>")
         << exposure(f) + QStringLiteral("</font></div>") << QStringLiteral("<br>").repeated(11);
    body << signatures(QStringLiteral("(podpis i pieczęć)"));
    return body;
}

QStringList membersExtended(const Person& p, const Sender& s, const QDate& today)
{
    // The year of today appears both in the order reference and in the document number.
    const bool f = p.female;
    const QString year = QString::number(today.year());
    QStringList body{QStringLiteral("<br>")};
    // With loaded data, this header shows the account's name, town, address and code on the left,
    // and the attachment and order reference on the right, dated today in format::Date. Without
    // it, the same dotted seal field is used as in the default form.
    if (s.loaded) {
        const auto row = [](const QString& account, const QString& order) {
            return QStringLiteral("<tr><td width=\"50%\" align=left><font size=1><b>") + account +
                   QStringLiteral("</b></font></td><td width=\"50%\" align=right><font size=1><i>") + order +
                   QStringLiteral("</i></font></td></tr>");
        };
        body << QStringLiteral("<table border=0 width=\"100%\">")
             << row(e(s.accountName), QStringLiteral("Załącznik nr 1"))
             << row(e(s.accountTown), QStringLiteral("do zarządzenia Burmistrza"))
             << row(e(s.accountAddress), QStringLiteral("Nr. ZK. 0050..... ......") + year)
             << row(e(s.accountCode) + Nbsp + e(s.accountTown),
                    QStringLiteral("z dnia: ") + today.toString(format::Date))
             << QStringLiteral("</table><br><br>");
    } else {
        body << senderBlock(s);
    }
    body << QStringLiteral(
                "<div align=center><font size=4><b>Skierowanie na pierwsze * okresowe badania lekarskie "
                "członka Ochotniczej Straży Pożarnej<br>")
         << QStringLiteral("biorącego bezpośredni udział w działaniach ratowniczych<br>")
         << QStringLiteral("Nr ...... / ") + year + QStringLiteral("</b></font></div><br><br>")
         << legalBasis();
    // Each line of the person block is indented by the same three blanks.
    const QString indent = blanks(3);
    body << QStringLiteral("<div align=left><font size=3>")
         << indent + (f ? QStringLiteral("Panią: ") : QStringLiteral("Pana: ")) + QStringLiteral("<b>") +
                names(p) + QStringLiteral("</b><br>")
         << indent + (f ? QStringLiteral("córkę: ") : QStringLiteral("syna: ")) + QStringLiteral("<b>") +
                e(fatherGenitive(p.fatherName)) + QStringLiteral("</b>  ") +
                (f ? QStringLiteral("urodzoną dnia: ") : QStringLiteral("urodzonego dnia: ")) +
                QStringLiteral("<b>") + e(p.birthDate) + QStringLiteral("</b>") + blanks(2) +
                QStringLiteral("<b>") + e(p.birthPlace) + QStringLiteral("</b><br>")
         << indent + (f ? QStringLiteral("zamieszkałą w: ") : QStringLiteral("zamieszkałego w: ")) +
                QStringLiteral("<b>") + residence(p) + QStringLiteral("</b><br>")
         << indent +
                (f ? QStringLiteral("posiadającą numer PESEL: ")
                   : QStringLiteral("posiadający numer PESEL: ")) +
                QStringLiteral("<b>") + e(p.pesel) + QStringLiteral("</b><br>")
         << indent +
                QStringLiteral("(w przypadku osoby nie posiadającej numeru PESEL - nazwa i numer dokumentu "
                               "potwierdzającego torzsamość:<br><br>")
         << indent + DottedLine + QStringLiteral(" o numerze...............................)*</font></div>");
    body << purpose(7, false);
    body << QStringLiteral("<div align=left><font size=3>") +
                (f ? QStringLiteral("Pani: ") : QStringLiteral("Pan: ")) + QStringLiteral("<b>") + names(p) +
                QStringLiteral("</b> jest członkiem Ochtniczej Straży Pożarnej") + Nbsp +
                QStringLiteral("<b>") + e(s.unitName) + QStringLiteral("</b><br>")
         << QStringLiteral("<p>w której pełni funkcję: <b>") + e(p.function) +
                QStringLiteral(
                    "</b> * /zaświadczenie lekarskie medycyny pracy / orzeczenie lekarskie i "
                    "psychologiczne niezbędne do zezwolenia na pojazdy uprzywilejowane/ i z powodu "
                    "udziału w działaniach ratowniczych<br>")
         << exposure(f) + QStringLiteral("</p></font></div>") << QStringLiteral("<br>").repeated(5);
    body << signatures(QStringLiteral("(podpis i pieczęć burmistrza miasta i gminy)"));
    // The footnote explains the asterisks placed beside the alternatives in the title and in the
    // function sentence.
    body << QStringLiteral("<font size=2><i>* - niepotrzebne skreślić</i></font>");
    return body;
}

QStringList drivers(bool psychological, const Person& p, const Sender& s, const QDate& today)
{
    // The psychological flag chooses the title, the legal basis and the final wording. The person
    // block is the same for both kinds. The document ends with the unit's town and a dotted date,
    // and has no signature table.
    const bool f = p.female;
    QStringList body = senderBlock(s);
    body << QStringLiteral("<div align=center><br><br><font size=5><b>Skierowanie nr </b></font><font size=2>"
                           "....................../........../</font><font size=5><b>") +
                QString::number(today.year()) + QStringLiteral("</b></font></div><br>")
         << QStringLiteral("<div align=center><font size=4><b>") +
                (psychological
                     ? QStringLiteral("na badania psychologiczne członka ochotniczej straży pożarnej "
                                      "biorącego<br>")
                     : QStringLiteral("na badania lekarskie członka ochotniczej straży pożarnej "
                                      "biorącego<br>"))
         << QStringLiteral(
                "bezpośredni udział w działaniach ratowniczych - kierowcy pojazdu uprzywilejowanego."
                "</b></font></div><br><br><br><br>");
    // The psychological basis fits on one line, while the medical basis needs two list entries.
    if (psychological)
        body << QStringLiteral("<div align=left><font size=3>") + blanks(9) +
                    QStringLiteral("Na podstawie art. 75 ust. 1 pkt. 6 poz. 1212 z 2021 r. o kierujących "
                                   "pojazdami, kieruję:<br></font></div>");
    else
        body << QStringLiteral("<div align=left><font size=3>") + blanks(9) +
                    QStringLiteral("Na podstawie art. 75 ust. 1 pkt. 6 ustawy z dnia 5 stycznia 2011 r. o "
                                   "kierujących pojazdami<br>")
             << QStringLiteral("(t.j. Dz. U. z 2020 r. poz. 1517 z późn. zm.), kieruję:</font></div>");
    body << QStringLiteral("<div align=left><font size=3>") +
                (f ? QStringLiteral("Panią: ") : QStringLiteral("Pana: ")) + QStringLiteral("<b>") +
                names(p) + QStringLiteral("</b> ") +
                (f ? QStringLiteral("córkę: ") : QStringLiteral("syna: ")) + QStringLiteral("<b>") +
                e(fatherGenitive(p.fatherName)) + QStringLiteral("</b>") +
                (f ? QStringLiteral(" urodzoną dnia: ") : QStringLiteral(" urodzonego dnia: ")) +
                QStringLiteral("<b>") + e(p.birthDate) + QStringLiteral("</b>") + blanks(2) +
                QStringLiteral("<b>") + e(p.birthPlace) + QStringLiteral("</b><br>")
         << (f ? QStringLiteral("zamieszkałą w: ") : QStringLiteral("zamieszkałego w: ")) +
                QStringLiteral("<b>") + residence(p) + QStringLiteral("</b>") + Nbsp +
                QStringLiteral("<br>") +
                (f ? QStringLiteral("posiadającą numer PESEL: ")
                   : QStringLiteral("posiadający numer PESEL: ")) +
                QStringLiteral("<b>") + e(p.pesel) + QStringLiteral("</b> ") +
                (f ? QStringLiteral("będącą członkiem w: ") : QStringLiteral("będącym członkiem w: ")) +
                QStringLiteral("<b>") + e(s.unitName) + Nbsp + e(s.unitAddress) + QStringLiteral("</b>,<br>")
         << QStringLiteral("w której pełni funkcję <b>kierowcy pojazdu uprzywilejowanego</b>") + Nbsp +
                (psychological
                     ? QStringLiteral("na badania o braku przeciwwskazań<br>psychologicznych do "
                                      "kierowania pojazdem uprzywilejowanym.")
                     : QStringLiteral("na badania lekarskie o braku przeciwwskazań<br>zdrowotnych do "
                                      "kierowania pojazdem uprzywilejowanym.")) +
                QStringLiteral("</font></div>")
         << QStringLiteral("<font size=2>") + QStringLiteral("<br>").repeated(6) + QStringLiteral("<i>") +
                e(s.unitTown) + QStringLiteral(", .............................r.</i></font>");
    return body;
}

} // namespace

QString fileName(Template t)
{
    // Default and DriversMedical share "bad_lekarskie.htm". Their cases break out to the shared
    // return, which also covers any value outside the listed ones.
    switch (t) {
    case Template::Extended:
        return QStringLiteral("bad_lekarskie2.htm");
    case Template::DriversPsychological:
        return QStringLiteral("bad_psycholog.htm");
    case Template::Default:
    case Template::DriversMedical:
        break;
    }
    return QStringLiteral("bad_lekarskie.htm");
}

int typeOf(Template t)
{
    // Both member templates, Default and Extended, give MembersMedical.
    switch (t) {
    case Template::DriversPsychological:
        return DriversPsychological;
    case Template::DriversMedical:
        return DriversMedical;
    case Template::Default:
    case Template::Extended:
        break;
    }
    return MembersMedical;
}

bool female(int groupIndex)
{
    // Only indexes 1 and 3 count as female. Every other index, negative ones included, gives the
    // male forms.
    return groupIndex == 1 || groupIndex == 3;
}

QString fatherGenitive(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Blank or empty input gives "-", so the father's field is never left empty.
    if (trimmed.isEmpty())
        return QStringLiteral("-");
    // Every run of letters is a word of the name ("Jan Paweł", "Jan-Paweł"); the rest stays as typed.
    QString out;
    qsizetype i = 0;
    while (i < trimmed.size()) {
        // Characters that are not letters are copied unchanged, so "Jan-Paweł" becomes
        // "Jana-Pawła".
        if (!trimmed.at(i).isLetter()) {
            out += trimmed.at(i++);
            continue;
        }
        const qsizetype start = i;
        while (i < trimmed.size() && trimmed.at(i).isLetter())
            ++i;
        const QString word = trimmed.mid(start, i - start);
        // Single letters are left undeclined. This also guarantees that genitiveOfWord sees at
        // least two letters.
        if (word.size() < 2) { // an initial
            out += word;
            continue;
        }
        // The word is declined in lower case, and only a capital first letter is restored. "JAN"
        // becomes "jana" and then "Jana".
        QString declined = genitiveOfWord(word.toLower());
        if (word.front().isUpper())
            declined.front() = declined.front().toUpper();
        out += declined;
    }
    return out;
}

Sender senderOfState()
{
    const WorkingState& w = state();
    Sender s;
    // All fields are copied whatever the flag says. The builders check loaded to choose between
    // these values and the dotted seal field.
    s.loaded = w.Dane_jednostki == 1;
    s.unitName = w.nazwa;
    s.unitAddress = w.adres;
    s.unitTown = w.miasto;
    s.accountName = w.Nazwa_konta;
    s.accountTown = w.Miasto_konta;
    s.accountAddress = w.Adres_konta;
    s.accountCode = w.Kod_konta;
    return s;
}

Documents::HtmlDocument document(Template t, const Person& p, const Sender& s, const QDate& today)
{
    // The file name comes from fileName and the body from the builder for the template. A value
    // outside the switch leaves the body empty.
    Documents::HtmlDocument doc;
    doc.name = fileName(t);
    switch (t) {
    case Template::Default:
        doc.body = membersDefault(p, s);
        break;
    case Template::Extended:
        doc.body = membersExtended(p, s, today);
        break;
    case Template::DriversPsychological:
    case Template::DriversMedical:
        doc.body = drivers(t == Template::DriversPsychological, p, s, today);
        break;
    }
    return doc;
}

} // namespace referral
