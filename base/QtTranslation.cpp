#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool translateQt()
{
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    // "qt" gathers the catalogues of Qt's modules (qtbase: widgets, dialogs, printing, SQL drivers).
    if (!qt->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    translator = qt;
    return true;
}
