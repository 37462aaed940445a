#include "object/ObjectModel.h"

#include "base/Messages.h"
#include "platform/FileIO.h"
#include "save/Output.h"
#include "save/OutputTargets.h"

#include <QFile>
#include "format/ProfileLookup.h"

namespace slt {

QByteArray textureNameBytes(const QString &typed)
{
    for (const QChar c : typed)
        if (c.unicode() > 0xff)
            return QFile::encodeName(typed);
    return typed.toLatin1();
}

ObjectModel::ObjectModel(QObject *parent) : QObject(parent) {}

bool ObjectModel::checkLOD0(const QString &path, mw::MessageSink &sink)
{
    mw::FlushINICache(path);
    SourceFile source = SourceFile::load(path);
    if (!ValidateFileLOD0(source, sink))
        return false;
    m_lod0 = std::move(source);
    dropLOD1();
    m_numberOfLOD = 0;
    addLOD1 = 0;
    return true;
}

std::optional<qint32> ObjectModel::readNumberOfLOD(mw::MessageSink &sink)
{
    const std::optional<qint32> n = ReadNumberOfLOD(m_lod0, sink);
    if (n) {
        m_numberOfLOD = *n;
        if (*n >= 2)
            addLOD1 = 2;
    }
    return n;
}

void ObjectModel::readAutoLOD(mw::MessageSink &sink)
{
    autoLOD0 = ReadAutoLODValue(m_lod0, 0, sink);
    autoLOD1 = ReadAutoLODValue(m_lod0, 1, sink);
}

void ObjectModel::loadLOD0(mw::MessageSink &sink) { ReadFileLOD0(lstDataLOD0, m_lod0, sink); }

bool ObjectModel::openLOD0(const QString &path, mw::MessageSink &sink)
{
    if (!checkLOD0(path, sink))
        return false;
    textureMap = sourceTextureMap();
    m_colorKeyRefusal.clear();
    const ColorKeyReading key = sourceColorKey();
    addColorKey = 0;
    if (key.present) {
        const ColorKeyTake take = takeFileColorKey(key.elements, channel);
        if (take.ok)
            addColorKey = 1;
        else
            m_colorKeyRefusal = take.error;
    }
    const std::optional<qint32> n = readNumberOfLOD(sink);
    if (!n)
        return false;
    if (*n >= 2)
        readAutoLOD(sink);
    loadLOD0(sink);
    return true;
}

bool ObjectModel::checkLOD1(const QString &path, mw::MessageSink &sink)
{
    mw::FlushINICache(path);
    SourceFile source = SourceFile::load(path);
    if (!ValidateFileLOD1(source, sink))
        return false;
    m_pendingLOD1 = std::move(source);
    return true;
}

void ObjectModel::loadLOD1(mw::MessageSink &sink)
{
    m_lod1 = std::move(m_pendingLOD1);
    m_pendingLOD1 = SourceFile();
    ReadFileLOD1(lstDataLOD1, m_lod1, sink);
}

void ObjectModel::dropLOD1()
{
    m_lod1 = SourceFile();
    m_pendingLOD1 = SourceFile();
    lstDataLOD1.clear();
    if (addLOD1 == 1)
        addLOD1 = 0;
}

void ObjectModel::useDefaultAutoLOD()
{
    autoLOD0 = DefaultAutoLOD0;
    autoLOD1 = DefaultAutoLOD1;
}

void ObjectModel::colorKeyTexts(QByteArray (&out)[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = channel[i].fieldText();
}

SaveValues ObjectModel::saveValues() const
{
    SaveValues v;
    v.textureMap = textureMap;
    v.addColorKey = addColorKey;
    colorKeyTexts(v.colorKey);
    v.addLOD1 = addLOD1;
    v.autoLOD0 = autoLOD0;
    v.autoLOD1 = autoLOD1;
    return v;
}

bool ObjectModel::saveAs(const QString &path, mw::MessageSink &sink)
{
    rewriteForSave(sink);
    return writeOutput(path, sink);
}

bool ObjectModel::writeOutput(const QString &path, mw::MessageSink &sink) const
{
    return WriteOutput(lstDataLOD0, lstDataLOD1, addLOD1, path, sink);
}

bool ObjectModel::writeOutputTo(int descriptor, mw::MessageSink &sink) const
{
    if (addLOD1 > 0)
        return writeListsTo(descriptor, {&lstDataLOD0.lines(), &lstDataLOD1.lines()}, sink, saveProcedure());
    return writeListsTo(descriptor, {&lstDataLOD0.lines()}, sink, saveProcedure());
}

std::unique_ptr<mw::DurableFile> ObjectModel::stageOutput(const QString &path, mw::MessageSink &sink) const
{
    if (addLOD1 > 0)
        return stageLists({&lstDataLOD0.lines(), &lstDataLOD1.lines()}, path, sink, saveProcedure());
    return stageLists({&lstDataLOD0.lines()}, path, sink, saveProcedure());
}

bool ObjectModel::probeOutput(const QString &path, mw::MessageSink &sink) const
{
    return probeOutputTarget(path, sink, saveProcedure());
}

void ObjectModel::rewriteForSave(mw::MessageSink &sink) { RewriteForSave(lstDataLOD0, lstDataLOD1, saveValues(), sink); }

} // namespace slt
