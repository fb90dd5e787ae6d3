// Imprimo: previews or prints one HTML document of KestrovDesk, or saves it as PDF.

#include "ImprimoCore.h"
#include "Paper.h"
#include "ProgramPath.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char usage[] = "Użycie: Imprimo DOKUMENT [0|1] [TAK|NIE] [--pdf PLIK.pdf] [--remove-after-load]\n"
                     "  0 - podgląd wydruku (domyślnie), 1 - wydruk na drukarce domyślnej\n"
                     "      (bez drukarki domyślnej dokument otwiera się w podglądzie wydruku)\n"
                     "  TAK, NIE - przyjmowane bez zmian w wydruku: strona jest pionowa, a pozioma\n"
                     "      tylko dla dokumentu szerszego niż strona pionowa\n"
                     "  --pdf PLIK.pdf - zapis do pliku PDF bez otwierania okna\n"
                     "  --remove-after-load - usunięcie wczytanego dokumentu z folderu tmp_obj programu";

const char previewInstead[] = "Imprimo: brak drukarki domyślnej, dokument otwarto w podglądzie wydruku.";

bool wantsPdf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0)
            return true;
    }
    return false;
}

void toStderr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Started from the main program nobody reads stderr, so a window shows the message as well;
// without a screen there is nobody to close it.
bool canShowWindows(const imprimo::Request& request)
{
    const QString platform = QGuiApplication::platformName();
    return request.pdfPath.isEmpty() && platform != u"offscreen" && platform != u"minimal";
}

int fail(const imprimo::Request& request, const QString& message, int exitCode)
{
    toStderr(message);
    if (canShowWindows(request))
        QMessageBox::critical(nullptr, QStringLiteral("Imprimo"), message);
    return exitCode;
}

// A print that went to the printer without a preview is told, or the user would not know it went.
void told(const imprimo::Request& request, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (canShowWindows(request))
        QMessageBox::information(nullptr, QStringLiteral("Komunikat..."), text);
}

} // namespace

int main(int argc, char* argv[])
{
    // A file size limit then fails the write, which is reported and cleaned up, instead of ending the
    // program half way through the file.
    std::signal(SIGXFSZ, SIG_IGN);

    // Saving a PDF opens no window, so it must not depend on a display being there.
    if (wantsPdf(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    imprimo::setUpApplication();

    const imprimo::Request request = imprimo::parseArguments(QApplication::arguments().mid(1));
    if (!request.error.isEmpty())
        return fail(request, request.error + u'\n' + QString::fromUtf8(usage), 2);
    for (const QString& code : request.ignored)
        toStderr(QStringLiteral("Imprimo: pominięto nieznany parametr: ") + code);

    imprimo::Document doc;
    QString error;
    imprimo::FileIdentity read;
    if (!imprimo::loadDocument(doc, request.document, &error, &read))
        return fail(request, error, 1);
    if (request.removeAfterLoad &&
        !imprimo::removeLoadedDocument(request.document, read, programPath(QStringLiteral("tmp_obj")),
                                       &error))
        toStderr(QStringLiteral("Imprimo: ") + error);

    imprimo::Paper paper(doc);
    const bool landscape = paper.needsLandscape();
    switch (imprimo::outputFor(request, [] { return !QPrinterInfo::defaultPrinter().isNull(); })) {
    case imprimo::Output::Pdf:
        if (!imprimo::printToPdf(paper, request.pdfPath, landscape, &error))
            return fail(request, error, 1);
        return 0;
    case imprimo::Output::Printer:
        if (!imprimo::printNow(paper, landscape, &error,
                               [&request](const QString& text) { told(request, text); }))
            return fail(request, error, 1);
        return 0;
    case imprimo::Output::Preview:
        break;
    }

    imprimo::Preview preview(paper, landscape);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        preview.dialog().resize(available.width() * 3 / 4, available.height() * 9 / 10);
    }
    if (request.mode == imprimo::Mode::Print) {
        // Said once the windows are up (the progress window while the pages are laid out, then the
        // preview), for whoever started the program from a terminal.
        QTimer::singleShot(0, &preview.dialog(), [] { toStderr(QString::fromUtf8(previewInstead)); });
    }
    // Ended from the progress window's "Anuluj" too: the user's choice, not a failure.
    preview.dialog().exec();
    return 0;
}
