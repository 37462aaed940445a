// failTest() for the suites on GoogleTest.
#include <QString>
#include <gtest/gtest.h>

// As TestFiles.h declares it; that header needs the data folders a suite names, so it is not included.
namespace mwtest {
void failTest(const QString &why);
}

void mwtest::failTest(const QString &why) { ADD_FAILURE() << why.toStdString(); }
