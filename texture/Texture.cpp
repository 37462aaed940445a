/*
 * Finds, reads and decodes a TGA texture, and counts its texels against a colour key. findTexture
 * cuts a texture map value down to a bare name and looks for it beside the LOD 0 source, then in
 * the browsed folder; loadTexture reads a path and hands the bytes to decodeTga. There the header
 * is checked before memory is taken for texels, after which 24 and 32-bit true-colour goes to
 * TrueColorDecoder and the rest to tga::decodeRgba. Both ways end in decodedImage, which hands out
 * RGBA rows, top first, with the function that frees them. Failures travel as TextureLoad values.
 */
#include "texture/Texture.h"

#include "texture/TgaDecoder.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>


namespace slt {

// --- Finding the file ---------------------------------------------------------------------------

namespace {

// The last part of a TextureMap value, after any "\\", "/" or ":"; empty for "." and "..".
QByteArrayView lastPart(QByteArrayView textureMap)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < textureMap.size(); ++i) {
        const char c = textureMap[i];
        // All three separators count on every system, as the value may have been written on
        // another one. For "C:art\oak.tga" start moves to 2 and then to 6, leaving "oak.tga"; a
        // value that ends in a separator leaves nothing.
        if (c == '\\' || c == '/' || c == ':')
            start = i + 1;
    }
    const QByteArrayView last = textureMap.sliced(start);
    if (last == "." || last == "..")
        return QByteArrayView();
    return last;
}

QString nativeFolder(const QString &folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder)); }

} // namespace

QString textureFileName(QByteArrayView textureMap) { return QString::fromLatin1(lastPart(textureMap)); }

QStringList nameSpellings(QByteArrayView name)
{
    const QByteArray bytes = name.toByteArray();
    // The system's own reading of the bytes comes first and wins in findNamed. The Latin-1 reading
    // is added only where it differs, so a plain ASCII name has one spelling.
    QStringList out{mw::pathFromNative(bytes)};
    if (const QString latin1 = QString::fromLatin1(bytes); latin1 != out.front())
        out << latin1;
    return out;
}

QStringList sortedFolderEntries(const QString &folder)
{
    QStringList entries = mw::folderEntries(folder);
    // Sorted because findNamed takes the first entry that matches without regard to case: with
    // both "OAK.tga" and "Oak.tga" present, the choice must not depend on the order the system
    // lists them in.
    entries.sort();
    return entries;
}

// Tries the exact spellings first and only then compares with the folder's entries ignoring case,
// so an exact match beats one that differs in case. An empty result means not found.
QString findNamed(const QString &folder, QByteArrayView name, const FolderListing &listing)
{
    if (name.isEmpty())
        return QString();
    const QStringList spellings = nameSpellings(name);
    const QDir dir(folder);
    // Listed only where the name as given is not enough.
    std::optional<QStringList> listed;
    // Fetches the listing on first use and keeps it for the rest of this call, so a name that is
    // found directly never costs a walk through a large folder. A null listing function means the
    // folder itself is read.
    const auto entries = [&]() -> const QStringList & {
        if (!listed)
            listed = listing ? listing(folder) : sortedFolderEntries(folder);
        return *listed;
    };
    for (const QString &spelling : spellings) {
        if (!mw::identityOf(dir.filePath(spelling)))
            continue;
        // Where names ignore case (Windows) the spelling also finds a file of another case: the
        // path names it as the folder does.
        if (mw::namesIgnoreCase() && !entries().contains(spelling))
            for (const QString &entry : entries())
                if (entry.compare(spelling, Qt::CaseInsensitive) == 0)
                    return dir.filePath(entry);
        return dir.filePath(spelling);
    }
    // A byte kept as it is on disk has no case of its own: its Latin-1 reading has.
    for (const QString &spelling : spellings)
        for (const QString &entry : entries())
            if (entry.compare(spelling, Qt::CaseInsensitive) == 0
                || mw::shownPath(entry).compare(spelling, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    return QString();
}

TextureLookup findTexture(QByteArrayView textureMap, const QString &lod0SourcePath, const QString &browsedFolder,
                          const FolderListing &listing)
{
    TextureLookup out;
    // The raw bytes are kept for the search, which needs to try more than one reading of them;
    // fileName is the Latin-1 reading for display.
    const QByteArrayView name = lastPart(textureMap);
    out.fileName = QString::fromLatin1(name);
    if (out.fileName.isEmpty())
        return out;

    QStringList folders;
    // The folder of the source goes in first, so a texture beside the model wins over one of the
    // same name in the browsed folder.
    if (!lod0SourcePath.isEmpty())
        folders << QFileInfo(QDir::fromNativeSeparators(lod0SourcePath)).absolutePath();
    if (!browsedFolder.isEmpty()) {
        // Given the picked file itself rather than its folder, its folder is meant.
        const QFileInfo browsed(QDir::fromNativeSeparators(browsedFolder));
        folders << (browsed.isFile() ? browsed.absolutePath() : browsed.absoluteFilePath());
    }
    for (const QString &folder : folders) {
        const QString native = nativeFolder(folder);
        // Compared in cleaned native form, so "art/" and "art" count as one folder, which is
        // searched and named in the message once.
        if (out.searched.contains(native))
            continue;
        // Recorded before the search, so that textureNotFoundText can name the folders that were
        // tried without success.
        out.searched << native;
        const QString found = findNamed(QDir::cleanPath(folder), name, listing);
        if (!found.isEmpty()) {
            out.path = QDir::toNativeSeparators(found);
            return out;
        }
    }
    return out;
}

QString textureNotFoundText(const TextureLookup &lookup)
{
    if (lookup.fileName.isEmpty())
        return QCoreApplication::translate("Texture", "The texture map names no file");
    if (lookup.searched.isEmpty())
        return QCoreApplication::translate("Texture", "%1 was not looked for: no LOD 0 source is open").arg(lookup.fileName);
    QString places = lookup.searched.first();
    // The last place is joined with "or" and earlier ones with commas: two places read "A or B",
    // three would read "A, B or C".
    for (qsizetype i = 1; i < lookup.searched.size(); ++i)
        places += (i + 1 == lookup.searched.size() ? QCoreApplication::translate("Texture", " or ") : QStringLiteral(", ")) + lookup.searched[i];
    // Both values go in with one call. With two calls in a row, a file name that contains "%2"
    // would be taken for the place of the second value.
    return QCoreApplication::translate("Texture", "%1 was not found in %2").arg(lookup.fileName, places);
}

// --- Decoding -------------------------------------------------------------------------------------

QString TgaFormat::description() const
{
    // Builds the text in three parts, for example "24-bit true-colour, uncompressed, bottom-left
    // origin". Grey at 16 bits is 8 bits of grey and 8 of alpha, hence its own wording.
    QString kind;
    if (colorMapped())
        kind = QCoreApplication::translate("Texture", "colour-mapped (%1-bit index, %2-bit colours)").arg(bitsPerTexel).arg(colorMapBits);
    else if (grey())
        kind = bitsPerTexel == 16 ? QCoreApplication::translate("Texture", "grey with alpha") : QCoreApplication::translate("Texture", "8-bit grey");
    else
        kind = QCoreApplication::translate("Texture", "%1-bit true-colour").arg(bitsPerTexel);
    kind += runLength() ? QCoreApplication::translate("Texture", ", run-length encoded") : QCoreApplication::translate("Texture", ", uncompressed");
    kind += QCoreApplication::translate("Texture", ", %1-%2 origin")
                .arg(topOrigin ? QCoreApplication::translate("Texture", "top") : QCoreApplication::translate("Texture", "bottom"),
                     rightOrigin ? QCoreApplication::translate("Texture", "right") : QCoreApplication::translate("Texture", "left"));
    return kind;
}

namespace {

// path and what is wrong with it, as one sentence and as the part after the path.
TextureLoad failed(TextureFailure failure, const QString &path, const QString &predicate)
{
    TextureLoad out;
    out.failure = failure;
    out.reason = predicate;
    // reason never carries the path, while error does unless the path is empty. The predicate
    // therefore has to read well after a file name, as in "is a folder, not a file".
    out.error = path.isEmpty() ? predicate : mw::shownPath(path) + QLatin1Char(' ') + predicate;
    return out;
}

// decodeTga knows no path, so its failures carry the bare reason; loadTexture puts the path in
// front later.
TextureLoad undecodable(const QString &reason) { return failed(TextureFailure::NotDecodable, QString(), reason); }

// Put together byte by byte, so it works at any alignment and on any byte order: the bytes 0x00
// 0x01 give 256.
int le16(const unsigned char *p) { return p[0] | (p[1] << 8); }

// Rounds up to whole bytes: 15 bits take 2 bytes, since (15 + 7) / 8 is 2.
int bytesFor(int bits) { return (bits + 7) / 8; }

// Where the texel data ends, walking the run-length packets without decoding them; -1 when the
// data runs past the end. stb_image reads missing bytes as zeros, so a truncated file would
// otherwise decode into black texels without a word.
qint64 runLengthEnd(const unsigned char *data, qint64 size, qint64 start, qint64 texels, int texelBytes)
{
    // An offset from the start of the file and not from the texels, so the result compares
    // directly with the file size.
    qint64 at = start;
    qint64 done = 0;
    while (done < texels) {
        if (at >= size)
            return -1;
        const int header = data[at++];
        // The low seven bits hold the count less one. With 3-byte texels, 0x83 is four texels from
        // one stored value and moves on 3 bytes, while 0x03 is four stored texels and moves on 12.
        const int count = (header & 0x7f) + 1;
        at += (header & 0x80) ? texelBytes : qint64(count) * texelBytes;
        done += count;
    }
    // The header check in the loop does not cover the body of the last packet, so the end is
    // checked once more here.
    return at <= size ? at : -1;
}

struct MapOverrun {
    qint64 texel = -1; // in file order; -1 when every index is within the map
    int index = 0;
};

// The first texel whose index is past the end of the colour map, in one pass over data known
// to be all there. stb_image would draw such texels as entry 0 without a word, and the colour
// key would count them.
MapOverrun firstIndexPastMap(const unsigned char *at, qint64 texels, int indexBytes, bool runLength, int mapLength)
{
    // Besides saving a pass, this is the common case: a full map of 256 entries with 8-bit
    // indices.
    if (indexBytes == 1 && mapLength > 255)
        return {}; // no 8-bit index is past a map of 256 entries
    const auto indexAt = [indexBytes](const unsigned char *p) { return indexBytes == 1 ? int(*p) : le16(p); };
    qint64 done = 0;
    while (done < texels) {
        qint64 count = texels - done; // uncompressed: one run of raw texels
        bool repeated = false;
        if (runLength) {
            const int header = *at++;
            // A last packet may claim more texels than the image has left. The surplus is cut off,
            // so an index outside the image is not reported.
            count = std::min<qint64>((header & 0x7f) + 1, texels - done);
            repeated = header & 0x80;
        }
        if (repeated) {
            // A repeated packet stores its index once, so one look settles the whole run, and the
            // first texel of the run is the one reported.
            if (const int index = indexAt(at); index >= mapLength)
                return {done, index};
            at += indexBytes;
        } else {
            for (qint64 i = 0; i < count; ++i, at += indexBytes) {
                if (const int index = indexAt(at); index >= mapLength)
                    return {done + i, index};
            }
        }
        done += count;
    }
    return {};
}

// Texels of 24 and 32 bits, plain or run-length encoded, the kind nearly every texture is:
// decoded here in one pass into RGBA rows top first, as stb_image would decode them and at
// several times its speed. False when the data ends before the last texel.
class TrueColorDecoder {
public:
    // out must have room for width * height * 4 bytes, and both sides must be at least 1;
    // decodeTga checks that before it gets here.
    TrueColorDecoder(const TgaFormat &format, int width, int height, unsigned char *out)
        : m_bytes(format.bitsPerTexel / 8), m_width(width), m_out(reinterpret_cast<quint32 *>(out))
    {
        // Rows come bottom first unless the origin is at the top.
        m_row = format.topOrigin ? m_out : m_out + qint64(height - 1) * width;
        // Counted in texels and negative for a bottom origin. For an image of 4 x 3 the rows then
        // start at 8, 4 and 0 in the output, so the file's first row lands at the bottom.
        m_step = format.topOrigin ? width : -qint64(width);
        m_left = qint64(width) * height;
        m_rows = height;
    }

    // Called once per object: the position and the remaining count live in the fields and are not
    // reset.
    bool decode(const unsigned char *at, const unsigned char *end, bool runLength)
    {
        // The size is checked for the whole image before the first texel is read, so raw needs no
        // checks of its own.
        if (!runLength)
            return qint64(end - at) >= m_left * m_bytes && (raw(at, m_left), true);
        while (m_left > 0) {
            if (at == end)
                return false;
            const int header = *at++;
            // Cut to what the image still needs. The length check for a raw packet uses the cut
            // count too, so a file may end where its last needed texel does.
            const qint64 count = qMin<qint64>((header & 0x7f) + 1, m_left);
            if (header & 0x80) {
                if (end - at < m_bytes)
                    return false;
                repeated(texel(at), count);
                at += m_bytes;
            } else {
                if (end - at < count * m_bytes)
                    return false;
                raw(at, count);
                at += count * m_bytes;
            }
        }
        return true;
    }

private:
    // B, G, R (, A) as stored, to R, G, B, A in memory.
    quint32 texel(const unsigned char *p) const
    {
        // 24-bit texels store no alpha and come out opaque.
        const quint32 alpha = m_bytes == 4 ? quint32(p[3]) : 255u;
        // On a little-endian machine the lowest byte lies first in memory. Stored bytes 0x10 0x20
        // 0x30 are blue, green and red and give 0xff102030, which lies in memory as 30 20 10 ff.
        return quint32(p[2]) | quint32(p[1]) << 8 | quint32(p[0]) << 16 | alpha << 24;
    }
    // The next n texels' places, a row at a time: a packet may run on into the next row.
    template <class Fill>
    void each(qint64 n, Fill &&fill)
    {
        // Taken off here for both kinds of packet; the loop in decode ends by this count.
        m_left -= n;
        while (n > 0) {
            // With a width of 5, column 3 and n of 4, the first piece is 2 texels, the second is 2
            // on the next row, and m_x ends at 2.
            const qint64 take = qMin<qint64>(n, m_width - m_x);
            fill(m_row + m_x, take);
            n -= take;
            m_x += take;
            if (m_x == m_width) {
                m_x = 0;
                if (--m_rows > 0) // never a row past the image's
                    m_row += m_step;
            }
        }
    }
    void repeated(quint32 value, qint64 n)
    {
        each(n, [value](quint32 *to, qint64 take) { std::fill(to, to + take, value); });
    }
    void raw(const unsigned char *from, qint64 n)
    {
        // fill may be called several times for one packet, once per row it touches. from is
        // captured by reference and advanced at the end of each call, so the next piece carries on
        // where this one stopped.
        each(n, [&](quint32 *to, qint64 take) {
            if (m_bytes == 4) {
                for (qint64 i = 0; i < take; ++i) {
                    quint32 v;
                    // Copied because a texel in the file need not lie at an address divisible by
                    // 4, as reading through a quint32 pointer would require.
                    std::memcpy(&v, from + 4 * i, 4);
                    // Green and alpha stay in place while red and blue change sides: 0x80302010
                    // becomes 0x80102030. This gives the same result as texel() without taking the
                    // bytes apart.
                    to[i] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
                }
            } else {
                for (qint64 i = 0; i < take; ++i)
                    to[i] = texel(from + 3 * i);
            }
            from += take * m_bytes;
        });
    }

    const int m_bytes;
    // 64-bit, so that the products and differences with texel counts are not computed in int.
    const qint64 m_width;
    quint32 *const m_out;
    quint32 *m_row = nullptr;
    qint64 m_step = 0;
    // Column of the next texel, kept between packets and always below m_width once each returns.
    qint64 m_x = 0;
    // Texels not yet written; zero means the image is complete.
    qint64 m_left = 0;
    // Rows left, counting the one being filled.
    int m_rows = 0;
};

// The image of texels decoded top row first, each row mirrored where the origin is at the right;
// release frees them.
TextureLoad decodedImage(unsigned char *texels, void (*release)(const unsigned char *), int width, int height,
                         const TgaFormat &format)
{
    if (format.rightOrigin) {
        for (int y = 0; y < height; ++y) {
            // Reversed as whole 32-bit texels, so the order of the channels inside each stays as
            // it is.
            auto *row = reinterpret_cast<quint32 *>(texels + qint64(y) * width * 4);
            std::reverse(row, row + width);
        }
    }
    TextureLoad out;
    TextureImage image;
    image.width = width;
    image.height = height;
    image.format = format;
    // From here the shared pointer owns the texels. release has to match how they were allocated,
    // which differs between the two decoders.
    image.texels = std::shared_ptr<const unsigned char>(texels, release);
    out.image = std::move(image);
    return out;
}

} // namespace

// Checks go from cheap to costly: header fields, image size, extent of the data, colour map
// indices, and then the decoding. Later steps rely on the earlier ones, so keep the order.
TextureLoad decodeTga(QByteArrayView bytes)
{
    constexpr int HeaderBytes = 18;
    if (bytes.size() < HeaderBytes)
        return undecodable(QStringLiteral("the file is too short to be a TGA image"));
    // The general decoder takes its length as an int, so a larger size could not be passed to it.
    if (bytes.size() > std::numeric_limits<int>::max())
        return undecodable(QStringLiteral("the file is too large to decode"));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const int idLength = data[0];
    const int colorMapType = data[1];
    TgaFormat format;
    format.imageType = data[2];
    const int colorMapFirst = le16(data + 3);
    const int colorMapLength = le16(data + 5);
    const int colorMapBits = data[7];
    const int width = le16(data + 12);
    const int height = le16(data + 14);
    format.bitsPerTexel = data[16];
    const int descriptor = data[17];
    format.topOrigin = descriptor & 0x20;
    format.rightOrigin = descriptor & 0x10;

    const int type = format.imageType;
    // TGA has no signature at its start, so unlikely values in these two fields are what tells
    // another kind of file. Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    if (colorMapType > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) {
        if (colorMapType <= 1 && type == 0)
            return undecodable(QStringLiteral("the TGA file holds no image"));
        if (colorMapType <= 1 && (type == 32 || type == 33))
            return undecodable(QStringLiteral("Huffman-compressed TGA images are not read"));
        return undecodable(QStringLiteral("it is not a TGA image"));
    }
    const auto badDepth = [&] {
        return undecodable(QStringLiteral("%1 bits per texel do not fit a TGA image of type %2")
                               .arg(format.bitsPerTexel)
                               .arg(type));
    };
    if (format.colorMapped()) {
        format.colorMapBits = colorMapBits;
        if (colorMapType != 1 || colorMapLength == 0)
            return undecodable(QStringLiteral("the colour-mapped TGA image has no colour map"));
        if (colorMapBits != 15 && colorMapBits != 16 && colorMapBits != 24 && colorMapBits != 32)
            return undecodable(QStringLiteral("colour map entries of %1 bits are not read").arg(colorMapBits));
        // The index check further down compares with the number of entries, which is only right
        // for a map that begins at entry 0.
        if (colorMapFirst != 0)
            return undecodable(QStringLiteral("a colour map starting at entry %1 is not read").arg(colorMapFirst));
        if (format.bitsPerTexel != 8 && format.bitsPerTexel != 16)
            return badDepth();
    } else {
        if (colorMapType != 0)
            return undecodable(QStringLiteral("a %1 image that carries a colour map is not read")
                                   .arg(format.grey() ? QLatin1String("grey") : QLatin1String("true-colour")));
        if (format.grey() ? (format.bitsPerTexel != 8 && format.bitsPerTexel != 16)
                          : (format.bitsPerTexel != 15 && format.bitsPerTexel != 16 && format.bitsPerTexel != 24
                             && format.bitsPerTexel != 32))
            return badDepth();
    }
    // Zero sides stop here: the code below divides by the width and steps back from the last row.
    if (width == 0 || height == 0)
        return undecodable(QStringLiteral("the image has no texels (%1 x %2)").arg(width).arg(height));
    // Widened before multiplying: 65535 x 65535 is 4294836225, more than an int holds.
    const qint64 texels = qint64(width) * height;
    if (width > MaxTextureSide || height > MaxTextureSide || texels > MaxTextureTexels)
        return undecodable(QStringLiteral("the image is %1 x %2 texels; at most %3 on a side and %4 in all are read")
                               .arg(width)
                               .arg(height)
                               .arg(MaxTextureSide)
                               .arg(groupedNumber(MaxTextureTexels)));

    // For a 10-byte id and 256 map entries of 24 bits this is 18 + 10 + 768 = 796.
    const qint64 texelStart =
        HeaderBytes + idLength + (format.colorMapped() ? qint64(colorMapLength) * bytesFor(colorMapBits) : 0);
    const int texelBytes = bytesFor(format.bitsPerTexel);
    const bool trueColor = type == 2 || type == 10;
    if (trueColor && (format.bitsPerTexel == 24 || format.bitsPerTexel == 32)) {
        // Has to come before data + texelStart is formed below, which would otherwise point past
        // the buffer and leave a negative length. It also spares the allocation.
        if (texelStart > bytes.size())
            return undecodable(QStringLiteral("the file ends before its image data does"));
        // malloc reports a lack of memory with null, which becomes an ordinary failure below and
        // not an exception. The unique_ptr frees the block on the way out if decoding fails.
        std::unique_ptr<unsigned char, void (*)(void *)> rgba(static_cast<unsigned char *>(std::malloc(size_t(texels) * 4)),
                                                              std::free);
        if (!rgba)
            return undecodable(QStringLiteral("there is not enough memory for its %1 texels").arg(groupedNumber(texels)));
        TrueColorDecoder decoder(format, width, height, rgba.get());
        if (!decoder.decode(data + texelStart, data + bytes.size(), format.runLength()))
            return undecodable(QStringLiteral("the file ends before its image data does"));
        unsigned char *const out = rgba.release();
        // The release type takes a pointer to const while free does not, so the lambda removes the
        // const.
        return decodedImage(out, [](const unsigned char *p) { std::free(const_cast<unsigned char *>(p)); }, width,
                            height, format);
    }
    const qint64 texelEnd = format.runLength() ? runLengthEnd(data, bytes.size(), texelStart, texels, texelBytes)
                                               : texelStart + texels * texelBytes;
    if (texelEnd < 0 || texelEnd > bytes.size())
        return undecodable(QStringLiteral("the file ends before its image data does"));
    if (format.colorMapped()) {
        // firstIndexPastMap reads without checking bounds, so it may run only after the length
        // check above.
        const MapOverrun bad =
            firstIndexPastMap(data + texelStart, texels, texelBytes, format.runLength(), colorMapLength);
        if (bad.texel >= 0) {
            // Where it shows in the image, counted from the top left as the texture view does.
            const qint64 row = bad.texel / width;
            const qint64 column = bad.texel % width;
            return undecodable(QStringLiteral("texel index %1 at column %2, row %3 is past the end of the %4-entry "
                                              "colour map")
                                   .arg(bad.index)
                                   .arg(format.rightOrigin ? width - 1 - column : column)
                                   .arg(format.topOrigin ? row : height - 1 - row)
                                   .arg(colorMapLength));
        }
    }

    int w = 0;
    int h = 0;
    unsigned char *decoded = tga::decodeRgba(data, int(bytes.size()), &w, &h);
    if (!decoded)
        return undecodable(QStringLiteral("the TGA decoder refused it (%1)").arg(QLatin1String(tga::failureReason())));
    // The format and limits were checked against the sizes read here, so a decoder that disagrees
    // on them is not believed.
    if (w != width || h != height) {
        // Freed by hand, because no owner exists until decodedImage takes the texels.
        tga::freeTexels(decoded);
        return undecodable(QStringLiteral("the TGA decoder read a different size"));
    }
    // stb_image honours the top/bottom origin only.
    return decodedImage(decoded, [](const unsigned char *p) { tga::freeTexels(const_cast<unsigned char *>(p)); }, w, h,
                        format);
}

// --- Reading the file -----------------------------------------------------------------------------

namespace {

TextureLoad tooLarge(const QString &path, qint64 size)
{
    // The limit is written out in the text, while the check uses MaxTextureFileBytes. Change both
    // together.
    return failed(TextureFailure::TooLarge, path,
                  QStringLiteral("is larger than 256 MiB (%1 bytes); a texture file that large is not read")
                      .arg(groupedNumber(size)));
}

// How a texture that is not a regular file is refused.
QString notRegularReason(mw::FileKind kind)
{
    switch (kind) {
    case mw::FileKind::Folder:
        return QStringLiteral("is a folder, not a file");
    case mw::FileKind::Pipe:
        return QStringLiteral("is a named pipe (FIFO), not a file");
    case mw::FileKind::Device:
        return QStringLiteral("is a device, not a file");
    case mw::FileKind::Socket:
        return QStringLiteral("is a socket, not a file");
    case mw::FileKind::Regular:
    case mw::FileKind::Other:
        break;
    }
    return QStringLiteral("is not a regular file");
}

// The file's bytes, read once, as a source is; the failure says why not.
TextureLoad readWhole(const QString &path, QByteArray &bytes)
{
    // findTexture hands out paths with native separators, so they are turned back into Qt's form
    // before reading.
    mw::SourceRead read = mw::readSourceFile(QDir::fromNativeSeparators(path), MaxTextureFileBytes);
    switch (read.failure) {
    case mw::SourceRead::None:
        // The only case that fills bytes. The default TextureLoad returned after it is how
        // loadTexture sees that reading worked.
        bytes = std::move(read.bytes);
        return TextureLoad();
    case mw::SourceRead::NotRegular:
        return failed(TextureFailure::NotRegularFile, path, notRegularReason(read.kind));
    case mw::SourceRead::TooLarge:
        // One failure value covers two cases: a size over the limit, and a file within the limit
        // for which memory ran out.
        if (read.size > MaxTextureFileBytes)
            return tooLarge(path, read.size);
        return failed(TextureFailure::TooLarge, path, QStringLiteral("cannot be read: not enough memory"));
    case mw::SourceRead::Changed:
        return failed(TextureFailure::Unreadable, path,
                      QStringLiteral("cannot be read: it changed while it was being read"));
    case mw::SourceRead::CannotOpen:
    case mw::SourceRead::ReadFailed:
        break;
    }
    return failed(TextureFailure::Unreadable, path, QStringLiteral("cannot be read: %1").arg(read.reason));
}

} // namespace

TextureLoad loadTexture(const QString &path)
{
    QByteArray bytes;
    TextureLoad read = readWhole(path, bytes);
    if (read.failure != TextureFailure::None)
        return read;
    TextureLoad out = decodeTga(bytes);
    // Keeps the kind of failure and rebuilds the text with the path. As decodeTga had no path,
    // out.error is just the reason, giving for example "oak.tga cannot be decoded: the TGA file
    // holds no image".
    if (!out.ok())
        out = failed(out.failure, path, QStringLiteral("cannot be decoded: %1").arg(out.error));
    return out;
}

// --- Counting -------------------------------------------------------------------------------------

ColorKeyCounts countColorKey(const unsigned char *rgba, qint64 texelCount, int r, int g, int b, int tolerance)
{
    // Values outside a byte are drawn to its ends, so a key of 300 counts as 255 and a negative
    // tolerance as 0.
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    tolerance = std::clamp(tolerance, 0, 255);
    // Branch-free, so the compiler can run it over many texels at once.
    qint64 exact = 0;
    qint64 within = 0;
    for (qint64 i = 0; i < texelCount; ++i) {
        const unsigned char *p = rgba + i * 4;
        const int dr = std::abs(int(p[0]) - r);
        const int dg = std::abs(int(p[1]) - g);
        const int db = std::abs(int(p[2]) - b);
        // The distance is the largest difference in one channel, not a sum. For the key 255, 0,
        // 255 the texel 250, 3, 255 is 5 away: within a tolerance of 5 but not of 4. Alpha plays
        // no part.
        const int d = std::max(dr, std::max(dg, db));
        exact += d == 0;
        within += d <= tolerance;
    }
    // Exact matches are also within the tolerance, which is at least 0, so taking them off leaves
    // the near misses and cannot go negative.
    return ColorKeyCounts{exact, within - exact};
}

ColorKeyCounts countColorKey(const TextureImage &image, int r, int g, int b, int tolerance)
{
    // An image without texels has nothing to read, and its counts stay at their defaults.
    if (!image.bits())
        return ColorKeyCounts();
    return countColorKey(image.bits(), image.texelCount(), r, g, b, tolerance);
}

QString colorKeyCountsText(const ColorKeyCounts &counts, int tolerance)
{
    // The first call fills the four lower places at once and the second fills %5, the only one
    // left. Verbs follow their own counts, so one exact match and several near misses read
    // correctly.
    return QCoreApplication::translate("Texture", "%1 %2 the colour key; %3 %4 within %5 of it")
        .arg(groupedNumber(counts.exact),
             counts.exact == 1 ? QCoreApplication::translate("Texture", "texel is") : QCoreApplication::translate("Texture", "texels are"),
             groupedNumber(counts.nearMisses), counts.nearMisses == 1 ? QCoreApplication::translate("Texture", "is") : QCoreApplication::translate("Texture", "are"))
        .arg(tolerance);
}

} // namespace slt
