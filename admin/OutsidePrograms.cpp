#include "OutsidePrograms.h"

#include "Dialogs.h"
#include "Format.h"
#include "Launcher.h"
#include "ProgramFolder.h"

#include <QFileInfo>
#include <QUrlQuery>

namespace outside {

namespace {

const QString Reinstall = QStringLiteral("Ponowna instalacja Kestrov powinna naprawić problem");

} // namespace

QString programFile(Program program)
{
    switch (program) {
    case Program::XmlGlance:
        return programPath(QStringLiteral("XmlGlance"));
    case Program::SystemInfo:
        return programPath(QStringLiteral("Hardscope"));
    case Program::Magnifier:
        return programPath(QStringLiteral("Lupa"));
    case Program::RemoteHelp:
        return programPath(QStringLiteral("TeamVieweret_pl"));
    }
    return {};
}

bool start(Program program)
{
    const QString file = programFile(program);
    // A file that is there but cannot run is as good as missing to the user.
    if (QFileInfo(file).isFile() && Launcher::start(file))
        return true;
    QString text;
    switch (program) {
    case Program::SystemInfo:
    case Program::Magnifier:
        // Programs of the Windows edition that the Linux program does not ship: no installation
        // brings them.
        text = QStringLiteral("Aplikacja \"%1\" nie jest dostępna w wersji Kestrov dla systemu Linux")
                   .arg(program == Program::SystemInfo ? QStringLiteral("System Info")
                                                       : QStringLiteral("Lupa")) +
               format::CRLF + QStringLiteral("Skorzystaj z takiego narzędzia swojego pulpitu");
        break;
    case Program::RemoteHelp:
        text = QStringLiteral("Twoja wersja instalacyjna nie posiada modułu Zdalna pomoc") + format::CRLF +
               Reinstall;
        break;
    case Program::XmlGlance:
        text = QStringLiteral("Nie mogę odszukać aplikacji na Twoim dysku") + format::CRLF + Reinstall;
        break;
    }
    Dialogs::Okno_Komunikatu(QStringLiteral("Brak aplikacji..."), text, 1);
    return false;
}

QUrl associationSite()
{
    return QUrl(QStringLiteral("https://www.zosprp.pl"));
}

QUrl programSite()
{
    return QUrl(QStringLiteral("https://kestrovdesk.pl"));
}

QUrl producerMail(const QString& unitName, const QString& headId)
{
    QString subject =
        QStringLiteral("Kestrov Vandel: ") + unitName + QStringLiteral(" [") + headId + QLatin1Char(']');
    // One line, fully encoded: nothing in the unit's name can add a header, a field or a recipient.
    subject.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QUrl url(QStringLiteral("mailto:pomoc@kestrovdesk.pl"));
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(subject.toUtf8().toPercentEncoding()),
                 QUrl::StrictMode);
    return url;
}

void mailProducer(const QString& unitName, const QString& headId)
{
    const QUrl url = producerMail(unitName, headId);
    if (Launcher::hasApplicationForScheme(url.scheme()) && Launcher::open(url))
        return;
    // Without a mail program the link would go nowhere, silently: the user gets what it would say.
    Dialogs::Okno_Komunikatu(
        QStringLiteral("Brak programu pocztowego..."),
        QStringLiteral("Nie znaleziono programu pocztowego, który otworzyłby wiadomość do producenta.") +
            format::CRLF + QStringLiteral("Adres: ") + url.path() + format::CRLF + QStringLiteral("Temat: ") +
            QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded) + format::CRLF +
            QStringLiteral("Numer konta zarządcy: ") + (headId.isEmpty() ? QStringLiteral("brak") : headId),
        1);
}

void open(const QUrl& url)
{
    Launcher::open(url);
}

} // namespace outside
