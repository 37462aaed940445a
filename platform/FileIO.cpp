// What the file layer does alike on every platform: reading a source again until it holds
// still, the texts of its messages, the hooks of tests.

#include "platform/FileIOPlatform.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QRandomGenerator>

#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace mw {

namespace {

// Function-local static, built on first use. readProbe() hands out a pointer to this one object,
// so it must not be replaced while a read is running.
SourceReadProbe &probe()
{
    static SourceReadProbe p;
    return p;
}

TemporaryPolicy &policy()
{
    static TemporaryPolicy p;
    return p;
}

// The hash stands in for the bytes of the earlier read, so two whole copies never have to be held
// together. The seed is a constant because the keys of separate reads are compared.
size_t bytesKey(const QByteArray &bytes) { return qHashBits(bytes.constData(), size_t(bytes.size()), 0x6d77); }

bool sameIdentity(const SourceRead &a, const SourceRead &b)
{
    return a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs && a.device == b.device
           && a.inode == b.inode;
}

// Makes at most four reads with three pauses between them, 210 ms of waiting in all. A failed read
// is final and is returned without another try.
SourceRead stableSourceRead(const QString &path, qint64 maxSize)
{
    // Waits between attempts: long enough for the file clock to move on, short enough not to
    // be noticed when a writer finishes quickly.
    static const int pauses[] = {10, 40, 160};
    std::optional<std::pair<SourceRead, size_t>> unsettled;
    for (int attempt = 0;; ++attempt) {
        platform::ReadAttempt a = platform::readSourceOnce(path, maxSize);
        if (a.read.failure != SourceRead::None)
            return std::move(a.read);
        if (!a.changed) {
            if (a.settled) {
                a.read.settled = true;
                return std::move(a.read);
            }
            // Stamped within the current tick of the file clock: a write in the same tick would
            // not show in the times, so the bytes count only once a second read gives the same.
            const size_t key = bytesKey(a.read.bytes);
            // Accepted on agreement alone: settled is not set here, and without it originOf gives
            // no origin for the read.
            if (unsettled && unsettled->second == key && sameIdentity(unsettled->first, a.read))
                return std::move(a.read);
            // The key is already taken, so the bytes are freed before the next attempt allocates
            // its own.
            a.read.bytes = QByteArray();
            unsettled = std::make_pair(std::move(a.read), key);
        } else {
            // Only two consecutive unchanged reads may confirm each other, so a changed one
            // discards the earlier candidate.
            unsettled.reset();
        }
        if (attempt == int(std::size(pauses))) {
            SourceRead out;
            out.failure = SourceRead::Changed;
            out.error = err::make(err::PathFileAccess);
            return out;
        }
        platform::pauseMs(pauses[attempt]);
    }
}

// Runs a reader; running out of memory for the bytes is the file's failure, reported as such.
template <class Reader>
SourceRead outOfMemoryAsFailure(Reader &&read)
{
    try {
        return read();
    } catch (const std::bad_alloc &) {
        // size stays 0 here, whereas readToEnd sets it when the limit is exceeded.
        SourceRead out;
        out.failure = SourceRead::TooLarge;
        out.error = err::make(7);
        return out;
    }
}

} // namespace

namespace platform {

const SourceReadProbe *readProbe()
{
    const SourceReadProbe &p = probe();
    return p.maxChunk > 0 || p.afterRead ? &p : nullptr;
}

const TemporaryPolicy &temporaryPolicy() { return policy(); }

QByteArray temporarySuffix()
{
    if (const auto &suffix = policy().suffix)
        return suffix();
    // A 32-bit number in base 36 has at most seven characters. Names can still collide, so the
    // file must be created exclusively and a new suffix tried on a clash.
    return QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// Fills data from its start, using its present size as the room expected. That size must not
// exceed maxSize, since the limit is checked only when data has to grow. When readSome returns a
// negative number, it must have recorded the failure itself.
bool readToEnd(QByteArray &data, SourceRead &out, qint64 maxSize, const QString &path,
               const std::function<qint64(char *into, qsizetype room)> &readSome)
{
    const SourceReadProbe *probe = path.isEmpty() ? nullptr : readProbe();
    qsizetype got = 0;
    char chunk[65536];
    for (;;) {
        // Once data is full, the next read goes to the stack buffer, so a file of exactly the
        // expected size meets its end without data growing.
        const bool full = got == data.size();
        char *const into = full ? chunk : data.data() + got;
        qsizetype room = full ? qsizetype(sizeof chunk) : qMin<qsizetype>(data.size() - got, qsizetype(1) << 30);
        if (probe && probe->maxChunk > 0)
            room = qMin(room, probe->maxChunk);
        const qint64 n = readSome(into, room);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (full) {
            if (got + n > maxSize) {
                out.failure = SourceRead::TooLarge;
                out.error = err::make(7);
                out.size = got + n;
                return false;
            }
            // At least doubles, capped at maxSize: with 65536 bytes held and 100 more read, data
            // grows to 131072 or its larger capacity. The check above ensures that the new bytes
            // fit under the cap.
            data.resize(qMin(maxSize, qMax(got + n, qMax<qsizetype>(data.capacity(), got * 2))));
            std::memcpy(data.data() + got, chunk, size_t(n));
        }
        got += n;
        if (probe && probe->afterRead)
            probe->afterRead(path, got);
    }
    data.truncate(got);
    out.size = got;
    return true;
}

Error systemError(int number, const QString &reason, bool plain)
{
    Error e = err::make(number, reason);
    if (!plain && !reason.isEmpty())
        e.description += QStringLiteral(": ") + reason;
    return e;
}

} // namespace platform

QString shownPath(const QString &path)
{
    QString out = path;
    // Tests path rather than out, so characters already replaced cannot affect the result. Each
    // replacement is one for one, which keeps the indexes aligned.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (platform::isKeptByte(path, i))
            out[i] = QChar(char16_t(path[i].unicode() - platform::KeptByteBase));
    return out;
}

void setSourceReadProbeForTesting(SourceReadProbe p) { probe() = std::move(p); }

void setTemporaryPolicyForTesting(TemporaryPolicy p) { policy() = std::move(p); }

SourceRead readSourceFile(const QString &path, qint64 maxSize)
{
    return outOfMemoryAsFailure([&] { return stableSourceRead(path, maxSize); });
}

SourceRead readStandardInput()
{
    // No retry as for files: what was consumed from a pipe cannot be read again.
    return outOfMemoryAsFailure([] { return platform::readStandardInputOnce(); });
}

std::optional<SourceOrigin> originOf(const QString &path, const SourceRead &read)
{
    if (read.failure != SourceRead::None || !read.settled || path.isEmpty())
        return std::nullopt;
    // Positional initialisation: the order must follow SourceOrigin's fields, as swapping two of
    // the same type would still compile.
    return SourceOrigin{path, read.size, read.modifiedNs, read.changedNs, read.device, read.inode};
}

QString folderNotFlushedText(const QString &path, const Error &error)
{
    // Both values go in through one arg call, so a "%2" inside the path is not taken for a
    // placeholder. The error's description is itself the translation key.
    return QCoreApplication::translate("Messages", "%1 was saved, but its folder could not be flushed to disk (%2): after a crash the "
                          "file could still show its old content")
        .arg(path, QCoreApplication::translate("Errors", error.description.toUtf8().constData()));
}

QString notRegularFileText(const QString &path)
{
    return QCoreApplication::translate("Messages", "Error Reading SLT File: %1 is not a regular file").arg(path);
}

} // namespace mw
