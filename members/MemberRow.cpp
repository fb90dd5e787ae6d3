/*
 * Builds the cells and the look of one members-list row from a Czlonek, for both appending and
 * rewriting. texts produces the nine cells in Column order. lookOf takes the picture from the
 * group and the red mark from the age cell already computed, so the age rule sees exactly the text
 * shown.
 */
#include "MemberRow.h"

#include "Format.h"
#include "Helpers.h"
#include "ImageList.h"
#include "MemberList.h"

#include <QDate>

namespace MemberRow {
namespace {

QString yearsSince(const QString& dateText)
{
    // Serves both the birth date and the service start. An unreadable date gives an empty cell,
    // not an age.
    const QDate date = QDate::fromString(Konwertuj_date(dateText.trimmed()), format::Date);
    return date.isValid() ? Wiek_w_latach(QString(), date) : QString();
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
        // Every other column keeps the model's default alignment.
        return {};
    }
}

RowLook lookOf(const Czlonek& c, const QStringList& cells)
{
    return {pictureOf(c.Grupa), MemberList::ageIsRed(cells.at(Age))};
}

} // namespace

int pictureOf(const QString& group)
{
    // Every load asks once a row: the first letter is read without a new text.
    const QChar first = group.isEmpty() ? QChar() : group.front().toUpper();
    // For example, "mężczyzna" gives 'M' and "Chłopiec" gives 'C', both the male picture. An empty
    // group gives a null QChar and so the female picture.
    return first == u'M' || first == u'C' ? MalePicture : FemalePicture;
}

void setUp(ListModel* model)
{
    model->setHeaders({QStringLiteral("id"), QStringLiteral("Nazwisko"), QStringLiteral("Imię"),
                       QStringLiteral("Funkcja"), QStringLiteral("Rodzaj"), QStringLiteral("Wiek"),
                       QStringLiteral("Pocz. służby"), QStringLiteral("Staż"), QStringLiteral("e-mail")});
    for (int column : {Age, ServiceStart, ServiceLength})
        model->setAlignment(column, alignment(column));
    // The group picture goes into the surname column.
    model->setIconColumn(Surname, imageList);
    model->setIdColumn(Id);
}

QStringList texts(const Czlonek& c)
{
    // Names and function pass through Popraw_polskie_znaki; kind, dates and e-mail are shown as
    // stored.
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

int append(ListModel* model, const Czlonek& c)
{
    const QStringList cells = texts(c);
    return model->append(cells, lookOf(c, cells));
}

void write(ListModel* model, int row, const Czlonek& c)
{
    const QStringList cells = texts(c);
    model->setRow(row, cells, lookOf(c, cells));
}

} // namespace MemberRow
