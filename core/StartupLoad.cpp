/*
 * Reads what the start-up needs before login: the local installation account id, an optional
 * HEAD_ID.dat override in the program folder, the hosted account row, a password and the
 * dictionary lists. It also builds the user-facing messages for an unreadable override and for an
 * account absent from the server. Each function runs its own query and returns plain values; none
 * keeps state between calls.
 */
#include "StartupLoad.h"

#include "Db.h"
#include "Format.h"
#include "Helpers.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace startup {

std::optional<QVariant> installationAccountId()
{
    // Only row 1 is read, so any other row is ignored.
    Sql q(db::local(), QStringLiteral("SELECT HEAD_ID FROM KSTV_Key WHERE id=1"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

std::optional<HeadIdFile> headIdOverride()
{
    // lstat() answers only whether something stands at the name. A missing file or folder along
    // the path means no override at all.
    const QByteArray path = QFile::encodeName(programPath(QStringLiteral("HEAD_ID.dat")));
    struct stat st
    {
    };
    HeadIdFile read;
    const auto unreadable = [&read](int error) {
        read.unreadable = QString::fromLocal8Bit(std::strerror(error));
        return read;
    };
    // A link to nothing passes lstat() and then fails open() with ENOENT, so it is reported as
    // unreadable rather than as absent.
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return unreadable(errno);
    }
    // Opened without waiting for the writer of a pipe, and looked at once open.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return unreadable(error);
    }
    // A directory or a pipe is refused here, before any read could block.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        read.unreadable = S_ISDIR(st.st_mode) ? QStringLiteral("to jest folder")
                                              : QStringLiteral("to nie jest zwykły plik");
        return read;
    }
    QFile f;
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.unreadable = f.errorString();
        return read;
    }
    QTextStream in(&f);
    // Read up to one character past the limit, which tells a line that goes on.
    const QString line = in.readLine(HeadIdLineLimit + 1);
    if (f.error() != QFileDevice::NoError) {
        read.unreadable = f.errorString();
        return read;
    }
    read.line = line.size() > HeadIdLineLimit ? line.left(HeadIdLineLimit).trimmed() + QStringLiteral("...")
                                              : line.trimmed();
    return read;
}

QString headIdUnreadableText(const QString& reason)
{
    return QStringLiteral("Nie można odczytać pliku HEAD_ID.dat w folderze programu (") + reason +
           QStringLiteral(").") + format::CRLF +
           QStringLiteral(
               "Sprawdź ten plik i prawa dostępu do niego; numer konta z tego pliku nie został użyty.");
}

QString accountNotOnServerText(const QString& headId, const QString& server)
{
    return QStringLiteral("Konto zarządcy nr ") + headId +
           QStringLiteral(", z którym pracuje ta instalacja, nie istnieje na serwerze bazy danych:") +
           format::CRLF + server + format::CRLF +
           QStringLiteral("Sprawdź grupę [Baza] w pliku KestrovDesk.ini, zanim zarejestrujesz nowe konto.");
}

Account loadAccount(const QString& headId)
{
    Account a;
    bool ok = false;
    // A non-numeric id returns the empty Account without asking the server.
    const int id = headId.trimmed().toInt(&ok);
    if (!ok)
        return a;
    Sql q(db::hosted(),
          QStringLiteral("SELECT ID, Nazwa, Adres, Kod, Miasto, e_mail, NIP, Wojewodztwo, Head_ID, "
                         "Data_hasla, Pisz_logi, Ekwiwalent_Godz FROM Jednostki_Head WHERE ID=:id"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return a;
    // The allowance is taken even from a row whose Nazwa is NULL, which still returns with found
    // false.
    if (!q.value(QStringLiteral("Ekwiwalent_Godz")).isNull())
        a.hourlyAllowance = q.value(QStringLiteral("Ekwiwalent_Godz")).toInt();
    if (q.value(QStringLiteral("Nazwa")).isNull())
        return a;
    a.found = true;
    a.id = q.value(QStringLiteral("ID")).toString();
    a.name = q.value(QStringLiteral("Nazwa")).toString();
    a.address = q.value(QStringLiteral("Adres")).toString();
    a.postalCode = q.value(QStringLiteral("Kod")).toString();
    a.town = q.value(QStringLiteral("Miasto")).toString();
    a.mail = q.value(QStringLiteral("e_mail")).toString();
    a.nip = q.value(QStringLiteral("NIP")).toString();
    a.province = q.value(QStringLiteral("Wojewodztwo")).toString();
    a.headId = q.value(QStringLiteral("Head_ID")).toString();
    a.passwordDate = q.value(QStringLiteral("Data_hasla")).toString();
    // Any non-zero value becomes 1.
    a.writeLog = q.value(QStringLiteral("Pisz_logi")).toInt() != 0 ? 1 : 0;
    return a;
}

QString hostedPassword(int id)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Haslo FROM Hasla WHERE id=:id"));
    return q.bind(QStringLiteral(":id"), id).scalar().toString().trimmed();
}

QStringList memberKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Rodzaj FROM Rodzaje_straz"));
    q.exec();
    QStringList kinds;
    // NULL kinds are skipped. The first occurrence keeps its place, so the order is that of the
    // server's rows.
    while (q.next()) {
        const QVariant v = q.value(0);
        if (v.isNull())
            continue;
        if (!kinds.contains(v.toString()))
            kinds.append(v.toString());
    }
    return kinds;
}

QStringList trainingKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwa FROM Szkolenia_Slowniki"));
    q.exec();
    QStringList kinds;
    // The text is repaired before it is trimmed, the reverse of actionKinds().
    while (q.next())
        kinds.append(Popraw_polskie_znaki(q.value(0).toString()).trimmed());
    return kinds;
}

QStringList actionKinds()
{
    // The server sorts the raw values, so after trimming and repair the list keeps that order, not
    // a sort of the repaired texts.
    Sql q(db::hosted(), QStringLiteral("SELECT Akcja FROM Akcje_slowniki ORDER BY Akcja"));
    q.exec();
    QStringList kinds;
    while (q.next()) {
        const QString k = Popraw_polskie_znaki(q.value(0).toString().trimmed());
        if (!kinds.contains(k))
            kinds.append(k);
    }
    return kinds;
}

QStringList dataYears(const QString& nip, const QString& currentYear)
{
    Sql q(db::hosted(), QStringLiteral("SELECT DISTINCT Rok FROM Akcje WHERE NIP_ID=:nip"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    // A row whose Rok is blank or unreadable names no year; "2021" and "2021 " are one year.
    const int current = currentYear.toInt();
    int firstYear = current;
    QSet<int> withActions;
    while (q.next()) {
        bool ok = false;
        const int year = q.value(0).toString().trimmed().toInt(&ok);
        if (ok && year > 0) {
            withActions.insert(year);
            firstYear = std::min(firstYear, year);
        }
    }
    // The trailing blank marks a year without actions (the data-years window draws it red); the year
    // itself is always the trimmed entry.
    QStringList years;
    // With current year "2024" and rows "2021", "2021 " and "2023", firstYear is 2021 and the list
    // is "2021", "2022 ", "2023", "2024". Years after the current one are never listed, and with
    // no usable rows only the current year is returned.
    for (int y = firstYear; y < current; ++y)
        years.append(withActions.contains(y) ? QString::number(y) : QString::number(y) + QLatin1Char(' '));
    if (!years.contains(currentYear))
        years.append(currentYear);
    return years;
}

} // namespace startup
