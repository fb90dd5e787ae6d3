#include "ImageList.h"

#include <QHash>
#include <QPixmap>

QIcon imageList(int index)
{
    // One icon per index for the whole program, so that every row with a picture shares it.
    static QHash<int, QIcon> loaded;
    auto it = loaded.constFind(index);
    if (it == loaded.constEnd()) {
        const QPixmap picture(QStringLiteral(":/imagelist/%1.png").arg(index));
        it = loaded.insert(index, picture.isNull() ? QIcon() : QIcon(picture));
    }
    return *it;
}
