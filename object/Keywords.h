#pragma once
// The plain keywords of an object: one value each, read from the LOD 0 source when it is
// opened, set from the window, the command line or a manifest, rewritten on save. Each is
// described here once; the model, the command line, manifests, the info command and the checks
// all take what they need from its row.

#include "format/LineRewrites.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace slt {

// What a value may be; a given value is checked by its type.
enum class KeywordType {
    Text,   // any text a line can hold and a read gives back
    Number, // a plain decimal number: "0.7", "-2", "+.5"
    Colour, // three channels of one to three digits: "255,0,128"
};

// Where the main window shows a keyword's value: a field of its own in the window, once a LOD 0
// source is open, with a caption beside it in the data group where it has one. Positions in
// twips; tab is its place in the window's tab order, among the numbers the other controls have.
// The texts are the window's own, translated in its context (WindowTextContext).
struct KeywordField {
    const char *objectName; // "txtTextureMap"
    int left, top, width, height;
    int tab;
    double points; // the field's Arial size; 0 for the window's font
    const char *tooltip;
    const char *accessibleName;
    const char *accessibleDescription;
    const char *captionName; // the caption's object name; nullptr: no caption
    const char *caption;
    int captionLeft, captionTop, captionWidth, captionHeight;
};

inline const char WindowTextContext[] = "mwui::frmMeshwright";

struct PlainKeyword {
    const char *name;        // as the file spells the key, and how messages name it: "TextureMap"
    const char *section;     // where the value is read: "Material - 0"
    KeyRule rule;            // how a save finds the line it rewrites
    KeywordType type;
    const char *option;      // the command-line option without "--", the manifest column: "texture"
    const char *jsonField;   // in info --json: "textureMap"
    const char *valueName;   // in the command line's help: "NAME"
    const char *help;        // the option's help text
    const char *procedure;   // the rewrite's name in error reports: "UpdateTextureMapLOD0"
    const char *readProcedure; // the name of showing the value read: "ReadTextureMap"
    // When the source has no line for the key: the notice a save shows (nullptr: none), and the
    // key after whose line a new one goes (nullptr: no line is added).
    const char *missingNotice;
    const char *insertAfter;
    // The save refuses an empty value with this text (nullptr: an empty value is written).
    const char *requiredMessage;
    // The value as typed or given turns into the file's bytes (nullptr: one byte a character).
    QByteArray (*bytesOf)(const QString &typed);
    KeywordField field;
};

// The bytes a typed or given value is written as.
QByteArray keywordBytes(const PlainKeyword &keyword, const QString &typed);

// Why a given value is not one of its keyword's type (a number that is no plain decimal) or
// cannot be written as given, so that a later read of the file gives it back (a line break, a
// NUL, characters the bytes cannot spell, more bytes than a read returns), as words that follow
// the value's name; nullopt when it can.
std::optional<QString> keywordValueProblem(const PlainKeyword &keyword, const QString &given);

// Where the save finds the keyword's line.
KeyPlace keyPlace(const PlainKeyword &keyword);
// How the save writes the keyword's line: where it finds it, and after which it puts a new one.
KeyRewrite keyRewrite(const PlainKeyword &keyword);

// Every plain keyword, in the order they are read, written, listed and checked.
const std::vector<PlainKeyword> &plainKeywords();
// The row with that name, or nullptr.
const PlainKeyword *plainKeyword(QByteArrayView name);

// The program's rows followed by more, while it lives: a way to try rows the program does not
// have. A row of a name the program has is left out, the program's own standing for it. Models
// and manifests made while it lives see them; none of them may be used after it.
class ScopedExtraKeywords {
public:
    explicit ScopedExtraKeywords(const std::vector<PlainKeyword> &extra);
    ~ScopedExtraKeywords();
    ScopedExtraKeywords(const ScopedExtraKeywords &) = delete;
    ScopedExtraKeywords &operator=(const ScopedExtraKeywords &) = delete;

private:
    std::vector<PlainKeyword> m_rows;
    const std::vector<PlainKeyword> *m_before;
};

inline const char TextureMapKeyword[] = "TextureMap";

// The checks made before the save dialog opens.
namespace msg {
inline const char EnterTextureMap[] = QT_TRANSLATE_NOOP("Messages", "Please enter a TextureMap name");
inline const char CompleteColorKey[] = QT_TRANSLATE_NOOP("Messages", "Please complete all ColorKey entries");
} // namespace msg

} // namespace slt
