/*
 * Builds what the element picker shows and binds, with no window involved. The free functions
 * cover several things: they map the caller's mode code, build the statement that skips given ids,
 * and give the headers, widths, type texts and counter text. AgeMarks computes each member's
 * "T"/"N" age mark and caches results by birth year. PickerModel keeps every row read in m_all,
 * and m_shown lists, in display order, the m_all indexes the view sees. Filter and sort rewrite
 * only m_shown, and each view row reaches its data through it. setMode resets the rows and decides
 * the column layout that load then fills, so the mode must be set before load.
 */
#include "Picker.h"

#include "Encoding.h"
#include "Format.h"
#include "Helpers.h"
#include "ListView.h"
#include "MemberList.h"

#include <QBrush>
#include <QFont>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace picker {
namespace {

// The digits of text[from, to) as a number, or -1.
int digits(const QString& text, int from, int to)
{
    // Builds the value digit by digit and returns -1 on the first non-digit. An empty range gives
    // 0, and "07" gives 7.
    int n = 0;
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace

// Matching is exact and case-sensitive, so "u", " U" or an empty code give nullopt.
std::optional<Mode> modeOf(const QString& code)
{
    if (code == QLatin1String("U"))
        return Mode::ActionMembers;
    if (code == QLatin1String("S"))
        return Mode::Equipment;
    if (code == QLatin1String("U2"))
        return Mode::Competitors;
    return std::nullopt;
}

QStringList headers(Mode mode)
{
    // The member list has seven entries, one per column from Tick to AgeMark. columnCount is taken
    // from this list, so the age mark becomes a real column.
    if (offersMembers(mode))
        return {QString(),
                QStringLiteral("ID czł"),
                QStringLiteral("Nazwisko Imię"),
                QStringLiteral("Urodzony"),
                QStringLiteral("Funkcja"),
                QStringLiteral("Imię ojca"),
                QStringLiteral("Old")};
    // The equipment list has six entries and stops at Fifth, so the AgeMark cell is never a column
    // in this mode.
    return {QString(),
            QString(),
            QStringLiteral("Nazwa"),
            QStringLiteral("Typ"),
            QStringLiteral("Model"),
            QStringLiteral("Nr rejestracyjny")};
}

QList<int> widths(Mode mode)
{
    // The id columns are one pixel wide, that is, not to be seen.
    if (offersMembers(mode))
        return {20, 0, 180, 100, 230, 0, 0};
    // There is one width per header of the same mode. In both modes the Id column is 0, and for
    // members the father's name and age mark columns are 0 too.
    return {20, 0, 180, 120, 100, 100};
}

Statement statement(Mode mode, const QString& nip, const QList<int>& excluded)
{
    // The unit's nip is always bound as :nip. Each excluded id gets its own placeholder, so
    // excluded {7, 9} appends " AND id NOT IN (:x0,:x1)" and binds 7 and 9. An empty list adds no
    // clause, because an empty IN list is not valid SQL.
    Statement s;
    s.sql = offersMembers(mode)
                ? QStringLiteral("SELECT id,Nazwisko,Imie,Data_urodzenia,Funkcja,Imie_ojca FROM Czlonkowie "
                                 "WHERE NIP_ID=:nip")
                : QStringLiteral("SELECT id,Nazwa,Model,Typ,Nr_rejestracyjny FROM Sprzety WHERE NIP_ID=:nip");
    s.values.append({QStringLiteral(":nip"), nip});
    if (!excluded.isEmpty()) {
        QStringList placeholders;
        placeholders.reserve(excluded.size());
        for (int i = 0; i < excluded.size(); ++i) {
            const QString name = QStringLiteral(":x") + QString::number(i);
            placeholders.append(name);
            s.values.append({name, excluded.at(i)});
        }
        s.sql += QStringLiteral(" AND id NOT IN (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Only members are ordered, by surname and then first name. Equipment comes in whatever order
    // the database returns.
    if (offersMembers(mode))
        s.sql += QStringLiteral(" ORDER BY Nazwisko,Imie");
    return s;
}

QString typeText(int typ)
{
    switch (typ) {
    case 0:
        return QStringLiteral("Samochód");
    case 1:
        return QStringLiteral("Sprzęt motorowy");
    default:
        return QStringLiteral("Inny sprzęt");
    }
}

bool jumpsToName(QChar c)
{
    return encoding::inWindows1250Range(c, 65, 191);
}

QString counterText(Mode mode, int rows, int ticked)
{
    return (offersMembers(mode) ? QStringLiteral("Członków: [") : QStringLiteral("Sprzętów: [")) +
           QString::number(rows) + QStringLiteral("] / Zaznaczonych: [") + QString::number(ticked) +
           QLatin1Char(']');
}

// The server date is parsed once from trimmed text. The raw text is kept as well, because
// Wiek_w_latach takes the text. If parsing fails, every birth date goes through the other-forms
// path.
AgeMarks::AgeMarks(const QString& serverDate, int currentYear)
    : m_serverDate(serverDate), m_server(QDate::fromString(serverDate.trimmed(), format::Date)),
      m_year(currentYear)
{
}

QString AgeMarks::mark(const QString& stored)
{
    // old asks MemberList::ageIsRed about the age that Wiek_w_latach computes, and the two caches
    // call it only on a miss.
    const auto old = [this](const QDate& birth) {
        return MemberList::ageIsRed(Wiek_w_latach(QString(), birth, m_serverDate, m_year));
    };
    bool isOld = false;
    // The year is read only for the exact form yyyy-mm-dd. y > 0 rules out both -1, for a bad
    // form, and the year 0. Month and day are read only after that, and QDate::isValid rejects
    // month 13 or a 30 February.
    const int y = stored.size() == 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-')
                      ? digits(stored, 0, 4)
                      : -1;
    const int m = y > 0 ? digits(stored, 5, 7) : -1;
    const int d = y > 0 ? digits(stored, 8, 10) : -1;
    if (y > 0 && QDate::isValid(y, m, d) && m_server.isValid()) {
        // The age depends only on the year and on whether that day of the year has come.
        const bool before = m_server.month() < m || (m_server.month() == m && m_server.day() < d);
        // Birth year 1980 gives key 3961 while the birthday is still ahead and 3960 once it has
        // passed. Every member in one key has the same full-year age, so the first date computed
        // stands for all of them.
        const int key = y * 2 + (before ? 1 : 0);
        auto it = m_byYear.constFind(key);
        if (it == m_byYear.constEnd())
            it = m_byYear.insert(key, old(QDate(y, m, d)));
        isOld = *it;
    } else if (!stored.trimmed().isEmpty()) {
        auto it = m_otherForms.constFind(stored);
        if (it == m_otherForms.constEnd()) {
            const QDate birth = QDate::fromString(Konwertuj_date(stored.trimmed()), format::Date);
            it = m_otherForms.insert(stored, birth.isValid() && old(birth));
        }
        isOld = *it;
    }
    return isOld ? QStringLiteral("T") : QStringLiteral("N");
}

} // namespace picker

using namespace picker;

PickerModel::PickerModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Calling setMode here means headers exist before any view asks for columnCount.
    setMode(Mode::Competitors);
}

void PickerModel::setMode(Mode mode)
{
    beginResetModel();
    m_mode = mode;
    m_headers = headers(mode);
    m_all.clear();
    m_shown.clear();
    m_filterTexts.clear();
    // These three texts are exactly what typeText puts in the EquipmentType cell, so filter's
    // exact comparison matches them. For members the list stays empty until load.
    if (!offersMembers(mode))
        m_filterTexts = {typeText(0), typeText(1), typeText(2)};
    endResetModel();
}

void PickerModel::load(Sql& q, AgeMarks& ages)
{
    beginResetModel();
    m_all.clear();
    m_shown.clear();
    const bool members = offersMembers(m_mode);
    QSet<QString> functions;
    // Member functions are collected again for each load. The equipment texts set by setMode are
    // left as they are.
    if (members)
        m_filterTexts.clear();
    // beginResetModel must be paired with endResetModel even when exec or next throws. For that
    // reason finish runs on both paths, and the rows read so far are made visible as identity
    // order 0..n-1 before the rethrow.
    const auto finish = [this] {
        m_shown.resize(m_all.size());
        std::iota(m_shown.begin(), m_shown.end(), 0);
        endResetModel();
    };
    try {
        q.exec();
        // QSqlQuery::size gives -1 when the driver cannot report a count, hence the guard before
        // reserve.
        if (q.query().size() > 0)
            m_all.reserve(q.query().size());
        while (q.next()) {
            Row r;
            r.cells[Id] = q.value(0).toString();
            if (members) {
                r.cells[Name] = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
                r.cells[MemberBirthDate] = q.value(3).toString();
                r.cells[MemberFunction] = q.value(4).toString();
                r.cells[Fifth] = q.value(5).toString();
                // r.old caches the mark so that ForegroundRole does not compare strings on every
                // paint.
                r.cells[AgeMark] = ages.mark(r.cells[MemberBirthDate]);
                r.old = r.cells[AgeMark] == QLatin1String("T");
                // The set removes duplicates while m_filterTexts keeps the order of first
                // appearance. An empty function also becomes a filter text.
                if (!functions.contains(r.cells[MemberFunction])) {
                    functions.insert(r.cells[MemberFunction]);
                    m_filterTexts.append(r.cells[MemberFunction]);
                }
            } else {
                // The equipment SELECT lists id, Nazwa, Model, Typ, Nr_rejestracyjny. So value(3)
                // is the type, shown in Third, value(2) the model in Fourth, and value(4) the
                // registration number in Fifth.
                r.cells[Name] = q.value(1).toString();
                r.cells[EquipmentType] = typeText(q.value(3).toInt());
                r.cells[Fourth] = q.value(2).toString();
                r.cells[Fifth] = q.value(4).toString();
            }
            m_all.append(std::move(r));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void PickerModel::filter(const QString& text)
{
    beginResetModel();
    // Every tick in m_all is cleared, not only the shown ones, so rows hidden by the filter cannot
    // carry ticks into a later view.
    for (Row& r : m_all)
        r.ticked = false;
    m_shown.clear();
    const int column = offersMembers(m_mode) ? MemberFunction : EquipmentType;
    for (int i = 0; i < m_all.size(); ++i) {
        // Matching is exact text equality on the function column, or the type column for
        // equipment.
        if (text == AllRows || m_all.at(i).cells.at(column) == text)
            m_shown.append(i);
    }
    endResetModel();
    // This is emitted even when no tick changed, so the counter picks up the new row count.
    emit ticksChanged();
}

int PickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PickerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant PickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The view row is translated through m_shown, and index.row() must be below rowCount.
    const Row& r = m_all.at(m_shown.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return r.cells.at(index.column());
    case Qt::CheckStateRole:
        if (index.column() == Tick)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (r.ticked) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        // Only members are coloured: red for the mark "T", black otherwise.
        if (offersMembers(m_mode))
            return QBrush(r.old ? QColor(255, 0, 0) : QColor(0, 0, 0));
        return {};
    default:
        return {};
    }
}

bool PickerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check state of column 0 is accepted. Any value other than Qt::Checked,
    // PartiallyChecked included, unticks the row.
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant PickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PickerModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only column 0 gets a check box, which matches what setData accepts. No cell is editable.
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void PickerModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1 when the sort indicator is cleared, leaves the order
    // untouched.
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Before sorting, each persistent index is turned into the m_all row it points at. After
    // sorting, that row's new place in m_shown gives the new index. For example, view row 0 that
    // showed m_all row 5, which now sits at position 3, becomes index(3, same column).
    const QModelIndexList before = persistentIndexList();
    QList<int> rowsBefore;
    for (const QModelIndex& i : before)
        rowsBefore.append(m_shown.at(i.row()));
    // The sort is stable, so rows with equal texts keep their previous relative order. Only
    // m_shown moves, and m_all never does.
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) {
        const int c = ListView::compareTexts(m_all.at(a).cells.at(column), m_all.at(b).cells.at(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(int(m_shown.indexOf(rowsBefore.at(i))), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PickerModel::setTicked(int row, bool on)
{
    // When the tick is already in the asked state, no signal is sent. Otherwise the whole row is
    // reported, because the bold font applies to every cell.
    Row& r = m_all[m_shown.at(row)];
    if (r.ticked == on)
        return;
    r.ticked = on;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit ticksChanged();
}

int PickerModel::tickedCount() const
{
    int n = 0;
    // Only shown rows are counted.
    for (int i : m_shown)
        n += m_all.at(i).ticked ? 1 : 0;
    return n;
}

void PickerModel::tickRows(const std::function<bool(bool)>& next)
{
    // next receives each shown row's current tick and returns the new one. The whole table is then
    // reported in one dataChanged, and ticksChanged goes out even if nothing changed.
    for (int i : std::as_const(m_shown))
        m_all[i].ticked = next(m_all.at(i).ticked);
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit ticksChanged();
}

void PickerModel::tickAll(bool on)
{
    tickRows([on](bool) { return on; });
}

void PickerModel::invertTicks()
{
    tickRows([](bool was) { return !was; });
}
