#include "MemberList.h"

#include "Colours.h"
#include "Helpers.h"
#include "ListView.h"
#include "MemberDateRepair.h"
#include "MemberRow.h"
#include "WorkingState.h"

#include <QSqlError>
#include <QThread>
#include <QTreeWidgetItem>

FiltrCzlonkow FiltrCzlonkow::wedlugNazwiska(const QString& poczatek)
{
    FiltrCzlonkow f;
    f.rodzaj = Rodzaj::Nazwisko;
    f.nazwisko = poczatek;
    return f;
}

FiltrCzlonkow FiltrCzlonkow::wedlugDat(const QDate& od, const QDate& doDnia)
{
    FiltrCzlonkow f;
    f.rodzaj = Rodzaj::DatySluzby;
    f.od = od;
    f.doDnia = doDnia;
    return f;
}

FiltrCzlonkow FiltrCzlonkow::wedlugRodzaju(const QString& rodzaj)
{
    FiltrCzlonkow f;
    f.rodzaj = Rodzaj::RodzajCzlonka;
    f.rodzajCzlonka = rodzaj;
    return f;
}

FiltrCzlonkow FiltrCzlonkow::wedlugGrupy(const QString& grupa)
{
    FiltrCzlonkow f;
    f.rodzaj = Rodzaj::Grupa;
    f.grupa = grupa;
    return f;
}

FiltrCzlonkow FiltrCzlonkow::wedlugLitery(const QString& litera)
{
    FiltrCzlonkow f;
    f.rodzaj = Rodzaj::Litera;
    f.litera = litera;
    return f;
}

namespace MemberList {
namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

const QString Head = QStringLiteral("SELECT id,Nazwisko,Imie,e_mail,Funkcja,Rodzaj,data_urodzenia,"
                                    "Data_rozpoczecia_sluzby,Grupa,Miasto,ch_funkcja,Prawo_jazdy "
                                    "FROM Czlonkowie WHERE NIP_ID=:nip");
const QString BySurname = QStringLiteral(" ORDER BY Nazwisko");
const QString BySurnameAndName = QStringLiteral(" ORDER BY Nazwisko,Imie");
const QString SurnameLike = QStringLiteral(" AND Nazwisko LIKE :nazwisko ESCAPE '\\\\'");

// The sub-records that go with the member, deleted before him.
const char* const SubRecordTables[] = {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia",
                                       "Czlonek_Wyposazenie"};

// Deadlock (also a cluster's certification conflict) or lock wait timeout.
bool worthRetrying(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("1213") || code == QLatin1String("1205");
}

struct Failure
{
    QSqlError error;
};

void run(QSqlDatabase database, const QString& statement, const QString& nip, int id)
{
    QSqlQuery q(database);
    if (!q.prepare(statement))
        throw Failure{q.lastError()};
    q.bindValue(QStringLiteral(":nip"), nip);
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        throw Failure{q.lastError()};
}

// Number of a digit run of `text` from `from` to `to` (exclusive), or -1.
int digits(const QString& text, qsizetype from, qsizetype to)
{
    if (from >= to)
        return -1;
    int n = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// A date in the stored form "yyyy-MM-dd", read without the cost of a format parser or of QDate
// (whose day, month and year are computed again on every call).
struct Ymd
{
    int y = 0, m = 0, d = 0;
    bool ok() const { return y > 0; }
};

bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

Ymd storedForm(const QString& text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    const int y = digits(text, 0, 4), m = digits(text, 5, 7), d = digits(text, 8, 10);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leapYear(y) ? 1 : 0))
        return {};
    return {y, m, d};
}

} // namespace

Sql Zapytanie::przygotuj(QSqlDatabase database) const
{
    Sql q(database, sql);
    for (const auto& [placeholder, value] : wartosci)
        q.bind(placeholder, value);
    return q;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Zapytanie zapytanie(const QString& nip, const FiltrCzlonkow& filtr)
{
    using R = FiltrCzlonkow::Rodzaj;
    Zapytanie z;
    z.wartosci.append({QStringLiteral(":nip"), nip});
    switch (filtr.rodzaj) {
    case R::Wszyscy:
        z.sql = Head + BySurname;
        break;
    case R::Nazwisko:
        z.sql = Head + SurnameLike + BySurname;
        z.wartosci.append({QStringLiteral(":nazwisko"), escapeLike(filtr.nazwisko) + QLatin1Char('%')});
        break;
    case R::DatySluzby:
        if (filtr.od == filtr.doDnia) {
            z.sql = Head + QStringLiteral(" AND Data_rozpoczecia_sluzby=:od") + BySurname;
        } else {
            z.sql = Head + QStringLiteral(" AND Data_rozpoczecia_sluzby BETWEEN :od AND :do") + BySurname;
            z.wartosci.append({QStringLiteral(":do"), filtr.doDnia.toString(DateFormat)});
        }
        z.wartosci.append({QStringLiteral(":od"), filtr.od.toString(DateFormat)});
        break;
    case R::RodzajCzlonka:
        z.sql = Head + QStringLiteral(" AND Rodzaj=:rodzaj") + BySurname;
        z.wartosci.append({QStringLiteral(":rodzaj"), filtr.rodzajCzlonka});
        break;
    case R::Grupa:
        z.sql = Head + QStringLiteral(" AND Grupa=:grupa") + BySurname;
        z.wartosci.append({QStringLiteral(":grupa"), filtr.grupa});
        break;
    case R::Litera:
        if (filtr.litera.isEmpty()) {
            z.sql = Head + BySurnameAndName;
        } else {
            z.sql = Head + SurnameLike + BySurnameAndName;
            z.wartosci.append({QStringLiteral(":nazwisko"), escapeLike(filtr.litera) + QLatin1Char('%')});
        }
        break;
    }
    return z;
}

void usunCzlonka(QSqlDatabase database, const QString& nip, int id)
{
    for (int attempt = 1;; ++attempt) {
        try {
            DbTransaction tx(database);
            for (const char* table : SubRecordTables)
                run(database,
                    QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id_czlonek=:id"),
                    nip, id);
            run(database, QStringLiteral("DELETE FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"), nip, id);
            tx.commit();
            return;
        } catch (const Failure& f) {
            if (attempt >= 3 || !worthRetrying(f.error))
                throw DbError(f.error.text());
        } catch (const DbError&) {
            if (attempt >= 3 || !worthRetrying(database.lastError()))
                throw;
        }
        QThread::msleep(20 * attempt);
    }
}

QUrl adresMailto(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

bool bledna(const QString& stored)
{
    if (stored.isEmpty() || storedForm(stored).ok())
        return false;
    return memberdates::bledna(stored);
}

bool czerwonyWiek(const QString& ageCell)
{
    const qsizetype blank = ageCell.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    bool ok = false;
    const int years = ageCell.left(blank).trimmed().toInt(&ok);
    return ok && (years < 18 || years > 65);
}

void kolorujWiersz(QTreeWidgetItem* item)
{
    const bool czerwony = czerwonyWiek(item->text(MemberRow::Wiek));
    if (auto* row = dynamic_cast<MemberRow::Item*>(item)) {
        row->setCzerwony(czerwony);
        return;
    }
    for (int c = 0; c < MemberRow::ColumnCount; ++c) {
        if (czerwony)
            item->setForeground(c, kolory::Red);
        else
            item->setData(c, Qt::ForegroundRole, QVariant());
    }
}

Wiersze::Wiersze(const QString& serverDate, int currentYear)
    : m_serverDate(serverDate), m_server(QDate::fromString(serverDate.trimmed(), DateFormat)),
      m_month(m_server.month()), m_day(m_server.day()), m_year(currentYear)
{
}

Wiersze::Wiersze() : Wiersze(state().Data_serwera, QDate::currentDate().year()) {}

const Wiersze::Wiek& Wiersze::wiek(const QString& stored)
{
    const Ymd date = storedForm(stored);
    if (!date.ok()) {
        // Other forms of a date go the long way, as the member editor reads them.
        auto it = m_inne.constFind(stored);
        if (it == m_inne.constEnd()) {
            const QDate other = QDate::fromString(Konwertuj_date(stored.trimmed()), DateFormat);
            Wiek w;
            if (other.isValid())
                w.tekst = Wiek_w_latach(QString(), other, m_serverDate, m_year);
            w.czerwony = czerwonyWiek(w.tekst);
            it = m_inne.insert(stored, w);
        }
        return *it;
    }
    if (!m_server.isValid())
        return m_pusty;
    // The age depends only on the year and on whether that day of the year has come, so one
    // computation serves every date that shares both.
    const bool before = (m_month == date.m && m_day < date.d) || m_month < date.m;
    const int key = date.y * 2 + (before ? 1 : 0);
    auto it = m_wieki.constFind(key);
    if (it == m_wieki.constEnd()) {
        Wiek w;
        w.tekst = Wiek_w_latach(QString(), QDate(date.y, date.m, date.d), m_serverDate, m_year);
        w.czerwony = czerwonyWiek(w.tekst);
        it = m_wieki.insert(key, w);
    }
    return *it;
}

const QString& Wiersze::poprawione(const QString& text)
{
    auto it = m_poprawione.constFind(text);
    if (it == m_poprawione.constEnd())
        it = m_poprawione.insert(text, Popraw_polskie_znaki(text));
    return *it;
}

QTreeWidgetItem* Wiersze::wiersz(const Czlonek& c)
{
    const Wiek& wiekCzlonka = wiek(c.data_urodzenia);
    auto* item = new MemberRow::Item;
    item->setTekst(MemberRow::Id, QString::number(c.id));
    item->setTekst(MemberRow::Nazwisko, poprawione(c.Nazwisko));
    item->setTekst(MemberRow::Imie, poprawione(c.Imie));
    item->setTekst(MemberRow::Funkcja, poprawione(c.Funkcja));
    item->setTekst(MemberRow::Rodzaj, c.Rodzaj);
    item->setTekst(MemberRow::Wiek, wiekCzlonka.tekst);
    item->setTekst(MemberRow::Poczatek_sluzby, c.Data_rozpoczecia_sluzby);
    item->setTekst(MemberRow::Staz, wiek(c.Data_rozpoczecia_sluzby).tekst);
    item->setTekst(MemberRow::Email, c.e_mail);
    // The alignments come with the row's class; the picture and the colour are one number and
    // one flag of the row, so they stay with it when the list is sorted.
    item->setObraz(MemberRow::obraz(c.Grupa));
    item->setCzerwony(wiekCzlonka.czerwony);
    return item;
}

Wczytywanie::Wczytywanie(QList<QTreeWidgetItem*>& wiersze, QStringList& dowodcy, QStringList& kierowcy,
                         QStringList& miasta)
    : m_wynik(wiersze), m_dowodcy(dowodcy), m_kierowcy(kierowcy), m_miasta(miasta)
{
    m_dowodcy.clear();
    m_kierowcy.clear();
    for (const QString& m : std::as_const(m_miasta))
        m_miastaMale.insert(m.toLower());
}

void Wczytywanie::dodaj(const Sql& q)
{
    m_c.id = q.value(K_id).toInt();
    m_c.Nazwisko = q.value(K_Nazwisko).toString();
    m_c.Imie = q.value(K_Imie).toString();
    m_c.e_mail = q.value(K_e_mail).toString();
    m_c.Funkcja = q.value(K_Funkcja).toString();
    m_c.Rodzaj = q.value(K_Rodzaj).toString();
    m_c.data_urodzenia = q.value(K_data_urodzenia).toString();
    m_c.Data_rozpoczecia_sluzby = q.value(K_Data_rozpoczecia_sluzby).toString();
    m_c.Grupa = q.value(K_Grupa).toString();
    m_wynik.append(m_wiersze.wiersz(m_c));

    const QVariant funkcja = q.value(K_ch_funkcja);
    if (!funkcja.isNull() && funkcja.toInt() != 0)
        dopisz(m_dowodcy, m_dowodcyZnani);
    const QVariant prawoJazdy = q.value(K_Prawo_jazdy);
    if (!prawoJazdy.isNull() && !prawoJazdy.toString().trimmed().isEmpty())
        dopisz(m_kierowcy, m_kierowcyZnani);

    // Towns repeat from row to row: each stored text is looked at once.
    const QString zapisane = q.value(K_Miasto).toString();
    if (!m_miastaWidziane.contains(zapisane)) {
        m_miastaWidziane.insert(zapisane);
        const QString miasto = zapisane.trimmed();
        if (!miasto.isEmpty() && !m_miastaMale.contains(miasto.toLower())) {
            m_miastaMale.insert(miasto.toLower());
            m_miasta.append(miasto);
        }
    }

    if (!m_bladDaty.jest()) {
        for (const QString* data : {&m_c.data_urodzenia, &m_c.Data_rozpoczecia_sluzby}) {
            if (bledna(*data)) {
                m_bladDaty = {m_c.id, nazwa(), memberdates::opisBledu(*data)};
                break;
            }
        }
    }
}

QString Wczytywanie::nazwa() const
{
    return m_c.Nazwisko + QLatin1Char(' ') + m_c.Imie;
}

void Wczytywanie::dopisz(QStringList& lista, QSet<QString>& znane)
{
    // The set holds each name as met and in small letters: a name met before needs no
    // lower-casing.
    const QString n = nazwa();
    if (znane.contains(n))
        return;
    const QString klucz = n.toLower();
    const bool nowe = !znane.contains(klucz);
    znane.insert(n);
    znane.insert(klucz);
    if (nowe)
        lista.append(n);
}

} // namespace MemberList
