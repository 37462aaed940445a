/*
 * Holds text as a list of items, each pointing either into one source buffer or at a line added
 * later, so loading a file copies no line. fromFile reads the bytes and fromBytes splits them; at
 * turns an item back into its bytes. Lists can share their data, and every edit goes through
 * detach, which first gives the list data of its own. LineDocument builds on this to keep the
 * loaded lines beside the ones being edited.
 */
#include "LineList.h"

#include "MwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace slt {

namespace {

// Large buffers filled once: huge pages spare most of the page faults of a first touch.
void adviseHugePages(const void *p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t Huge = uintptr_t(2) << 20;
    // Below 8 MiB the advice is not worth a system call.
    if (bytes < 4 * Huge)
        return;
    // Only whole huge pages inside the buffer are advised: 10 MiB starting at address 3 MiB gives
    // the range from 4 to 12 MiB. The result is ignored, as this is only a hint.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + Huge - 1) & ~(Huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(p);
    Q_UNUSED(bytes);
#endif
}

} // namespace

LineList LineList::fromBytes(QByteArray data)
{
    LineList list;
    list.m_d = std::make_shared<Data>();
    Data &d = *list.m_d;
    d.source = std::move(data);
    // Taken after the move, so the pointer and all offsets refer to the bytes the list keeps.
    const char *const p = d.source.constData();
    const qsizetype n = d.source.size();
    // A guess of 32 bytes a line; shorter lines only make the vector grow. The advice must come
    // before the first item touches the memory.
    d.items.reserve(size_t(n / 32 + 1));
    adviseHugePages(d.items.data(), d.items.capacity() * sizeof(Item));
    auto push = [&](qsizetype from, qsizetype to) { d.items.push_back({from, to - from}); };
    qsizetype start = 0;
    while (start < n) {
        const void *lf = std::memchr(p + start, '\n', size_t(n - start));
        // For "a\rb\r\nc" the first stretch ends at the LF, 4: the CR at 1 ends "a", the CR at 3
        // ends "b" and pairs with the LF, and the next round adds "c" as the rest.
        const qsizetype e = lf ? static_cast<const char *>(lf) - p : n;
        // Lone CRs inside the stretch up to the LF end lines too.
        qsizetype s = start;
        bool pairEnded = false;
        while (const void *cr = std::memchr(p + s, '\r', size_t(e - s))) {
            const qsizetype c = static_cast<const char *>(cr) - p;
            push(s, c);
            s = c + 1;
            // Without e < n, a CR as the very last byte would count as half of a pair though no LF
            // follows.
            if (s == e && e < n) { // CR LF is one line end
                pairEnded = true;
                break;
            }
        }
        if (e == n) {
            // Text that ends with a line end gets no extra empty line after it.
            if (s < n)
                push(s, n);
            break;
        }
        // After a pair the line was already pushed at its CR; pushing again would add an empty
        // line. A lone LF on a blank line does push an empty one.
        if (!pairEnded)
            push(s, e);
        start = e + 1;
    }
    return list;
}

LineList LineList::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        if (!info.exists())
            mw::raise(info.dir().exists() ? mw::err::FileNotFound : mw::err::PathNotFound);
        if (info.isDir())
            mw::raise(mw::err::PathFileAccess);
        mw::raise(mw::err::PermissionDenied);
    }
    // One read into a buffer of the file's size; readAll would grow its buffer step by step.
    QByteArray data;
    const qint64 size = file.size();
    if (size > 0 && !file.isSequential()) {
        data.resize(size);
        adviseHugePages(data.constData(), size_t(size));
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(data.data() + got, size - got);
            // Stops at the end of a file that shrank as well as on an error; the resize below
            // drops the unread tail, and the error is checked after that.
            if (n <= 0)
                break;
            got += n;
        }
        data.resize(got);
    }
    if (file.error() == QFileDevice::NoError && !file.atEnd())
        data.append(file.readAll()); // grew while being read, or has no size of its own
    if (file.error() != QFileDevice::NoError)
        mw::raise(mw::err::DeviceIO);
    return fromBytes(std::move(data));
}

LineList::Data &LineList::detach()
{
    // A list without data is an empty one, as clear leaves it.
    if (!m_d)
        m_d = std::make_shared<Data>();
    else if (m_d.use_count() > 1) {
        auto copy = std::make_shared<Data>();
        // The QByteArray copy shares its bytes, so even a large source is not duplicated and the
        // offsets stay valid.
        copy->source = m_d->source;
        copy->owned = m_d->owned;
        // Room for the few lines a save inserts, so the first insert does not move everything.
        copy->items.reserve(m_d->items.size() + 16);
        adviseHugePages(copy->items.data(), copy->items.capacity() * sizeof(Item));
        copy->items = m_d->items;
        m_d = std::move(copy);
    }
    return *m_d;
}

QByteArrayView LineList::at(qsizetype index) const
{
    const Item &it = m_d->items.at(size_t(index));
    // Negative offsets name added lines: -1 is owned[0], -3 is owned[2]. The view borrows the
    // list's bytes and must not outlive them.
    if (it.offset >= 0)
        return QByteArrayView(m_d->source.constData() + it.offset, it.size);
    return QByteArrayView(m_d->owned[size_t(-1 - it.offset)]);
}

LineList::Item LineList::own(Data &d, QByteArray line)
{
    const qsizetype size = line.size();
    d.owned.push_back(std::move(line));
    // The size after the push gives the code: the first added line gets -1, the second -2.
    return {-qsizetype(d.owned.size()), size};
}

void LineList::clear() { m_d.reset(); }

void LineList::append(QByteArray line)
{
    Data &d = detach();
    d.items.push_back(own(d, std::move(line)));
}

void LineList::insert(qsizetype index, QByteArray line)
{
    Data &d = detach();
    const Item it = own(d, std::move(line));
    d.items.insert(d.items.begin() + index, it);
}

void LineList::removeAt(qsizetype index)
{
    Data &d = detach();
    // Only the item goes; an added line's bytes stay in owned, because erasing them would shift
    // the places other items refer to.
    d.items.erase(d.items.begin() + index);
}

void LineList::replace(qsizetype index, QByteArray line)
{
    // The same as inserting before the old line and removing it, without moving the others.
    Data &d = detach();
    d.items.at(size_t(index)) = own(d, std::move(line));
}

void LineList::removeFirst(qsizetype n)
{
    Data &d = detach();
    // n must not exceed the number of lines.
    d.items.erase(d.items.begin(), d.items.begin() + n);
}

QByteArray LineList::toBytes() const
{
    qsizetype total = 0;
    // The 2 is for the CR LF that follows each line, the last one included, whatever line ends the
    // source had.
    for (qsizetype i = 0; i < count(); ++i)
        total += at(i).size() + 2;
    QByteArray out;
    out.reserve(total);
    for (qsizetype i = 0; i < count(); ++i) {
        out.append(at(i));
        out.append("\r\n", 2);
    }
    return out;
}

QList<QByteArray> LineList::toList() const
{
    QList<QByteArray> out;
    out.reserve(count());
    // toByteArray copies the bytes, so the result does not depend on this list.
    for (qsizetype i = 0; i < count(); ++i)
        out.append(at(i).toByteArray());
    return out;
}

bool operator==(const LineList &a, const LineList &b)
{
    if (a.count() != b.count())
        return false;
    for (qsizetype i = 0; i < a.count(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

void LineDocument::clear()
{
    m_loaded.clear();
    m_lines.clear();
}

void LineDocument::load(LineList lines)
{
    m_loaded = std::move(lines);
    // Both share the same data until the first edit of m_lines detaches it, which leaves m_loaded
    // as it was read.
    m_lines = m_loaded;
}

} // namespace slt
