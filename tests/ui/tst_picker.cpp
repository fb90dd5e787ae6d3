/*
 * Tests the picker's free rules and its PickerModel against a small in-memory SQLite table.
 * TestRows stands for the caller's picker::Rows: it builds the query through
 * picker::unitStatement, fills the id, name and third cells from each result row, marks rows of
 * group "b", and supplies the filter texts and the foreground colours. Each model test hands a
 * TestRows to setRows, prepares its statement on the connection opened in initTestCase, loads the
 * model, and then reads rows back through text, the data roles and filter. The table is created
 * once and only read afterwards.
 */
#include "Db.h"
#include "Picker.h"

#include <QBrush>
#include <QFont>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

namespace {

// Rows of a small table: id, name, group; a row of group "b" is marked. With fixed filter texts
// when given, the group's texts otherwise; red marked rows when coloured.
class TestRows : public picker::Rows
{
public:
    // An empty fixed list makes filterTexts return nothing, and the model then falls back to the
    // filter column's texts, as the first row of rowsDecide_data expects.
    TestRows(QStringList fixed, bool coloured) : m_fixed(std::move(fixed)), m_coloured(coloured) {}

    // Four headers, the first one blank; rowsDecide expects columnCount to follow this list and
    // header 2 to read "Nazwa".
    QStringList headers() const override { return {QString(), "Id", "Nazwa", "Grupa"}; }
    // One width for each header, in the same order.
    QList<int> widths() const override { return {20, 0, 100, 100}; }
    db::Statement statement(const QString& nip, const QList<int>& excluded) const override
    {
        // unitStatement turns the unit number and each excluded id into bound values:
        // excludedIdsAreLeftOut counts three for one unit number and two ids. The ORDER BY suffix
        // keeps rows in id order, which every names() comparison relies on.
        return picker::unitStatement("SELECT id,nazwa,grupa FROM t WHERE nip=:nip", nip, excluded,
                                     " ORDER BY id");
    }
    bool read(const Sql& q, picker::Cells& cells) override
    {
        cells[picker::Id] = q.value(0).toString();
        cells[picker::Name] = q.value(1).toString();
        cells[picker::Third] = q.value(2).toString();
        // The returned flag marks the row; with the table from initTestCase, ids 1 and 3 are
        // marked.
        return cells[picker::Third] == "b";
    }
    int filterColumn() const override { return picker::Third; }
    QStringList filterTexts() const override { return m_fixed; }
    QVariant foreground(bool marked) const override
    {
        // Without colours the base class answers, and rowsDecide expects an invalid QVariant from
        // it, which leaves the colour to the list.
        if (!m_coloured)
            return picker::Rows::foreground(marked);
        return QBrush(marked ? Qt::red : Qt::black);
    }

private:
    QStringList m_fixed;
    bool m_coloured;
};

// Reading the Name column row by row means each comparison checks both which rows are present and
// their order.
QStringList names(const PickerModel& m)
{
    QStringList out;
    for (int row = 0; row < m.rowCount(); ++row)
        out << m.text(row, picker::Name);
    return out;
}

} // namespace

class TestPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void jumpsToName_data();
    void jumpsToName();
    void counterText_data();
    void counterText();

    void rowsDecide_data();
    void rowsDecide();
    void excludedIdsAreLeftOut();

private:
    QSqlDatabase m_db;
};

void TestPicker::initTestCase()
{
    // A named connection keeps the default connection untouched, and the ":memory:" database lives
    // only as long as this connection stays open.
    m_db = QSqlDatabase::addDatabase("QSQLITE", "picker");
    m_db.setDatabaseName(":memory:");
    QVERIFY(m_db.open());
    Sql(m_db, "CREATE TABLE t (nip TEXT, id INTEGER, nazwa TEXT, grupa TEXT)").exec();
    // Unit '1' has four rows in groups b, a, b and c; the single row of unit '2' is there so that
    // the unit condition has something to leave out.
    Sql(m_db, "INSERT INTO t VALUES ('1',1,'Jeden','b'),('1',2,'Dwa','a'),('1',3,'Trzy','b'),"
              "('1',4,'Cztery','c'),('2',5,'Obcy','a')")
        .exec();
}

// --- the rules --------------------------------------------------------------------------------------

void TestPicker::jumpsToName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("jumps");
    QTest::newRow("A (65)") << "A" << true;
    QTest::newRow("@ (64)") << "@" << false;
    QTest::newRow("z") << "z" << true;
    QTest::newRow("ś (156)") << "ś" << true;
    QTest::newRow("ż (191)") << "ż" << true;
    QTest::newRow("Ŕ (192)") << "Ŕ" << false;
    QTest::newRow("ó (243)") << "ó" << false;
    QTest::newRow("digit") << "7" << false;
    QTest::newRow("not in the code page") << "Ж" << false;
}

void TestPicker::jumpsToName()
{
    QFETCH(QString, typed);
    QFETCH(bool, jumps);
    // Only the first character of the typed text goes to jumpsToName; each data row gives the bool
    // it must return.
    QCOMPARE(picker::jumpsToName(typed.at(0)), jumps);
}

void TestPicker::counterText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("U") << "U"
                       << "Członków: [12] / Zaznaczonych: [3]";
    QTest::newRow("U2") << "U2"
                        << "Członków: [12] / Zaznaczonych: [3]";
    QTest::newRow("S") << "S"
                       << "Sprzętów: [12] / Zaznaczonych: [3]";
}

void TestPicker::counterText()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    const std::optional<picker::Mode> mode = picker::modeOf(code);
    QVERIFY(mode);
    QCOMPARE(picker::counterText(*mode, 12, 3), text);
    // modeOf is case-sensitive: lower-case "u" gives no mode, and neither does an empty code.
    QVERIFY(!picker::modeOf("u"));
    QVERIFY(!picker::modeOf(""));
}

// --- the model with the caller's rows -----------------------------------------------------------------

void TestPicker::rowsDecide_data()
{
    QTest::addColumn<QStringList>("fixed");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<QStringList>("filter");
    // With no fixed texts, the filter texts are the group values in the order they first appear in
    // the loaded rows: b (id 1), a (id 2), c (id 4).
    QTest::newRow("the column's texts, coloured") << QStringList{} << true << QStringList{"b", "a", "c"};
    QTest::newRow("fixed texts, the list's colour")
        << QStringList{"c", "x"} << false << QStringList{"c", "x"};
}

void TestPicker::rowsDecide()
{
    QFETCH(QStringList, fixed);
    QFETCH(bool, coloured);
    QFETCH(QStringList, filter);

    PickerModel m;
    m.setRows(std::make_unique<TestRows>(fixed, coloured));
    QCOMPARE(m.columnCount(), 4);
    QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QString("Nazwa"));
    // Unit "1" with no exclusions loads the four rows of that unit; the row of unit '2' stays out.
    Sql q = m.rows()->statement("1", {}).prepare(m_db);
    m.load(q);
    QCOMPARE(names(m), (QStringList{"Jeden", "Dwa", "Trzy", "Cztery"}));
    QCOMPARE(m.filterTexts(), filter);

    // The rows give the colour of a marked row and of the others, or leave it to the list.
    const QVariant marked = m.index(0, picker::Name).data(Qt::ForegroundRole);
    // Row 0 is id 1 (group b, marked) and row 1 is id 2 (group a, plain).
    const QVariant plain = m.index(1, picker::Name).data(Qt::ForegroundRole);
    QCOMPARE(marked.isValid(), coloured);
    QCOMPARE(plain.isValid(), coloured);
    if (coloured) {
        QCOMPARE(marked.value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(plain.value<QBrush>().color(), QColor(Qt::black));
    }

    // A tick makes the row bold; the filter compares the rows' column and drops the ticks.
    m.setTicked(2, true);
    QVERIFY(m.index(2, picker::Name).data(Qt::FontRole).value<QFont>().bold());
    // The spy is created after setTicked, so it counts only what filter emits when it drops the
    // tick on row 2 (id 3).
    QSignalSpy ticks(&m, &PickerModel::ticksChanged);
    // filter matches the third column against "b", which keeps ids 1 and 3.
    m.filter("b");
    QCOMPARE(names(m), (QStringList{"Jeden", "Trzy"}));
    QCOMPARE(m.tickedCount(), 0);
    QCOMPARE(ticks.size(), 1);
    m.filter(picker::AllRows);
    QCOMPARE(names(m), (QStringList{"Jeden", "Dwa", "Trzy", "Cztery"}));
}

void TestPicker::excludedIdsAreLeftOut()
{
    PickerModel m;
    m.setRows(std::make_unique<TestRows>(QStringList{}, false));
    // Excluding ids 1 and 4 from unit "1" leaves ids 2 and 3.
    const db::Statement s = m.rows()->statement("1", {1, 4});
    // Every id travels as a bound value of its own.
    QCOMPARE(s.values.size(), 3);
    Sql q = s.prepare(m_db);
    m.load(q);
    QCOMPARE(names(m), (QStringList{"Dwa", "Trzy"}));
    // After loading, row 1 holds id 3, because ids 1 and 4 were excluded and the rows are in id
    // order.
    QCOMPARE(m.id(1), qint64(3));
}

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
