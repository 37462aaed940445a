#pragma once
// An ordered list of byte lines without line ends: the program's documents.
// Lines read from a file stay slices of the file's bytes, so a large file costs little more
// than its own size.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace slt {

class LineList {
public:
    LineList() = default;

    // Splits at CR LF, lone CR and lone LF; a line end at the very end adds no empty line.
    static LineList fromBytes(QByteArray data);
    // Reads a file; raises the file's run-time error when it cannot be read.
    static LineList fromFile(const QString &path);

    qsizetype count() const { return m_d ? qsizetype(m_d->items.size()) : 0; }
    bool isEmpty() const { return count() == 0; }
    QByteArrayView at(qsizetype index) const;
    QByteArray lineAt(qsizetype index) const { return at(index).toByteArray(); }

    void clear();
    void append(QByteArray line);
    void insert(qsizetype index, QByteArray line);
    void removeAt(qsizetype index);
    // Insert at index, then remove the old line that now stands after it.
    void replace(qsizetype index, QByteArray line);
    // Drops the lines before index.
    void removeFirst(qsizetype n);

    // Every line followed by CR LF.
    QByteArray toBytes() const;

    // Calls sink(bytes) with the list as written: every line followed by CR LF, in as few pieces
    // as possible. Lines that still stand as they were read, one after another in a CR LF file,
    // come as one piece of the source.
    template <class Sink>
    void forEachWrittenPiece(Sink &&sink) const;
    QList<QByteArray> toList() const;

    friend bool operator==(const LineList &a, const LineList &b);
    friend bool operator!=(const LineList &a, const LineList &b) { return !(a == b); }

private:
    struct Item {
        qsizetype offset; // into source, or -1 - index into owned
        qsizetype size;
    };
    struct Data {
        QByteArray source;
        std::vector<QByteArray> owned;
        std::vector<Item> items;
    };
    // Copies share their lines until one of them is changed.
    std::shared_ptr<Data> m_d;

    Data &detach();
    Item own(Data &d, QByteArray line);
};

// A document as loaded from its source file, and its lines as the last save rewrote them.
// Every save starts again from the loaded lines, so saves can be repeated with new values.
class LineDocument {
public:
    const LineList &lines() const { return m_lines; }
    LineList &lines() { return m_lines; }
    const LineList &loaded() const { return m_loaded; }

    void clear();
    void load(LineList lines);
    // Back to the lines as loaded, before a save rewrites them.
    void restore() { m_lines = m_loaded; }
    qsizetype count() const { return m_lines.count(); }

private:
    LineList m_loaded;
    LineList m_lines;
};

template <class Sink>
void LineList::forEachWrittenPiece(Sink &&sink) const
{
    static const QByteArrayView crlf("\r\n", 2);
    if (!m_d)
        return;
    const std::vector<Item> &items = m_d->items;
    const char *const src = m_d->source.constData();
    const qsizetype srcSize = m_d->source.size();
    auto crlfFollows = [&](const Item &it) {
        const qsizetype end = it.offset + it.size;
        return end + 2 <= srcSize && src[end] == '\r' && src[end + 1] == '\n';
    };
    size_t i = 0;
    while (i < items.size()) {
        const Item &first = items[i];
        if (first.offset >= 0 && crlfFollows(first)) {
            // Extend the run while the next line starts right after this one's CR LF.
            qsizetype end = first.offset + first.size + 2;
            size_t j = i + 1;
            while (j < items.size() && items[j].offset == end && crlfFollows(items[j])) {
                end += items[j].size + 2;
                ++j;
            }
            sink(QByteArrayView(src + first.offset, end - first.offset));
            i = j;
            continue;
        }
        sink(at(qsizetype(i)));
        sink(crlf);
        ++i;
    }
}

} // namespace slt
