#pragma once

#include "Db.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <utility>

// What the element picker offers and how it reads it, without a window: the statement, the row
// texts, the age mark of members and the counter.
namespace picker {

// The caller's mode code: "U" members for an action, "S" equipment for an action, "U2" members
// for a competition.
enum class Mode { ActionMembers, Equipment, Competitors };
std::optional<Mode> modeOf(const QString& code);
inline bool offersMembers(Mode m)
{
    return m != Mode::Equipment;
}

// Columns of the list. Column 0 carries only the tick; the others hold, for members: id, surname
// and first name, birth date, function, father's name, the age mark "T"/"N"; for equipment: id,
// name, type text, model, registration number.
enum Column { Tick, Id, Name, Third, Fourth, Fifth, AgeMark, ColumnCount };
inline constexpr int MemberFunction = Fourth;
inline constexpr int MemberBirthDate = Third;
inline constexpr int EquipmentType = Third;

// The first filter text: every row.
inline const QString AllRows = QStringLiteral("WSZYSTKIE");

QStringList headers(Mode mode);
// Column widths in pixels, column 0 first; 0 hides a column.
QList<int> widths(Mode mode);

// The unit's members or items without those whose ids are listed; every value bound, one
// placeholder per id.
using Statement = db::Statement;
Statement statement(Mode mode, const QString& nip, const QList<int>& excluded);

// "Samochód" for kind 0, "Sprzęt motorowy" for 1, "Inny sprzęt" for any other.
QString typeText(int typ);

// Whether a typed character jumps to the first name beginning with it: its Windows-1250 code lies
// from 65 to 191 (the letters from "A" to "Ż" and from "a" to "ż" and what lies between them).
bool jumpsToName(QChar c);

// "Członków: [n] / Zaznaczonych: [m]", or "Sprzętów: [...": the counter of the status bar.
QString counterText(Mode mode, int rows, int ticked);

// The age mark of a member: "T" when his age in full years, as Wiek_w_latach counts it against the
// server date, is below 18 or above 65; "N" otherwise, also for a birth date that cannot be read.
// Remembers what repeats, so that a long list is marked fast.
class AgeMarks
{
public:
    AgeMarks(const QString& serverDate, int currentYear);
    QString mark(const QString& storedBirthDate);

private:
    QString m_serverDate;
    QDate m_server;
    int m_year;
    QHash<int, bool> m_byYear; // by birth year * 2 + (birthday still to come this year)
    QHash<QString, bool> m_otherForms;
};

} // namespace picker

// The rows of the picker: every row read (the unfiltered copy), and the ones the filter shows in
// the order shown. A tick belongs to a row and is drawn as the check box of column 0; a ticked row
// is bold, a member with the age mark "T" red.
class PickerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PickerModel(QObject* parent = nullptr);

    void setMode(picker::Mode mode);
    picker::Mode mode() const { return m_mode; }

    // Reads the rows of the statement; rows read before a failure stay. Throws DbError.
    void load(Sql& query, picker::AgeMarks& ages);
    // The filter texts after "WSZYSTKIE": the functions in order of first appearance, or the
    // three equipment types.
    const QStringList& filterTexts() const { return m_filterTexts; }
    // Shows every row ("WSZYSTKIE") or those whose function (type) is the text; ticks go.
    void filter(const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Case-insensitive text order of the column, as the list's header click asks.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QString& text(int row, int column) const { return m_all.at(m_shown.at(row)).cells.at(column); }
    qint64 id(int row) const { return text(row, picker::Id).toLongLong(); }
    bool ticked(int row) const { return m_all.at(m_shown.at(row)).ticked; }
    void setTicked(int row, bool on);
    int tickedCount() const;
    void tickAll(bool on);
    void invertTicks();

signals:
    // A tick changed.
    void ticksChanged();

private:
    struct Row
    {
        std::array<QString, picker::ColumnCount> cells;
        bool ticked = false;
        bool old = false;
    };
    void tickRows(const std::function<bool(bool)>& next);

    picker::Mode m_mode = picker::Mode::Competitors;
    QList<Row> m_all;
    QList<int> m_shown;
    QStringList m_headers;
    QStringList m_filterTexts;
};
