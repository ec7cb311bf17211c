#include <QtTest>
class tst_utils : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(tst_utils)
#include "tst_utils.moc"
