// mw-gen-slt: writes a deterministic pair of large SLT sources (a LOD 0 and a
// LOD 1 object) for the benchmark. The same arguments always give the same
// bytes: the only randomness is std::mt19937, whose output sequence the C++
// standard fixes, and numbers are formatted with integer arithmetic only.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

const char kUsage[] =
    "Usage: mw-gen-slt [--mb N] [--lod1-mb M] [--seed S] LOD0.slt LOD1.slt\n"
    "       mw-gen-slt --objects N [--seed S] FOLDER\n"
    "       mw-gen-slt --mod N [--seed S] FOLDER\n"
    "\n"
    "Writes a LOD 0 source of about N MiB (default 50) and a LOD 1 source of\n"
    "about M MiB (default N/2), CR LF line ends, same bytes for the same\n"
    "arguments.\n"
    "With --objects: N small objects of a few KiB in FOLDER/src (every second\n"
    "one with a LOD 1 source) and FOLDER/manifest.csv, a batch manifest that\n"
    "builds each into FOLDER/out.\n"
    "With --mod: a mod's folder as the Objects window opens it: N small objects\n"
    "NAME.slt, each with NAME_low.slt beside it, and the TGA textures their\n"
    "texture maps name (64x64, every three objects share one); every tenth\n"
    "object names a texture that is not there, every second one has a colour\n"
    "key.\n";

// The bytes of a file follow from the order of the draws, so adding, dropping or moving a single
// call to below changes everything written after it. n must not be 0.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    // Uniform in [0, n); the tiny modulo bias does not matter here.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

private:
    std::mt19937 rng_;
};

// Line ends are spelled out as CR LF, and writeFile opens in binary mode, so the output is the
// same on each platform.
void line(std::string &out, const char *text)
{
    out += text;
    out += "\r\n";
}

void appendUnsigned(std::string &out, std::uint32_t v)
{
    char buf[16];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once so
    // that 0 gives "0", and the largest 32-bit value needs 10 of the 16 places.
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        out += buf[--n];
}

// A fixed-point number given in millionths, written with six decimals.
void appendFixed6(std::string &out, std::int32_t micros)
{
    // The sign is written first because division would lose it for small values: -250000 has the
    // whole part 0 and must still give "-0.250000". The callers stay within 50 million either way,
    // so the negation cannot overflow.
    if (micros < 0) {
        out += '-';
        micros = -micros;
    }
    appendUnsigned(out, static_cast<std::uint32_t>(micros / 1000000));
    out += '.';
    std::uint32_t frac = static_cast<std::uint32_t>(micros % 1000000);
    char digits[6];
    // Filling all six places from the right keeps the leading zeros: 1000042 becomes "1.000042".
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    out.append(digits, 6);
}

void appendKeyIndex(std::string &out, const char *key, std::uint32_t index)
{
    out += key;
    appendUnsigned(out, index);
    out += '=';
}

// One surface of the level-of-detail block: a section header naming its level,
// a few keys (one of them mentioning the level again) and the vertex and face
// data lines; faces carry their normal.
void appendSurface(std::string &out, Generator &gen, std::uint32_t surface, bool small = false)
{
    // Large surfaces get 48 to 207 vertices, small ones 4 to 15. The face count lies between a
    // half and about three quarters of that: 48 vertices give 24 to 36 faces. The two draws stand
    // in separate statements, which fixes their order.
    const std::uint32_t vertices = small ? 4 + gen.below(12) : 48 + gen.below(160);
    const std::uint32_t faces = vertices / 2 + gen.below(vertices / 4 + 1);

    // The level is written as LOD 0 in both sources, since each is a complete object with a single
    // level of its own.
    out += "[LOD 0 - Surface ";
    appendUnsigned(out, surface);
    out += "]\r\n";
    line(out, "Material=0");
    out += "Name=LOD 0 surface ";
    appendUnsigned(out, surface);
    out += "\r\n";
    out += "NumberOfVertices=";
    appendUnsigned(out, vertices);
    out += "\r\nNumberOfFaces=";
    appendUnsigned(out, faces);
    out += "\r\n";

    for (std::uint32_t v = 0; v < vertices; ++v) {
        // Position in [-50, 50), unit-ish normal components, texture coordinates in [0, 1).
        appendKeyIndex(out, "Vertex", v);
        for (int c = 0; c < 3; ++c) {
            // The draw is in millionths and shifted to centre on 0: 75250000 - 50000000 =
            // 25250000, written as "25.250000".
            appendFixed6(out, static_cast<std::int32_t>(gen.below(100000000)) - 50000000);
            out += ',';
        }
        for (int c = 0; c < 3; ++c) {
            // The odd bound 2000001 lets both ends, -1.000000 and 1.000000, occur.
            appendFixed6(out, static_cast<std::int32_t>(gen.below(2000001)) - 1000000);
            out += ',';
        }
        appendFixed6(out, static_cast<std::int32_t>(gen.below(1000000)));
        out += ',';
        appendFixed6(out, static_cast<std::int32_t>(gen.below(1000000)));
        out += "\r\n";
    }
    for (std::uint32_t f = 0; f < faces; ++f) {
        appendKeyIndex(out, "Face", f);
        for (int c = 0; c < 3; ++c) {
            // Drawing below the vertex count keeps each index on a vertex of this surface; a face
            // may name the same vertex twice.
            appendUnsigned(out, gen.below(vertices));
            out += ',';
        }
        appendUnsigned(out, gen.below(4)); // smoothing group
        for (int c = 0; c < 3; ++c) {        // face normal
            out += ',';
            appendFixed6(out, static_cast<std::int32_t>(gen.below(2000001)) - 1000000);
        }
        out += "\r\n";
    }
    // Every few surfaces a remark line that names the level inside the data.
    if (surface % 8 == 0) {
        out += "Remark=welded to LOD 0 surface ";
        appendUnsigned(out, surface + 1);
        out += " (LOD 0 seam)\r\n";
    }
    line(out, "");
}

// What the head of a file names besides its level.
struct Head {
    const char *texture = "crate.tga";
    bool colorKey = true; // LOD 0 only
};

std::string makeFile(bool lod0, std::uint64_t targetBytes, std::uint32_t seed, bool small = false,
                     const Head &names = Head())
{
    Generator gen(seed);

    std::string body;
    body.reserve(static_cast<std::size_t>(targetBytes + (1u << 16)));
    std::uint32_t surfaces = 0;
    while (body.size() < targetBytes)
        appendSurface(body, gen, surfaces++, small);

    std::string head;
    line(head, "[Object]");
    line(head, lod0 ? "Name=Crate" : "Name=Crate (low detail)");
    line(head, "Author=Meshwright benchmark");
    line(head, "Version=2");
    line(head, "");
    line(head, "[Material - 0]");
    head += "TextureMap=";
    head += names.texture;
    head += "\r\n";
    if (lod0 && names.colorKey)
        line(head, "ColorKey=255,0,255");
    line(head, "Ambient=0.200000,0.200000,0.200000");
    line(head, "Diffuse=0.800000,0.800000,0.800000");
    line(head, "Specular=0.100000,0.100000,0.100000");
    line(head, "");
    line(head, "[LOD Information]");
    line(head, "NumberOfLOD=1");
    line(head, "");
    line(head, "[LOD 0]");
    head += "NumberOfSurfaces=";
    appendUnsigned(head, surfaces);
    head += "\r\n";
    line(head, "");
    return head + body;
}

bool writeFile(const char *path, const std::string &data)
{
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "mw-gen-slt: cannot create %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose may change errno, so the reason for a failed write is kept first. The close counts
    // too, because buffered data may fail to reach the file only then.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "mw-gen-slt: cannot write %s: %s\n", path,
                     std::strerror(written ? errno : writeErrno));
        return false;
    }
    return true;
}

// Names are padded to five digits, so 7 gives "obj00007"; from 100000 on they simply grow longer.
std::string objectName(std::uint32_t i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "obj%05u", static_cast<unsigned>(i));
    return buf;
}

// Small objects and the manifest that builds them; the values vary from row to row.
int writeObjects(std::uint32_t count, std::uint32_t seed, const std::string &folder)
{
    // mkdir makes one level at a time, so the folder itself comes first. One that exists already
    // is accepted, which allows a second run into the same place.
    for (const char *sub : {"", "/src", "/out"}) {
        const std::string path = folder + sub;
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "mw-gen-slt: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    // This generator draws nothing but the target sizes. Each source gets a seed of its own, seed
    // + 2i or seed + 2i + 1, so no two share one within a run.
    Generator sizes(seed);
    std::string manifest = "lod0,lod1,texture,colorkey,autolod,output\n";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = objectName(i);
        const std::string lod0 = "src/" + name + ".slt";
        const std::string lod1 = (i % 2 == 0) ? "src/" + name + "_low.slt" : "";
        if (!writeFile((folder + "/" + lod0).c_str(), makeFile(true, 2048 + sizes.below(4096), seed + 2 * i, true)))
            return 1;
        if (!lod1.empty()
            && !writeFile((folder + "/" + lod1).c_str(), makeFile(false, 1024 + sizes.below(1024), seed + 2 * i + 1, true)))
            return 1;
        // The columns cycle at different lengths to mix the cases. Row 1 reads
        // src/obj00001.slt,,,"0,0,0",,out/obj00001.slt: no LOD 1, no texture, a black key. Values
        // holding commas are quoted, or they would split into more columns.
        manifest += lod0 + "," + lod1 + ",";
        if (i % 3 == 0)
            manifest += name + ".tga";
        manifest += ",";
        if (i % 4 == 1)
            manifest += "\"0,0,0\"";
        else if (i % 4 == 3)
            manifest += "none";
        manifest += ",";
        // AutoLOD values go only to rows that have a LOD 1 source, the first being row 4.
        if (!lod1.empty() && i % 3 == 1)
            manifest += "\"0.400,0.100\"";
        manifest += ",out/" + name + ".slt\n";
    }
    return writeFile((folder + "/manifest.csv").c_str(), manifest) ? 0 : 1;
}

// An uncompressed 24-bit TGA, top row first: a gradient with a square of the colour key
// (255,0,255) in the middle, varied by seed.
std::string makeTga(int side, std::uint32_t seed)
{
    std::string tga(18, '\0');
    tga[2] = 2; // true colour, uncompressed
    tga[12] = static_cast<char>(side & 0xff);
    tga[13] = static_cast<char>(side >> 8);
    tga[14] = static_cast<char>(side & 0xff);
    tga[15] = static_cast<char>(side >> 8);
    tga[16] = 24;
    tga[17] = 0x20; // top-left origin
    tga.reserve(tga.size() + static_cast<std::size_t>(side * side * 3));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool key = x >= side / 4 && x < side * 3 / 4 && y >= side / 4 && y < side * 3 / 4;
            const auto r = static_cast<unsigned char>(key ? 255 : (x * 4 + seed) & 0xff);
            const auto g = static_cast<unsigned char>(key ? 0 : (y * 4 + seed * 7) & 0xff);
            const auto b = static_cast<unsigned char>(key ? 255 : (x + y + seed * 13) & 0xff);
            tga += static_cast<char>(b);
            tga += static_cast<char>(g);
            tga += static_cast<char>(r);
        }
    }
    return tga;
}

// A mod's folder: objNNNNN.slt with objNNNNN_low.slt beside it, and the textures they name.
int writeMod(std::uint32_t count, std::uint32_t seed, const std::string &folder)
{
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "mw-gen-slt: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    Generator sizes(seed);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = objectName(i);
        const bool missing = i % 10 == 9;
        char texture[32];
        if (missing)
            std::snprintf(texture, sizeof texture, "missing%05u.tga", static_cast<unsigned>(i));
        else
            std::snprintf(texture, sizeof texture, "tex%05u.tga", static_cast<unsigned>(i / 3));
        Head head;
        head.texture = texture;
        head.colorKey = i % 2 == 0;
        if (!writeFile((folder + "/" + name + ".slt").c_str(),
                       makeFile(true, 2048 + sizes.below(4096), seed + 2 * i, true, head)))
            return 1;
        if (!writeFile((folder + "/" + name + "_low.slt").c_str(),
                       makeFile(false, 1024 + sizes.below(1024), seed + 2 * i + 1, true, head)))
            return 1;
    }
    // Every texture some object names.
    for (std::uint32_t t = 0; t * 3 < count; ++t) {
        bool named = false;
        for (std::uint32_t i = t * 3; i < t * 3 + 3 && i < count; ++i)
            named = named || i % 10 != 9;
        char texture[32];
        std::snprintf(texture, sizeof texture, "tex%05u.tga", static_cast<unsigned>(t));
        if (named && !writeFile((folder + "/" + texture).c_str(), makeTga(64, seed + t)))
            return 1;
    }
    return 0;
}

// The whole text must be a number above 0 and up to max: "50x", an empty text and "0" are refused.
// value is overwritten even on failure, so main passes a scratch variable.
bool parseNumber(const char *text, double max, double &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && value > 0 && value <= max;
}

} // namespace

int main(int argc, char **argv)
{
    double mb0 = 50;
    double mb1 = -1;
    double seedValue = 20240601;
    const char *paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    double objects = 0;
    double mod = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--mb" || arg == "--lod1-mb" || arg == "--seed" || arg == "--objects" || arg == "--mod") {
            double v = 0;
            const double max = arg == "--seed" ? 4294967295.0
                               : arg == "--objects" || arg == "--mod" ? 1000000.0
                                                                      : 4096.0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], max, v)) {
                std::fprintf(stderr, "mw-gen-slt: %s needs a positive number\n", arg.c_str());
                return 2;
            }
            ++i;
            (arg == "--mb"        ? mb0
             : arg == "--lod1-mb" ? mb1
             : arg == "--objects" ? objects
             : arg == "--mod"     ? mod
                                  : seedValue) = v;
            continue;
        }
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "mw-gen-slt: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (pathCount == 2) {
            std::fprintf(stderr, "mw-gen-slt: too many file names\n%s", kUsage);
            return 2;
        }
        paths[pathCount++] = argv[i];
    }
    if (objects > 0 || mod > 0) {
        if (pathCount != 1 || (objects > 0 && mod > 0)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (mod > 0)
            return writeMod(static_cast<std::uint32_t>(mod), static_cast<std::uint32_t>(seedValue), paths[0]);
        return writeObjects(static_cast<std::uint32_t>(objects), static_cast<std::uint32_t>(seedValue), paths[0]);
    }
    if (pathCount != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (mb1 < 0)
        mb1 = mb0 / 2;

    const auto seed = static_cast<std::uint32_t>(seedValue);
    const auto bytes0 = static_cast<std::uint64_t>(mb0 * 1048576.0);
    const auto bytes1 = static_cast<std::uint64_t>(mb1 * 1048576.0);
    // Separate streams so that changing one size leaves the other file unchanged.
    if (!writeFile(paths[0], makeFile(true, bytes0, seed)))
        return 1;
    if (!writeFile(paths[1], makeFile(false, bytes1, seed ^ 0x9e3779b9u)))
        return 1;
    return 0;
}
