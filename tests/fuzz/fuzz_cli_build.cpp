// The whole open-and-save flow of `meshwright-cli build` on any pair of sources.
// Input: one byte of options (bit 0: add the second source with --lod1), then the LOD 0 source
// up to the first NUL byte, then the LOD 1 source.
// Properties: with exit status 0, every line of the LOD 0 source that holds none of the keys the
// save rewrites appears in the output, in order; with any other status no output file exists.
// Either way nothing else is left beside the output (no temporary file).

#include "cli/CliFlow.h"
#include "FuzzSupport.h"

#include <QStringList>

namespace {

// The keys whose lines a save may rewrite, insert or drop.
const QByteArrayView RewrittenKeys[] = {"TextureMap=", "ColorKey=",  "NumberOfLOD=",
                                        "AutoLOD#0=",  "AutoLOD#1=", "UseAutoLOD="};

bool isRewritten(QByteArrayView line)
{
    for (QByteArrayView key : RewrittenKeys)
        if (fuzz::containsFolded(line, key))
            return true;
    return false;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = fuzz::scratchFolder();
    static const QString lod0 = folder + QStringLiteral("/lod0.slt");
    static const QString lod1 = folder + QStringLiteral("/lod1.slt");
    static const QString outFolder = [] {
        QDir(folder).mkdir(QStringLiteral("out"));
        return folder + QStringLiteral("/out");
    }();
    static const QString out = outFolder + QStringLiteral("/out.slt");
    static std::FILE *const devNull = std::fopen("/dev/null", "w");
    if (size == 0)
        return 0;

    const bool withLOD1 = data[0] & 1;
    const QByteArrayView pair = fuzz::bytes(data + 1, size - 1);
    const qsizetype nul = pair.indexOf('\0');
    const QByteArrayView source0 = nul < 0 ? pair : pair.first(nul);
    const QByteArrayView source1 = nul < 0 ? QByteArrayView() : pair.sliced(nul + 1);
    fuzz::writeFile(lod0, source0);
    fuzz::writeFile(lod1, source1);
    for (const QString &name : entriesOf(outFolder))
        QFile::remove(outFolder + QLatin1Char('/') + name);

    QStringList args{QStringLiteral("meshwright-cli"), QStringLiteral("build"), lod0, QStringLiteral("-o"), out};
    if (withLOD1)
        args << QStringLiteral("--lod1") << lod1;
    const int status = cli::run(args, devNull, devNull);

    const QStringList left = entriesOf(outFolder);
    if (status != 0) {
        if (!left.isEmpty())
            fuzz::fail("a failed build left a file in the output's folder", left.join(u' ').toLocal8Bit());
        return 0;
    }
    if (left != QStringList{QStringLiteral("out.slt")})
        fuzz::fail("a build that succeeded left other files than its output", left.join(u' ').toLocal8Bit());
    QFile written(out);
    if (!written.open(QIODevice::ReadOnly))
        fuzz::fail("a build that succeeded wrote no output");
    const QList<QByteArray> outLines = fuzz::splitLines(written.readAll());
    qsizetype next = 0;
    for (const QByteArray &line : fuzz::splitLines(source0)) {
        if (isRewritten(line))
            continue;
        while (next < outLines.size() && outLines[next] != line)
            ++next;
        if (next == outLines.size())
            fuzz::fail("a LOD 0 line that no key rewrites is missing from the output, or out of order", line);
        ++next;
    }
    return 0;
}
