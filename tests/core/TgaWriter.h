#pragma once
// Writes TGA files of every kind the texture reader takes, from RGBA texels given top row
// first: colour-mapped, true-colour 16, 24 and 32 bit, grey, each plain or run-length
// encoded, with any origin. Only for making fixtures; it writes what the format allows,
// not what a particular paint program writes.

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tgatest {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Texels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> rgba; // top row first, left to right

    Texels() = default;
    Texels(int w, int h, Rgba fill = {}) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h), fill) {}
    Rgba &at(int x, int y) { return rgba[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const Rgba &at(int x, int y) const { return rgba[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

enum class Layout { ColorMapped, TrueColor16, TrueColor24, TrueColor32, Grey8 };

struct TgaOptions {
    Layout layout = Layout::TrueColor24;
    bool rle = false;
    bool topOrigin = false;   // descriptor bit 5: rows stored top first
    bool rightOrigin = false; // descriptor bit 4: columns stored right first
    QByteArray id;            // image ID field, skipped by readers
    bool footer = false;      // the TGA 2.0 footer, "TRUEVISION-XFILE."
};

inline int imageType(const TgaOptions &o)
{
    const int plain = o.layout == Layout::ColorMapped ? 1 : o.layout == Layout::Grey8 ? 3 : 2;
    return o.rle ? plain + 8 : plain;
}

inline int texelBits(Layout l)
{
    switch (l) {
    case Layout::ColorMapped: return 8;
    case Layout::TrueColor16: return 16;
    case Layout::TrueColor24: return 24;
    case Layout::TrueColor32: return 32;
    case Layout::Grey8: return 8;
    }
    return 0;
}

// 8 bits to 5, rounded, as a paint program quantises.
inline int to5(int v) { return (v * 31 + 127) / 255; }

namespace detail {

inline void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Run-length packets over the whole texel stream, which may cross rows as many writers do.
inline QByteArray runLength(const std::vector<QByteArray> &texels)
{
    QByteArray out;
    std::size_t i = 0;
    const std::size_t n = texels.size();
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && texels[i + run] == texels[i])
            ++run;
        if (run >= 2) {
            out.append(char(0x80 | (run - 1)));
            out.append(texels[i]);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        while (i + raw < n && raw < 128 && !(i + raw + 1 < n && texels[i + raw] == texels[i + raw + 1]))
            ++raw;
        out.append(char(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            out.append(texels[i + k]);
        i += raw;
    }
    return out;
}

} // namespace detail

inline QByteArray writeTga(const Texels &img, const TgaOptions &o = {})
{
    // A palette of the distinct colours, in order of first use.
    std::vector<Rgba> palette;
    auto paletteIndex = [&](const Rgba &c) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b)
                return int(i);
        palette.push_back(c);
        return int(palette.size() - 1);
    };
    auto encode = [&](const Rgba &c) {
        QByteArray px;
        switch (o.layout) {
        case Layout::ColorMapped: {
            const int index = paletteIndex(c);
            if (index > 255)
                throw std::invalid_argument("more than 256 colours for an 8-bit colour map");
            px.append(char(index));
            break;
        }
        case Layout::TrueColor16: {
            const int v = (c.a >= 128 ? 0x8000 : 0) | (to5(c.r) << 10) | (to5(c.g) << 5) | to5(c.b);
            detail::put16(px, v);
            break;
        }
        case Layout::TrueColor24:
            px.append(char(c.b)).append(char(c.g)).append(char(c.r));
            break;
        case Layout::TrueColor32:
            px.append(char(c.b)).append(char(c.g)).append(char(c.r)).append(char(c.a));
            break;
        case Layout::Grey8:
            px.append(char(c.r));
            break;
        }
        return px;
    };

    std::vector<QByteArray> stream;
    stream.reserve(img.rgba.size());
    for (int row = 0; row < img.height; ++row) {
        const int y = o.topOrigin ? row : img.height - 1 - row;
        for (int col = 0; col < img.width; ++col) {
            const int x = o.rightOrigin ? img.width - 1 - col : col;
            stream.push_back(encode(img.at(x, y)));
        }
    }
    QByteArray data;
    if (o.rle) {
        data = detail::runLength(stream);
    } else {
        for (const QByteArray &px : stream)
            data.append(px);
    }

    const bool mapped = o.layout == Layout::ColorMapped;
    QByteArray out;
    out.append(char(o.id.size()));
    out.append(char(mapped ? 1 : 0));
    out.append(char(imageType(o)));
    detail::put16(out, 0);                                 // first colour map entry
    detail::put16(out, mapped ? int(palette.size()) : 0); // colour map length
    out.append(char(mapped ? 24 : 0));                    // colour map entry size
    detail::put16(out, 0);                                 // x origin
    detail::put16(out, 0);                                 // y origin
    detail::put16(out, img.width);
    detail::put16(out, img.height);
    out.append(char(texelBits(o.layout)));
    const int alphaBits = o.layout == Layout::TrueColor32 ? 8 : o.layout == Layout::TrueColor16 ? 1 : 0;
    out.append(char(alphaBits | (o.rightOrigin ? 0x10 : 0) | (o.topOrigin ? 0x20 : 0)));
    out.append(o.id);
    for (const Rgba &c : palette)
        out.append(char(c.b)).append(char(c.g)).append(char(c.r));
    out.append(data);
    if (o.footer) {
        out.append(QByteArray(8, '\0')); // no extension area, no developer directory
        out.append("TRUEVISION-XFILE.", 17);
        out.append('\0');
    }
    return out;
}

// The colour of entry i of the maps writeIndexedTga writes.
inline Rgba mapEntry(int i) { return Rgba{std::uint8_t(i & 0xff), std::uint8_t(i >> 8), 7, 255}; }

struct IndexedOptions {
    int indexBits = 8; // 8 or 16
    bool rle = false;
    bool topOrigin = false;
    bool rightOrigin = false;
};

// A colour-mapped image of mapLength entries (see mapEntry) whose indexes are given as stored,
// in file order, so they may point anywhere, past the map too.
inline QByteArray writeIndexedTga(int width, int height, int mapLength, const std::vector<int> &indexes,
                                  const IndexedOptions &o = {})
{
    if (indexes.size() != std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("one index per texel");
    std::vector<QByteArray> stream;
    for (int index : indexes) {
        QByteArray px;
        if (o.indexBits == 8)
            px.append(char(index));
        else
            detail::put16(px, index);
        stream.push_back(px);
    }
    QByteArray out;
    out.append('\0'); // no image ID
    out.append(char(1));
    out.append(char(o.rle ? 9 : 1));
    detail::put16(out, 0);
    detail::put16(out, mapLength);
    out.append(char(24));
    detail::put16(out, 0);
    detail::put16(out, 0);
    detail::put16(out, width);
    detail::put16(out, height);
    out.append(char(o.indexBits));
    out.append(char((o.rightOrigin ? 0x10 : 0) | (o.topOrigin ? 0x20 : 0)));
    for (int i = 0; i < mapLength; ++i) {
        const Rgba c = mapEntry(i);
        out.append(char(c.b)).append(char(c.g)).append(char(c.r));
    }
    if (o.rle) {
        out.append(detail::runLength(stream));
    } else {
        for (const QByteArray &px : stream)
            out.append(px);
    }
    return out;
}

} // namespace tgatest
