#include "MemberRow.h"

#include "Helpers.h"

#include <QDate>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace MemberRow {
namespace {

QString lata(const QString& dateText)
{
    const QDate date = QDate::fromString(Konwertuj_date(dateText.trimmed()), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? Wiek_w_latach(QString(), date) : QString();
}

// A small figure: head and shoulders in the group's colour.
QIcon figura(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3, 3);
    return QIcon(pixmap);
}

} // namespace

int obraz(const QString& grupa)
{
    const QString first = grupa.left(1).toUpper();
    return first == QLatin1String("M") || first == QLatin1String("C") ? ObrazMeski : ObrazZenski;
}

QIcon ikona(int numer)
{
    static const QIcon meski = figura(QColor(40, 90, 170));
    static const QIcon zenski = figura(QColor(190, 50, 110));
    return numer == ObrazMeski ? meski : zenski;
}

QStringList texts(const Czlonek& c)
{
    return {QString::number(c.id),
            Popraw_polskie_znaki(c.Nazwisko),
            Popraw_polskie_znaki(c.Imie),
            Popraw_polskie_znaki(c.Funkcja),
            c.Rodzaj,
            lata(c.data_urodzenia),
            c.Data_rozpoczecia_sluzby,
            lata(c.Data_rozpoczecia_sluzby),
            c.e_mail};
}

void write(QTreeWidgetItem* item, const Czlonek& c)
{
    const QStringList cells = texts(c);
    for (int column = 0; column < ColumnCount; ++column)
        item->setText(column, cells.at(column));
    item->setTextAlignment(Wiek, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(Poczatek_sluzby, Qt::AlignCenter);
    item->setTextAlignment(Staz, Qt::AlignRight | Qt::AlignVCenter);
    const int numer = obraz(c.Grupa);
    item->setData(Nazwisko, Qt::UserRole, numer);
    item->setIcon(Nazwisko, ikona(numer));
}

ListView::Item* append(QTreeWidget* list, const Czlonek& c)
{
    ListView::Item* item = ListView::addRow(list, texts(c));
    write(item, c);
    return item;
}

} // namespace MemberRow
