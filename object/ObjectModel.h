#pragma once
// One object being finished: its LOD 0 source and optional LOD 1 source, its plain values (the
// texture map name), the colour key, the AutoLOD transition points, its two documents and the
// save. The model owns all of it: the window and the command line change it only through the
// setters below, which validate, and follow it through changed(); every outcome of its steps is
// both returned and announced through reported(), in the order it happens.

#include "base/Outcome.h"
#include "format/LineList.h"
#include "format/SourceFiles.h"
#include "object/ColorKeyChannel.h"
#include "object/Keywords.h"
#include "object/Request.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace mw {
class DurableFile;
} // namespace mw

namespace slt {

// The bytes of a texture map name as typed: one byte a character where every character has one,
// otherwise the file system's own spelling of the name.
QByteArray textureNameBytes(const QString &typed);

class ObjectModel : public QObject {
    Q_OBJECT
public:
    enum class Change {
        Source,      // a LOD 0 source was accepted; any LOD 1 source is dropped
        PlainValue,  // a plain value such as the texture map name
        ColorKey,    // whether the colour key is written (the channels signal their own values)
        NumberOfLOD, // the LOD 0 source's number of levels of detail
        AutoLOD,     // either transition point
        LOD1,        // a LOD 1 source was added or dropped, or lod1State() changed
        Lines,       // a document was loaded
    };
    Q_ENUM(Change)

    explicit ObjectModel(QObject *parent = nullptr);
    ~ObjectModel() override;

    // --- Opening ---
    // Opens path as the LOD 0 source, in the steps the window shows: the check (a file it
    // refuses changes nothing), then Source, each plain value emptied and set from the file,
    // the colour key, the number of LODs (with the AutoLOD values of a two-LOD file), the lines.
    // The report failed when the file was refused or a step ended with an error.
    // accepted, when given, says whether the check passed.
    mw::Report openLOD0(const QString &path, bool *accepted = nullptr);
    // How the sources are read: whole by default. A build that streams its save gives a loader
    // that reads only what the checks and the rewrites look at.
    void setSourceLoader(std::function<SourceFile(const QString &path)> loader) { m_loader = std::move(loader); }
    // A LOD 1 source, checked; nothing changes until it is added.
    mw::Report checkLOD1(const QString &path);
    // Adds the checked LOD 1 source: the transition points take their defaults.
    mw::Report addLOD1();
    // Loads the checked LOD 1 source in place of the one added, keeping the transition points.
    mw::Report replaceLOD1();
    void dropLOD1();

    // --- What it holds ---
    bool hasLOD0() const { return !m_lod0.path.isEmpty(); }
    const SourceFile &lod0Source() const { return m_lod0; }
    qint32 numberOfLOD() const { return m_numberOfLOD; }
    // A two-LOD source takes no LOD 1 source.
    bool canAddLOD1() const { return m_numberOfLOD < 2; }
    // 0 one level of detail, 1 with a LOD 1 source, 2 the LOD 0 source holds two.
    int lod1State() const { return m_lod1State; }
    bool hasLOD1Source() const { return !m_lod1.path.isEmpty(); }
    const SourceFile &lod1Source() const { return m_lod1; }

    QByteArray plainValue(const PlainKeyword &keyword) const;
    QByteArray textureMap() const;
    // 0: no colour key is written; 1: it is.
    int colorKeyState() const { return m_colorKeyState; }
    ColorKeyChannel &channel(int i) { return m_channels[i]; }
    const ColorKeyChannel &channel(int i) const { return m_channels[i]; }
    // "R,G,B" as the fields hold it.
    QByteArray colorKeyText() const;
    // The file's colour key was refused by the channels when it was opened (reported then).
    bool colorKeyRefused() const { return m_colorKeyRefused; }
    // The transition points as their fields hold them.
    const QByteArray &autoLOD(int which) const { return m_autoLOD[which]; }

    // The documents: the LOD 0 source whole, the LOD 1 source from its "[LOD 0]" line on.
    const LineDocument &lod0Lines() const { return m_lod0Lines; }
    const LineDocument &lod1Lines() const { return m_lod1Lines; }
    // The lists a save writes, in order: the LOD 0 lines, then the LOD 1 block where one is added.
    std::vector<const LineList *> outputLists() const;
    qsizetype outputLines() const;

    // --- Changing it ---
    void setPlainValue(const PlainKeyword &keyword, const QByteArray &value);
    void setColorKeyState(int state);
    // A transition point's text as its field holds it, verbatim.
    void setAutoLODText(int which, const QByteArray &text);
    void useDefaultAutoLOD();

    // Carries out a script's request, as the window would: opens the sources, takes the values
    // given and the rest from the LOD 0 source, checks the inputs of a save, rewrites the
    // documents as the save will. The report failed when something was refused.
    mw::Report apply(const Request &request);

    // --- Save As ---
    // The checks made before the save dialog opens: a refusal whose field names the value to
    // point at ("TextureMap", "ColorKey0" to "ColorKey2").
    mw::Report checkSaveInputs() const;
    // Rewrites the documents from their loaded lines as a save does, writing nothing. A combined
    // output that would not declare its two levels of detail is refused; a colour key it would
    // not hold as set is a notice, as a TextureMap line the save cannot find is.
    mw::Report rewriteForSave();
    // A value the save writes into the LOD 0 lines, and what the output holds of it, read back by
    // the lookup's rules as a later open reads it.
    struct WrittenValue {
        const char *key;     // as the file spells it: "TextureMap", "ColorKey", "AutoLOD#0"
        const char *section; // where it is read
        QByteArray wanted;   // what would be read from the line the save writes for it; "": none
        QByteArray held;     // what is read from the output
        bool holds() const { return wanted == held; }
    };
    // Once the documents are rewritten: every value the save writes, in the order it writes them.
    std::vector<WrittenValue> writtenValues() const;
    mw::Report saveAs(const QString &path);
    // The documents as they stand into the output file: the second half of Save As; to an open
    // descriptor; into a temporary that is published later; or only the check that the target
    // could be written.
    mw::Report writeOutput(const QString &path) const;
    mw::Report writeOutputTo(int descriptor) const;
    mw::Result<std::unique_ptr<mw::DurableFile>> stageOutput(const QString &path) const;
    mw::Report probeOutput(const QString &path) const;
    // The procedure a failed save is reported for.
    const char *saveProcedure() const { return m_lod1State > 0 ? "SaveFileCombined" : "SaveFileLOD0"; }

signals:
    void changed(slt::ObjectModel::Change what);
    void reported(const mw::Outcome &outcome);

private:
    // Announces every outcome and adds them to into.
    void announce(const mw::Report &report, mw::Report &into);
    // The steps of openLOD0 after the check: the file's values into the model.
    void takeColorKey(mw::Report &report);
    void takeNumberOfLOD(mw::Report &report);
    mw::Report loadLOD1Lines();
    // Why the output does not hold v, in plain words, and the line of the LOD 0 source to look at.
    std::pair<QString, qsizetype> notHeldReason(const WrittenValue &v) const;

    std::function<SourceFile(const QString &)> m_loader;
    SourceFile m_lod0;
    SourceFile m_lod1;
    SourceFile m_pendingLOD1;
    qint32 m_numberOfLOD = 0;
    int m_lod1State = 0;
    std::vector<QByteArray> m_plain;
    int m_colorKeyState = 0;
    bool m_colorKeyRefused = false;
    ColorKeyChannel m_channels[3];
    QByteArray m_autoLOD[2];
    LineDocument m_lod0Lines;
    LineDocument m_lod1Lines;
};

} // namespace slt
