#pragma once
// One object built from a script's request: the command line's build, check and info, and every
// row of a batch. The model carries the request out as the window would; this adds what a script
// wants besides: the checks, the dry run's diff, writing to a file, to standard output or to a
// batch's temporary.

#include "base/Outcome.h"
#include "checks/Checks.h"
#include "object/ObjectModel.h"
#include "object/Request.h"
#include "save/StreamedSave.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mw {
class DurableFile;
}

namespace slt {

// Checks that cannot be made for a build, by their codes, and why.
struct SkippedChecks {
    QStringList codes;
    QString reason;
};

class TextureLookups;

class ObjectBuild {
public:
    // textures, when given, are the lookups the objects of one run share; they outlive the build.
    explicit ObjectBuild(Request request, TextureLookups *textures = nullptr);

    // Carries the request out (ObjectModel::apply); failed when something was refused. Where
    // the save can stream (a file written from files), only the sources' heads are read here;
    // what needs them whole (the diff, the comparison with the target, and the checks before a
    // streamed save) reads them whole first.
    mw::Report prepare();
    // The same reading the sources whole at once, for a caller that wants the checks and writes
    // nothing (the Objects window's rows): each source is read once.
    mw::Report prepareWhole();

    // The pre-save checks for the request's output, with the texture's findings. After a
    // streamed write or stage they take what its pass counted of the sources' rests.
    QList<Warning> warnings() const;
    // The same with the texture's findings made by the caller (from textures shared by many
    // objects) instead of read here.
    QList<Warning> warnings(const std::optional<TextureFindings> &texture) const;
    // Of those, the ones about a value written otherwise than given, said without the checks too.
    QList<Warning> changedValueWarnings() const;
    // The checks warnings() cannot make: those of the texture when the LOD 0 source is standard
    // input, which has no folder to look in.
    SkippedChecks skippedChecks() const;
    // What the save would change (SaveDiff.h).
    QByteArray diff() const;
    // Whether the output could be written, without writing (a dry run); with makingFolders, a
    // missing folder is fine where it could be made.
    mw::Report probe(bool makingFolders = false) const;
    // Makes the output's folders where they are missing (--mkdir).
    mw::Report makeOutputFolder() const;
    // Whether the output's folder is there ("-" has none to make).
    bool outputFolderExists() const;
    // Whether the output would differ from what its target holds now: true when there is no
    // target file yet (or the output is "-"); no value when the target could not be read.
    mw::Result<bool> differsFromTarget() const;
    // Writes the output: its file, durably; or the descriptor when the output is "-".
    // beforePublish, asked once, says whether the output goes to its target: when it streams,
    // once the output is complete and not yet in place (warnings() can be asked then); otherwise
    // first. When it says no nothing is left and the report is empty. A failure is reported
    // only once it was asked, so that whatever it says comes first, as when it is asked first.
    mw::Report write(int standardOutput, const std::function<bool()> &beforePublish = {}) const;
    // Writes the output into a temporary for a batch to publish (mw::DurableFile::publish).
    mw::Result<std::unique_ptr<mw::DurableFile>> stage() const;

    // The lines of the output as last written or staged.
    qint64 outputLines() const;
    // Whether the last write or stage streamed its sources.
    bool streamed() const { return m_streamedLines >= 0; }

    const Request &request() const { return m_request; }
    ObjectModel &model() { return m_model; }
    const ObjectModel &model() const { return m_model; }

private:
    // Of a source read as its head for a streamed save.
    struct Head {
        SourceHead head;
    };
    SourceFile loadHead(const QString &path) const;
    mw::Report prepareFrom(bool heads) const;
    // Reads the sources whole where only their heads were read.
    void wholeSources() const;
    std::vector<StreamPart> streamParts() const;
    // What a pass that wrote parts counted of the sources' rests, for the checks.
    void keepRests(const std::vector<StreamPart> &parts, const StreamOutcome &outcome) const;
    // The sources whole, then save.
    mw::Report wholeThen(const std::function<mw::Report()> &save) const;
    // Streams with save, reading the sources again while they change; nullopt when the stream
    // cannot write this output (the caller then saves the whole sources).
    std::optional<mw::Report> streamed(
        const std::function<mw::Report(const std::vector<StreamPart> &, StreamOutcome &)> &save) const;

    Request m_request;
    TextureLookups *m_textures = nullptr;
    // The build reads its sources whole on demand, for a caller that only asks.
    mutable ObjectModel m_model;
    mutable std::map<QString, Head> m_heads;
    mutable mw::Report m_prepared;
    mutable qint64 m_streamedLines = -1;
    // The rests of the heads the model holds, as the last streamed pass counted them.
    mutable SourceRests m_rests;
    mutable bool m_measured = false;
};

// Why a build with these findings was held back by --strict: "not written: 1 warning and --strict".
QString heldBackReason(qsizetype warnings);

// What the info command shows of a LOD 0 source, opened as the window opens it.
struct SourceFacts {
    const ObjectModel *model = nullptr;
    bool hasColorKey = false;
    bool colorKeyTaken = false;  // the channels took the file's colour key
    QByteArray colorKeyTexts[3]; // as the fields hold it; the file's texts when refused
    int colorKeyValues[3] = {0, 0, 0};
    QString colorKeyError;       // why the channels refused it, in plain words
    bool hasAutoLOD = false;     // a two-LOD source
    qint64 lines = 0;
    qint64 bytes = 0;
};
// The facts of the model's LOD 0 source once model.openLOD0 has run; opened is its report.
SourceFacts describeSource(const ObjectModel &model, const mw::Report &opened);

} // namespace slt
