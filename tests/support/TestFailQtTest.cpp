// failTest() for the suites on Qt Test.
#include <QString>
#include <QTest>

// As TestFiles.h declares it; that header needs the data folders a suite names, so it is not included.
namespace mwtest {
void failTest(const QString &why);
}

void mwtest::failTest(const QString &why) { QTest::qFail(qPrintable(why), __FILE__, __LINE__); }
