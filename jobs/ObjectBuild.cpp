#include "jobs/ObjectBuild.h"

#include "base/FString.h"
#include "checks/TextureInspection.h"

#include "format/SourceValues.h"
#include "jobs/SaveDiff.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace slt {

ObjectBuild::ObjectBuild(Request request) : m_request(std::move(request)) {}

mw::Report ObjectBuild::prepare() { return m_model.apply(m_request); }

QList<Warning> ObjectBuild::warnings() const
{
    return checkObject(m_model, m_request.output, inspectTexture(m_model)) + slt::requestWarnings(m_request, m_model);
}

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

QByteArray ObjectBuild::diff() const { return saveDiff(m_model, m_request.output); }

namespace {

mw::Outcome folderNotMade(const QString &output, const QString &folder, const QString &why)
{
    const QString reason =
        QStringLiteral("the folder %1 could not be made: %2").arg(QDir::toNativeSeparators(folder), why);
    return mw::Outcome::refusal(output, reason).because(reason).fromSystem();
}

} // namespace

mw::Report ObjectBuild::probe(bool makingFolders) const
{
    const QString &output = m_request.output;
    if (output.isEmpty() || isStandardStream(output))
        return {};
    const QFileInfo target(output);
    if (makingFolders && !QFileInfo::exists(target.absolutePath())) {
        // A new file in folders yet to be made: the nearest folder there must take new ones.
        QString at = target.absolutePath();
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
    const QFileInfo target(output);
    if (QFileInfo(target.absolutePath()).isDir())
        return {};
    if (const std::optional<QString> why = mw::makeFolders(target.absolutePath()))
        return folderNotMade(output, target.path(), *why);
    return {};
}

mw::Result<bool> ObjectBuild::differsFromTarget() const
{
    mw::Result<bool> out;
    const QString &path = m_request.output;
    if (path.isEmpty() || isStandardStream(path) || !QFileInfo::exists(path)) {
        out.value = true;
        return out;
    }
    const std::vector<const LineList *> lists = writtenLists(m_model);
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
            if (differs || failed)
                return;
            const QByteArray held = target.read(piece.size());
            failed = held.size() != piece.size() && target.error() != QFileDevice::NoError;
            differs = !failed && QByteArrayView(held) != piece;
        });
    if (failed)
        return unreadable();
    out.value = differs;
    return out;
}

mw::Report ObjectBuild::write(int standardOutput) const
{
    if (isStandardStream(m_request.output)) {
        mw::Report report = m_model.writeOutputTo(standardOutput);
        return report.about(outputDisplayName(m_request.output));
    }
    return m_model.writeOutput(m_request.output);
}

mw::Result<std::unique_ptr<mw::DurableFile>> ObjectBuild::stage() const
{
    return m_model.stageOutput(m_request.output);
}

SourceFacts describeSource(const ObjectModel &model, const mw::Report &opened)
{
    SourceFacts facts;
    facts.model = &model;
    const ColorKeyReading key = ReadColorKeyINI(model.lod0Source());
    facts.hasColorKey = key.present;
    facts.colorKeyTaken = key.present && !model.colorKeyRefused();
    if (key.present) {
        for (int i = 0; i < 3; ++i) {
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
