#pragma once
// One object built from a script's values. The command line's build and check and every row of
// a batch go through here, and through the same model the window drives; nothing here holds a
// rule of its own about sources, values or saves beyond reading the script's texts.

#include "checks/Checks.h"
#include "base/Messages.h"
#include "object/ObjectModel.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace mw {
class DurableFile;
}

namespace slt {

// What a script asks for, as it typed it. Values not given are taken from the LOD 0 source as
// the window takes them.
struct BuildRequest {
    // How messages name the values: as command-line options or as manifest columns.
    enum class Wording { Options, Columns };

    QString lod0;                     // "-": standard input
    QString lod1;                     // "": none; "-": standard input
    std::optional<QString> texture;   // the texture map name to write
    std::optional<QString> colorKey;  // "R,G,B"
    bool noColorKey = false;          // write no colour key
    std::optional<QString> autoLOD;   // "A0,A1"
    QString output;                   // "": none (a check); "-": standard output
    Wording wording = Wording::Options;
};

// "0.25", "-1", "+.5", "3.": a plain decimal number and nothing else.
bool isPlainDecimal(const QString &text);

// The first value of the request that is not what it says, as a sentence; nullopt when every
// value is. Nothing is read for this.
std::optional<QString> requestProblem(const BuildRequest &request);

// Messages about files: each message names the file it is about, the one set with about().
// Notices are marked "note: ".
class FileSink : public mw::MessageSink {
public:
    void about(const QString &file) { m_file = file; }
    const QString &subject() const { return m_file; }
    bool failed() const { return m_failed; }
    void showMessage(const QString &text, mw::MessageKind kind) override;
    void showMessageAbout(const QString &file, const QString &text, mw::MessageKind kind) override;
    // A refusal of the sink's own; returns 1, the status of a refusal.
    int refuse(const QString &text);

protected:
    // One finished line: "FILE: text".
    virtual void emitLine(const QString &line, mw::MessageKind kind) = 0;

private:
    void emitMessage(const QString &text, mw::MessageKind kind, bool named);

    QString m_file;
    bool m_failed = false;
};

// Keeps the lines, for a batch row that prints them when it is done.
class CollectingSink : public FileSink {
public:
    QStringList lines;

protected:
    void emitLine(const QString &line, mw::MessageKind) override { lines << line; }
};

// "FILE:LINE: warning CODE: text" ("FILE: warning CODE: text" without a line).
QString warningText(const Warning &warning);

class ObjectBuild {
public:
    explicit ObjectBuild(BuildRequest request);

    // Opens the sources and applies the values as the window would, then rewrites the
    // documents as the save will. False when something was refused (reported on sink).
    bool prepare(FileSink &sink);

    // The pre-save checks for the request's output, with inspectTexture's findings.
    QList<Warning> warnings() const;
    // What the save would change (SaveDiff.h).
    QByteArray diff() const;
    // Whether the output could be written, without writing (a dry run).
    bool probe(FileSink &sink);
    // Writes the output: its file, durably; or descriptor when the output is "-".
    bool write(FileSink &sink, int standardOutput);
    // Writes the output into a temporary for a batch to publish (mw::DurableFile::publish).
    std::unique_ptr<mw::DurableFile> stage(FileSink &sink);

    const BuildRequest &request() const { return m_request; }
    ObjectModel &model() { return m_model; }
    const ObjectModel &model() const { return m_model; }
    qsizetype outputLines() const { return m_model.lstDataLOD0.count() + m_model.lstDataLOD1.count(); }

private:
    // The name of a value in messages: "--lod1" or "the lod1 column".
    QString valueName(const char *name) const;

    BuildRequest m_request;
    ObjectModel m_model;
};

// What the info command shows of a LOD 0 source.
struct SourceFacts {
    QByteArray textureMap;
    bool hasColorKey = false;
    bool colorKeyTaken = false;   // the channels took the file's colour key
    QByteArray colorKeyTexts[3];  // as the fields hold it; the file's texts when refused
    int colorKeyValues[3] = {0, 0, 0};
    QString colorKeyError;        // why the channels refused it
    std::optional<qint32> numberOfLOD;
    bool hasAutoLOD = false;      // a two-LOD source
    QByteArray autoLOD0, autoLOD1;
    qint64 lines = 0;
    qint64 bytes = 0;
};
// False when the file was refused (reported); facts then holds what was read before.
bool describeSource(const QString &path, FileSink &sink, SourceFacts &facts);

} // namespace slt
