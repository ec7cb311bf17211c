/*
 * Checks that CellTable gives back each stored QVariant with the same type, nullness and value. It
 * covers rows of different widths and row counts large enough to cross the 8192-cell blocks.
 * Data-driven slots feed single values, NaN bit patterns and width patterns into a fresh table,
 * then read them back through value(row, field), fieldCount and rowCount. The copy slots check
 * that a copied table and its source each keep their own rows after either side adds or clears.
 * Every slot builds its own tables, so no state passes from one slot to the next.
 */
#include "CellTable.h"
#include "Money.h"
#include "Quantity.h"
#include "TestMain.h"

#include <QDateTime>
#include <QTest>
#include <cstring>
#include <limits>

// A value reads back from the table as it was added: same type, same
// nullness, same value, whatever block it landed in.
class TestCellTable : public QObject
{
    Q_OBJECT

private:
    // Validity, nullness and type are compared before equality because QVariant equality alone can
    // match an int with a qlonglong of the same value. A plain QString comparison also matches a
    // null text with an empty one; the last check keeps those apart.
    static void compareExactly(const QVariant &got, const QVariant &want)
    {
        QCOMPARE(got.isValid(), want.isValid());
        QCOMPARE(got.isNull(), want.isNull());
        QCOMPARE(got.typeId(), want.typeId());
        QCOMPARE(got, want);
        if (want.typeId() == QMetaType::QString)
            QCOMPARE(got.toString().isNull(), want.toString().isNull());
    }

private slots:
    // Besides plain values, the rows cover text longer than a block and whole numbers at and just
    // past the range a cell holds. They also cover the 64-bit extremes, negative infinity, the
    // Money and Quantity types, an invalid variant and typed variants with no value.
    void valueReadsBackAsAdded_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("包厢A01"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("text longer than a block") << QVariant(QString(40000, QLatin1Char('x')));
        QTest::newRow("int") << QVariant(-7);
        // This is 2^53 + 1, the first whole number a double cannot hold exactly, so any trip
        // through floating point would bring back 2^53 instead.
        QTest::newRow("whole number past 32 bits") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("negative whole number") << QVariant(qlonglong(-5));
        QTest::newRow("largest whole number held in the cell") << QVariant(qlonglong((1LL << 47) - 1));
        QTest::newRow("smallest whole number held in the cell") << QVariant(qlonglong(-(1LL << 47)));
        // One past the largest in-cell value, (1 << 47) - 1; it must still come back as the same
        // qlonglong.
        QTest::newRow("whole number past the cell") << QVariant(qlonglong(1LL << 47));
        QTest::newRow("largest whole number") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("smallest int") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("real") << QVariant(12.345);
        QTest::newRow("negative real") << QVariant(-0.01);
        QTest::newRow("infinity") << QVariant(-std::numeric_limits<double>::infinity());
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("money") << QVariant::fromValue(Money::fromText(QStringLiteral("1234.56")));
        QTest::newRow("quantity") << QVariant::fromValue(Quantity::fromText(QStringLiteral("2.5")));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(12, 5)));
        QTest::newRow("no value") << QVariant();
        // A variant built from a metatype alone carries a type but no given value, standing for a
        // database null; it must keep that type and not come back as the invalid variant of the
        // row above.
        QTest::newRow("database null of a text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("database null of a number") << QVariant(QMetaType::fromType<qlonglong>());
    }
    // The value sits between two fixed neighbours, so a store that shifts or overwrites an
    // adjacent field is caught by the reads of fields 0 and 2.
    void valueReadsBackAsAdded()
    {
        QFETCH(QVariant, value);
        CellTable table;
        const QVariant row[] = {QStringLiteral("before"), value, 42};
        // This overload takes a pointer and a count and returns the new row's index, 0 for the
        // first row of an empty table.
        QCOMPARE(table.addRow(row, 3), 0);
        compareExactly(table.value(0, 1), value);
        if (value.typeId() == QMetaType::QString)
            QCOMPARE(table.value(0, 1).toString().size(), value.toString().size());
        compareExactly(table.value(0, 0), QVariant(QStringLiteral("before")));
        compareExactly(table.value(0, 2), QVariant(42));
    }

    // Not-a-number compares unequal to itself: its bits must come back.
    void notANumberKeepsItsBits_data()
    {
        QTest::addColumn<quint64>("bits");
        QTest::newRow("quiet") << quint64(0x7FF8000000000000ULL);
        QTest::newRow("negative quiet") << quint64(0xFFF8000000000000ULL);
        QTest::newRow("with a payload") << quint64(0xFFFA00000000002AULL);
        QTest::newRow("all ones") << quint64(0xFFFFFFFFFFFFFFFFULL);
    }
    // Any NaN compares unequal to every double, itself included, so the raw 64-bit pattern is
    // compared instead of the value.
    void notANumberKeepsItsBits()
    {
        QFETCH(quint64, bits);
        double nan;
        // memcpy moves the bits between the integer and the double without breaking the aliasing
        // rules.
        memcpy(&nan, &bits, sizeof nan);
        CellTable table;
        table.addRow(QVector<QVariant>{nan});
        const QVariant got = table.value(0, 0);
        // A NaN that came back as null or as another type fails here, before the bits are looked
        // at.
        QCOMPARE(got.typeId(), int(QMetaType::Double));
        const double back = got.toDouble();
        quint64 gotBits;
        memcpy(&gotBits, &back, sizeof gotBits);
        QCOMPARE(gotBits, bits);
    }

    // Rows differ in width; outside a row's fields or rows the value is invalid.
    void rowsOfDifferentWidths()
    {
        CellTable table;
        table.addRow(QVector<QVariant>{1, 2, 3});
        // An empty row still takes an index and counts in rowCount; its fieldCount is 0 and all
        // its fields read as invalid.
        table.addRow(QVector<QVariant>{});
        table.addRow(QVector<QVariant>{QStringLiteral("a")});
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.fieldCount(0), 3);
        QCOMPARE(table.fieldCount(1), 0);
        QCOMPARE(table.fieldCount(2), 1);
        QCOMPARE(table.value(0, 2), QVariant(3));
        QVERIFY(!table.value(0, 3).isValid());
        QVERIFY(!table.value(1, 0).isValid());
        QCOMPARE(table.value(2, 0), QVariant(QStringLiteral("a")));
        // Negative indexes give an invalid value, and a negative row gives a fieldCount of 0.
        QVERIFY(!table.value(2, -1).isValid());
        QVERIFY(!table.value(3, 0).isValid());
        QCOMPARE(table.fieldCount(-1), 0);
    }

    // A year of rows spans many blocks of cells and texts; each row keeps its own.
    void manyRowsKeepTheirValues()
    {
        CellTable table;
        const int rows = 30000;
        // Each row has a text key, r * 3 as a qlonglong, r / 4.0 or an invalid variant when r is a
        // multiple of 7, and r % 13 copies of one of 50 CJK characters. The texts therefore run
        // from empty to 12 characters.
        for (int r = 0; r < rows; ++r)
            table.addRow(QVector<QVariant>{QStringLiteral("E%1").arg(r), qlonglong(r) * 3,
                                           r % 7 ? QVariant(r / 4.0) : QVariant(),
                                           QString(r % 13, QChar(0x4E00 + r % 50))});
        QCOMPARE(table.rowCount(), rows);
        // With 4 cells a row and 8192 cells a block, a block holds 2048 rows, so row 4095 ends the
        // second block and 4096 starts the third. Row 0 checks the invalid real and the empty text
        // at once.
        for (int r : {0, 1, 4095, 4096, 12345, rows - 1}) {
            QCOMPARE(table.value(r, 0), QVariant(QStringLiteral("E%1").arg(r)));
            QCOMPARE(table.value(r, 1), QVariant(qlonglong(r) * 3));
            QCOMPARE(table.value(r, 2), r % 7 ? QVariant(r / 4.0) : QVariant());
            QCOMPARE(table.value(r, 3).toString(), QString(r % 13, QChar(0x4E00 + r % 50)));
        }
    }

    // A block of cells holds 8192. Rows that do not divide it leave its end
    // unused and start in the next block; a row wider than a block runs on
    // across blocks. Every row keeps its own cells either way.
    void rowsAcrossBlockEnds_data()
    {
        QTest::addColumn<QVector<int>>("widths"); // of the rows, repeated in turn
        QTest::addColumn<int>("rows");
        // 8192 = 3 × 2730 + 2, so each block takes 2730 rows and leaves 2 cells unused; 6000 rows
        // fill two blocks and go on into a third.
        QTest::newRow("3 cells, 2 left over at each block's end") << QVector<int>{3} << 6000;
        QTest::newRow("5 and 7 cells in turn") << QVector<int>{5, 7} << 4000;
        // The widths repeat as 3, 3, 3, 20000, so the 9 rows hold two 20000-cell rows, each
        // running across more than two blocks.
        QTest::newRow("a row wider than a block between narrow ones") << QVector<int>{3, 3, 3, 20000} << 9;
        QTest::newRow("wide rows only") << QVector<int>{8193} << 3;
        // A row of exactly 8192 cells fills a block to its end, the case between fitting and
        // running on.
        QTest::newRow("a row as wide as a block") << QVector<int>{2, 8192, 2} << 6;
    }
    void rowsAcrossBlockEnds()
    {
        QFETCH(QVector<int>, widths);
        QFETCH(int, rows);
        // Cell f of row r: a text, a whole number or a real, by place.
        auto cellOf = [](int r, int f) -> QVariant {
            // (r + f) % 3 changes the type along a row and between neighbouring rows. For example,
            // row 2 gives field 0 the real 2.0 and field 1 the text "r2f1", so a field read from
            // the wrong place mostly differs in type.
            switch ((r + f) % 3) {
            case 0:
                return QStringLiteral("r%1f%2").arg(r).arg(f);
            case 1:
                // f stays below 100000 even in the 20000-cell rows, so row and field can both be
                // read back from the number without two cells sharing a value.
                return qlonglong(r) * 100000 + f;
            default:
                return r + f / 8.0;
            }
        };
        CellTable table;
        QVector<QVariant> row;
        for (int r = 0; r < rows; ++r) {
            // resize keeps the earlier entries, but the loop below overwrites every one, so
            // nothing from the previous row carries into this one.
            row.resize(widths.at(r % widths.size()));
            for (int f = 0; f < row.size(); ++f)
                row[f] = cellOf(r, f);
            QCOMPARE(table.addRow(row), r);
        }
        QCOMPARE(table.rowCount(), rows);
        for (int r = 0; r < rows; ++r) {
            const int width = widths.at(r % widths.size());
            QCOMPARE(table.fieldCount(r), width);
            for (int f = 0; f < width; ++f) {
                // QFAIL with a built message names the row and field of the first mismatch and the
                // value found there.
                if (table.value(r, f) != cellOf(r, f))
                    QFAIL(qPrintable(
                        QStringLiteral("row %1, field %2: %3").arg(r).arg(f).arg(table.value(r, f).toString())));
            }
            // The field just past the row's width must be invalid, even where the next row's cells
            // follow in the same block.
            QVERIFY(!table.value(r, width).isValid());
        }
    }

    // Copies of a table over several blocks each take a row of their own:
    // neither copy sees the other's row, and the rows before stay.
    void copiesOverManyBlocksGrowApart()
    {
        const int rows = 30000;
        auto rowOf = [](int r) { return QVector<QVariant>{QStringLiteral("E%1").arg(r), qlonglong(r) * 7, r / 2.0}; };
        CellTable table;
        for (int r = 0; r < rows; ++r)
            table.addRow(rowOf(r));
        // The copy is taken while the last block is partly used: 30000 three-cell rows fill 10
        // blocks of 2730 rows and 2700 rows of an 11th.
        CellTable copy = table;
        // Both sides give the new row index 30000; each must then show its own row and not the
        // other's.
        QCOMPARE(table.addRow(QVector<QVariant>{QStringLiteral("mine"), 1, 2.5}), rows);
        QCOMPARE(copy.addRow(QVector<QVariant>{QStringLiteral("copied"), 2, 3.5}), rows);
        const std::pair<const CellTable *, QString> sides[] = {{&table, QStringLiteral("mine")},
                                                               {&copy, QStringLiteral("copied")}};
        for (const auto &[side, added] : sides) {
            QCOMPARE(side->rowCount(), rows + 1);
            for (int r : {0, 8191, 8192, rows - 1})
                for (int f = 0; f < 3; ++f)
                    QCOMPARE(side->value(r, f), rowOf(r).at(f));
            QCOMPARE(side->value(rows, 0), QVariant(added));
            QCOMPARE(side->fieldCount(rows), 3);
        }
    }

    // A copy shares the rows until one side adds or clears.
    void copiesKeepTheirRows()
    {
        CellTable table;
        table.addRow(QVector<QVariant>{QStringLiteral("one")});
        // The source adds after the copy is taken; the copy must still report one row.
        CellTable copy = table;
        table.addRow(QVector<QVariant>{QStringLiteral("two")});
        QCOMPARE(copy.rowCount(), 1);
        QCOMPARE(table.rowCount(), 2);
        // Clearing the source empties only the source; the copy keeps its row and can still add to
        // it.
        table.clear();
        QVERIFY(table.isEmpty());
        QCOMPARE(copy.value(0, 0), QVariant(QStringLiteral("one")));
        copy.addRow(QVector<QVariant>{QStringLiteral("three")});
        QCOMPARE(copy.value(1, 0), QVariant(QStringLiteral("three")));
    }
};

QEL_TEST_MAIN(TestCellTable)
#include "tst_celltable.moc"
