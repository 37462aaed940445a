#pragma once
// Rewrites the lines of the documents before a save.

#include "format/LineList.h"

#include "base/Outcome.h"

namespace slt {

// Each returns the report of its procedure: the outcomes name no file, the list is the caller's.

namespace msg {
inline const char TextureMapKeywordNotFound[] = "The TextureMap keyword was not found in your SLT file";
inline const char ColorKeyKeywordNotFound[] = "The ColorKey keyword was not found in your SLT file";
inline const char NumberOfLODKeywordNotFound[] =
    "The NumberOfLOD keyword was not found in your SLT file; the file was not saved";
} // namespace msg

// The line a rewrite writes for a key: prefix ("TextureMap=") and value.
QByteArray keywordLine(const char *prefix, const QByteArray &value);

// Index of the first line that, in capitals, contains keyword; -1 when none does.
qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from = 0);

// The first line that holds "KEY=" (in capitals) becomes "KEY=" + value. Without one: a new
// line after the first one that holds "INSERTAFTER=", when insertAfter is given and the value is
// not empty, else the notice missingNotice, when given, about the field key. Reported for
// `procedure`.
mw::Report UpdateKeywordLOD0(LineList &lstDataLOD0, const char *key, const QByteArray &value, const char *procedure,
                             const char *missingNotice, const char *insertAfter);

// addColorKey 0: the ColorKey line goes; otherwise it becomes "ColorKey=R,G,B" from the three
// field texts, inserted after the TextureMap line when the file has none.
mw::Report UpdateColorKeyLOD0(LineList &lstDataLOD0, int addColorKey, const QByteArray (&fields)[3]);

// addLOD1 2: the AutoLOD lines are rewritten or inserted. Otherwise the NumberOfLOD line becomes
// "NumberOfLOD=2", "UseAutoLOD=T" and the two AutoLOD lines.
mw::Report UpdateLODInformation(LineList &lstDataLOD0, int addLOD1, const QByteArray &autoLOD0,
                                const QByteArray &autoLOD1);

// Every "LOD 0" becomes "LOD 1".
mw::Report UpdateLOD1(LineList &lstDataLOD1);

} // namespace slt
