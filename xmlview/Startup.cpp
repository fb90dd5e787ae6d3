/*
 * Gives the application its name, then calls translateQt() for Qt's own texts.
 */
#include "Startup.h"

#include "QtTranslation.h"

#include <QCoreApplication>

namespace xmlview {

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("XmlGlance"));
    translateQt();
}

} // namespace xmlview
