#pragma once
// One object being finished: its LOD 0 source and optional LOD 1 source, the texture map name,
// the colour key, the AutoLOD transition points, and the save. The window and the command line
// drive this same model; neither holds a rule of its own about sources, colour keys or saves.

#include "object/ColorKeyChannel.h"
#include "format/LineList.h"
#include "object/SaveFlow.h"
#include "format/SourceFiles.h"
#include "format/Values.h"

#include <QObject>
#include <memory>
#include <optional>

namespace mw {
class DurableFile;
class MessageSink;
} // namespace mw

namespace slt {

// The bytes of a texture map name as typed: one byte a character where every character has one,
// otherwise the file system's own spelling of the name.
QByteArray textureNameBytes(const QString &typed);

class ObjectModel : public QObject {
    Q_OBJECT
public:
    explicit ObjectModel(QObject *parent = nullptr);

    // --- The LOD 0 source, step by step as the window opens it ---
    // Reads the file once and checks it; the model changes only when it passed.
    bool checkLOD0(const QString &path, mw::MessageSink &sink);
    // The checked source's values, read in the window's order.
    const SourceFile &lod0Source() const { return m_lod0; }
    QByteArray sourceTextureMap() const { return ReadTextureMap(m_lod0); }
    ColorKeyReading sourceColorKey() const { return ReadColorKeyINI(m_lod0); }
    std::optional<qint32> readNumberOfLOD(mw::MessageSink &sink);
    // Both AutoLOD values of a two-LOD source into the model, with their notices.
    void readAutoLOD(mw::MessageSink &sink);
    // The lines of the checked source into the LOD 0 document.
    void loadLOD0(mw::MessageSink &sink);

    // The whole opening at once, for front ends without controls: check, values, lines. A file
    // colour key the channels refuse leaves the colour key off and its report in
    // colorKeyRefusal(). False when the file was refused.
    bool openLOD0(const QString &path, mw::MessageSink &sink);
    const QString &colorKeyRefusal() const { return m_colorKeyRefusal; }

    // --- The LOD 1 source ---
    bool checkLOD1(const QString &path, mw::MessageSink &sink);
    // Loads the checked LOD 1 source; the transition points take their defaults.
    void loadLOD1(mw::MessageSink &sink);
    void dropLOD1();
    bool canAddLOD1() const { return m_numberOfLOD < 2; }
    bool hasLOD1Source() const { return !m_lod1.path.isEmpty(); }
    const SourceFile &lod1Source() const { return m_lod1; }
    void useDefaultAutoLOD();

    // --- Values ---
    bool hasLOD0() const { return !m_lod0.path.isEmpty(); }
    qint32 numberOfLOD() const { return m_numberOfLOD; }

    QByteArray textureMap;
    int addColorKey = 0; // 0, 1 or 2
    ColorKeyChannel channel[3];
    int addLOD1 = 0; // 0, 1 (a LOD 1 source added) or 2 (the source holds two levels)
    QByteArray autoLOD0 = DefaultAutoLOD0;
    QByteArray autoLOD1 = DefaultAutoLOD1;

    // The colour key as the fields hold it.
    void colorKeyTexts(QByteArray (&out)[3]) const;
    SaveValues saveValues() const;

    // --- Save As ---
    std::optional<InputProblem> checkSaveInputs() const { return CheckSaveInputs(saveValues()); }
    bool saveAs(const QString &path, mw::MessageSink &sink);
    // The documents as they stand into the output file: the second half of Save As.
    bool writeOutput(const QString &path, mw::MessageSink &sink) const;
    // What the output will hold, without writing it: the documents as a save rewrites them.
    void rewriteForSave(mw::MessageSink &sink);
    // The other ends of writeOutput (see OutputTargets.h): to an open descriptor; into a
    // temporary that is published later; or only the check that the target could be written.
    bool writeOutputTo(int descriptor, mw::MessageSink &sink) const;
    std::unique_ptr<mw::DurableFile> stageOutput(const QString &path, mw::MessageSink &sink) const;
    bool probeOutput(const QString &path, mw::MessageSink &sink) const;
    // The procedure a failed save is reported for.
    const char *saveProcedure() const { return addLOD1 > 0 ? "SaveFileCombined" : "SaveFileLOD0"; }

    LineDocument lstDataLOD0;
    LineDocument lstDataLOD1;

private:
    SourceFile m_lod0;
    SourceFile m_pendingLOD0;
    SourceFile m_lod1;
    SourceFile m_pendingLOD1;
    qint32 m_numberOfLOD = 0;
    QString m_colorKeyRefusal;
};

} // namespace slt
