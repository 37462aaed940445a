#include "texture/TextureCache.h"

#include "texture/TextureLookups.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace slt {

namespace {

// Full texels kept for counting colour keys, in all, while rows are being inspected; beyond this
// the least used go, and a count for a new key decodes its file again. Rows naming one texture
// lie beside each other in a folder and are inspected at about the same time.
constexpr qint64 HeldTexelBytes = qint64(16) * 1024 * 1024;

struct Stamp {
    qint64 size = -1;
    qint64 modified = 0; // milliseconds since the epoch; 0 for a file that is not there
    bool operator==(const Stamp &o) const { return size == o.size && modified == o.modified; }
};

Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// Nearest texels, not blended ones: the thumbnail holds only colours the texture has, so that a
// colour key or an eyedropper on it finds what it would find in the texture.
TextureImage thumbnailOf(const TextureImage &image, int side)
{
    const int longer = std::max(image.width, image.height);
    if (longer <= side || side <= 0)
        return image;
    const int w = std::max(1, int(qint64(image.width) * side / longer));
    const int h = std::max(1, int(qint64(image.height) * side / longer));
    std::shared_ptr<unsigned char> texels(new unsigned char[size_t(w) * size_t(h) * 4],
                                          std::default_delete<unsigned char[]>());
    for (int y = 0; y < h; ++y) {
        const int sy = std::min(image.height - 1, int((2 * qint64(y) + 1) * image.height / (2 * qint64(h))));
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(image.width - 1, int((2 * qint64(x) + 1) * image.width / (2 * qint64(w))));
            std::copy_n(image.texel(sx, sy), 4, texels.get() + (qint64(y) * w + x) * 4);
        }
    }
    TextureImage out;
    out.width = w;
    out.height = h;
    out.format = image.format;
    out.texels = std::move(texels);
    return out;
}

using CountKey = std::tuple<int, int, int, int>;

// One file. Its mutex is held while it is decoded, so that rows asking at once wait for one
// decode; texels and lastUse belong to the cache's mutex, which is only ever taken after it.
struct Slot {
    std::mutex decoding;
    Stamp stamp;
    std::shared_ptr<const TextureCache::Entry> entry;
    std::map<CountKey, ColorKeyCounts> counts;
    std::shared_ptr<const unsigned char> texels;
    TextureImage full; // its texels are `texels`, or none once they went
    quint64 lastUse = 0;
};

} // namespace

struct TextureCache::State {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Slot>> files;
    TextureLookups lookups;
    qint64 heldBytes = 0;
    quint64 clock = 0;

    std::shared_ptr<Slot> slot(const QString &path)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::shared_ptr<Slot> &s = files[path];
        if (!s)
            s = std::make_shared<Slot>();
        s->lastUse = ++clock;
        return s;
    }

    // Keeps the slot's texels where the budget allows, letting the least used others go.
    void hold(Slot &slot, const TextureImage &image)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const qint64 bytes = image.texelCount() * 4;
        if (slot.texels)
            heldBytes -= slot.full.texelCount() * 4;
        slot.texels.reset();
        slot.full = TextureImage();
        if (bytes > HeldTexelBytes)
            return;
        while (heldBytes + bytes > HeldTexelBytes) {
            Slot *oldest = nullptr;
            for (const std::shared_ptr<Slot> &s : std::as_const(files))
                if (s->texels && s.get() != &slot && (!oldest || s->lastUse < oldest->lastUse))
                    oldest = s.get();
            if (!oldest)
                break;
            heldBytes -= oldest->full.texelCount() * 4;
            oldest->texels.reset();
            oldest->full = TextureImage();
        }
        slot.full = image;
        slot.texels = image.texels;
        heldBytes += bytes;
    }

    TextureImage held(const Slot &slot)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return slot.full;
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const std::shared_ptr<Slot> &s : std::as_const(files)) {
            s->texels.reset();
            s->full = TextureImage();
        }
        heldBytes = 0;
    }
};

TextureCache::TextureCache(int thumbnailSide) : m_side(thumbnailSide), m_state(std::make_unique<State>()) {}

TextureCache::~TextureCache() = default;

namespace {

// With the slot's decoding mutex held: the entry for the file as it is now.
std::shared_ptr<const TextureCache::Entry> fresh(Slot &slot, const QString &path, int side,
                                                 const std::function<void(Slot &, const TextureImage &)> &hold)
{
    const Stamp now = stampOf(path);
    if (slot.entry && slot.stamp == now)
        return slot.entry;
    TextureLoad load = loadTexture(path);
    auto entry = std::make_shared<TextureCache::Entry>();
    entry->size = now.size;
    entry->modified = now.modified;
    slot.counts.clear();
    if (load.ok()) {
        const TextureImage full = *load.image;
        entry->width = full.width;
        entry->height = full.height;
        load.image = thumbnailOf(full, side);
        hold(slot, full);
    } else {
        hold(slot, TextureImage());
    }
    entry->load = std::move(load);
    slot.stamp = now;
    slot.entry = entry;
    return entry;
}

} // namespace

std::shared_ptr<const TextureCache::Entry> TextureCache::get(const QString &path)
{
    const std::shared_ptr<Slot> slot = m_state->slot(path);
    const std::lock_guard<std::mutex> lock(slot->decoding);
    return fresh(*slot, path, m_side, [this](Slot &s, const TextureImage &image) { m_state->hold(s, image); });
}

std::optional<ColorKeyCounts> TextureCache::counts(const QString &path, int r, int g, int b, int tolerance)
{
    const std::shared_ptr<Slot> slot = m_state->slot(path);
    const std::lock_guard<std::mutex> lock(slot->decoding);
    const auto hold = [this](Slot &s, const TextureImage &image) { m_state->hold(s, image); };
    if (!fresh(*slot, path, m_side, hold)->load.ok())
        return std::nullopt;
    const CountKey key{r, g, b, tolerance};
    if (const auto it = slot->counts.find(key); it != slot->counts.end())
        return it->second;
    TextureImage image = m_state->held(*slot);
    if (!image.bits()) {
        // Its texels went for others': decoded again, and kept again where they fit.
        const TextureLoad again = loadTexture(path);
        if (!again.ok())
            return std::nullopt;
        image = *again.image;
        hold(*slot, image);
    }
    const ColorKeyCounts counts = countColorKey(image, r, g, b, tolerance);
    slot->counts.emplace(key, counts);
    return counts;
}

void TextureCache::releaseTexels() { m_state->release(); }

TextureLookups &TextureCache::lookups() { return m_state->lookups; }

} // namespace slt
