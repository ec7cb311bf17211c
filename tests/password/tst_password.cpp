#include <QtTest>
class tst_password : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(tst_password)
#include "tst_password.moc"
