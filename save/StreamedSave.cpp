#include "save/StreamedSave.h"

#include "format/ProfileLookup.h"
#include "platform/FileIO.h"
#include "save/Output.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace slt {

namespace {

bool sameName(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Follows the lookups a head must answer, line by line, as the profile lookup reads them.
class HeadScan {
public:
    explicit HeadScan(const QList<QByteArray> &sections)
    {
        for (const QByteArray &s : sections)
            m_sections.push_back(Section{s, 0});
    }

    void line(QByteArrayView raw)
    {
        if (raw == QByteArrayView("[LOD 0]"))
            m_block = true;
        const mw::ProfileLine l = mw::readProfileLine(raw);
        if (l.kind == mw::ProfileLine::Section) {
            // The lookup reads the first section of a name only, and stops at its end.
            for (Section &s : m_sections)
                s.state = s.state == 1 ? 2 : s.state == 0 && sameName(l.name, s.name) ? 1 : s.state;
            m_surfaces = m_surfaces == 1 ? 2 : m_surfaces == 0 && sameName(l.name, "LOD 0") ? 1 : m_surfaces;
        } else if (l.kind == mw::ProfileLine::Entry && m_surfaces == 1 && sameName(l.name, "NumberOfSurfaces")) {
            m_surfaces = 2;
        }
    }

    bool answered() const
    {
        return m_block && m_surfaces == 2
               && std::all_of(m_sections.begin(), m_sections.end(), [](const Section &s) { return s.state == 2; });
    }

private:
    struct Section {
        QByteArray name;
        int state; // 0 not yet, 1 within the first one, 2 ended
    };
    std::vector<Section> m_sections;
    bool m_block = false;
    int m_surfaces = 0; // as a section's state, or 2 once the key was read
};

constexpr std::align_val_t PageAlignment{4096};

// The output's block: whole blocks go out at offsets that are multiples of the block, only the
// last one may be short.
class BlockOut {
public:
    explicit BlockOut(mw::DurableFile &file)
        : m_file(file), m_block(static_cast<char *>(::operator new(size_t(StreamBlock), PageAlignment)))
    {
    }
    ~BlockOut() { ::operator delete(m_block, PageAlignment); }
    BlockOut(const BlockOut &) = delete;
    BlockOut &operator=(const BlockOut &) = delete;

    void put(QByteArrayView piece)
    {
        while (!piece.isEmpty()) {
            const qsizetype part = qMin(StreamBlock - m_used, piece.size());
            std::memcpy(m_block + m_used, piece.data(), size_t(part));
            took(part);
            piece = piece.sliced(part);
        }
    }
    // Where the next bytes go, and how many fit.
    char *room(qsizetype &size)
    {
        size = StreamBlock - m_used;
        return m_block + m_used;
    }
    void took(qsizetype n)
    {
        m_used += n;
        if (m_used == StreamBlock) {
            m_file.write(m_block, StreamBlock);
            m_used = 0;
        }
    }
    void finish()
    {
        if (m_used > 0)
            m_file.write(m_block, m_used);
        m_used = 0;
    }

private:
    mw::DurableFile &m_file;
    char *m_block;
    qsizetype m_used = 0;
};

// Looks at the rest of a source as it passes: its lines must all end in CR LF (the lists
// would write other line ends otherwise), none may hold a keyword the rewrites looked for in
// vain, and every "LOD 0" becomes "LOD 1" where asked, in place.
class RestScan {
public:
    explicit RestScan(const StreamPart &part) : m_rename(part.renameLOD0), m_keywords(part.absentKeywords)
    {
        m_last[0] = '\n'; // the head ends with a line end
        m_lastSize = 1;
    }

    // False when the stream cannot write these bytes as the lists would.
    bool chunk(char *data, qsizetype n)
    {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
        qint64 cr = p[0] == '\r', lf = p[0] == '\n';
        qint64 pairs = p[0] == '\n' && byteAt(data, -1) == '\r';
        // In stretches short enough for counters of a byte, which stay in vector registers.
        for (qsizetype from = 1; from < n; from += 255) {
            const qsizetype to = qMin<qsizetype>(n, from + 255);
            unsigned char c = 0, l = 0, both = 0;
            for (qsizetype i = from; i < to; ++i) {
                c += p[i] == '\r';
                l += p[i] == '\n';
                both += (p[i] == '\n') & (p[i - 1] == '\r');
            }
            cr += c;
            lf += l;
            pairs += both;
        }
        if (pairs != lf)
            return false; // a lone LF
        m_cr += cr;
        m_lf += lf;
        if (m_cr > m_lf + (p[n - 1] == '\r' ? 1 : 0))
            return false; // a lone CR
        if (!m_keywords.isEmpty() && holdsKeyword(data, n))
            return false;
        if (m_rename)
            rename(data, n);
        keepLast(data, n);
        return true;
    }
    bool finish() const { return m_cr == m_lf; }
    qint64 lineEnds() const { return m_lf; }
    char lastByte() const { return m_last[m_lastSize - 1]; }

private:
    static constexpr qsizetype Kept = 64;

    char byteAt(const char *data, qsizetype i) const
    {
        if (i >= 0)
            return data[i];
        return m_lastSize + i >= 0 ? m_last[m_lastSize + i] : '\n';
    }
    static char capital(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

    bool holdsKeyword(const char *data, qsizetype n) const
    {
        for (const char *q = data; (q = static_cast<const char *>(std::memchr(q, '=', size_t(data + n - q))));
             ++q) {
            const qsizetype at = q - data;
            for (const QByteArray &k : m_keywords) {
                const qsizetype size = k.size();
                if (size > Kept)
                    return true; // cannot be told apart here
                qsizetype j = 1;
                while (j < size && capital(byteAt(data, at - j)) == k[size - 1 - j])
                    ++j;
                if (j == size)
                    return true;
            }
        }
        return false;
    }

    void rename(char *data, qsizetype n) const
    {
        static const QByteArrayView from("LOD 0");
        // One that began before these bytes ends in them.
        for (qsizetype i = 0; i < qMin<qsizetype>(n, from.size() - 1); ++i) {
            bool hit = data[i] == '0';
            for (qsizetype j = 1; hit && j < from.size(); ++j)
                hit = byteAt(data, i - j) == from[from.size() - 1 - j];
            if (hit)
                data[i] = '1';
        }
        for (char *q = data; (q = const_cast<char *>(mw::findBytes(q, data + n - q, from)));) {
            q[from.size() - 1] = '1';
            q += from.size();
        }
    }

    void keepLast(const char *data, qsizetype n)
    {
        if (n >= Kept) {
            std::memcpy(m_last, data + n - Kept, size_t(Kept));
            m_lastSize = Kept;
            return;
        }
        const qsizetype keep = qMin(m_lastSize, Kept - n);
        std::memmove(m_last, m_last + m_lastSize - keep, size_t(keep));
        std::memcpy(m_last + keep, data, size_t(n));
        m_lastSize = keep + n;
    }

    bool m_rename;
    const QList<QByteArray> &m_keywords;
    qint64 m_cr = 0;
    qint64 m_lf = 0;
    char m_last[Kept];
    qsizetype m_lastSize = 0;
};

// The source's bytes from part.from to its end into the output.
StreamOutcome::Kind streamRest(const StreamPart &part, BlockOut &out, StreamOutcome &outcome)
{
    const auto failed = [&](const mw::SourceRead &read) {
        outcome.path = part.path;
        outcome.read = read;
        return StreamOutcome::ReadFailed;
    };
    const auto changed = [&] {
        outcome.path = part.path;
        return StreamOutcome::Changed;
    };
    mw::SourceStream &in = *part.stream;
    const auto notAsOpened = [&] {
        return in.failure().failure != mw::SourceRead::None ? failed(in.failure()) : changed();
    };
    if (!in.seek(part.from))
        return failed(in.failure());
    RestScan scan(part);
    qint64 at = part.from;
    for (;;) {
        qsizetype room = 0;
        char *into = out.room(room);
        const qint64 n = in.read(into, room);
        if (n < 0)
            return failed(in.failure());
        if (n == 0)
            break;
        at += n;
        if (at > part.size)
            return changed(); // grew
        // Bytes that do not fit may be of a version written since, read in the middle of a line.
        if (!scan.chunk(into, qsizetype(n)))
            return in.asOpened() ? StreamOutcome::Unsuited : notAsOpened();
        out.took(qsizetype(n));
    }
    // Short, or no longer the file whose head was read, as it was then.
    if (at != part.size)
        return changed();
    if (!in.asOpened())
        return notAsOpened();
    if (!scan.finish())
        return StreamOutcome::Unsuited;
    qint64 lines = scan.lineEnds();
    if (at > part.from && scan.lastByte() != '\n') {
        out.put(QByteArrayView("\r\n", 2)); // the last line had no line end
        ++lines;
    }
    outcome.lines += lines;
    outcome.restLines.back() = lines;
    return StreamOutcome::Written;
}

StreamOutcome streamAll(mw::DurableFile &file, const std::vector<StreamPart> &parts)
{
    StreamOutcome outcome;
    BlockOut out(file);
    for (const StreamPart &part : parts) {
        part.lines->forEachWrittenPiece([&out](QByteArrayView piece) { out.put(piece); });
        outcome.lines += part.lines->count();
        outcome.restLines.push_back(0);
        if (part.stream) {
            outcome.kind = streamRest(part, out, outcome);
            if (outcome.kind != StreamOutcome::Written)
                return outcome;
        }
    }
    out.finish();
    return outcome;
}

} // namespace

std::optional<SourceHead> readSourceHead(const QString &path, const QList<QByteArray> &sections)
{
    if (!mw::SourceStream::supported())
        return std::nullopt;
    auto stream = std::make_shared<mw::SourceStream>(path);
    mw::SourceStream &in = *stream;
    const mw::SourceRead opened = in.open();
    if (opened.failure != mw::SourceRead::None || in.onSharingFileSystem())
        return std::nullopt;
    constexpr qsizetype Step = qsizetype(64) << 10;
    HeadScan scan(sections);
    QByteArray bytes;
    qsizetype looked = 0; // the lines before this were looked at; it follows a LF
    for (;;) {
        const qsizetype had = bytes.size();
        bytes.resize(had + Step);
        const qint64 n = in.read(bytes.data() + had, Step);
        if (n < 0)
            return std::nullopt;
        bytes.resize(had + qsizetype(n));
        if (n == 0) {
            if (bytes.size() > HeadLimit)
                return std::nullopt;
            looked = bytes.size(); // the whole file
            break;
        }
        bool answered = false;
        while (!answered) {
            const char *lf = static_cast<const char *>(
                std::memchr(bytes.constData() + looked, '\n', size_t(bytes.size() - looked)));
            if (!lf)
                break;
            const QByteArrayView lines = QByteArrayView(bytes).first(lf - bytes.constData() + 1);
            while (looked < lines.size()) {
                const mw::LineSpan line = mw::lineAt(lines, looked);
                scan.line(lines.sliced(line.begin, line.end - line.begin));
                looked = line.next;
            }
            answered = scan.answered();
        }
        if (answered) {
            if (looked > HeadLimit)
                return std::nullopt;
            break;
        }
        if (bytes.size() > HeadLimit)
            return std::nullopt;
    }
    bytes.truncate(looked);
    SourceHead head;
    head.file.path = path;
    head.file.read = opened;
    // No origin whose blocks a save could share: the bytes are the head only.
    head.file.read.settled = false;
    head.file.read.bytes = std::move(bytes);
    head.size = looked;
    head.stream = std::move(stream);
    return head;
}

mw::Report writeStreamed(const std::vector<StreamPart> &parts, const QString &path, const char *procedure,
                         StreamOutcome &outcome, const std::function<bool(const StreamOutcome &)> &beforePublish)
{
    return saveWith(path, procedure, [&](mw::DurableFile &file) {
        outcome = streamAll(file, parts);
        // Refused before its name is given: nothing is left.
        return outcome.kind == StreamOutcome::Written && (!beforePublish || beforePublish(outcome));
    });
}

mw::Result<std::unique_ptr<mw::DurableFile>> stageStreamed(const std::vector<StreamPart> &parts,
                                                           const QString &path, const char *procedure,
                                                           StreamOutcome &outcome)
{
    return stageWith(path, procedure, [&](mw::DurableFile &file) {
        outcome = streamAll(file, parts);
        return outcome.kind == StreamOutcome::Written;
    });
}

} // namespace slt
