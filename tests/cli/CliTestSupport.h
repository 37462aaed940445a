#pragma once
// Shared by the command-line tests of the outputs: the front end run in-process, other programs
// run for real, files in a temporary folder that is the current one while a test runs.

#include "support/InProcessCli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace clitest {

using mwtest::dataPath;
using mwtest::readBytes;
using mwtest::Ran;
using mwtest::runCli;

inline void needApplication()
{
    static int argc = 1;
    static char name[] = "cli-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // QProcess wants one
}

// A program run for real in folder, input on its standard input; status -1 when it crashed or
// did not finish within a minute (it is killed then).
inline Ran runProgram(const QString &program, const QStringList &args, const QString &folder = QString(),
                      const QByteArray &input = QByteArray(), const QProcessEnvironment &env = {})
{
    needApplication();
    QProcess p;
    p.setWorkingDirectory(folder);
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
    p.write(input);
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    EXPECT_TRUE(finished) << program.toStdString() << " did not finish";
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Each line of a JSON Lines text, parsed as an object.
inline QList<QJsonObject> jsonLines(const QByteArray &text)
{
    QList<QJsonObject> out;
    EXPECT_TRUE(text.isEmpty() || text.endsWith('\n')) << text.constData();
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        EXPECT_TRUE(doc.isObject()) << line.constData();
        out << doc.object();
    }
    return out;
}

// The paths of the machine's programs a test runs, found on PATH in the order named; none when
// one of them is missing, which missing then names.
inline QStringList installed(std::initializer_list<const char *> programs, std::string *missing = nullptr)
{
    QStringList out;
    for (const char *name : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty()) {
            if (missing)
                *missing = name;
            return {};
        }
        out << path;
    }
    return out;
}

// Declares paths, the programs named found on PATH in that order, or skips the test, naming the
// one that is not installed and, in hint, how to get it.
#define MW_FIND_PROGRAMS_OR_SKIP(paths, hint, ...)                                                      \
    std::string mw_missing_program_;                                                                     \
    const QStringList paths = ::clitest::installed({__VA_ARGS__}, &mw_missing_program_);               \
    if (paths.isEmpty())                                                                                 \
        GTEST_SKIP() << mw_missing_program_ << " is not installed (" hint ")"

// A temporary folder that is the current folder while the test runs, so that files are named
// as a user names them.
class InFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString before;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(before); }
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const { mwtest::writeBytes(path(name), bytes); }
    void mkdir(const QString &name) const { ASSERT_TRUE(QDir().mkpath(path(name))); }
    // The crate, its low-detail source and its texture, as the manifests of these tests name them.
    void writeCrate() const
    {
        write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
        write(QStringLiteral("crate_low.slt"), readBytes(dataPath("crate_lod1.slt")));
        write(QStringLiteral("old_crate.tga"), readBytes(dataPath("old_crate.tga")));
    }
};

} // namespace clitest
