#include "LineList.h"

#include "MwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace slt {

LineList LineList::fromBytes(QByteArray data)
{
    LineList list;
    list.m_source = std::move(data);
    const char *const p = list.m_source.constData();
    const qsizetype n = list.m_source.size();
    list.m_items.reserve(size_t(n / 40 + 1));
    auto push = [&](qsizetype from, qsizetype to) { list.m_items.push_back({from, to - from}); };
    qsizetype start = 0;
    while (start < n) {
        const void *lf = std::memchr(p + start, '\n', size_t(n - start));
        const qsizetype e = lf ? static_cast<const char *>(lf) - p : n;
        // Lone CRs inside the stretch up to the LF end lines too.
        qsizetype s = start;
        bool pairEnded = false;
        while (const void *cr = std::memchr(p + s, '\r', size_t(e - s))) {
            const qsizetype c = static_cast<const char *>(cr) - p;
            push(s, c);
            s = c + 1;
            if (s == e && e < n) { // CR LF is one line end
                pairEnded = true;
                break;
            }
        }
        if (e == n) {
            if (s < n)
                push(s, n);
            break;
        }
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
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        mw::raise(mw::err::DeviceIO);
    return fromBytes(std::move(data));
}

QByteArrayView LineList::at(qsizetype index) const
{
    const Item &it = m_items.at(size_t(index));
    if (it.offset >= 0)
        return QByteArrayView(m_source.constData() + it.offset, it.size);
    return QByteArrayView(m_owned[size_t(-1 - it.offset)]);
}

LineList::Item LineList::own(QByteArray line)
{
    const qsizetype size = line.size();
    m_owned.push_back(std::move(line));
    return {-qsizetype(m_owned.size()), size};
}

void LineList::clear()
{
    m_source.clear();
    m_owned.clear();
    m_items.clear();
}

void LineList::append(QByteArray line) { m_items.push_back(own(std::move(line))); }

void LineList::insert(qsizetype index, QByteArray line)
{
    const Item it = own(std::move(line));
    m_items.insert(m_items.begin() + index, it);
}

void LineList::removeAt(qsizetype index) { m_items.erase(m_items.begin() + index); }

void LineList::replace(qsizetype index, QByteArray line)
{
    // The same as inserting before the old line and removing it, without moving the others.
    m_items.at(size_t(index)) = own(std::move(line));
}

void LineList::removeFirst(qsizetype n) { m_items.erase(m_items.begin(), m_items.begin() + n); }

QByteArray LineList::toBytes() const
{
    qsizetype total = 0;
    for (const Item &it : m_items)
        total += it.size + 2;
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
    m_lines = m_loaded;
}

} // namespace slt
