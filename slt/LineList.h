#pragma once
// An ordered list of byte lines without line ends: the program's documents.
// Lines read from a file stay slices of the file's bytes, so a large file costs little more
// than its own size.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <vector>

namespace slt {

class LineList {
public:
    LineList() = default;

    // Splits at CR LF, lone CR and lone LF; a line end at the very end adds no empty line.
    static LineList fromBytes(QByteArray data);
    // Reads a file; raises the file's run-time error when it cannot be read.
    static LineList fromFile(const QString &path);

    qsizetype count() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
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
    QList<QByteArray> toList() const;

    friend bool operator==(const LineList &a, const LineList &b);
    friend bool operator!=(const LineList &a, const LineList &b) { return !(a == b); }

private:
    struct Item {
        qsizetype offset; // into m_source, or -1 - index into m_owned
        qsizetype size;
    };
    QByteArray m_source;
    std::vector<QByteArray> m_owned;
    std::vector<Item> m_items;

    Item own(QByteArray line);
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

} // namespace slt
