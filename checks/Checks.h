#pragma once
// The checks made before a save: things worth a second look that never stop the save. Both
// front ends show the same findings; the window refreshes them as values change, so every check
// is cheap: it looks at the loaded sources' headers and counts, never at every line.

#include "texture/Texture.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace slt {

class ObjectModel;
struct Request;
struct SourceFile;

// One finding: a short code for scripts, the file it is about, the 1-based line in that file
// where it applies (0: no line), and a sentence that names the file.
struct Warning {
    QString code;
    QString file;
    qsizetype line = 0;
    QString text;
};

namespace warn {
inline const char Lod1NotLighter[] = "LOD1_NOT_LIGHTER";
inline const char TextureNameDiffers[] = "TEXTURE_NAME_DIFFERS";
inline const char AutoLODOrder[] = "AUTOLOD_ORDER";
inline const char AutoLODRange[] = "AUTOLOD_RANGE";
inline const char OutputIsSource[] = "OUTPUT_IS_SOURCE";
inline const char TextureNotFound[] = "TEXTURE_NOT_FOUND";
inline const char TextureUnreadable[] = "TEXTURE_UNREADABLE";
inline const char ColorKeyNoTexel[] = "COLORKEY_NO_TEXEL";
inline const char ColorKeyNearMisses[] = "COLORKEY_NEAR_MISSES";
inline const char LODKeyDuplicated[] = "LOD_KEY_DUPLICATED";
inline const char ColorKeyClamped[] = "COLORKEY_CLAMPED";
inline const char TextureFolderNotFound[] = "TEXTURE_FOLDER_NOT_FOUND";
} // namespace warn

// What a finding is, in a few words for the reader of the window, where the code is for scripts
// ("Colour key on no texel" for COLORKEY_NO_TEXEL). English, marked for translation under the
// context "Checks"; nullptr for a code that is none of warn::.
const char *warningMeaning(const QString &code);
// What the finding is in full, as the README lists it (English, Markdown); nullptr as above.
const char *warningDetail(const QString &code);
// Every code of warn::, each once.
QStringList warningCodes();

// What looking at the texture file found, filled in by whoever decodes textures. The checks
// only turn it into warnings.
struct TextureFindings {
    bool looked = false;   // a texture file was looked for
    bool found = false;    // ... and it is there
    QString lookedIn;      // the path looked at, as messages show it (see textureLookupPath)
    bool decoded = false;  // ... and it could be decoded
    QString decodeError;   // why not, when !decoded: "cannot be decoded: ..." (TextureLoad::reason)
    qint64 exact = 0;      // texels exactly the colour key
    qint64 nearMisses = 0; // texels within tolerance of the colour key on every channel, not exact
    int tolerance = DefaultColorKeyTolerance; // the texture view's
};

// Of a source whose SourceFile holds only its head, as a streamed save reads it: the file's size
// and the lines after the head, counted as the save read them.
struct SourceRest {
    qint64 size = 0;
    qint64 lines = 0;
};
// The rests of the model's LOD 0 and LOD 1 sources; none for a source held whole.
struct SourceRests {
    std::optional<SourceRest> lod0, lod1;
};

// Every finding for the object as it would be saved to outputPath ("" or "-": no output file to
// compare). Texture findings are optional; without them no texture warning is made.
QList<Warning> checkObject(const ObjectModel &model, const QString &outputPath,
                           const std::optional<TextureFindings> &texture = std::nullopt,
                           const SourceRests &rests = {});

// The findings about what a script gave that the object alone does not show: a colour key
// channel above 255 (written as 255), a texture map name with a folder part that names no folder
// (the texture is looked up by its file name beside the LOD 0 source). After request was applied
// to model.
QList<Warning> requestWarnings(const Request &request, const ObjectModel &model);
// Of those, the one about a value written otherwise than given (the colour key channel above
// 255): worth saying without the checks too.
QList<Warning> changedValueWarnings(const Request &request, const ObjectModel &model);

// --- The pieces, for front ends and tests ---

// What a source's level-of-detail block holds: from its exact "[LOD 0]" line to the end.
// surfaces is the NumberOfSurfaces value of its [LOD 0] section (-1: none, or not a number).
// lines and bytes are -1 when the source has no "[LOD 0]" line.
struct LODWeight {
    qint64 surfaces = -1;
    qint64 lines = -1;
    qint64 bytes = -1;
};
// blockLines: the block's line count when already known (a loaded document); -1 counts them.
// With a rest, source holds the head and the measures take in what followed it.
LODWeight lodWeight(const SourceFile &source, qint64 blockLines = -1,
                    const std::optional<SourceRest> &rest = std::nullopt);

// The measures in which lod1 is not lighter than lod0: data lines or bytes not fewer, or more
// surfaces (a simplified level keeps its surfaces and thins them). Unknown measures are skipped.
// Empty when lighter.
QStringList notLighter(const LODWeight &lod0, const LODWeight &lod1);

// True when two texture map names name the same file: file name parts, case-insensitive.
bool sameTextureName(const QString &a, const QString &b);

// The 1-based line of key in the first section named section, by the lookup's rules
// (case-insensitive, blanks around names ignored); 0 when there is none.
qsizetype keyLine(const SourceFile &source, const char *section, const char *key);

// Where the texture map value's folder part (before its last "\\" or "/") names no folder, looked
// for from base as the file name is (findNamed); nullopt when it has none or every part is there.
// As messages show it: the first folder that is missing.
std::optional<QString> missingTextureFolder(QByteArrayView textureMap, const QString &base);

// Where the texture file is looked for: the texture map's file name in the LOD 0 source's
// folder; "" when the LOD 0 source is standard input or no name is set.
QString textureLookupPath(const ObjectModel &model);

// The texture warnings alone, for the given findings. colorKey: the colour key as written
// ("255,0,255"), "" when the output has none (then no colour key warning is made).
QList<Warning> textureWarnings(const TextureFindings &texture, const QString &lod0File, qsizetype textureLine,
                               const QString &textureName, const QString &colorKey);

} // namespace slt
