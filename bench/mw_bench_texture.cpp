// Times reading, decoding and counting a 4096 x 4096 32-bit TGA, uncompressed and run-length
// encoded, written to a temporary folder first. Prints the median and the fastest of RUNS runs.
// Reading and decoding the file (loadTexture) is timed against the decoder alone, stb_image
// called directly on the file's bytes already in memory (compiled apart in stb_direct.cpp), in
// turns, so that drift hits both alike.
//
//   mw-bench-texture [RUNS] [SIDE]      (defaults 5 and 4096)

#include "texture/Texture.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// stb_direct.cpp
unsigned char *directDecode(const unsigned char *bytes, int size, int *width, int *height);
// Texels returned by directDecode must come back through here, because they were allocated by
// stb_image.
void directFree(unsigned char *texels);

#ifdef MW_BENCH_WITH_VIEW
#include "ui/TextureView.h"
#include <QGuiApplication>
#endif

namespace {

// Magenta blocks (the colour key), a band of near misses, and a gradient with noise, so the
// run-length data holds both long runs and raw stretches.
std::uint32_t texelAt(int x, int y, std::uint32_t &seed)
{
    // The seed steps once per texel, also for texels that ignore it, so the noise depends on
    // nothing but the order of the calls. The unsigned product wraps at 32 bits.
    seed = seed * 1664525u + 1013904223u;
    // The image is cut into blocks of 64 x 64 coloured along diagonals: x = 130, y = 200 lies in
    // block 2, 3, the sum 5 leaves remainder 0, and the texel is magenta.
    if (((x >> 6) + (y >> 6)) % 5 == 0)
        return 0xffff00ffu; // A R G B: 255, 0, 255
    if (((x >> 6) + (y >> 6)) % 5 == 1)
        return 0xff000000u | (std::uint32_t(250 + (seed >> 29)) << 16) | std::uint32_t(250 + ((seed >> 13) & 7));
    // Bands of 256 rows take turns. In this one red follows x, so neighbours in a row differ and
    // the encoder has to store them raw.
    if ((y >> 8) % 2 == 0)
        return 0xff000000u | (std::uint32_t(x & 0xff) << 16) | (std::uint32_t(y & 0xff) << 8) | 0x40u;
    return 0xff000000u | (seed >> 8);
}

// TGA keeps a 32-bit texel with blue first: 0xff123456 is written as the bytes 56 34 12 ff.
void putBgra(QByteArray &out, std::uint32_t argb)
{
    out.append(char(argb & 0xff)).append(char((argb >> 8) & 0xff)).append(char((argb >> 16) & 0xff))
        .append(char(argb >> 24));
}

// Both encodings hold the same picture, since the seed starts over at each call; they differ in
// the type byte and in how the rows are packed.
QByteArray makeTga(int side, bool rle)
{
    QByteArray out;
    out.reserve(qsizetype(side) * side * 4 + 1024);
    // Width and height are 16-bit fields, low byte first, so 4096 becomes 0x00 0x10. The limit of
    // 8192 set in main fits them.
    const char header[18] = {0, 0, char(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             char(side & 0xff), char(side >> 8), char(side & 0xff), char(side >> 8), 32, 0x08};
    out.append(header, 18);
    std::uint32_t seed = 12345;
    // A row is made whole before it is packed, because the encoder looks ahead for equal texels
    // and ends each packet with the row.
    std::vector<std::uint32_t> row(std::size_t(side), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            row[std::size_t(x)] = texelAt(x, y, seed);
        if (!rle) {
            for (std::uint32_t t : row)
                putBgra(out, t);
            continue;
        }
        int i = 0;
        while (i < side) {
            int run = 1;
            while (i + run < side && run < 128 && row[std::size_t(i + run)] == row[std::size_t(i)])
                ++run;
            // Two equal texels already pay as a run: five bytes instead of eight. The count byte
            // holds the length less one under the high bit, so 128 texels, the longest run, give
            // 0xff.
            if (run >= 2) {
                out.append(char(0x80 | (run - 1)));
                putBgra(out, row[std::size_t(i)]);
                i += run;
                continue;
            }
            // Texel i is known to differ from the next one or to be the last, so the raw packet
            // starts at one and stops before the next equal pair. For A B C C C it takes A and B,
            // and the following packet is a run of three.
            int raw = 1;
            while (i + raw < side && raw < 128
                   && !(i + raw + 1 < side && row[std::size_t(i + raw)] == row[std::size_t(i + raw + 1)]))
                ++raw;
            out.append(char(raw - 1));
            for (int k = 0; k < raw; ++k)
                putBgra(out, row[std::size_t(i + k)]);
            i += raw;
        }
    }
    return out;
}

struct Timing {
    double median = 0;
    double best = 0;
};

// Needs at least one run, since the results are read from a vector that would otherwise be empty;
// main raises RUNS to 1.
Timing timeRuns(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return Timing{ms[ms.size() / 2], ms.front()};
}

Timing timingOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // With an even number of runs the upper of the two middle values counts as the median: of 4
    // runs, the third fastest.
    return Timing{ms[ms.size() / 2], ms.front()};
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void print(const char *what, const Timing &t)
{
    std::printf("  %-34s median %8.1f ms   fastest %8.1f ms\n", what, t.median, t.best);
}

} // namespace

int main(int argc, char **argv)
{
#ifdef MW_BENCH_WITH_VIEW
    QGuiApplication app(argc, argv);
#endif
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Text that is no number reads as 0 and so ends up as a side of 1.
    const int side = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 8192) : 4096;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "mw-bench-texture: no temporary folder\n");
        return 1;
    }
    std::printf("%d x %d texels, 32-bit, %d runs\n", side, side, runs);
    for (const bool rle : {false, true}) {
        const QString path = dir.filePath(rle ? QStringLiteral("rle.tga") : QStringLiteral("plain.tga"));
        {
            // The inner scope closes the file, which flushes it, before it is read back, and frees
            // the generated bytes before the timing starts.
            const QByteArray bytes = makeTga(side, rle);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "mw-bench-texture: cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s: %.1f MiB\n", rle ? "run-length encoded (type 10)" : "uncompressed (type 2)",
                        double(bytes.size()) / (1024.0 * 1024.0));
        }
        QByteArray bytes;
        {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "mw-bench-texture: cannot read %s\n", qPrintable(path));
                return 1;
            }
            bytes = f.readAll();
        }
        slt::TextureLoad load;
        std::vector<double> loads, direct;
        for (int i = 0; i < runs; ++i) {
            const auto viaLoad = [&] { loads.push_back(msOf([&] { load = slt::loadTexture(path); })); };
            const auto alone = [&] {
                direct.push_back(msOf([&] {
                    int w = 0, h = 0;
                    unsigned char *texels = directDecode(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                         int(bytes.size()), &w, &h);
                    // A failed or wrongly sized decode would make the times meaningless, so the
                    // program stops at once.
                    if (!texels || w != side || h != side)
                        std::abort();
                    directFree(texels);
                }));
            };
            if (i % 2) {
                alone();
                viaLoad();
            } else {
                viaLoad();
                alone();
            }
            load = slt::TextureLoad(); // freed outside the clock, as the decoder's texels are
        }
        // The loop left load empty, so the image for the counts is loaded once more, off the
        // clock. The check must come before *load.image is used below.
        load = slt::loadTexture(path);
        if (!load.ok()) {
            std::fprintf(stderr, "mw-bench-texture: %s\n", qPrintable(load.error));
            return 1;
        }
        const Timing viaLoad = timingOf(loads), alone = timingOf(direct);
        print("read and decode (loadTexture)", viaLoad);
        print("the decoder alone, bytes in memory", alone);
        // Above 1 means loadTexture is slower: 60 ms against 50 ms gives 1.20.
        const double ratio = viaLoad.median / alone.median;
        std::printf("  %-34s median %8.2f x\n", "loadTexture / the decoder alone", ratio);
        if (rle)
            std::printf("  goal: loadTexture of the run-length encoded file no slower than the decoder alone: %s\n",
                        ratio <= 1.0 ? "met" : "NOT met");
        slt::ColorKeyCounts counts;
        print("count colour key (countColorKey)",
              timeRuns(runs, [&] { counts = slt::countColorKey(*load.image, 255, 0, 255, 8); }));
#ifdef MW_BENCH_WITH_VIEW
        print("keyed image for the view", timeRuns(runs, [&] {
                  const QImage keyed = mwui::keyedTexture(*load.image, true, qRgb(255, 0, 255), 8);
                  if (keyed.isNull())
                      std::abort();
              }));
#endif
        std::printf("  %s\n", qPrintable(slt::colorKeyCountsText(counts, 8)));
    }
    return 0;
}
