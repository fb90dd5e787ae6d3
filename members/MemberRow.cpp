#include "MemberRow.h"

#include "Colours.h"
#include "Helpers.h"

#include <QBrush>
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

Qt::Alignment alignment(int column)
{
    switch (column) {
    case Wiek:
    case Staz:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Poczatek_sluzby:
        return Qt::AlignCenter;
    default:
        return {};
    }
}

Item::Item(const QStringList& texts) : ListView::Item(QStringList())
{
    for (int column = 0; column < ColumnCount && column < texts.size(); ++column)
        m_teksty[column] = texts.at(column);
}

QVariant Item::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column >= 0 && column < ColumnCount)
            return m_teksty[column];
        break;
    case Qt::TextAlignmentRole:
        if (const Qt::Alignment a = alignment(column))
            return QVariant::fromValue(a);
        break;
    case Qt::ForegroundRole:
        if (m_czerwony && column >= 0 && column < ColumnCount) {
            static const QBrush red(kolory::Red);
            return red;
        }
        break;
    case Qt::UserRole:
        if (m_obraz != 0 && column == Nazwisko)
            return m_obraz;
        break;
    case Qt::DecorationRole:
        if (m_obraz != 0 && column == Nazwisko)
            return ikona(m_obraz);
        break;
    default:
        break;
    }
    return ListView::Item::data(column, role);
}

void Item::setData(int column, int role, const QVariant& value)
{
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < ColumnCount) {
        const QString text = value.toString();
        if (m_teksty[column] != text) {
            m_teksty[column] = text;
            emitDataChanged();
        }
        return;
    }
    ListView::Item::setData(column, role, value);
}

void Item::setObraz(int numer)
{
    if (m_obraz != numer) {
        m_obraz = numer;
        emitDataChanged();
    }
}

void Item::setCzerwony(bool czerwony)
{
    if (m_czerwony != czerwony) {
        m_czerwony = czerwony;
        emitDataChanged();
    }
}

void write(QTreeWidgetItem* item, const Czlonek& c)
{
    const QStringList cells = texts(c);
    for (int column = 0; column < ColumnCount; ++column)
        item->setText(column, cells.at(column));
    const int numer = obraz(c.Grupa);
    if (auto* row = dynamic_cast<Item*>(item)) {
        row->setObraz(numer);
        return;
    }
    for (int column : {Wiek, Poczatek_sluzby, Staz})
        item->setTextAlignment(column, alignment(column));
    item->setData(Nazwisko, Qt::UserRole, numer);
    item->setIcon(Nazwisko, ikona(numer));
}

ListView::Item* append(QTreeWidget* list, const Czlonek& c)
{
    auto* item = new Item(texts(c));
    item->setObraz(obraz(c.Grupa));
    list->addTopLevelItem(item);
    return item;
}

} // namespace MemberRow
