#pragma once
// Fixtures and files for every suite: where a fixture is, a file's bytes, a file written whole.
// A file that cannot be read or written fails the running test through failTest(), which each
// test framework defines once (TestFailGoogleTest.cpp, TestFailQtTest.cpp).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace mwtest {

// Marks the running test failed, saying why; the test goes on.
void failTest(const QString &why);

// A fixture, by its file name: in the suite's own data folder, or in tests/data, which holds
// those that several suites share. A name is in one of them only.
inline QString dataPath(const QString &name)
{
    const QString own = QStringLiteral(MW_TEST_DATA_DIR "/") + name;
    const QString shared = QStringLiteral(MW_TEST_SHARED_DATA_DIR "/") + name;
    const bool inShared = QFileInfo::exists(shared);
    if (inShared && QFileInfo::exists(own))
        failTest(QStringLiteral("the fixture %1 is in %2 and in %3: keep one").arg(name, own, shared));
    return inShared ? shared : own;
}

// Its bytes; a file that cannot be read fails the test and reads as a text naming it, which no
// fixture equals.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        failTest(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return "<cannot read " + path.toLocal8Bit() + '>';
    }
    return f.readAll();
}

// Writes bytes as the whole file, its folder made first; false, with the test failed, when it
// could not.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    failTest(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    return false;
}

} // namespace mwtest
