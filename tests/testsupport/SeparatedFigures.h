#pragma once

#include <QString>
#include <QStringList>
#include <QTest>

namespace TestSupport {

// The rows of figures typed with separators into 结算 and 现金, the same
// for every checkout window: a figure grouped by thousands is the whole
// figure, shown as saved once the box is left; grouped otherwise, the box
// refuses it. The bill is due 1166 and the windows store what was paid in
// their own way: `saved` for 1100 settled, `savedCents` for 1100.50 (the
// window's own texts of what it stored).
// Columns: how (paste, keys, ime), settle, cash, shown (结算 left, 优惠,
// 折扣, 现金 left, 找零), refusal (none: saved), saved.
inline void addSeparatedFigureRows(const QString &saved, const QString &savedCents)
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("saved");
    // 1100 of 1166: 66 off, 9.4339… tenths; 1200 in cash gives 100 back.
    const QStringList paid{"1100", "66", "9.43", "1200", "100.00"};
    QTest::newRow("pasted") << "paste"
                            << "1,100"
                            << "1,200" << paid << QString() << saved;
    QTest::newRow("full-width") << "ime" << QStringLiteral("１，１００") << QStringLiteral("１，２００") << paid
                                << QString() << saved;
    // 1100.50: 65.50 off, 9.4382… tenths, paid exactly.
    QTest::newRow("typed with cents") << "keys"
                                      << "1,100.50"
                                      << "1,100.50" << QStringList{"1100.5", "65.5", "9.44", "1100.5", "0.00"}
                                      << QString() << savedCents;
    const QString settleRefused = QStringLiteral("您输入的结算金额有误，请重新输入！");
    QTest::newRow("结算 pasted misgrouped")
        << "paste"
        << "1,10"
        << "1200" << QStringList{"1,10", "", "", "1200", ""} << settleRefused << QString();
    QTest::newRow("结算 typed with a decimal comma")
        << "keys"
        << "1,5"
        << "1200" << QStringList{"1,5", "", "", "1200", ""} << settleRefused << QString();
    QTest::newRow("结算 typed with two separators")
        << "keys"
        << "1,,100"
        << "1200" << QStringList{"1,,100", "", "", "1200", ""} << settleRefused << QString();
    QTest::newRow("现金 misgrouped") << "paste"
                                     << "1,100"
                                     << "1,20" << QStringList{"1100", "66", "9.43", "1,20", ""}
                                     << QStringLiteral("您输入的顾客支付金额有误，请重新输入！") << QString();
}

} // namespace TestSupport
