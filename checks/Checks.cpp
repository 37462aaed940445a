/*
 * Turns a loaded object model, and optionally what was learned about its texture file, into a list
 * of findings that never block a save. checkObject gathers most of them: it weighs the two levels,
 * looks for level-of-detail keys the save would double, tests the AutoLOD points, compares file
 * identities and hands the texture results to textureWarnings. requestWarnings covers what only
 * the script's own input reveals and must run after that input was applied to the model. The
 * functions read the model without changing it, and findings are appended in the order the checks
 * run. A fixed table supplies the wording for each code.
 */
#include "checks/Checks.h"

#include "texture/Texture.h"

#include "platform/FileIO.h"
#include "base/FString.h"
#include "base/NumberRules.h"
#include "object/ObjectModel.h"
#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"
#include "format/LineRewrites.h"
#include "format/SourceValues.h"
#include "object/Request.h"
#include "base/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace slt {

namespace {

QString latin1(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// How a sentence names a file: by its name, as the window shows it; the path is in Warning::file.
QString nameInText(const QString &path)
{
    // Standard input has no file name, so this is tested before the path is taken apart.
    if (isStandardStream(path))
        return QStringLiteral("standard input");
    const QString name = mw::GetFileName(path);
    return name.isEmpty() ? path : name;
}

// Builds the list of measures for a sentence: "surfaces", "surfaces and bytes", or "surfaces, data
// lines and bytes".
QString joinedList(const QStringList &items)
{
    // Covers the empty list too, which gives an empty string; last() below needs at least one
    // item.
    if (items.size() <= 1)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QCoreApplication::translate("Checks", " and ")
           + items.last();
}


// A whole number written as plain digits; -1 otherwise.
qint64 plainCount(const QByteArray &value)
{
    // The conversion also fails on empty, fractional or overflowing text, so "12.5" gives -1 just
    // as "-3" does, while " 12 " gives 12. Callers read -1 as unknown.
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

QString threeDecimals(const QByteArray &value)
{
    // Text that has no three-decimal form is shown as it was written, so the message still quotes
    // something the user can find.
    return latin1(mw::threeDecimalFormOf(value).value_or(value));
}

Warning make(const char *code, const QString &file, qsizetype line, const QString &text)
{
    return Warning{QString::fromLatin1(code), file, line, text};
}

// What comes before a texture map name's last "\\" or "/"; nullopt without one.
std::optional<QByteArrayView> folderPartOf(QByteArrayView textureMap)
{
    // Searches from the end, so "art\sub\wood.tga" gives "art\sub". A name such as "\wood.tga"
    // gives an empty view rather than nullopt, which keeps "at the root" apart from "no folder
    // part". The result points into the caller's bytes and must not outlive them.
    for (qsizetype i = textureMap.size() - 1; i >= 0; --i)
        if (textureMap[i] == '\\' || textureMap[i] == '/')
            return textureMap.first(i);
    return std::nullopt;
}

// The key a line gives a value to, as the lookup reads it ("" for none), in capitals.
QByteArray keyOf(const mw::ProfileLine &l)
{
    // Capitals make the key usable for a hash lookup that ignores case. Section headers and other
    // lines without a value give an empty key, which callers must skip.
    return l.kind == mw::ProfileLine::Entry ? l.name.toByteArray().toUpper() : QByteArray();
}
QByteArray keyOfLine(QByteArrayView line) { return keyOf(mw::readProfileLine(line)); }

// The LOD 0 source's lines in its first [LOD Information] section (the one the lookup reads)
// that the save keeps as they are beside a line it writes for the same key: a one-LOD source's
// old UseAutoLOD=F stays next to the UseAutoLOD=T the save adds, and the reader takes the first.
// The save's own rewrite is run on a copy of the lines before the level-of-detail block, so this
// follows whatever it does to the keys there and stays cheap for a large source.
void duplicatedLODKeys(const ObjectModel &model, QList<Warning> &out)
{
    // Works in two passes: the runs of the rewritten copy tell which keys were written and which
    // source lines survived, then the source section is walked to find surviving lines whose key
    // was also written.
    const SourceFile &lod0 = model.lod0Source();
    if (model.lod1State() == 0 || lod0.read.bytes.isEmpty())
        return;
    // Negative when the source has no level-of-detail block; the whole text is then examined.
    const qsizetype block = lodBlockStart(lod0.text());
    const LineList loaded = LineList::fromBytes(block >= 0 ? lod0.read.bytes.left(block) : lod0.read.bytes);
    // The rewrite works on a second list, because the untouched one is the base that runsAgainst
    // compares with.
    LineList saved = loaded;
    // When the rewrite fails there is no output to describe, so no finding is made here.
    if (!UpdateLODInformation(saved, model.lod1State(), model.autoLOD(0), model.autoLOD(1)).ok())
        return;
    const std::optional<std::vector<LineList::Run>> runs = saved.runsAgainst(loaded);
    if (!runs)
        return;
    struct Written {
        QByteArray line;
        // Compared later with the place of a kept line, to say whether that line comes before or
        // after this one.
        qsizetype at = 0; // in the output
    };
    QHash<QByteArray, Written> written; // by key in capitals
    struct Kept {
        qsizetype first = 0, end = 0, at = 0; // source lines [first, end), in the output from at
    };
    std::vector<Kept> kept;
    // Counts output lines, not source lines. Both kinds of run must move it forward, or each later
    // position would be off.
    qsizetype at = 0;
    for (const LineList::Run &run : *runs) {
        if (run.own) {
            for (qsizetype i = at; i < at + run.lines; ++i) {
                const QByteArray line = saved.at(i);
                // A later line written for the same key replaces the earlier one in the hash, so
                // messages quote the last one written.
                if (const QByteArray key = keyOfLine(line); !key.isEmpty())
                    written.insert(key, Written{line, i});
            }
        } else {
            kept.push_back(Kept{run.baseLine, run.baseLine + run.lines, at});
        }
        at += run.lines;
    }
    // A duplicate needs at least one newly written key, so the source walk can be skipped.
    if (written.isEmpty())
        return;
    // Where a source line stands in the output; -1 when the save does not keep it.
    const auto keptAt = [&kept](qsizetype index) {
        for (const Kept &k : kept)
            if (index >= k.first && index < k.end)
                return k.at + (index - k.first);
        return qsizetype(-1);
    };
    // Ends where the compared copy ended, so the line indexes counted below match the source
    // indexes stored in the kept runs.
    const QByteArrayView text = lod0.text().first(block >= 0 ? block : lod0.text().size());
    bool inSection = false;
    qsizetype number = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const mw::LineSpan span = mw::lineAt(text, pos);
        pos = span.next;
        const QByteArrayView line = text.sliced(span.begin, span.end - span.begin);
        // Counted before any of the skips below, so headers, blank lines and lines outside the
        // section keep the numbering true. It is 0-based; the warning adds 1.
        const qsizetype index = number++;
        const mw::ProfileLine l = mw::readProfileLine(line);
        if (l.kind == mw::ProfileLine::Section) {
            // The next header of any name ends the search, so a second section of the same name is
            // not examined.
            if (inSection)
                return;
            inSection = l.name.compare(QByteArrayView(LODInfoSection), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const QByteArray key = keyOf(l);
        const auto w = written.constFind(key);
        // Stays -1 for a line without a key, for a key the save did not write and for a line it
        // dropped. Only a value of 0 or more proves that the hash entry exists, which is why it is
        // dereferenced after the test.
        const qsizetype stays = key.isEmpty() || w == written.constEnd() ? -1 : keptAt(index);
        if (stays < 0)
            continue;
        const QByteArray &newLine = w->line;
        // One finding is made for each surviving line, so two old lines with the same key are both
        // reported. The order in the text comes from output positions: kept at 7 with the new line
        // at 9 reads "before it".
        out << make(warn::LODKeyDuplicated, lod0.path, index + 1,
                    QCoreApplication::translate("Checks", "the output of %1 would hold %2 twice: the save writes %3 and keeps this line, %4, "
                                   "%5 (a reader takes the first)")
                        .arg(nameInText(lod0.path), latin1(mw::readProfileLine(newLine).name.toByteArray()),
                             latin1(newLine), latin1(l.text.toByteArray()),
                             stays < w->at ? QCoreApplication::translate("Checks", "before it") : QCoreApplication::translate("Checks", "after it")));
    }
}

// Every code with its few words and what it finds in full; a code that is not here is none of
// warn::. The full text is the README's (English, in Markdown).
struct WarningKind {
    const char *code;
    // Marked for translation but stored in English, so whoever shows it has to translate it. The
    // detail text is not marked at all.
    const char *meaning;
    const char *detail;
};
// The row order is the order warningCodes returns. A new code needs a row here, or the lookups
// give nullptr for it and the list omits it.
const WarningKind WarningTable[] = {
    {warn::Lod1NotLighter, QT_TRANSLATE_NOOP("Checks", "LOD 1 not lighter than LOD 0"),
     "the LOD 1 source is not lighter than the LOD 0 source: more surfaces (the `NumberOfSurfaces` of `[LOD 0]`), "
     "or not fewer data lines or bytes in its level-of-detail block (from the `[LOD 0]` line to the end); equal "
     "surface counts are normal for a thinned level"},
    {warn::TextureNameDiffers, QT_TRANSLATE_NOOP("Checks", "LOD 1 names another texture"),
     "the LOD 1 source names another texture map than the output (file names compared without case)"},
    {warn::AutoLODOrder, QT_TRANSLATE_NOOP("Checks", "AutoLOD points in the wrong order"),
     "with two levels: AutoLOD#0 not above AutoLOD#1"},
    {warn::AutoLODRange, QT_TRANSLATE_NOOP("Checks", "AutoLOD point outside 0 to 1"),
     "with two levels: an AutoLOD value outside 0 to 1"},
    {warn::OutputIsSource, QT_TRANSLATE_NOOP("Checks", "Saving over a source"),
     "the output is one of the sources (same file on disk); allowed, the save replaces it only when complete"},
    {warn::TextureNotFound, QT_TRANSLATE_NOOP("Checks", "Texture file not found"),
     "the texture file the output names is not beside the LOD 0 source (the message says where it was looked for)"},
    {warn::TextureUnreadable, QT_TRANSLATE_NOOP("Checks", "Texture file cannot be read"),
     "the texture file the output names cannot be decoded"},
    {warn::ColorKeyNoTexel, QT_TRANSLATE_NOOP("Checks", "Colour key on no texel"),
     "with a colour key: no texel of the texture is the key"},
    {warn::ColorKeyNearMisses, QT_TRANSLATE_NOOP("Checks", "More texels near the colour key than on it"),
     "with a colour key: more texels are within 8 of it than exactly on it (the texture view's tolerance)"},
    {warn::LODKeyDuplicated, QT_TRANSLATE_NOOP("Checks", "LOD line written twice"),
     "the LOD 0 source's `[LOD Information]` holds a line for a key that the save writes anew and leaves this one "
     "beside it, so the output holds the key twice (a reader takes the first): a one-LOD source's `UseAutoLOD=F`, "
     "`AutoLOD#0=` or a second `NumberOfLOD` line when a LOD 1 source is added, a two-LOD source's AutoLOD lines "
     "after the first of each"},
    {warn::ColorKeyClamped, QT_TRANSLATE_NOOP("Checks", "Colour key channel above 255"),
     "`--colorkey` (or a manifest's `colorkey`) gave a channel above 255, which is written as 255, as the window's "
     "field takes it"},
    {warn::TextureFolderNotFound, QT_TRANSLATE_NOOP("Checks", "Texture folder not found"),
     "`--texture` (or a manifest's `texture`) names a folder part that is no folder beside the LOD 0 source (parts "
     "matched ignoring case); the texture is looked for by its file name alone, beside the LOD 0 source"},
};

const WarningKind *warningRow(const QString &code)
{
    // The match is exact, including case. The row returned is static, so the strings taken from it
    // stay valid and are not the caller's to free.
    for (const WarningKind &row : WarningTable)
        if (code == QLatin1String(row.code))
            return &row;
    return nullptr;
}

} // namespace

const char *warningMeaning(const QString &code)
{
    const WarningKind *row = warningRow(code);
    return row ? row->meaning : nullptr;
}

const char *warningDetail(const QString &code)
{
    const WarningKind *row = warningRow(code);
    return row ? row->detail : nullptr;
}

QStringList warningCodes()
{
    QStringList out;
    for (const auto &row : WarningTable)
        out << QLatin1String(row.code);
    return out;
}

bool sameTextureName(const QString &a, const QString &b)
{
    // Two empty names compare equal, so checkObject makes sure both are set before asking.
    return mw::GetFileName(a).compare(mw::GetFileName(b), Qt::CaseInsensitive) == 0;
}

qsizetype keyLine(const SourceFile &source, const char *section, const char *key)
{
    return mw::INIKeyLine(section, key, source.text());
}

LODWeight lodWeight(const SourceFile &source, qint64 blockLines, const std::optional<SourceRest> &rest)
{
    LODWeight w;
    // A byte offset into the text held in memory. Without a block all three measures stay at -1,
    // and notLighter passes over them.
    const qsizetype start = lodBlockStart(source.text());
    if (start < 0)
        return w;
    // In a streamed read the rest's size is that of the whole file, so it replaces the size of the
    // head: with the block at 200 and a file of 50000 bytes, the block weighs 49800.
    w.surfaces = plainCount(source.value("LOD 0", "NumberOfSurfaces"));
    // A head ends with a line end, so the lines after it add to its own.
    w.bytes = (rest ? rest->size : source.text().size()) - start;
    // Unlike the size, the rest's line count covers only what follows the head, so it is added: 30
    // block lines in the head and 4000 after it make 4030.
    w.lines = (blockLines >= 0 ? blockLines : LineList::fromBytes(source.read.bytes, start).count())
              + (rest ? rest->lines : 0);
    return w;
}

QStringList notLighter(const LODWeight &lod0, const LODWeight &lod1)
{
    QStringList out;
    // The measure arrives as untranslated text and is translated here, giving for example "bytes
    // (5200 against 4800)" with the LOD 1 figure first.
    const auto against = [](const char *measure, qint64 a, qint64 b) {
        return QCoreApplication::translate("Checks", "%1 (%2 against %3)").arg(QCoreApplication::translate("Checks", measure)).arg(a).arg(b);
    };
    // Strictly more, unlike the two tests below: 12 surfaces against 12 is no finding. An unknown
    // LOD 1 count of -1 can never exceed a known one, so only LOD 0 needs the test for being
    // known.
    if (lod0.surfaces >= 0 && lod1.surfaces > lod0.surfaces)
        out << against(QT_TRANSLATE_NOOP("Checks", "surfaces"), lod1.surfaces, lod0.surfaces);
    // Equality counts as not lighter here, so 300 lines against 300 are reported.
    if (lod0.lines >= 0 && lod1.lines >= 0 && lod1.lines >= lod0.lines)
        out << against(QT_TRANSLATE_NOOP("Checks", "data lines"), lod1.lines, lod0.lines);
    if (lod0.bytes >= 0 && lod1.bytes >= 0 && lod1.bytes >= lod0.bytes)
        out << against(QT_TRANSLATE_NOOP("Checks", "bytes"), lod1.bytes, lod0.bytes);
    return out;
}

QList<Warning> textureWarnings(const TextureFindings &t, const QString &lod0File, qsizetype textureLine,
                               const QString &textureName, const QString &colorKey)
{
    QList<Warning> out;
    // The stages below run from missing to unreadable to colour key. Each failure returns at once,
    // since the later fields mean nothing then, so at most one finding results.
    if (!t.looked)
        return out;
    if (!t.found) {
        // Placed on the LOD 0 source at its TextureMap line, because that is where the name can be
        // corrected. The findings further down are about the texture file itself and carry no
        // line.
        out << make(warn::TextureNotFound, lod0File, textureLine,
                    QCoreApplication::translate("Checks", "the texture file %1 named by %2 was not found: looked for %3")
                        .arg(textureName, nameInText(lod0File), t.lookedIn));
        return out;
    }
    const QString texture = nameInText(t.lookedIn);
    if (!t.decoded) {
        out << make(warn::TextureUnreadable, t.lookedIn, 0,
                    QCoreApplication::translate("Checks", "the texture file %1 %2").arg(texture, t.decodeError));
        return out;
    }
    if (colorKey.isEmpty())
        return out;
    // With no exact texel this branch wins whatever the near misses are, and they are only
    // mentioned in brackets. Otherwise 10 exact and 11 near make a finding, while 10 and 10 do
    // not.
    if (t.exact == 0) {
        QString text = QCoreApplication::translate("Checks", "no texel of %1 is the colour key %2").arg(texture, colorKey);
        if (t.nearMisses > 0)
            text += QCoreApplication::translate("Checks", " (%1 within %2)").arg(t.nearMisses).arg(t.tolerance);
        out << make(warn::ColorKeyNoTexel, t.lookedIn, 0, text);
    } else if (t.nearMisses > t.exact) {
        out << make(warn::ColorKeyNearMisses, t.lookedIn, 0,
                    QCoreApplication::translate("Checks", "%1 has more texels near the colour key %2 (%3 within %4, not exact) "
                                   "than exactly on it (%5)")
                        .arg(texture, colorKey)
                        .arg(t.nearMisses)
                        .arg(t.tolerance)
                        .arg(t.exact));
    }
    return out;
}

QList<Warning> checkObject(const ObjectModel &model, const QString &outputPath,
                           const std::optional<TextureFindings> &texture, const SourceRests &rests)
{
    QList<Warning> out;
    if (!model.hasLOD0())
        return out;
    const SourceFile &lod0 = model.lod0Source();
    const QString lod0File = lod0.path;
    // Both are needed: the state alone does not guarantee a LOD 1 source to compare with. The
    // AutoLOD checks further down depend on the state only.
    const bool addsLOD1 = model.lod1State() == 1 && model.hasLOD1Source();

    if (addsLOD1) {
        const SourceFile &lod1 = model.lod1Source();
        // The loaded documents know their line counts; only the LOD 0 header is counted here.
        qint64 lod0Lines = -1;
        // The loaded LOD 0 list covers the whole text, so the lines before the block are taken
        // off: 5000 lines with 40 line ends before the block leave 4960. If there is no block or
        // no loaded list, -1 goes on and lodWeight finds out for itself.
        const qsizetype start0 = lodBlockStart(lod0.text());
        if (start0 >= 0 && !model.lod0Lines().loaded().isEmpty())
            lod0Lines = model.lod0Lines().loaded().count() - mw::countLineEnds(lod0.text(), 0, start0);
        // Nothing is subtracted here; this count is used as the size of the LOD 1 block as it
        // stands.
        const qint64 lod1Lines = model.lod1Lines().loaded().isEmpty() ? -1 : model.lod1Lines().loaded().count();
        const QStringList heavier =
            notLighter(lodWeight(lod0, lod0Lines, rests.lod0), lodWeight(lod1, lod1Lines, rests.lod1));
        if (!heavier.isEmpty())
            out << make(warn::Lod1NotLighter, lod1.path, 0,
                        QCoreApplication::translate("Checks", "%1, the LOD 1 source, is not lighter than %2 in %3")
                            .arg(nameInText(lod1.path), nameInText(lod0File), joinedList(heavier)));

        const QString name1 = latin1(ReadTextureMap(lod1));
        const QString name0 = latin1(model.textureMap());
        // A missing name on either side is no disagreement, so both must be set.
        if (!name0.isEmpty() && !name1.isEmpty() && !sameTextureName(name0, name1))
            out << make(warn::TextureNameDiffers, lod1.path, keyLine(lod1, MaterialSection, "TextureMap"),
                        QCoreApplication::translate("Checks", "%1, the LOD 1 source, names the texture map %2; the output names %3")
                            .arg(nameInText(lod1.path), name1, name0));
    }

    // Called whether or not a LOD 1 source is present; it tests the state itself.
    duplicatedLODKeys(model, out);

    if (model.lod1State() > 0) {
        const double a0 = mw::leadingNumber(model.autoLOD(0)).value;
        const double a1 = mw::leadingNumber(model.autoLOD(1)).value;
        // Where the value is written: its own line, or after NumberOfLOD where it is inserted.
        const qsizetype numberLine = keyLine(lod0, LODInfoSection, "NumberOfLOD");
        // Falls back to the NumberOfLOD line, and when that is absent too the result is 0, meaning
        // no line.
        const auto lineOf = [&](const char *key) {
            const qsizetype l = keyLine(lod0, LODInfoSection, key);
            return l > 0 ? l : numberLine;
        };
        // Written as a negation so that equal points are caught as well: 0.500 and 0.500 give this
        // warning.
        if (!(a0 > a1))
            out << make(warn::AutoLODOrder, lod0File, lineOf("AutoLOD#0"),
                        QCoreApplication::translate("Checks", "in the output of %1, AutoLOD#0 (%2) is not above AutoLOD#1 (%3)")
                            .arg(nameInText(lod0File), threeDecimals(model.autoLOD(0)),
                                 threeDecimals(model.autoLOD(1))));
        const struct {
            const char *key;
            double value;
            const QByteArray &text;
        } points[] = {{"AutoLOD#0", a0, model.autoLOD(0)}, {"AutoLOD#1", a1, model.autoLOD(1)}};
        // The ends 0 and 1 are allowed. Each point is tested by itself, so both can be reported,
        // also together with the order warning.
        for (const auto &p : points)
            if (p.value < 0.0 || p.value > 1.0)
                out << make(warn::AutoLODRange, lod0File, lineOf(p.key),
                            QCoreApplication::translate("Checks", "in the output of %1, %2 (%3) is outside 0 to 1")
                                .arg(nameInText(lod0File), QLatin1String(p.key), threeDecimals(p.text)));
    }

    // Only a real output path can be the same file as a source.
    if (!outputPath.isEmpty() && !isStandardStream(outputPath)) {
        if (const std::optional<mw::FileIdentity> target = mw::identityOf(outputPath)) {
            // The second entry is null when no LOD 1 source is being added, and the loop skips it.
            const struct {
                const SourceFile *source;
                const char *level;
            } sources[] = {{&lod0, "LOD 0"}, {addsLOD1 ? &model.lod1Source() : nullptr, "LOD 1"}};
            for (const auto &s : sources) {
                // Compares device and inode as recorded when the source was read, not the paths,
                // so another spelling or a link to the same file is still recognised. An inode of
                // 0 counts as no recorded identity and matches nothing.
                if (!s.source || s.source->read.inode == 0 || s.source->read.device != target->device
                    || s.source->read.inode != target->inode)
                    continue;
                out << make(warn::OutputIsSource, outputPath, 0,
                            QCoreApplication::translate("Checks", "the output file %1 is the %2 source %3 itself: allowed, the save "
                                           "replaces it only once the new file is complete")
                                .arg(nameInText(outputPath), QLatin1String(s.level), nameInText(s.source->path)));
            }
        }
    }

    if (texture) {
        // Left empty when the output has no colour key, which makes textureWarnings skip both
        // colour key findings.
        QString colorKey;
        if (model.colorKeyState() > 0)
            colorKey = latin1(model.colorKeyText());
        out << textureWarnings(*texture, lod0File, keyLine(lod0, MaterialSection, "TextureMap"),
                               latin1(model.textureMap()), colorKey);
    }
    return out;
}

std::optional<QString> missingTextureFolder(QByteArrayView textureMap, const QString &base)
{
    // Walks down one folder at a time. Having a folder part also proves the name is not empty, so
    // front() below is valid.
    const std::optional<QByteArrayView> folder = folderPartOf(textureMap);
    if (!folder)
        return std::nullopt;
    const QByteArrayView folderPart = *folder;
    QString at = base;
    // A leading separator means the name starts at the root and not in the base folder.
    if (textureMap.front() == '\\' || textureMap.front() == '/')
        at = QDir::rootPath();
    qsizetype from = 0;
    // Runs one step past the last character so the final part, which has no separator after it, is
    // handled too: "art\sub" yields "art" at i = 3 and "sub" at i = 7.
    for (qsizetype i = 0; i <= folderPart.size(); ++i) {
        if (i < folderPart.size() && folderPart[i] != '\\' && folderPart[i] != '/')
            continue;
        const QByteArrayView part = folderPart.sliced(from, i - from);
        const bool first = from == 0;
        from = i + 1;
        // An empty part comes from a leading or doubled separator and, like ".", leaves the
        // current folder unchanged.
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // Steps up by cutting the last component off the path text.
            at = QFileInfo(at).path();
            continue;
        }
        // A drive on Windows: "C:" of "C:\\art".
        if (first && part.endsWith(':') && QDir::isAbsolutePath(QString::fromLatin1(part) + QLatin1Char('/'))) {
            // The trailing slash makes this the root of the drive. Where such a path is not
            // absolute, "C:" is looked up below like any other folder name.
            at = QString::fromLatin1(part) + QLatin1Char('/');
            continue;
        }
        const QString found = findNamed(at, part);
        const std::optional<mw::FileIdentity> kind = found.isEmpty() ? std::nullopt : mw::identityOf(found);
        // A plain file of that name counts as missing too, since the walk cannot continue inside
        // it. The walk stops at the first such part, so for "art\old\x.tga" without "art" the
        // message shows the path of "art".
        if (!kind || !kind->folder)
            return mw::shownPath(QDir::toNativeSeparators(QDir(at).filePath(QString::fromLatin1(part))));
        // Continues from the name as it was found, which may differ in case from the one given.
        at = found;
    }
    return std::nullopt;
}

QList<Warning> changedValueWarnings(const Request &request, const ObjectModel &model)
{
    QList<Warning> out;
    if (!model.hasLOD0())
        return out;
    const SourceFile &lod0 = model.lod0Source();
    if (request.colorKey && model.colorKeyState() > 0) {
        // The request still holds the text as given, while the model holds the clamped value, so
        // the overrun can only be seen here. "255, 300,0" is caught by its second channel, and
        // several channels above 255 still make one finding.
        const QStringList given = request.colorKey->split(QLatin1Char(','));
        if (std::any_of(given.begin(), given.end(), [](const QString &c) { return c.trimmed().toInt() > 255; })) {
            // Where the output has its colour key: the source's line, or after TextureMap.
            qsizetype line = keyLine(lod0, MaterialSection, "ColorKey");
            // A source without a ColorKey line gets the warning at its TextureMap line; when that
            // is missing too, the line stays 0.
            if (line == 0)
                line = keyLine(lod0, MaterialSection, "TextureMap");
            out << make(warn::ColorKeyClamped, lod0.path, line,
                        QStringLiteral("%1 gave %2, and a channel above 255 is written as 255: the output of %3 has "
                                       "the colour key %4")
                            .arg(request.valueName("colorkey"), *request.colorKey, nameInText(lod0.path),
                                 latin1(model.colorKeyText())));
        }
    }
    return out;
}

QList<Warning> requestWarnings(const Request &request, const ObjectModel &model)
{
    // Includes the findings of changedValueWarnings, so a caller that uses this function should
    // not add them again.
    QList<Warning> out = changedValueWarnings(request, model);
    if (!model.hasLOD0())
        return out;
    const SourceFile &lod0 = model.lod0Source();
    const QByteArray name = model.textureMap();
    // Asked only when the request itself set the texture map. Standard input has no folder to
    // search from, and without a file name there is nothing to look for.
    if (request.plain.contains(QByteArray(TextureMapKeyword)) && !isStandardStream(lod0.path)
        && !textureFileName(name).isEmpty()) {
        // The source's folder is made absolute first, so ".." parts can climb above a relative
        // path. A result here also proves that the name has a folder part, which the message below
        // dereferences without a test.
        if (const std::optional<QString> missing =
                missingTextureFolder(name, QFileInfo(QDir::fromNativeSeparators(lod0.path)).absolutePath()))
            out << make(warn::TextureFolderNotFound, lod0.path, keyLine(lod0, MaterialSection, "TextureMap"),
                        QStringLiteral("%1 names the folder %2, and %3 is no folder: the texture is looked for by its "
                                       "file name alone, %4 beside %5")
                            .arg(request.valueName("texture"), latin1(folderPartOf(name)->toByteArray()), *missing,
                                 textureFileName(name), nameInText(lod0.path)));
    }
    return out;
}

} // namespace slt
