#pragma once
// The object's texture: finding the TGA file a TextureMap value names, reading and decoding it,
// and counting the texels a colour key makes transparent. Used by the texture view and by the
// checks before saving; nothing here throws, every outcome is a value.

#include "base/FString.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace slt {

// Limits on what is read, checked before anything large is allocated.
inline constexpr qint64 MaxTextureFileBytes = qint64(256) * 1024 * 1024;
inline constexpr int MaxTextureSide = 16384;                        // texels on either side
inline constexpr qint64 MaxTextureTexels = qint64(8192) * 8192;     // texels in all (256 MiB decoded)
// Channels within this distance of the colour key count as near misses unless told otherwise.
inline constexpr int DefaultColorKeyTolerance = 8;

// --- Finding the file ---------------------------------------------------------------------------

// A TextureMap value is the source file's bytes. Its file is looked up as the file system spells
// it: those bytes, then their Latin-1 reading in the local encoding (on a UTF-8 system, "caf\xe9"
// finds a file named with that byte or with the two bytes of a UTF-8 e acute). Messages show the
// name in its Latin-1 reading, as the window does.
struct TextureLookup {
    QString fileName;     // what was looked for, as messages show it: the TextureMap value's last part
    QString path;         // the file found, for reading (mw::shownPath for messages); empty when none was
    QStringList searched; // the folders looked in, in order, with native separators

    bool found() const { return !path.isEmpty(); }
};

// The file name a TextureMap value stands for, as messages show it: its last part after any
// "\", "/" or ":", one character a byte (Latin-1). Empty for an empty value or one ending in a
// separator.
QString textureFileName(QByteArrayView textureMap);

// The ways a name from a source file may be spelt on disk, in the order they are tried: its
// bytes as the file system spells them (mw::pathFromNative), then their Latin-1 reading.
QStringList nameSpellings(QByteArrayView name);

// A folder's entries in order (mw::folderEntries, sorted), for the scans that ignore case: their
// result does not hang on the order the folder lists them in.
QStringList sortedFolderEntries(const QString &folder);
// Gives a folder's entries as sortedFolderEntries does, or as they were kept (TextureLookups).
using FolderListing = std::function<QStringList(const QString &folder)>;

// The entry of folder a name from a source file stands for, as a path for reading: a spelling
// exactly, then one ignoring case, since the files come from Windows; empty when none is there.
// The folder is listed (through listing, when given) only where the name as given is not enough.
QString findNamed(const QString &folder, QByteArrayView name, const FolderListing &listing = {});

// Looks beside the LOD 0 source first, then in browsedFolder (the folder of a TGA picked with
// Browse; may be empty), in each as findNamed does. A found path may still be something other
// than a regular file; loadTexture says so.
TextureLookup findTexture(QByteArrayView textureMap, const QString &lod0SourcePath,
                          const QString &browsedFolder = QString(), const FolderListing &listing = {});

// "crate.tga was not found in /a/b or /c/d"; for an empty name or nowhere to look, says that.
QString textureNotFoundText(const TextureLookup &lookup);

// --- Reading and decoding -------------------------------------------------------------------------

// How the file stores its texels, from its header.
struct TgaFormat {
    int imageType = 0;      // 1, 2, 3 plain; 9, 10, 11 run-length encoded
    int bitsPerTexel = 0;   // 8 or 16 for an index; 15, 16, 24 or 32 true-colour; 8 or 16 grey
    int colorMapBits = 0;   // bits of a colour map entry; 0 without one
    bool topOrigin = false; // rows stored top first
    bool rightOrigin = false;

    bool colorMapped() const { return imageType == 1 || imageType == 9; }
    bool grey() const { return imageType == 3 || imageType == 11; }
    bool runLength() const { return imageType >= 9; }
    // "24-bit true-colour, run-length encoded, bottom-left origin"
    QString description() const;
};

// A decoded texture: 8-bit R, G, B, A per texel, top row first, no padding between rows.
// Copies share the texels, which are never changed after decoding, so a copy may be read
// from another thread.
struct TextureImage {
    int width = 0;
    int height = 0;
    TgaFormat format;
    std::shared_ptr<const unsigned char> texels; // width * height * 4 bytes

    qint64 texelCount() const { return qint64(width) * height; }
    const unsigned char *bits() const { return texels.get(); }
    const unsigned char *texel(int x, int y) const { return bits() + (qint64(y) * width + x) * 4; }
};

enum class TextureFailure {
    None,
    NotRegularFile, // a folder, FIFO, device or socket: refused before reading
    TooLarge,       // more than MaxTextureFileBytes
    Unreadable,     // missing, no permission, read error
    NotDecodable,   // not a TGA, a kind not read, truncated, too many texels, an index past its colour map
};

struct TextureLoad {
    std::optional<TextureImage> image;
    TextureFailure failure = TextureFailure::None;
    QString error;  // a sentence naming the file, e.g. "/a/crate.tga cannot be decoded: ..."
    QString reason; // the same without the file: "cannot be decoded: ..."

    bool ok() const { return image.has_value(); }
};

// Decodes TGA bytes: colour-mapped, true-colour (15, 16, 24, 32 bit) and grey, plain or
// run-length encoded, any origin. A failure's error is the reason alone, e.g. "the file ends
// before its image data does"; 16-bit texels come out opaque.
TextureLoad decodeTga(QByteArrayView bytes);

// Reads the file once and decodes it. Anything but a regular file is refused before it is
// opened for reading, and so is a file over MaxTextureFileBytes.
TextureLoad loadTexture(const QString &path);

// --- Counting -------------------------------------------------------------------------------------

struct ColorKeyCounts {
    qint64 exact = 0; // texels whose red, green and blue equal the key (alpha is ignored)
    qint64 nearMisses = 0; // texels within the tolerance on every channel, not equal to the key
};

// Channels are 0 to 255; tolerance 0 to 255 (0 finds no near misses).
ColorKeyCounts countColorKey(const TextureImage &image, int r, int g, int b,
                             int tolerance = DefaultColorKeyTolerance);
// The same over texels laid out as in TextureImage.
ColorKeyCounts countColorKey(const unsigned char *rgba, qint64 texelCount, int r, int g, int b, int tolerance);

using mw::groupedNumber;
// "3,412 texels are the colour key; 57 are within 8 of it" (a count of 1 reads "1 texel is",
// "1 is within").
QString colorKeyCountsText(const ColorKeyCounts &counts, int tolerance);

} // namespace slt
