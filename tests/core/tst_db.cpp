/*
 * Unit tests of the Db helpers that need no server: how escapeLike escapes, that Sql::text stores
 * a null string as empty text, and that a db::Statement binds its named values when prepared. The
 * binding tests use throw-away in-memory SQLite connections, each removed by name once its handles
 * are gone.
 */
#include "Db.h"

#include <QtTest>

class TestDb : public QObject
{
    Q_OBJECT
private slots:
    void escapeLike_data();
    void escapeLike();
    void textNeverBindsNull_data();
    void textNeverBindsNull();
    void statementBindsItsValues();
};

void TestDb::escapeLike_data()
{
    // Each row gives an input and its expected escape: %, _ and the backslash itself get a
    // backslash, so 50% becomes 50\%, while quotes and non-ASCII letters pass unchanged.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "Kowal"
                           << "Kowal";
    QTest::newRow("percent") << "50%"
                             << "50\\%";
    QTest::newRow("underscore") << "a_b"
                                << "a\\_b";
    QTest::newRow("backslash") << "O\\B"
                               << "O\\\\B";
    QTest::newRow("quote stays") << "O'Hara"
                                 << "O'Hara";
    QTest::newRow("polish") << "Żółć"
                            << "Żółć";
}

void TestDb::escapeLike()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(db::escapeLike(in), out);
}

void TestDb::textNeverBindsNull_data()
{
    // A null QString must be stored as an empty string, not NULL, and a blank is not trimmed.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("stored");
    QTest::newRow("null") << QString() << "";
    QTest::newRow("empty") << QString("") << "";
    QTest::newRow("blank kept") << QString(" ") << " ";
    QTest::newRow("text") << QString("Żółć") << "Żółć";
}

// A throw-away SQLite connection: the column refuses NULL as the hosted text columns do.
void TestDb::textNeverBindsNull()
{
    QFETCH(QString, in);
    QFETCH(QString, stored);
    {
        // The handle lives in this block so that removeDatabase, called after it, finds no open
        // copies.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "text");
        d.setDatabaseName(":memory:");
        QVERIFY(d.open());
        Sql(d, "CREATE TABLE t (a TEXT NOT NULL)").exec();
        Sql(d, "INSERT INTO t (a) VALUES (:a)").bind(":a", Sql::text(in)).exec();
        Sql q(d, "SELECT a FROM t");
        q.exec();
        QVERIFY(q.next());
        QVERIFY(!q.value(0).isNull());
        QCOMPARE(q.value(0).toString(), stored);
    }
    QSqlDatabase::removeDatabase("text");
}

void TestDb::statementBindsItsValues()
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "statement");
        d.setDatabaseName(":memory:");
        QVERIFY(d.open());
        Sql(d, "CREATE TABLE t (id INTEGER, name TEXT)").exec();
        // The doubled quote is SQL's escape, so row 2 holds O'Hara.
        Sql(d, "INSERT INTO t VALUES (1, 'Kowal'), (2, 'O''Hara'), (3, 'Nowak')").exec();
        db::Statement s;
        s.sql = "SELECT id FROM t WHERE name = :name OR id = :id ORDER BY id";
        s.values = {{":name", "O'Hara"}, {":id", 3}};
        Sql q = s.prepare(d);
        q.exec();
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        // The name matches row 2 and the id matches row 3, so both come back in id order.
        QCOMPARE(ids, (QList<int>{2, 3}));
    }
    QSqlDatabase::removeDatabase("statement");
}

// Generates a main() that runs every private slot of TestDb.
QTEST_MAIN(TestDb)
#include "tst_db.moc"
