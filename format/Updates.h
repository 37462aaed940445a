#pragma once
// Rewrites the lines of the documents before a save.

#include "format/LineList.h"

namespace mw {
class MessageSink;
}

namespace slt {

namespace msg {
inline const char TextureMapKeywordNotFound[] = "The TextureMap keyword was not found in your SLT file";
}

// Index of the first line that, in capitals, contains keyword; -1 when none does.
qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from = 0);

// The first TextureMap line becomes "TextureMap=" + textureMap.
void UpdateTextureMapLOD0(LineList &lstDataLOD0, const QByteArray &textureMap, mw::MessageSink &sink);

// addColorKey 0: the ColorKey line goes; otherwise it becomes "ColorKey=R,G,B" from the three
// field texts, inserted after the TextureMap line when the file has none.
void UpdateColorKeyLOD0(LineList &lstDataLOD0, int addColorKey, const QByteArray (&fields)[3],
                        mw::MessageSink &sink);

// addLOD1 2: the AutoLOD lines are rewritten or inserted. Otherwise the NumberOfLOD line becomes
// "NumberOfLOD=2", "UseAutoLOD=T" and the two AutoLOD lines.
void UpdateLODInformation(LineList &lstDataLOD0, int addLOD1, const QByteArray &autoLOD0,
                          const QByteArray &autoLOD1, mw::MessageSink &sink);

// Every "LOD 0" becomes "LOD 1".
void UpdateLOD1(LineList &lstDataLOD1, mw::MessageSink &sink);

} // namespace slt
