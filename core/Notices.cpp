/*
 * Forwards messages and printing to the handlers that install puts in one function-local set. Each
 * call checks only its own handler, so a missing one falls back: messages go to qWarning, the
 * window answers 0 and printing returns false.
 */
#include "Notices.h"

#include <QtGlobal>

namespace notices {
namespace {

Handlers& installed()
{
    static Handlers h;
    return h;
}

} // namespace

int Okno_Komunikatu(const QString& caption, const QString& text, int kind, OpensOn opensOn)
{
    if (installed().window)
        return installed().window(caption, text, kind, opensOn);
    qWarning("%s: %s", qPrintable(caption), qPrintable(text));
    return 0;
}

void messageBox(Icon icon, const QString& caption, const QString& text)
{
    if (installed().box)
        installed().box(icon, caption, text);
    else
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
}

bool printDocument(const QString& path)
{
    return installed().print && installed().print(path);
}

void install(const Handlers& handlers)
{
    installed() = handlers;
}

} // namespace notices
