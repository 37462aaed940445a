/*
 * Turns one request into a loaded model, checks it and saves the result, either from whole sources
 * or from their heads with the rest streamed straight to the output. Preparing comes first, as it
 * fills the model that the other steps read. While m_heads has entries the model knows just the
 * heads, so steps that need each line prepare again from whole files. Saves try the streamed route
 * and fall back to the whole one when it gives no report. The const methods still change this
 * shared state, so a call such as a diff can replace what an earlier save left behind.
 */
#include "jobs/ObjectBuild.h"

#include "base/FString.h"
#include "checks/TextureInspection.h"

#include "format/SourceValues.h"
#include "jobs/SaveDiff.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <iterator>
#include <thread>


namespace slt {

ObjectBuild::ObjectBuild(Request request, TextureLookups *textures) : m_request(std::move(request)), m_textures(textures)
{
}

namespace {

// A file written from files: the save may stream.
bool streams(const Request &r)
{
    // A streamed save may read each source from its head again, which standard input cannot offer,
    // so a request naming it as a source is read whole.
    return mw::SourceStream::supported() && !r.output.isEmpty() && !isStandardStream(r.output)
           && !isStandardStream(r.lod0) && !isStandardStream(r.lod1);
}

// The sections whose values the checks and the rewrites read.
QList<QByteArray> headSections()
{
    QList<QByteArray> out{QByteArray(MaterialSection), QByteArray(LODInfoSection)};
    for (const PlainKeyword &k : plainKeywords())
        if (!out.contains(QByteArray(k.section)))
            out << QByteArray(k.section);
    return out;
}

} // namespace

// Reads the head of a source and keeps it in m_heads under its path, where streamParts() later
// finds the stream for the rest. A source that gives no head is loaded whole and gets no entry, so
// the same model can hold one source of each sort.
SourceFile ObjectBuild::loadHead(const QString &path) const
{
    // A file given as both sources is one version for both.
    if (const auto h = m_heads.find(path); h != m_heads.end())
        return h->second.head.file;
    std::optional<SourceHead> head = readSourceHead(path, headSections());
    if (!head)
        return SourceFile::load(path);
    return m_heads.emplace(path, Head{std::move(*head)}).first->second.head.file;
}

mw::Report ObjectBuild::prepareFrom(bool heads) const
{
    // Whatever was measured belongs to the sources read before, so it goes before the model is
    // filled again. A line count of -1 means no streamed save has finished; 0 would be a real
    // count.
    m_heads.clear();
    m_streamedLines = -1;
    m_rests = {};
    m_measured = false;
    if (heads)
        m_model.setSourceLoader([this](const QString &path) { return loadHead(path); });
    else
        m_model.setSourceLoader({});
    m_prepared = m_model.apply(m_request);
    return m_prepared;
}

mw::Report ObjectBuild::prepare() { return prepareFrom(streams(m_request)); }

mw::Report ObjectBuild::prepareWhole() { return prepareFrom(false); }

// An empty m_heads means the model already holds whole sources, so calling this again costs
// nothing. Otherwise it prepares anew, which also drops the rests and the line count of a streamed
// save.
void ObjectBuild::wholeSources() const
{
    if (!m_heads.empty())
        prepareFrom(false);
}

// Describes the output as one part for LOD 0 and, if the model has a LOD 1 state, a second. The
// parts point into the model's lines and the streams in m_heads, so they hold good only until the
// next prepareFrom().
std::vector<StreamPart> ObjectBuild::streamParts() const
{
    std::vector<StreamPart> parts;
    const auto rest = [this](StreamPart &part, const SourceFile &source) {
        const auto h = m_heads.find(source.path);
        // A source without a head was loaded whole: its lines are all there is, and the part stays
        // without a stream.
        if (h == m_heads.end())
            return;
        part.path = source.path;
        part.stream = h->second.head.stream.get();
        part.from = h->second.head.size;
        part.size = h->second.head.file.read.size;
    };
    StreamPart lod0;
    lod0.lines = &m_model.lod0Lines().lines();
    rest(lod0, m_model.lod0Source());
    // The keywords a rewrite looked for and found nowhere in the head: it would have gone on
    // into the rest.
    const LineList &loaded = m_model.lod0Lines().loaded();
    QList<QByteArray> searched;
    // A key's line and the line a missing one goes after, as each rewrite looks for them.
    const auto rewrites = [&searched](const KeyRewrite &rewrite) {
        searched << searchedKeyword(rewrite.place.key);
        if (rewrite.insertAfter)
            searched << searchedKeyword(rewrite.insertAfter);
    };
    for (const PlainKeyword &k : plainKeywords())
        rewrites(keyRewrite(k));
    rewrites(rewrite::ColorKey);
    if (m_model.lod1State() > 0)
        rewrites(rewrite::NumberOfLOD);
    // Every line holding either AutoLOD key is rewritten until both were met: with one missing
    // from the head, the rest may hold either.
    const QByteArray autoLOD[] = {searchedKeyword(rewrite::AutoLOD0.place.key),
                                  searchedKeyword(rewrite::AutoLOD1.place.key)};
    // With AutoLOD0 in the head and AutoLOD1 missing, both go on the list, although the first was
    // found. The loop below would add just the missing one, and its contains() test keeps either
    // from being listed twice.
    if (m_model.lod1State() == 2 && (loaded.findKeyword(autoLOD[0]) < 0 || loaded.findKeyword(autoLOD[1]) < 0))
        lod0.absentKeywords << autoLOD[0] << autoLOD[1];
    for (const QByteArray &k : searched)
        if (!lod0.absentKeywords.contains(k) && loaded.findKeyword(k) < 0)
            lod0.absentKeywords << k;
    parts.push_back(lod0);
    if (m_model.lod1State() > 0) {
        StreamPart lod1;
        lod1.lines = &m_model.lod1Lines().lines();
        // Only state 1 with a LOD 1 source takes a rest from a file, and LOD 0 names in it are to
        // be renamed. Otherwise the second part is the model's lines alone.
        if (m_model.lod1State() == 1 && m_model.hasLOD1Source()) {
            rest(lod1, m_model.lod1Source());
            lod1.renameLOD0 = true;
        }
        parts.push_back(lod1);
    }
    return parts;
}

// Pairs the parts by position, first LOD 0 and then LOD 1, as streamParts() orders them. A part
// without a stream leaves its rest unset. Setting m_measured lets warnings() work from the heads
// and these counts instead of reading whole files.
void ObjectBuild::keepRests(const std::vector<StreamPart> &parts, const StreamOutcome &outcome) const
{
    m_rests = {};
    std::optional<SourceRest> *rests[] = {&m_rests.lod0, &m_rests.lod1};
    for (size_t i = 0; i < parts.size() && i < std::size(rests); ++i)
        if (parts[i].stream)
            *rests[i] = SourceRest{parts[i].size, outcome.restLines[i]};
    m_measured = true;
}

// Runs a save over the streamed parts and returns its final report, or nothing when the caller
// must save from whole sources. A source that changed meanwhile is tried again: attempts 0 to 3,
// with waits of 10, 40 and 160 ms between them, so the fourth change in a row is reported as a
// failure.
std::optional<mw::Report> ObjectBuild::streamed(
    const std::function<mw::Report(const std::vector<StreamPart> &, StreamOutcome &)> &save) const
{
    if (m_prepared.failed())
        return m_prepared;
    // As a whole read does: long enough for the file clock to move on, short enough not to be
    // noticed when a writer finishes quickly.
    static const int pauses[] = {10, 40, 160};
    for (int attempt = 0;; ++attempt) {
        // A finished save resets all the streams together but keeps the heads, so looking at the
        // first entry is enough to tell that they must be read again.
        const bool spent = !m_heads.empty() && !m_heads.begin()->second.head.stream;
        if (attempt > 0 || spent) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauses[attempt - 1]));
            // Every source from its head again: the values may have changed with it.
            const mw::Report again = prepareFrom(true);
            if (again.failed())
                return again;
        }
        // No source came as a head, so there is nothing to stream.
        if (m_heads.empty())
            return std::nullopt;
        StreamOutcome outcome;
        const std::vector<StreamPart> parts = streamParts();
        mw::Report report = save(parts, outcome);
        if (report.failed())
            return report;
        switch (outcome.kind) {
        case StreamOutcome::Written:
            m_streamedLines = outcome.lines;
            keepRests(parts, outcome);
            // The sources' descriptors go; another save reads the heads again.
            for (auto &h : m_heads)
                h.second.head.stream.reset();
            return report;
        case StreamOutcome::Unsuited:
            return std::nullopt;
        case StreamOutcome::ReadFailed:
            return ValidateFileLOD0(SourceFile{outcome.path, outcome.read});
        case StreamOutcome::Changed:
            if (attempt < int(std::size(pauses)))
                continue;
            SourceFile changed{outcome.path, {}};
            changed.read.failure = mw::SourceRead::Changed;
            changed.read.error = mw::err::make(mw::err::PathFileAccess);
            return ValidateFileLOD0(changed);
        }
    }
}

// The route taken when streamed() returned nothing. It reads again only if the model still holds
// heads, and runs the save only on a model that was prepared without failure.
mw::Report ObjectBuild::wholeThen(const std::function<mw::Report()> &save) const
{
    if (!m_heads.empty())
        prepareFrom(false);
    // A source read again (for the checks, or here) that is refused now leaves the model as it
    // was, holding heads: nothing is written from them.
    if (m_prepared.failed())
        return m_prepared;
    return save();
}

// After a streamed save the model holds only the heads, so the count comes from the save itself.
qint64 ObjectBuild::outputLines() const
{
    return m_streamedLines >= 0 ? m_streamedLines : qint64(m_model.outputLines());
}

QList<Warning> ObjectBuild::warnings() const
{
    // After a streamed pass the heads and what it counted of the rests are enough.
    if (!m_measured)
        wholeSources();
    return warnings(inspectTexture(m_model, m_textures));
}

QList<Warning> ObjectBuild::warnings(const std::optional<TextureFindings> &texture) const
{
    if (!m_measured)
        wholeSources();
    return checkObject(m_model, m_request.output, texture, m_rests) + slt::requestWarnings(m_request, m_model);
}

// Unlike warnings(), this takes the model as it stands and never causes a whole read.
QList<Warning> ObjectBuild::changedValueWarnings() const { return slt::changedValueWarnings(m_request, m_model); }

SkippedChecks ObjectBuild::skippedChecks() const
{
    if (!isStandardStream(m_model.lod0Source().path))
        return {};
    return {{QLatin1String(warn::TextureNotFound), QLatin1String(warn::TextureUnreadable),
             QLatin1String(warn::ColorKeyNoTexel), QLatin1String(warn::ColorKeyNearMisses)},
            QStringLiteral("the texture file is looked for in the folder of the LOD 0 source, and standard input "
                           "has none")};
}

QString heldBackReason(qsizetype warnings)
{
    return QStringLiteral("not written: %1 and --strict").arg(mw::counted(warnings, "warning", "warnings"));
}

// Compares whole contents, so after a streamed save the sources are read again and outputLines()
// counts from the model from then on.
QByteArray ObjectBuild::diff() const
{
    wholeSources();
    return saveDiff(m_model, m_request.output);
}

namespace {

mw::Outcome folderNotMade(const QString &output, const QString &folder, const QString &why)
{
    const QString reason =
        QStringLiteral("the folder %1 could not be made: %2").arg(QDir::toNativeSeparators(folder), why);
    return mw::Outcome::refusal(output, reason).because(reason).fromSystem();
}

} // namespace

// Checks the target ahead of a save without making any folder. With makingFolders set, a missing
// folder is no refusal as long as its nearest existing ancestor is a writable folder.
mw::Report ObjectBuild::probe(bool makingFolders) const
{
    const QString &output = m_request.output;
    if (output.isEmpty() || isStandardStream(output))
        return {};
    const QFileInfo target(output);
    if (makingFolders && !QFileInfo::exists(target.absolutePath())) {
        // A new file in folders yet to be made: the nearest folder there must take new ones.
        QString at = target.absolutePath();
        // For /data/a/b with only /data present, this steps to /data/a and then /data. The second
        // condition ends the climb at a root, whose parent path is itself.
        while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
            at = QFileInfo(at).absolutePath();
        const QFileInfo nearest(at);
        const QString named = QDir::toNativeSeparators(at);
        if (!nearest.isDir())
            return folderNotMade(output, target.path(), QStringLiteral("%1 is not a folder").arg(named));
        if (!nearest.isWritable())
            return folderNotMade(output, target.path(), QStringLiteral("%1 may not be written").arg(named));
        return {};
    }
    return m_model.probeOutput(output);
}

mw::Report ObjectBuild::makeOutputFolder() const
{
    const QString &output = m_request.output;
    if (output.isEmpty() || isStandardStream(output))
        return {};
    if (outputFolderExists())
        return {};
    const QFileInfo target(output);
    if (const std::optional<QString> why = mw::makeFolders(target.absolutePath()))
        return folderNotMade(output, target.path(), *why);
    return {};
}

// True as well when there is no output or it is a standard stream, since no folder is needed then.
// A plain file in the folder's place counts as not existing.
bool ObjectBuild::outputFolderExists() const
{
    const QString &output = m_request.output;
    return output.isEmpty() || isStandardStream(output) || QFileInfo(QFileInfo(output).absolutePath()).isDir();
}

mw::Result<bool> ObjectBuild::differsFromTarget() const
{
    mw::Result<bool> out;
    wholeSources();
    const QString &path = m_request.output;
    // With no file to compare against, the output counts as different.
    if (path.isEmpty() || isStandardStream(path) || !QFileInfo::exists(path)) {
        out.value = true;
        return out;
    }
    const std::vector<const LineList *> lists = m_model.outputLists();
    // The pieces are measured first, so that a target of another size is settled without reading
    // it.
    qint64 size = 0;
    for (const LineList *l : lists)
        l->forEachWrittenPiece([&size](QByteArrayView piece) { size += piece.size(); });
    QFile target(path);
    const auto unreadable = [&] {
        out.report.add(
            mw::Outcome::refusal(path, QStringLiteral("cannot be read to compare: %1").arg(target.errorString()))
                .fromSystem());
        return out;
    };
    if (!target.open(QIODevice::ReadOnly))
        return unreadable();
    // The same size, then the same bytes, piece by piece as a save would write them.
    bool differs = target.size() != size;
    bool failed = false;
    for (const LineList *l : lists)
        l->forEachWrittenPiece([&](QByteArrayView piece) {
            // This return skips one piece, not the walk: the remaining pieces are still visited
            // but no longer read.
            if (differs || failed)
                return;
            const QByteArray held = target.read(piece.size());
            // A short read counts as a failure only if the file reports an error; without one it
            // is simply a difference.
            failed = held.size() != piece.size() && target.error() != QFileDevice::NoError;
            differs = !failed && QByteArrayView(held) != piece;
        });
    if (failed)
        return unreadable();
    out.value = differs;
    return out;
}

mw::Report ObjectBuild::write(int standardOutput, const std::function<bool()> &beforePublish) const
{
    bool asked = false;
    bool publish = true;
    // Asks beforePublish at most once and keeps the answer, because the streamed route, the whole
    // route and ended() may each need it. Without a callback the answer is yes.
    const auto decide = [&] {
        if (!asked) {
            asked = true;
            publish = !beforePublish || beforePublish();
        }
        return publish;
    };
    // If the save failed before the question came up, it is asked now. A caller that declines gets
    // an empty report, as nothing was to be written anyway.
    const auto ended = [&](const mw::Report &report) {
        return report.failed() && !decide() ? mw::Report() : report;
    };
    if (isStandardStream(m_request.output)) {
        // Asked before the first byte, since what has gone to standard output cannot be taken
        // back.
        if (!decide())
            return {};
        mw::Report report = m_model.writeOutputTo(standardOutput);
        return report.about(outputDisplayName(m_request.output));
    }
    const QString &output = m_request.output;
    const char *procedure = m_model.saveProcedure();
    if (std::optional<mw::Report> done = streamed([&](const std::vector<StreamPart> &parts, StreamOutcome &outcome) {
            return writeStreamed(parts, output, procedure, outcome, [&](const StreamOutcome &complete) {
                // The rests are kept before the question, so a callback that asks for warnings()
                // finds them measured. Otherwise that call would prepare again and clear the heads
                // whose streams this save is using.
                keepRests(parts, complete);
                return decide();
            });
        }))
        return ended(*done);
    return ended(wholeThen([&] { return decide() ? m_model.writeOutput(output) : mw::Report(); }));
}

// Goes the same two ways as write(), but hands the caller a staged file to own instead of
// publishing it.
mw::Result<std::unique_ptr<mw::DurableFile>> ObjectBuild::stage() const
{
    mw::Result<std::unique_ptr<mw::DurableFile>> staged;
    const QString &output = m_request.output;
    const char *procedure = m_model.saveProcedure();
    if (std::optional<mw::Report> done = streamed([&](const std::vector<StreamPart> &parts, StreamOutcome &outcome) {
            staged = stageStreamed(parts, output, procedure, outcome);
            return staged.report;
        })) {
        // The report of streamed() can differ from the last staging's, for instance after a source
        // kept changing, so it replaces that one, and a failure takes the staged file with it.
        staged.report = *done;
        if (staged.report.failed())
            staged.value.reset();
        return staged;
    }
    // Dropped first because wholeThen() may refuse without calling the save, and a file left from
    // the streamed try must not be returned then.
    staged.value.reset();
    staged.report = wholeThen([&] {
        staged = m_model.stageOutput(output);
        return staged.report;
    });
    return staged;
}

// Gathers what can be told about the LOD 0 source. The facts keep a pointer to the model, so it
// must outlive them.
SourceFacts describeSource(const ObjectModel &model, const mw::Report &opened)
{
    SourceFacts facts;
    facts.model = &model;
    const ColorKeyReading key = ReadColorKeyINI(model.lod0Source());
    facts.hasColorKey = key.present;
    facts.colorKeyTaken = key.present && !model.colorKeyRefused();
    if (key.present) {
        for (int i = 0; i < 3; ++i) {
            // A refused color key shows its elements as read from the source, while the values
            // beside them come from the model in either case.
            facts.colorKeyTexts[i] = facts.colorKeyTaken ? model.channel(i).fieldText() : key.elements[i];
            facts.colorKeyValues[i] = model.channel(i).value();
        }
    }
    for (const mw::Outcome &o : opened)
        if (o.kind == mw::Outcome::Kind::Error && o.procedure == QLatin1String("ReadColorKeyINI"))
            facts.colorKeyError = o.reason.isEmpty() ? o.text : o.reason;
    facts.hasAutoLOD = model.numberOfLOD() >= 2;
    facts.bytes = model.lod0Source().read.bytes.size();
    facts.lines = model.lod0Lines().loaded().count();
    return facts;
}

} // namespace slt
