#pragma once
// Rewrites the lines of the documents before a save.

#include "format/LineList.h"
#include "format/SourceFiles.h"

#include "base/Outcome.h"

namespace slt {

// Each returns the report of its procedure: the outcomes name no file, the list is the caller's.

namespace msg {
inline const char TextureMapKeywordNotFound[] = QT_TRANSLATE_NOOP("Messages", "The TextureMap keyword was not found in your SLT file");
inline const char ColorKeyKeywordNotFound[] = QT_TRANSLATE_NOOP("Messages", "The ColorKey keyword was not found in your SLT file");
inline const char NumberOfLODKeywordNotFound[] =
    QT_TRANSLATE_NOOP("Messages", "The NumberOfLOD keyword was not found in your SLT file; the file was not saved");
} // namespace msg

// The line a rewrite writes for a key: prefix ("TextureMap=") and value.
QByteArray keywordLine(const char *prefix, const QByteArray &value);

// Index of the first line that, in capitals, contains keyword; -1 when none does.
qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from = 0);

// How a save finds the line of a key it rewrites.
enum class KeyRule {
    // The first line anywhere that, in capitals, holds "KEY=": after other text, in another
    // section or as the end of a longer key ("PreviewTextureMap=" holds "TEXTUREMAP="). The
    // material and LOD information keys have always been found so, and files rely on it.
    FirstAnywhere,
    // The line a later read takes the value from: in the first section of its name, the first
    // line whose whole key is the key, in any letter case, blanks around it allowed.
    InSection,
};

// A key's line: where it stands and how a save finds it.
struct KeyPlace {
    KeyRule rule;
    const char *section; // looked at by InSection only
    const char *key;     // as the file spells it: "TextureMap"
};

// Finds a key's line among lines met one at a time in file order, as a save that streams them
// meets them.
class KeyLineFinder {
public:
    explicit KeyLineFinder(const KeyPlace &place);
    // The next line: true when it is the key's line. Only the first such line is.
    bool take(QByteArrayView line);
    // No later line can be the key's line: it was met, or the section it must stand in ended.
    bool done() const { return m_done; }

private:
    KeyPlace m_place;
    QByteArray m_keyword; // "KEY=" in capitals
    bool m_inSection = false;
    bool m_done = false;
};

// Index of the key's line; -1 when there is none.
qsizetype findKeyLine(const LineList &lines, const KeyPlace &place);

// The line a save writes for the key: "KEY=" + value.
QByteArray keyLine(const KeyPlace &place, const QByteArray &value);

// "KEY=" in capitals: what KeyRule::FirstAnywhere looks for in a line.
QByteArray searchedKeyword(const char *key);

// How a save writes a key's line: where it finds it, and the key after whose line, found by
// the same rule, it puts one that the source lacks (nullptr: none is put). A save that leaves a
// value out is explained from the same rule.
struct KeyRewrite {
    KeyPlace place;
    const char *insertAfter;
};

// Where a line that the source lacks goes after: the line of the rewrite's insertAfter key.
KeyPlace insertionPlace(const KeyRewrite &rewrite);

// The keys the rewrites below write, each found as they have always been.
namespace rewrite {
inline constexpr KeyRewrite ColorKey{{KeyRule::FirstAnywhere, MaterialSection, "ColorKey"}, "TextureMap"};
inline constexpr KeyRewrite NumberOfLOD{{KeyRule::FirstAnywhere, LODInfoSection, "NumberOfLOD"}, nullptr};
inline constexpr KeyRewrite AutoLOD0{{KeyRule::FirstAnywhere, LODInfoSection, "AutoLOD#0"}, "NumberOfLOD"};
inline constexpr KeyRewrite AutoLOD1{{KeyRule::FirstAnywhere, LODInfoSection, "AutoLOD#1"}, "AutoLOD#0"};
} // namespace rewrite

// The rewrite below of the key, or nullptr when none of them writes it.
const KeyRewrite *keyRewrite(QByteArrayView key);

// The key's line becomes "KEY=" + value. Without one: a new line after the line of the key
// insertAfter, found by the same rule, when insertAfter is given and the value is not empty,
// else the notice missingNotice, when given, about the field key. Reported for `procedure`.
mw::Report UpdateKeywordLOD0(LineList &lstDataLOD0, const KeyPlace &place, const QByteArray &value,
                             const char *procedure, const char *missingNotice, const char *insertAfter);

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
