#pragma once

#include "Db.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The element picker without a window: its modes, the counter, the typed-letter jump, and what a
// caller hands it to list (`picker::Rows`).
namespace picker {

// The caller's mode code: "U" members for an action, "S" equipment for an action, "U2" members
// for a competition.
enum class Mode { ActionMembers, Equipment, Competitors };
std::optional<Mode> modeOf(const QString& code);
inline bool offersMembers(Mode m)
{
    return m != Mode::Equipment;
}

// Columns of the list. Column 0 carries only the tick, column 1 the id of the member or item,
// column 2 its name; what the others hold is the rows' own.
enum Column { Tick, Id, Name, Third, Fourth, Fifth, Sixth, ColumnCount };
using Cells = std::array<QString, ColumnCount>;

// The first filter text: every row.
inline const QString AllRows = QStringLiteral("WSZYSTKIE");

// Whether a typed character jumps to the first name beginning with it: its Windows-1250 code lies
// from 65 to 191 (the letters from "A" to "Ż" and from "a" to "ż" and what lies between them).
bool jumpsToName(QChar c);

// "Członków: [n] / Zaznaczonych: [m]", or "Sprzętów: [...": the counter of the status bar.
QString counterText(Mode mode, int rows, int ticked);

// What the picker lists, given by the window that opens it: the statement, the columns, how a
// record becomes a row and how a row is drawn.
class Rows
{
public:
    virtual ~Rows() = default;

    virtual QStringList headers() const = 0;
    // Column widths in pixels, column 0 first; 0 hides a column.
    virtual QList<int> widths() const = 0;
    // The unit's rows without those whose ids are listed.
    virtual db::Statement statement(const QString& nip, const QList<int>& excluded) const = 0;
    // The cells of the statement's current record; true marks the row (drawn in the marked colour).
    virtual bool read(const Sql& query, Cells& cells) = 0;
    // The column the filter compares with its text.
    virtual int filterColumn() const = 0;
    // The filter texts after "WSZYSTKIE"; none: the texts of the filter column in order of first
    // appearance.
    virtual QStringList filterTexts() const { return {}; }
    // The text colour of a row (Qt::ForegroundRole); nothing for the list's own.
    virtual QVariant foreground(bool marked) const
    {
        Q_UNUSED(marked);
        return {};
    }
};

// The unit's rows without those whose ids are listed: the statement's text, then " AND id NOT IN
// (...)" with one placeholder per id, then the order; every value bound.
db::Statement unitStatement(const QString& select, const QString& nip, const QList<int>& excluded,
                            const QString& order = QString());

} // namespace picker

// The rows of the picker: every row read (the unfiltered copy), and the ones the filter shows in
// the order shown. A tick belongs to a row and is drawn as the check box of column 0; a ticked row
// is bold, a marked one takes the colour its rows give.
class PickerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PickerModel(QObject* parent = nullptr);
    ~PickerModel() override;

    void setRows(std::unique_ptr<picker::Rows> rows);
    picker::Rows* rows() const { return m_rows.get(); }

    // Reads the rows of the statement; rows read before a failure stay. Throws DbError.
    void load(Sql& query);
    // The filter texts after "WSZYSTKIE".
    const QStringList& filterTexts() const { return m_filterTexts; }
    // Shows every row ("WSZYSTKIE") or those whose filter column holds the text; ticks go.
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
        picker::Cells cells;
        bool ticked = false;
        bool marked = false;
    };
    void tickRows(const std::function<bool(bool)>& next);

    std::unique_ptr<picker::Rows> m_rows;
    QList<Row> m_all;
    QList<int> m_shown;
    QStringList m_headers;
    QStringList m_filterTexts;
};
