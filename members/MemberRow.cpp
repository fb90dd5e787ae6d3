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

QString yearsSince(const QString& dateText)
{
    const QDate date = QDate::fromString(Konwertuj_date(dateText.trimmed()), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? Wiek_w_latach(QString(), date) : QString();
}

// A small figure: head and shoulders in the group's colour.
QIcon figure(const QColor& colour)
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

int pictureOf(const QString& group)
{
    const QString first = group.left(1).toUpper();
    return first == QLatin1String("M") || first == QLatin1String("C") ? MalePicture : FemalePicture;
}

QIcon pictureIcon(int number)
{
    static const QIcon male = figure(QColor(40, 90, 170));
    static const QIcon female = figure(QColor(190, 50, 110));
    return number == MalePicture ? male : female;
}

QStringList texts(const Czlonek& c)
{
    return {QString::number(c.id),
            Popraw_polskie_znaki(c.Nazwisko),
            Popraw_polskie_znaki(c.Imie),
            Popraw_polskie_znaki(c.Funkcja),
            c.Rodzaj,
            yearsSince(c.data_urodzenia),
            c.Data_rozpoczecia_sluzby,
            yearsSince(c.Data_rozpoczecia_sluzby),
            c.e_mail};
}

Qt::Alignment alignment(int column)
{
    switch (column) {
    case Age:
    case ServiceLength:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ServiceStart:
        return Qt::AlignCenter;
    default:
        return {};
    }
}

Item::Item(const QStringList& texts) : ListView::Item(QStringList())
{
    for (int column = 0; column < ColumnCount && column < texts.size(); ++column)
        m_texts[column] = texts.at(column);
}

QVariant Item::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column >= 0 && column < ColumnCount)
            return m_texts[column];
        break;
    case Qt::TextAlignmentRole:
        if (const Qt::Alignment a = alignment(column))
            return QVariant::fromValue(a);
        break;
    case Qt::ForegroundRole:
        if (m_red && column >= 0 && column < ColumnCount) {
            static const QBrush red(colours::Red);
            return red;
        }
        break;
    case Qt::UserRole:
        if (m_picture != 0 && column == Surname)
            return m_picture;
        break;
    case Qt::DecorationRole:
        if (m_picture != 0 && column == Surname)
            return pictureIcon(m_picture);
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
        if (m_texts[column] != text) {
            m_texts[column] = text;
            emitDataChanged();
        }
        return;
    }
    ListView::Item::setData(column, role, value);
}

void Item::setPicture(int number)
{
    if (m_picture != number) {
        m_picture = number;
        emitDataChanged();
    }
}

void Item::setRed(bool red)
{
    if (m_red != red) {
        m_red = red;
        emitDataChanged();
    }
}

void write(QTreeWidgetItem* item, const Czlonek& c)
{
    const QStringList cells = texts(c);
    for (int column = 0; column < ColumnCount; ++column)
        item->setText(column, cells.at(column));
    const int number = pictureOf(c.Grupa);
    if (auto* row = dynamic_cast<Item*>(item)) {
        row->setPicture(number);
        return;
    }
    for (int column : {Age, ServiceStart, ServiceLength})
        item->setTextAlignment(column, alignment(column));
    item->setData(Surname, Qt::UserRole, number);
    item->setIcon(Surname, pictureIcon(number));
}

ListView::Item* append(QTreeWidget* list, const Czlonek& c)
{
    auto* item = new Item(texts(c));
    item->setPicture(pictureOf(c.Grupa));
    list->addTopLevelItem(item);
    return item;
}

} // namespace MemberRow
