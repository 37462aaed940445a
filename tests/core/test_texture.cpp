// The object's texture: decoding every TGA kind, refusing what is not one, reading only regular
// files, finding the file beside the LOD 0 source, and counting colour key texels.

#include "TestSupport.h"
#include "platform/FileIO.h"
#include "texture/Texture.h"
#include "texture/TgaDecoder.h"
#include "TgaWriter.h"

#include <QFile>

#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tgatest;

namespace {

// Values a 5-bit channel keeps exactly, so one fixture serves every kind.
constexpr std::uint8_t kLevels[] = {0, 65, 131, 197, 255};

// 5 x 3 texels, no two rows alike, with a run of three equal texels for the run-length packets
// and two texels with alpha below 255.
Texels fixture(bool grey)
{
    // Texels are set in image order, row 0 at the top, whatever order a file stores them in. The
    // levels are 0, 8, 16, 24 and 31 scaled by 255/31 and rounded down (8 * 255 / 31 gives 65), so
    // a 16-bit texel brings them back unchanged.
    Texels t(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            Rgba &c = t.at(x, y);
            c.r = kLevels[x];
            // In colour, green is shifted by y and blue by 2y, so a row read from the wrong place
            // or with swapped channels shows up. At x = 1, y = 2 green is kLevels[3] = 197 and
            // blue is kLevels[0] = 0. In grey the three channels must be equal, since one stored
            // value has to stand for them.
            c.g = grey ? c.r : kLevels[(x + y) % 5];
            c.b = grey ? c.r : kLevels[(x + 2 * y) % 5];
        }
    }
    // Done after the loop, which would otherwise overwrite the run. Texels 1 to 3 of row 1 become
    // equal (65, 131, 197 in colour), with a different texel on either side, so a run packet has
    // to start and stop inside a row.
    t.at(2, 1) = t.at(3, 1) = t.at(1, 1);
    t.at(4, 0).a = 0;
    t.at(0, 2).a = 100;
    return t;
}

// One file layout to decode. The flags are given by position in the list below: run-length
// packets, top origin, right origin.
struct KindCase {
    const char *name;
    Layout layout;
    bool rle;
    bool top;
    // Defaults to a left origin, so just the cases stored right to left have to give it.
    bool right = false;
};

class DecodeKinds : public ::testing::TestWithParam<KindCase> {};

// The same texels are written at each origin and must be found at the same x and y after decoding.
// The expected values therefore don't depend on the origin.
TEST_P(DecodeKinds, TexelsComeOutTopRowFirstAsRgba)
{
    const KindCase &c = GetParam();
    const bool grey = c.layout == Layout::Grey8;
    const Texels in = fixture(grey);
    TgaOptions o;
    o.layout = c.layout;
    o.rle = c.rle;
    o.topOrigin = c.top;
    o.rightOrigin = c.right;
    // A TGA image ID lies between the header and the colour map or texels. A decoder that didn't
    // skip it would read these seven characters as image data.
    o.id = "fixture";
    o.footer = c.rle; // a TGA 2.0 footer after the data changes nothing

    const slt::TextureLoad load = slt::decodeTga(writeTga(in, o));
    // An ASSERT, because the next line dereferences the image, which a failed load doesn't have.
    // The size is asserted for a like reason: the loops below read 5 x 3 texels.
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    const slt::TextureImage &img = *load.image;
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    EXPECT_EQ(img.format.imageType, imageType(o));
    EXPECT_EQ(img.format.bitsPerTexel, texelBits(c.layout));
    // The format tells how the file stored its rows, although the decoded texels are top row first
    // either way.
    EXPECT_EQ(img.format.topOrigin, c.top);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Rgba &want = in.at(x, y);
            const unsigned char *got = img.texel(x, y);
            // Only 32-bit texels carry alpha; the others are opaque.
            const int alpha = c.layout == Layout::TrueColor32 ? want.a : 255;
            // Compared as vectors of int so that a failure prints the four channels as numbers
            // rather than as characters.
            EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}),
                      (std::vector<int>{want.r, want.g, want.b, alpha}))
                << "texel " << x << ", " << y;
        }
    }
}

// The number in each name is the TGA image type: 1 mapped, 2 true colour, 3 grey, and 8 more when
// packed in runs, which gives 9, 10 and 11. The test checks the type that the decoder reports
// against imageType(o), not against the name.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, DecodeKinds,
    ::testing::Values(KindCase{"type1_mapped_bottom", Layout::ColorMapped, false, false},
                      KindCase{"type1_mapped_top", Layout::ColorMapped, false, true},
                      KindCase{"type9_mapped_rle_bottom", Layout::ColorMapped, true, false},
                      KindCase{"type9_mapped_rle_top", Layout::ColorMapped, true, true},
                      KindCase{"type2_16_bottom", Layout::TrueColor16, false, false},
                      KindCase{"type2_16_top", Layout::TrueColor16, false, true},
                      KindCase{"type10_16_rle_bottom", Layout::TrueColor16, true, false},
                      KindCase{"type2_24_bottom", Layout::TrueColor24, false, false},
                      KindCase{"type2_24_top", Layout::TrueColor24, false, true},
                      KindCase{"type10_24_rle_bottom", Layout::TrueColor24, true, false},
                      KindCase{"type10_24_rle_top", Layout::TrueColor24, true, true},
                      KindCase{"type2_32_bottom", Layout::TrueColor32, false, false},
                      KindCase{"type2_32_top", Layout::TrueColor32, false, true},
                      KindCase{"type10_32_rle_bottom", Layout::TrueColor32, true, false},
                      KindCase{"type10_32_rle_top", Layout::TrueColor32, true, true},
                      KindCase{"type3_grey_bottom", Layout::Grey8, false, false},
                      KindCase{"type3_grey_top", Layout::Grey8, false, true},
                      KindCase{"type11_grey_rle_bottom", Layout::Grey8, true, false},
                      KindCase{"type11_grey_rle_top", Layout::Grey8, true, true},
                      KindCase{"type2_24_top_right", Layout::TrueColor24, false, true, true},
                      KindCase{"type10_32_rle_bottom_right", Layout::TrueColor32, true, false, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- True-colour texels, against stb_image ------------------------------------------------------

// 24- and 32-bit texels have a decoder of their own; it must give what stb_image gives, texel for
// texel, with packets that run on into the next row, at every origin.
struct TrueColorCase {
    const char *name;
    Layout layout;
    bool rle;
    bool top;
    bool right;
};

// googletest finds this overload through the namespace of the type, so it has to stay beside
// TrueColorCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TrueColorCase &c, std::ostream *os) { *os << c.name; }

class TrueColorAgainstStb : public ::testing::TestWithParam<TrueColorCase> {};

// Rows of 300: runs of up to 200 equal texels (past one packet of 128) and noise between them.
Texels runsAndNoise()
{
    // The texels are filled as one long sequence of 2,100, with no regard for row ends, so a run
    // can start in one row and end in the next.
    Texels t(300, 7);
    // A fixed seed makes the picture the same on each run, so a failure can be repeated.
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < t.rgba.size();) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits choose between a single texel (values 0 to 5 of 16) and a run of 1 to
        // 200. The first step from seed 7 gives 1025555898, whose top four bits are 3, so the
        // picture starts with a run of one texel.
        const std::size_t run = (seed >> 28) < 6 ? 1 : 1 + (seed >> 8) % 200;
        const Rgba c{std::uint8_t(seed >> 8), std::uint8_t(seed >> 16), std::uint8_t(seed >> 24), std::uint8_t(seed)};
        // The second condition clips the last run at the end of the picture; a run of 200 with 50
        // texels left writes 50.
        for (std::size_t k = 0; k < run && i < t.rgba.size(); ++k)
            t.rgba[i++] = c;
    }
    return t;
}

// What stb_image decodes from bytes, mirrored as decodeTga mirrors a right origin.
std::vector<unsigned char> stbTexels(const QByteArray &bytes, bool right)
{
    int w = 0, h = 0;
    unsigned char *p = slt::tga::decodeRgba(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                            int(bytes.size()), &w, &h);
    // EXPECT and not ASSERT, since googletest's ASSERT macros return without a value and can't be
    // used in a function that returns one. The empty vector returned next then fails the caller's
    // comparison too.
    EXPECT_NE(p, nullptr);
    if (!p)
        return {};
    // The texels are copied out before the buffer is given back, so the result doesn't depend on
    // stb_image's memory. Four bytes a texel, as decodeRgba delivers RGBA.
    std::vector<unsigned char> out(p, p + std::size_t(w) * std::size_t(h) * 4);
    slt::tga::freeTexels(p);
    // Each texel in the left half changes places with its mirror image, four channels at a time.
    // Going past w / 2 would swap the pairs back. In a row of 300 the first pair is 0 and 299 and
    // the last is 149 and 150; with an odd width the middle texel stays.
    if (right)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                for (int k = 0; k < 4; ++k)
                    std::swap(out[std::size_t((y * w + x) * 4 + k)], out[std::size_t((y * w + w - 1 - x) * 4 + k)]);
    return out;
}

// Both decoders get the same bytes, so the writer's choice of packets doesn't matter to the
// comparison. It covers the alpha channel as well, which for 24-bit texels is whatever stb_image
// fills in.
TEST_P(TrueColorAgainstStb, SameTexels)
{
    const TrueColorCase &c = GetParam();
    TgaOptions o;
    o.layout = c.layout;
    o.rle = c.rle;
    o.topOrigin = c.top;
    o.rightOrigin = c.right;
    const QByteArray bytes = writeTga(runsAndNoise(), o);
    const slt::TextureLoad load = slt::decodeTga(bytes);
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    // texelCount() is in texels and bits() points to bytes, hence the factor of 4: 2,100 texels
    // make 8,400 bytes.
    const std::vector<unsigned char> got(load.image->bits(), load.image->bits() + load.image->texelCount() * 4);
    EXPECT_TRUE(got == stbTexels(bytes, c.right));

    // Cut anywhere in the texel data, it is refused: never texels made up for missing bytes.
    for (const int cut : {1, 2, 3, 4, 5, 129, int(bytes.size()) / 2, int(bytes.size()) - 18}) {
        const slt::TextureLoad short_ = slt::decodeTga(bytes.left(bytes.size() - cut));
        EXPECT_FALSE(short_.ok()) << "cut " << cut;
        EXPECT_EQ(short_.error, QStringLiteral("the file ends before its image data does")) << "cut " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TrueColorAgainstStb,
    ::testing::Values(TrueColorCase{"plain_24_bottom_left", Layout::TrueColor24, false, false, false},
                      TrueColorCase{"plain_32_top_right", Layout::TrueColor32, false, true, true},
                      TrueColorCase{"rle_24_bottom_left", Layout::TrueColor24, true, false, false},
                      TrueColorCase{"rle_24_top_right", Layout::TrueColor24, true, true, true},
                      TrueColorCase{"rle_32_bottom_right", Layout::TrueColor32, true, false, true},
                      TrueColorCase{"rle_32_top_left", Layout::TrueColor32, true, true, false}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A last packet longer than the texels left fills only those, as stb_image does.
TEST(TrueColorAgainstStb, LastPacketLongerThanTheImage)
{
    // Just the 18-byte header is kept from the written file, for 3 x 2 texels of 32 bits, top left
    // origin, in run-length packets. The packets are then put together by hand, as the test needs
    // one that claims too much.
    QByteArray bytes = writeTga(Texels(3, 2), TgaOptions{Layout::TrueColor32, true, true, false, {}, false}).left(18);
    // A set high bit marks a run packet, and the low seven bits hold its length less one: 0x81 is
    // a run of 2.
    bytes += QByteArray("\x81\x01\x02\x03\x04", 5);            // two texels
    // 0xff is a run of 127 + 1 = 128. The image has 6 texels and 2 are filled, so 4 are taken from
    // this run and the other 124 are dropped without an error.
    bytes += QByteArray("\xff\x09\x08\x07\x06", 5);            // 128 more, 4 of them in the image
    const slt::TextureLoad load = slt::decodeTga(bytes);
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    const std::vector<unsigned char> got(load.image->bits(), load.image->bits() + 24);
    EXPECT_TRUE(got == stbTexels(bytes, false));
    // Bytes 20 to 23 are the sixth and last texel. TGA stores blue, green, red, alpha, so the
    // stored 9, 8, 7, 6 come out as 7, 8, 9, 6.
    EXPECT_EQ((std::vector<int>{got[20], got[21], got[22], got[23]}), (std::vector<int>{7, 8, 9, 6}));
}

// --- What is refused --------------------------------------------------------------------------------

QByteArray header(int colorMapType, int type, int width, int height, int bits)
{
    // A real 1 x 1 file supplies the 18 header bytes, and the fields under test are then
    // overwritten. Those not set here keep what writeTga gave them. No texel data follows, so a
    // case that must get past the length check has to add its own.
    Texels one(1, 1);
    TgaOptions o;
    QByteArray h = writeTga(one, o).left(18);
    h[1] = char(colorMapType);
    h[2] = char(type);
    // Width and height are 16-bit, low byte first. 20000 is 0x4e20, so byte 12 becomes 0x20 and
    // byte 13 becomes 0x4e. A value above 65535 would lose its upper bits.
    h[12] = char(width & 0xff);
    h[13] = char(width >> 8);
    h[14] = char(height & 0xff);
    h[15] = char(height >> 8);
    h[16] = char(bits);
    return h;
}

// A whole file as bytes and the exact text it is refused with. The reason has no file name in it,
// since decodeTga sees bytes and not a path.
struct RefusedCase {
    const char *name;
    QByteArray bytes;
    const char *reason;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// The full text is compared, so a file refused for some other reason than the intended one fails
// here, as does a change of wording.
TEST_P(Refused, WithItsReason)
{
    const slt::TextureLoad load = slt::decodeTga(GetParam().bytes);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.failure, slt::TextureFailure::NotDecodable);
    EXPECT_EQ(load.error, QString::fromLatin1(GetParam().reason));
}

// One colour throughout, for tests in which the size or the length of the file matters and not the
// picture. Red, green and blue differ, so a test can tell which channel it reads.
Texels plain(int w, int h) { return Texels(w, h, Rgba{10, 20, 30, 255}); }

// Takes its own copy, so the bytes passed in stay whole for the caller.
QByteArray chopped(QByteArray bytes, int n)
{
    bytes.chop(n);
    return bytes;
}

// Distinct texels, so the run-length data is all raw packets and cutting it cuts texels.
QByteArray rleNoise()
{
    Texels t(16, 16);
    // Red counts from 0 to 255 over the 256 texels, so no two are equal whatever the other
    // channels do. Blue wraps at 256: texel 40 gives 280, kept as 24.
    for (int i = 0; i < 256; ++i)
        t.rgba[std::size_t(i)] = Rgba{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 255};
    TgaOptions o;
    o.rle = true;
    return writeTga(t, o);
}

// Each file is wrong in one chosen way. 17 bytes is one short of a header. The 12-bit case carries
// 64 bytes where 4 x 4 texels would need 24, so it can't be refused for its length. 20000 x 2
// breaks the limit on a side but is far below the total, while 16384 x 4097 has both sides within
// the limit and is 16,384 texels, one row, over the total of 16384 x 4096.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        RefusedCase{"png_signature", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0'), "it is not a TGA image"},
        RefusedCase{"text", "TextureMap=crate.tga\r\nColorKey=255,0,255\r\n", "it is not a TGA image"},
        RefusedCase{"too_short", QByteArray(17, '\0'), "the file is too short to be a TGA image"},
        RefusedCase{"no_image", header(0, 0, 4, 4, 24), "the TGA file holds no image"},
        RefusedCase{"no_texels", header(0, 2, 0, 4, 24), "the image has no texels (0 x 4)"},
        RefusedCase{"odd_depth", header(0, 2, 4, 4, 12) + QByteArray(64, '\0'),
                    "12 bits per texel do not fit a TGA image of type 2"},
        RefusedCase{"mapped_without_map", header(0, 1, 4, 4, 8) + QByteArray(16, '\0'),
                    "the colour-mapped TGA image has no colour map"},
        RefusedCase{"truncated_plain", chopped(writeTga(plain(8, 8)), 1), "the file ends before its image data does"},
        RefusedCase{"truncated_rle", chopped(rleNoise(), 40), "the file ends before its image data does"},
        RefusedCase{"truncated_header_only", header(0, 10, 64, 64, 32), "the file ends before its image data does"},
        // Refused from the header alone, before anything that size is allocated.
        RefusedCase{"side_too_long", header(0, 10, 20000, 2, 32),
                    "the image is 20000 x 2 texels; at most 16384 on a side and 67,108,864 in all are read"},
        RefusedCase{"too_many_texels", header(0, 10, 16384, 4097, 32),
                    "the image is 16384 x 4097 texels; at most 16384 on a side and 67,108,864 in all are read"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Colour map indexes ---------------------------------------------------------------------------

struct IndexCase {
    const char *name;
    int width, height;
    // Valid indexes run from 0 to mapLength - 1, so an index equal to the length is the first bad
    // one.
    int mapLength;
    std::vector<int> indexes; // as stored, in file order
    IndexedOptions options;
    const char *refused; // nullptr: decodes
};

// The default top left origin makes file order the same as image order, so most cases can be read
// as they are written. The two cases that test the mapping between them pass other origins.
IndexedOptions indexed(int bits, bool rle, bool top = true, bool right = false)
{
    IndexedOptions o;
    o.indexBits = bits;
    o.rle = rle;
    o.topOrigin = top;
    o.rightOrigin = right;
    return o;
}

class MapIndexes : public ::testing::TestWithParam<IndexCase> {};

// An index past the map is refused, not drawn as entry 0; the last entry is as good as any.
TEST_P(MapIndexes, PastTheMapRefusedAndTheLastEntryRead)
{
    const IndexCase &c = GetParam();
    const slt::TextureLoad load =
        slt::decodeTga(writeIndexedTga(c.width, c.height, c.mapLength, c.indexes, c.options));
    // A refused file has no image, so the test ends here once the reason is checked. The reason
    // names the index, its place and the map length, which pins down which texel the decoder
    // stopped at.
    if (c.refused) {
        EXPECT_FALSE(load.ok());
        EXPECT_EQ(load.failure, slt::TextureFailure::NotDecodable);
        EXPECT_EQ(load.error, QString::fromLatin1(c.refused));
        return;
    }
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    for (int i = 0; i < int(c.indexes.size()); ++i) {
        // Turns a position in the file into a place in the image. With 3 x 2 texels stored from
        // the bottom right, position 2 is stored row 0, column 2, and so x = 0, y = 1. The refusal
        // text for bottom_right_origin names that same place.
        const int row = i / c.width;
        const int column = i % c.width;
        const int x = c.options.rightOrigin ? c.width - 1 - column : column;
        const int y = c.options.topOrigin ? row : c.height - 1 - row;
        const unsigned char *got = load.image->texel(x, y);
        const Rgba want = mapEntry(c.indexes[std::size_t(i)]);
        // Just the colour is compared; the alpha of a mapped texel is checked in DecodeKinds.
        EXPECT_EQ((std::vector<int>{got[0], got[1], got[2]}), (std::vector<int>{want.r, want.g, want.b}))
            << "texel " << i;
    }
}

// The packed cases also check that places are counted in texels and not in packets: after a run of
// three and a single texel, the bad index 2 is at column 4. With 300 entries in a map, index 300
// has the low byte 44, which would pass as a good index if the high byte were dropped. The five
// equal indexes in a row of 4 carry a run past the end of the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapIndexes,
    ::testing::Values(
        IndexCase{"plain8_last_entry", 4, 1, 2, {0, 1, 1, 0}, indexed(8, false), nullptr},
        IndexCase{"plain8_full_map", 4, 1, 256, {255, 0, 128, 255}, indexed(8, false), nullptr},
        IndexCase{"plain8_at_length", 4, 1, 2, {0, 2, 1, 0}, indexed(8, false),
                  "texel index 2 at column 1, row 0 is past the end of the 2-entry colour map"},
        // The first bad index is named, not the largest.
        IndexCase{"plain8_seven_and_200", 4, 1, 2, {0, 1, 7, 200}, indexed(8, false),
                  "texel index 7 at column 2, row 0 is past the end of the 2-entry colour map"},
        IndexCase{"rle8_seven_and_200", 4, 1, 2, {0, 1, 7, 200}, indexed(8, true),
                  "texel index 7 at column 2, row 0 is past the end of the 2-entry colour map"},
        IndexCase{"rle8_last_entry_repeated", 4, 1, 3, {2, 2, 2, 0}, indexed(8, true), nullptr},
        IndexCase{"rle8_repeated_bad_index", 4, 1, 2, {0, 5, 5, 5}, indexed(8, true),
                  "texel index 5 at column 1, row 0 is past the end of the 2-entry colour map"},
        IndexCase{"rle8_after_a_run", 5, 1, 2, {0, 0, 0, 1, 2}, indexed(8, true),
                  "texel index 2 at column 4, row 0 is past the end of the 2-entry colour map"},
        // Past 255, so only the high byte tells a good index from a bad one.
        IndexCase{"plain16_last_entry", 4, 1, 300, {299, 0, 299, 256}, indexed(16, false), nullptr},
        IndexCase{"plain16_at_length", 4, 1, 300, {0, 299, 300, 1}, indexed(16, false),
                  "texel index 300 at column 2, row 0 is past the end of the 300-entry colour map"},
        IndexCase{"rle16_last_entry_repeated", 4, 2, 300, {299, 299, 299, 299, 299, 0, 1, 2}, indexed(16, true), nullptr},
        IndexCase{"rle16_repeated_bad_index", 4, 1, 300, {65535, 65535, 65535, 0}, indexed(16, true),
                  "texel index 65535 at column 0, row 0 is past the end of the 300-entry colour map"},
        // Stored bottom row first, right to left: the place is told as the image shows.
        IndexCase{"bottom_right_origin", 3, 2, 1, {0, 0, 9, 0, 0, 0}, indexed(8, false, false, true),
                  "texel index 9 at column 0, row 1 is past the end of the 1-entry colour map"},
        IndexCase{"rle16_bottom_origin", 3, 2, 2, {1, 0, 1, 0, 1, 0}, indexed(16, true, false), nullptr}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(ReadTexture, MissingFileNamesFileAndReason)
{
    // The folder is made but the file isn't. Just the start of the message is compared, so the
    // wording of the reason after the colon is left open.
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("gone.tga"));
    const slt::TextureLoad load = slt::loadTexture(path);
    EXPECT_EQ(load.failure, slt::TextureFailure::Unreadable);
    EXPECT_TRUE(load.error.startsWith(path + QStringLiteral(" cannot be read: "))) << load.error.toStdString();
}

TEST(ReadTexture, DecodeFailureNamesTheFile)
{
    mwtest::TempFolder dir;
    // Longer than 18 bytes, so the text gets past the check for a file too short to hold a header
    // and is refused for what it contains.
    const QString path = dir.write(QStringLiteral("crate.tga"), "not an image at all, only some text");
    const slt::TextureLoad load = slt::loadTexture(path);
    EXPECT_EQ(load.failure, slt::TextureFailure::NotDecodable);
    EXPECT_EQ(load.error, path + QStringLiteral(" cannot be decoded: it is not a TGA image"));
}

TEST(ReadTexture, GoodFileDecodes)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("crate.tga"), writeTga(plain(3, 2)));
    const slt::TextureLoad load = slt::loadTexture(path);
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    EXPECT_EQ(load.image->texelCount(), 6);
    // The far corner of the 3 x 2 image, and its third channel: blue, 30 in plain().
    EXPECT_EQ(load.image->texel(2, 1)[2], 30);
}

TEST(ReadTexture, FolderRefusedAsNotAFile)
{
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("crate.tga"));
    // A folder under a name that looks like a texture. The extension must not decide what is read.
    ASSERT_TRUE(QDir().mkpath(path));
    const slt::TextureLoad load = slt::loadTexture(path);
    EXPECT_EQ(load.failure, slt::TextureFailure::NotRegularFile);
    EXPECT_EQ(load.error, path + QStringLiteral(" is a folder, not a file"));
}

TEST(ReadTexture, OverSizeLimitRefusedUnread)
{
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("huge.tga"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit. 256 MiB is 268,435,456 bytes, so the message has to give
    // 268,435,457, which also pins the value of MaxTextureFileBytes.
    ASSERT_TRUE(f.resize(slt::MaxTextureFileBytes + 1)); // sparse: takes no room on disk
    f.close();
    const slt::TextureLoad load = slt::loadTexture(path);
    EXPECT_EQ(load.failure, slt::TextureFailure::TooLarge);
    EXPECT_EQ(load.error, path + QStringLiteral(" is larger than 256 MiB (268,435,457 bytes); a texture file that "
                                                "large is not read"));
}

// A FIFO with no writer would block a plain open or read for ever; it must be refused at once.
TEST(ReadTexture, FifoRefusedWithoutWaiting)
{
    MW_SKIP_WITHOUT(Fifos);
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("crate.tga"));
    // No writer is ever opened for it, so code that waits would hang this test instead of failing
    // it.
    ASSERT_TRUE(mwtest::makeFifo(path));
    const slt::TextureLoad load = slt::loadTexture(path);
    EXPECT_EQ(load.failure, slt::TextureFailure::NotRegularFile);
    EXPECT_EQ(load.error, path + QStringLiteral(" is a named pipe (FIFO), not a file"));
}

TEST(ReadTexture, DeviceRefused)
{
    MW_SKIP_WITHOUT(DeviceFiles);
    for (const QString &device : mwtest::deviceFiles()) {
        // The checks are EXPECTs, so one device that isn't refused doesn't keep the rest of the
        // list from being tried.
        const slt::TextureLoad load = slt::loadTexture(device);
        EXPECT_EQ(load.failure, slt::TextureFailure::NotRegularFile);
        EXPECT_EQ(load.error, device + QStringLiteral(" is a device, not a file"));
    }
}

// --- Finding the file ---------------------------------------------------------------------------

class FindTexture : public ::testing::Test {
protected:
    // Makes the folder if needed and returns its path with native separators, the form in which
    // findTexture reports paths. mkpath accepts a folder that exists, so tests can call this again
    // wherever they need the name, also inside an expected value.
    QString folder(const char *name)
    {
        const QString p = dir.path(QLatin1String(name));
        QDir().mkpath(p);
        return QDir::toNativeSeparators(p);
    }
    // The file holds the single byte "x", which is no image. Finding goes by name and place, so
    // these tests don't need files that decode.
    QString put(const char *folderName, const char *file)
    {
        folder(folderName);
        return QDir::toNativeSeparators(dir.write(QLatin1String(folderName) + QLatin1Char('/') + QLatin1String(file), "x"));
    }
    // The source file itself is not created; the lookup needs its folder, which folder() makes.
    // The separators are converted again because a plain slash was added.
    QString lod0Source() { return QDir::toNativeSeparators(folder("model") + QStringLiteral("/crate.slt")); }

    // googletest builds a new fixture object for each test, so every test starts with an empty
    // folder of its own.
    mwtest::TempFolder dir;
};

TEST_F(FindTexture, BesideTheLod0SourceFirst)
{
    const QString beside = put("model", "crate.tga");
    put("picked", "crate.tga");
    const slt::TextureLookup found = slt::findTexture("crate.tga", lod0Source(), folder("picked"));
    EXPECT_EQ(found.path, beside);
    // The search stops at the first match, so the browsed folder isn't listed even though it was
    // given and holds the file too.
    EXPECT_EQ(found.searched, QStringList{folder("model")});
}

TEST_F(FindTexture, ThenInTheBrowsedFolder)
{
    const QString picked = put("picked", "crate.tga");
    const slt::TextureLookup found = slt::findTexture("crate.tga", lod0Source(), folder("picked"));
    EXPECT_EQ(found.path, picked);
    // Listed in the order searched, which is also the order in which textureNotFoundText names
    // them.
    EXPECT_EQ(found.searched, (QStringList{folder("model"), folder("picked")}));
}

TEST_F(FindTexture, NameIgnoringCaseWhenNoExactOne)
{
    const QString upper = put("model", "CRATE.TGA");
    // The path returned must be spelled as the file on disk is, not as the texture map has it.
    EXPECT_EQ(slt::findTexture("Crate.tga", lod0Source()).path, upper);
    // A case-insensitive match beside the source beats an exact one in the browsed folder.
    put("picked", "Crate.tga");
    EXPECT_EQ(slt::findTexture("Crate.tga", lod0Source(), folder("picked")).path, upper);
}

TEST_F(FindTexture, ExactNameBeatsOtherCase)
{
    // Where names ignore case, the three files below would be one and the same, and there would be
    // no choice to test.
    MW_SKIP_WITHOUT(CaseSensitiveNames);
    put("model", "CRATE.tga");
    const QString exact = put("model", "crate.TGA");
    put("model", "Crate.tga");
    EXPECT_EQ(slt::findTexture("crate.TGA", lod0Source()).path, exact);
}

TEST_F(FindTexture, OnlyTheLastPartOfTheNameCounts)
{
    const QString beside = put("model", "crate.tga");
    // Backslashes, slashes and a bare drive letter with a colon all end the folder part, on each
    // platform, since the value comes from the source and not from the system running the program.
    for (const char *name : {"textures\\crate.tga", "C:\\game\\art\\crate.tga", "art/crate.tga", "C:crate.tga"})
        EXPECT_EQ(slt::findTexture(name, lod0Source()).path, beside) << name;
}

TEST_F(FindTexture, NotFoundSaysWhereItLooked)
{
    const slt::TextureLookup lookup = slt::findTexture("textures\\crate.tga", lod0Source(), folder("picked"));
    EXPECT_FALSE(lookup.found());
    // The message gives the last part of the name, crate.tga, and not the value as it stood in the
    // texture map.
    EXPECT_EQ(slt::textureNotFoundText(lookup),
              QStringLiteral("crate.tga was not found in %1 or %2").arg(folder("model"), folder("picked")));
    // The browsed folder being the source's own is looked in once.
    const slt::TextureLookup once = slt::findTexture("crate.tga", lod0Source(), folder("model"));
    EXPECT_EQ(slt::textureNotFoundText(once), QStringLiteral("crate.tga was not found in %1").arg(folder("model")));
}

TEST_F(FindTexture, NothingToLookFor)
{
    // None of these leaves a file name: the first is empty, the second ends in a separator and the
    // third names a folder. A source is open, yet no folder may be searched for them.
    for (const char *name : {"", "textures\\", ".."}) {
        const slt::TextureLookup lookup = slt::findTexture(name, lod0Source());
        EXPECT_TRUE(lookup.fileName.isEmpty()) << name;
        EXPECT_TRUE(lookup.searched.isEmpty()) << name;
        EXPECT_EQ(slt::textureNotFoundText(lookup), QStringLiteral("The texture map names no file"));
    }
    // Here there is a name but no source path, which needs a different message from the one for a
    // missing name.
    EXPECT_EQ(slt::textureNotFoundText(slt::findTexture("crate.tga", QString())),
              QStringLiteral("crate.tga was not looked for: no LOD 0 source is open"));
}

#ifdef Q_OS_UNIX
// Files named by bytes that QFile cannot name (and QTemporaryDir cannot remove), made and
// removed through the system's own calls.
class RawNamedFiles {
public:
    explicit RawNamedFiles(const QString &folder) : m_folder(QFile::encodeName(folder)) {}
    ~RawNamedFiles()
    {
        // This has to happen before the TempFolder is removed. In the tests these objects are
        // locals, so they are destroyed before the fixture's dir.
        for (const QByteArray &path : m_made)
            std::remove(path.constData());
    }
    // The file's path as bytes.
    QByteArray write(const QByteArray &name, const QByteArray &bytes)
    {
        const QByteArray path = m_folder + '/' + name;
        std::FILE *f = std::fopen(path.constData(), "wb");
        EXPECT_TRUE(f) << path.constData();
        if (!f)
            return path;
        // Recorded as soon as the file exists, before anything is written, so it is removed even
        // if the write fails.
        m_made << path;
        EXPECT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f), size_t(bytes.size()));
        // Written bytes may still be buffered until the file is closed, so a failed write can show
        // up first here.
        EXPECT_EQ(std::fclose(f), 0);
        return path;
    }

private:
    QByteArray m_folder;
    QList<QByteArray> m_made;
};

// POSIX only: file names that are bytes, not text in the local (UTF-8) encoding. A TextureMap
// value is the source's bytes; "caf\xe9.tga" is found whether the file is named with that byte
// or with the UTF-8 spelling of its Latin-1 reading, and every message shows it as "café.tga".
TEST_F(FindTexture, NamesOutsideAsciiAsTheFileSystemSpellsThem)
{
    const QString cafe = QString::fromUtf8("caf\u00e9.tga");
    // 0xe9 is é in Latin-1 and 0xc3 0xa9 is é in UTF-8; 0xc9 and 0xc3 0x89 are the same pair for
    // É. Each case gives the texture map value, the files put in the folder and which of them must
    // be found.
    const struct {
        const char *textureMap;
        std::vector<QByteArray> files; // in the model folder, as bytes
        int found;                     // the index of the file found; -1 none
    } cases[] = {
        {"caf\xe9.tga", {"caf\xe9.tga"}, 0},
        {"caf\xe9.tga", {"caf\xc3\xa9.tga"}, 0},
        {"caf\xe9.tga", {"caf\xc3\xa9.tga", "caf\xe9.tga"}, 1}, // the bytes as they are come first
        {"caf\xe9.tga", {"CAF\xc9.TGA"}, 0},                   // ignoring case, in either spelling
        {"caf\xe9.tga", {"CAF\xc3\x89.TGA"}, 0},
        {"caf\xe9.tga", {"cafe.tga"}, -1},
        {"caf\xc3\xa9.tga", {"caf\xc3\xa9.tga"}, 0}, // a name already in UTF-8 is its own bytes
    };
    const QString model = folder("model");
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(QByteArray(c.textureMap)) + " " + testing::PrintToString(c.files.front()));
        // Declared inside the loop so that its files are gone before the next case. A file left
        // over from an earlier case could be found in place of the expected one.
        RawNamedFiles files(model);
        std::vector<QByteArray> paths;
        for (const QByteArray &name : c.files)
            paths.push_back(files.write(name, writeTga(plain(2, 1))));
        const slt::TextureLookup lookup = slt::findTexture(c.textureMap, lod0Source());
        // U+FFFD is what a decoder puts in place of bytes it can't read. Finding it here would
        // mean that the original byte was lost.
        EXPECT_FALSE(lookup.fileName.contains(QChar(0xfffd)));
        if (c.found < 0) {
            EXPECT_FALSE(lookup.found());
            EXPECT_EQ(slt::textureNotFoundText(lookup), QStringLiteral("%1 was not found in %2").arg(cafe, model));
            continue;
        }
        ASSERT_TRUE(lookup.found());
        // Compared as bytes, because the two spellings look the same when shown and the test must
        // tell which file was picked.
        EXPECT_EQ(mw::nativePath(lookup.path), paths[size_t(c.found)]);
        if (QByteArrayView(c.textureMap) == "caf\xe9.tga") {
            EXPECT_EQ(lookup.fileName, cafe);
        }
        // The file found is read.
        const slt::TextureLoad load = slt::loadTexture(lookup.path);
        EXPECT_TRUE(load.ok()) << load.error.toStdString();
    }
    // A message about a file named by the byte shows its Latin-1 reading.
    RawNamedFiles files(model);
    const QByteArray raw = files.write("caf\xe9.tga", "no image");
    // A byte that isn't valid UTF-8 is kept as the code unit 0xdc00 plus the byte, so 0xe9 becomes
    // 0xdce9. This lone surrogate can't come from valid text, which is how nativePath can turn it
    // back into the byte.
    EXPECT_EQ(mw::pathFromNative(raw), model + QStringLiteral("/caf") + QChar(0xdce9) + QStringLiteral(".tga"));
    const slt::TextureLoad load = slt::loadTexture(mw::pathFromNative(raw));
    // The message shows é where the path holds the surrogate. "no image" is 8 bytes, less than a
    // header, hence this reason.
    EXPECT_EQ(load.error, model + QLatin1Char('/') + cafe + QStringLiteral(" cannot be decoded: the file is too short to be a TGA image"));
}

// Bytes kept through a path and back, whatever they are.
TEST(NativePath, RoundTripsEveryName)
{
    // Besides valid names there are a lead byte with nothing after it, an encoded surrogate, an
    // overlong slash and a value above U+10FFFF, none of which is valid UTF-8. The last name is
    // U+1F4E6, in UTF-16 the pair 0xd83d 0xdce6. Its second half looks like a kept byte 0xe6, so
    // it has to be read together with the first half.
    for (const QByteArray &name : {QByteArray("plain"), QByteArray("caf\xc3\xa9"), QByteArray("caf\xe9"),
                                   QByteArray("\xff\xfe"), QByteArray("\xc3"), QByteArray("a\xed\xa0\x80" "b"),
                                   QByteArray("\xc0\xaf"), QByteArray("\xf4\x90\x80\x80"), QByteArray("\xf0\x9f\x99\x82"),
                                   // the second half of this character is a surrogate among those that keep a byte
                                   QByteArray("\xf0\x9f\x93\xa6")}) {
        const QString path = mw::pathFromNative(name);
        EXPECT_EQ(mw::nativePath(path), name);
        EXPECT_FALSE(path.contains(QChar(0xfffd))) << testing::PrintToString(name);
    }
    // For display the kept byte turns into its Latin-1 character, so this text is not a path to
    // open the file with.
    EXPECT_EQ(mw::shownPath(mw::pathFromNative("/a/caf\xe9")), QString::fromUtf8("/a/caf\u00e9"));
}
#endif

// --- Counting -------------------------------------------------------------------------------------

TEST(CountColorKey, ExactAndNearAtTheBoundaries)
{
    // A texel is near when no channel is more than t from the key, not when the differences add up
    // to t or less: 92, 158, 208 is 8 off on all three channels and still counts.
    const int t = 8;
    // The key 100, 150, 200 and texels at each distance, on one channel and on all three.
    const std::vector<Rgba> texels = {
        {100, 150, 200, 255}, {100, 150, 200, 0},                           // exact, whatever the alpha
        {108, 150, 200, 255}, {100, 142, 200, 255}, {92, 158, 208, 255},    // at t: near
        {109, 150, 200, 255}, {100, 150, 191, 255}, {108, 158, 209, 255},   // t + 1 on one channel: neither
        {101, 150, 200, 255},                                              // 1 off: near
    };
    // One row as wide as the list is long. The vector assigned next has to hold exactly width
    // times height texels.
    Texels img(int(texels.size()), 1);
    img.rgba = texels;
    // Written with 32 bits so that the alpha of 0 in the second texel survives; a 24-bit file
    // would make it opaque and the test would no longer show that alpha is ignored.
    const slt::TextureLoad load = slt::decodeTga(writeTga(img, [] {
        TgaOptions o;
        o.layout = Layout::TrueColor32;
        return o;
    }()));
    ASSERT_TRUE(load.ok());

    const slt::ColorKeyCounts counts = slt::countColorKey(*load.image, 100, 150, 200, t);
    EXPECT_EQ(counts.exact, 2);
    // Exact matches aren't counted again as near ones: three texels at distance 8 and one at
    // distance 1 make 4. At t = 9 the three texels with a channel 9 off join them, which makes 7,
    // and at t = 0 there is nothing between exact and too far.
    EXPECT_EQ(counts.nearMisses, 4);
    EXPECT_EQ(slt::countColorKey(*load.image, 100, 150, 200, 0).nearMisses, 0);
    const slt::ColorKeyCounts wide = slt::countColorKey(*load.image, 100, 150, 200, 9);
    EXPECT_EQ(wide.exact, 2);
    EXPECT_EQ(wide.nearMisses, 7);
    EXPECT_EQ(slt::countColorKey(*load.image, 0, 0, 0).exact, 0);
}

TEST(CountColorKey, KeyAtTheEndsOfTheRange)
{
    Texels img(4, 1);
    img.rgba = {{255, 0, 255, 255}, {250, 5, 255, 255}, {247, 0, 255, 255}, {255, 9, 255, 255}};
    const slt::TextureLoad load = slt::decodeTga(writeTga(img));
    ASSERT_TRUE(load.ok());
    // No tolerance is passed, so this also fixes the default: 247 is 8 below 255 and counts, while
    // 9 is 9 above 0 and doesn't. With a key at 0 and 255, key plus or minus 8 falls outside a
    // byte, so sums that wrapped round would give other counts.
    const slt::ColorKeyCounts counts = slt::countColorKey(*load.image, 255, 0, 255);
    EXPECT_EQ(counts.exact, 1);
    EXPECT_EQ(counts.nearMisses, 2);
}

TEST(CountColorKey, Texts)
{
    // Groups of three digits are split by commas, and 999 and 1000 are on either side of the first
    // one.
    EXPECT_EQ(slt::groupedNumber(0), QStringLiteral("0"));
    EXPECT_EQ(slt::groupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(slt::groupedNumber(1000), QStringLiteral("1,000"));
    EXPECT_EQ(slt::groupedNumber(16777216), QStringLiteral("16,777,216"));
    // The second argument is the tolerance, repeated in the text as given. Noun and verb follow
    // each count separately: 1 takes the singular, 0 the plural.
    EXPECT_EQ(slt::colorKeyCountsText({3412, 57}, 8), QStringLiteral("3,412 texels are the colour key; 57 are within 8 of it"));
    EXPECT_EQ(slt::colorKeyCountsText({0, 0}, 0), QStringLiteral("0 texels are the colour key; 0 are within 0 of it"));
    EXPECT_EQ(slt::colorKeyCountsText({1, 1}, 12), QStringLiteral("1 texel is the colour key; 1 is within 12 of it"));
}

} // namespace
