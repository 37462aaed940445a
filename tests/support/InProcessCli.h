#pragma once
// meshwright-cli run in-process, for the suites that link the command line: what it printed on
// each stream, and its exit status.

#include "cli/CliFlow.h"
#include "format/ProfileLookup.h"
#include "object/Keywords.h"
#include "support/TestFiles.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace mwtest {

// A stream to catch what a program run in-process prints, in a folder of the test run's own. Not
// std::tmpfile(): on Windows it makes its files in the root of the drive and fails when several
// test programs run at once. nullptr, with the test failed, when it cannot be made.
inline std::FILE *scratchStream()
{
    static QTemporaryDir folder;
    static int count = 0;
    const QString path = folder.filePath(QStringLiteral("stream-%1").arg(++count));
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "w+b");
    if (!f)
        failTest(QStringLiteral("cannot make the stream %1").arg(path));
    return f;
}

// All that was written to the stream, which is closed.
inline QByteArray drain(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, qsizetype(n));
    std::fclose(f);
    return out;
}

struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline Ran runCli(const QStringList &args)
{
    std::FILE *out = scratchStream();
    std::FILE *err = scratchStream();
    if (!out || !err)
        return {};
    const int status = cli::run(QStringList{QStringLiteral("meshwright-cli")} + args, out, err);
    return {status, drain(out), drain(err)};
}

// info's lines of the plain keywords for a LOD 0 source, one a row in the rows' order, each after
// prefix (the file's name with several files): the values the test knows as it gives them, a row
// it does not know with what the source holds. A known name that is no row gets a line info
// never prints, so that the comparison fails.
inline QByteArray infoKeywordLines(const QByteArray &source, const QMap<QByteArray, QByteArray> &known,
                                   const QByteArray &prefix = QByteArray())
{
    QByteArray out;
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        out += prefix + k.name + ": "
               + (known.contains(k.name) ? known.value(k.name) : mw::GetINIString(k.section, k.name, source)) + '\n';
    for (auto it = known.begin(); it != known.end(); ++it)
        if (!slt::plainKeyword(it.key()))
            out += prefix + "(no row " + it.key() + ")\n";
    return out;
}

} // namespace mwtest
