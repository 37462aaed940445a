// Saves that meet real faults: a full file system, a file size limit, read-only, append-only
// and immutable files and folders, other users' files, names at the length limit, symbolic
// links. Each failure is reported with its reason, keeps the old file byte for byte and leaves
// no temporary file; each success keeps what the old file had to keep.

#include "platform/FileIO.h"
#include "save/Output.h"
#include "TestSupport.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using mwtest::entriesOf;

namespace {

// A test that starts with an existing target fills it with these bytes, saves other lines over it
// through save(), then looks at the result, the messages, the target and the folder's entries.
// After a refusal the target must still equal this text; after a success it must equal the new
// lines, so a save that quietly did nothing cannot pass for either.
const QByteArray kOld = "[Material - 0]\r\nTextureMap=keep.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// The expected messages take the system's own wording instead of a fixed text, since it differs
// between platforms and locales. The copy into a std::string matters because strerror may reuse
// its buffer on the next call.
std::string reason(int errnum) { return std::strerror(errnum); }

// Lines written as exactly `size` bytes, with source stretches between edited lines.
slt::LineList linesOfSize(qsizetype size)
{
    QByteArray source;
    // Stops once 40 bytes or fewer are left. A line here takes at most 28 bytes, so the padding
    // below never gets a negative count. For 4096 the loop makes 4069 bytes, and 25 'z' plus CR LF
    // fill the rest. `size` must be above 40, or there is no second line to edit.
    for (int i = 0; source.size() + 40 < size; ++i)
        source += "Surface " + QByteArray::number(i) + "=0 1 2 3\r\n";
    source += QByteArray(size - source.size() - 2, 'z') + "\r\n";
    slt::LineList lines = slt::LineList::fromBytes(source);
    const QByteArray second = lines.at(1);
    // The replacement has the old length, so the total stays `size` while this line no longer
    // matches the source. What follows it is left as one long unchanged stretch.
    lines.replace(1, QByteArray(second.size(), 'r'));
    // The disk and limit cases differ by a single byte, so their meaning rests on this size being
    // exact.
    EXPECT_EQ(lines.toBytes().size(), size);
    return lines;
}

struct SaveResult {
    bool written;
    QStringList messages;
};

// The combined save gets an empty second list, so the amount of output is set by `lines` alone
// whichever procedure runs.
SaveResult save(const slt::LineList &lines, const QString &path, bool combined = false)
{
    const mw::Report report = combined ? slt::SaveFileCombined(lines, slt::LineList(), path)
                                       : slt::SaveFileLOD0(lines, path);
    return {report.ok(), report.texts()};
}

// Builds the whole expected message: "SaveFileLOD0" and "Disk full ( 61)" give "Unexpected error
// in SaveFileLOD0: Disk full ( 61)". Both values go in with one arg() call, so a percent sign in
// the description is not taken for a place marker.
QString report(const char *procedure, const QString &description)
{
    return QStringLiteral("Unexpected error in %1: %2").arg(QLatin1String(procedure), description);
}

// --- A full file system -----------------------------------------------------------------------

struct FullCase {
    const char *name;
    qint64 free;     // bytes left free when the save starts
    qsizetype output;
    // Also picks the procedure name expected in the message.
    bool combined;
    bool written;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const FullCase &c, std::ostream *os) { *os << c.name; }

class FullFileSystemTable : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullFileSystemTable, RunsOutOfSpace)
{
    const FullCase &c = GetParam();
    MW_SKIP_WITHOUT(SmallDisk);
    mwtest::TempFolder dir;
    // Declared after `dir`, so it is destroyed before the temporary folder that holds its mount
    // point is removed.
    const mwtest::SmallFileSystem fs(dir.path(QStringLiteral("small")), 64 * 1024);
    if (!fs.ready())
        GTEST_SKIP() << fs.reason();
    const QString mountPoint = fs.folder();
    const QString target = mountPoint + QStringLiteral("/out.slt");
    // The old file is written before the free space is measured, so its own room is already taken.
    // The new output must fit in what is left while the old file still stands beside it.
    mwtest::writeBytes(target, kOld);
    // Fill the rest, so that exactly c.free bytes are left.
    const qint64 fill = fs.freeBytes() - c.free;
    // A case that asks for more free space than the file system has would make the filler's size
    // negative; it stops here instead.
    ASSERT_GE(fill, 0);
    mwtest::writeBytes(mountPoint + QStringLiteral("/filler"), QByteArray(fill, 'f'));
    // A file system hands out space in whole blocks, so a filler that does not end on a block
    // boundary would take more than its size. This check stops such a case before it can give a
    // misleading result.
    ASSERT_EQ(fs.freeBytes(), c.free);

    const slt::LineList lines = linesOfSize(c.output);
    const SaveResult r = save(lines, target, c.combined);
    const QStringList entries{QStringLiteral("filler"), QStringLiteral("out.slt")};
    // Checked for both outcomes, since neither may leave a temporary file. The filler must survive
    // too: the save may not make room at another file's cost.
    EXPECT_EQ(entriesOf(mountPoint), entries);
    if (c.written) {
        EXPECT_TRUE(r.written);
        EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(target), lines.toBytes()));
        return;
    }
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.messages,
              QStringList{report(c.combined ? "SaveFileCombined" : "SaveFileLOD0", QStringLiteral("Disk full ( 61)"))});
    EXPECT_EQ(mwtest::readBytes(target), kOld);
}

// 12288 bytes into 8192 free fail by a wide margin. The other two meet 49152 free bytes with 49153
// and 49152 bytes of output, so one byte decides between refusal and success.
INSTANTIATE_TEST_SUITE_P(
    Tmpfs, FullFileSystemTable,
    ::testing::Values(FullCase{"small_output", 8 * 1024, 12 * 1024, false, false},
                      FullCase{"full_one_byte_before_the_end", 48 * 1024, 48 * 1024 + 1, true, false},
                      // The same room holds an output of its own size: the fault above is real.
                      FullCase{"exactly_fits", 48 * 1024, 48 * 1024, false, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- A file size limit ------------------------------------------------------------------------

struct LimitCase {
    const char *name;
    // The largest size in bytes that a file may reach while the save runs.
    qint64 limit;
    qsizetype output;
    bool written;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class FileSizeLimitTable : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimitTable, StopsTheSave)
{
    MW_SKIP_WITHOUT(FileSizeLimit);
    const LimitCase &c = GetParam();
    mwtest::TempFolder dir;
    const QString target = dir.write(QStringLiteral("out.slt"), kOld);
    const slt::LineList lines = linesOfSize(c.output);
    SaveResult r;
    {
        // The limit object lives only in this block, around the save. The result is declared
        // outside so that it outlasts the limit, and the checks below run after the object is
        // gone.
        mwtest::FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.ok());
        r = save(lines, target);
    }
    EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("out.slt")});
    if (c.written) {
        EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(target), lines.toBytes()));
        return;
    }
    EXPECT_FALSE(r.written);
    // The number is the same as for a full disk. The system's text for EFBIG is what tells the
    // user that a size limit, not a lack of space, stopped the save.
    EXPECT_EQ(r.messages, QStringList{report("SaveFileLOD0", QStringLiteral("Disk full: ")
                                                                 + QString::fromLocal8Bit(reason(EFBIG).c_str())
                                                                 + QStringLiteral(" ( 61)"))});
    EXPECT_EQ(mwtest::readBytes(target), kOld);
}

// Taken from the writer, so the large cases move along when its block size changes.
constexpr qsizetype Block = slt::BlockWriter::Block;

// The large limits lie a little past a block boundary, so the limit is met in the middle of data
// and not between two blocks. 4097 against 4096, and 2 * Block + 6 against 2 * Block + 5, set a
// refusal one byte away from a success.
INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimitTable,
    ::testing::Values(LimitCase{"small_one_byte_over", 4096, 4097, false},
                      LimitCase{"small_at_the_limit", 4096, 4096, true},
                      LimitCase{"large_stopped_in_a_long_piece", Block + Block / 4 + 17, 3 * Block, false},
                      LimitCase{"large_one_byte_over", 2 * Block + 5, 2 * Block + 6, false},
                      LimitCase{"large_at_the_limit", 2 * Block + 5, 2 * Block + 5, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Other users, owners, modes ---------------------------------------------------------------

// "0644": modes read as people write them.
std::string octal(unsigned mode)
{
    char text[16];
    // At least four digits, so 0640 gives "0640" and 04755 gives "4755". A 32-bit value has at
    // most 11 octal digits, which fits the buffer.
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

// A file that cannot be examined is recorded as a failure, and a default owner is returned, so the
// caller can go on to its other checks.
mwtest::FileOwner statOf(const QString &path)
{
    const std::optional<mwtest::FileOwner> owner = mwtest::ownerOf(path);
    EXPECT_TRUE(owner.has_value()) << path.toStdString();
    return owner.value_or(mwtest::FileOwner{});
}

// ASSERT_EQ returns from the function it stands in, which must therefore return void. A failure
// here marks the test as failed, but the caller still continues.
void setOwnerAndMode(const QString &path, unsigned uid, unsigned gid, unsigned mode)
{
    const std::string failed = mwtest::setOwnerAndMode(path, uid, gid, mode);
    ASSERT_EQ(failed, "");
}

struct OwnerCase {
    const char *name;
    // Plain numbers are enough: the ids need no account on the machine.
    unsigned uid, gid, mode;
};

void PrintTo(const OwnerCase &c, std::ostream *os) { *os << c.name; }

class KeepsOwnerTable : public ::testing::TestWithParam<OwnerCase> {};

// A replaced file keeps who may read and write it; set-id bits survive the change of owner.
TEST_P(KeepsOwnerTable, ReplacedFileKeepsModeOwnerAndGroup)
{
    MW_SKIP_WITHOUT(OwnersAndModes);
    if (!mwtest::ignoresPermissions())
        GTEST_SKIP() << "needs root to give the file to another user";
    const OwnerCase &c = GetParam();
    mwtest::TempFolder dir;
    const QString target = dir.write(QStringLiteral("out.slt"), kOld);
    setOwnerAndMode(target, c.uid, c.gid, c.mode);
    const slt::LineList lines = mwtest::lineList({"new", "lines"});
    const SaveResult r = save(lines, target);
    EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\nlines\r\n"));
    const mwtest::FileOwner after = statOf(target);
    EXPECT_EQ(after.uid, c.uid);
    EXPECT_EQ(after.gid, c.gid);
    // On Linux, changing the owner or group of an executable file can clear its set-id bits. 04755
    // and 02750 therefore come through only when the mode is applied after the owner.
    EXPECT_EQ(octal(after.mode), octal(c.mode));
    EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("out.slt")});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KeepsOwnerTable,
    ::testing::Values(OwnerCase{"other_user_0640", 12345, 23456, 0640}, OwnerCase{"other_user_0444", 12345, 23456, 0444},
                      OwnerCase{"other_user_0600", 12345, 23456, 0600},
                      // Read-only for root too: root may replace it, and it stays read-only.
                      OwnerCase{"root_read_only", 0, 0, 0444},
                      OwnerCase{"set_user_id", 12345, 23456, 04755}, OwnerCase{"set_group_id", 12345, 23456, 02750}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

struct UserCase {
    const char *name;
    bool exists;
    // Ignored when `exists` is false, as no target is made then.
    unsigned uid, gid, mode; // of the existing target
    unsigned folderMode;
    // The expected text after the "Unexpected error in SaveFileLOD0: " part.
    const char *description; // nullptr: written
};

void PrintTo(const UserCase &c, std::ostream *os) { *os << c.name; }

class AsAnotherUserTable : public ::testing::TestWithParam<UserCase> {};

constexpr unsigned kNobody = 65534;
// The two cases that expect this have a target with mode 0666 in a folder with mode 0777, so write
// access is not what stops them. An ordinary user cannot give a new file to another user, or to a
// group he is not in, so a replacement could not keep the old owner and group.
const char kOtherOwner[] = "Permission denied: the file belongs to another user or group, and a replaced file would "
                           "change who may read it ( 70)";

// What an ordinary user may and may not replace in a folder that everybody may write to.
TEST_P(AsAnotherUserTable, SaveAsAnOrdinaryUser)
{
    MW_SKIP_WITHOUT(OwnersAndModes);
    if (!mwtest::ignoresPermissions())
        GTEST_SKIP() << "needs root to set up files of several users";
    const UserCase &c = GetParam();
    mwtest::TempFolder dir;
    // The execute bit for others lets the other user pass through the temporary folder to "shared"
    // without being able to list it.
    ASSERT_EQ(mwtest::setMode(dir.path(QString()), 0711), "");
    const QString folder = dir.path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder belongs to the user who saves, so the owner bits of `folderMode` decide: with
    // 0555 he can neither create nor rename a file in it.
    ASSERT_EQ(mwtest::setOwnerAndMode(folder, kNobody, kNobody, 0755), "");
    const QString target = folder + QStringLiteral("/out.slt");
    if (c.exists) {
        mwtest::writeBytes(target, kOld);
        setOwnerAndMode(target, c.uid, c.gid, c.mode);
    }
    // Set only after the target is in place, so the folder's final mode bears on the save and not
    // on the setup.
    ASSERT_EQ(mwtest::setMode(folder, c.folderMode), "");
    const QStringList before = entriesOf(folder);

    const slt::LineList lines = mwtest::lineList({"new"});
    // The callback hands back just a string, so the outcome is packed into one: "written|" for a
    // success without messages, "refused|" and the message otherwise. The checks on files are made
    // afterwards, outside the callback.
    const std::optional<std::string> got = mwtest::asUser(kNobody, kNobody, [&] {
        const SaveResult r = save(lines, target);
        return std::string(r.written ? "written" : "refused") + "|" + r.messages.join(QLatin1Char('|')).toStdString();
    });
    // Put back before the skip below, so each way out from here leaves a folder that its owner can
    // write to and clean up.
    mwtest::setMode(folder, 0755);
    if (!got)
        GTEST_SKIP() << "cannot act as user " << kNobody;

    if (!c.description) {
        EXPECT_EQ(*got, "written|");
        EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\n"));
        const mwtest::FileOwner after = statOf(target);
        EXPECT_EQ(after.uid, c.uid);
        EXPECT_EQ(octal(after.mode), octal(c.mode));
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("out.slt")});
        return;
    }
    EXPECT_EQ(*got, "refused|" + report("SaveFileLOD0", QLatin1String(c.description)).toStdString());
    // For a case without a target `before` is empty, so this also shows that the refused save
    // created nothing.
    EXPECT_EQ(entriesOf(folder), before);
    if (c.exists) {
        EXPECT_EQ(mwtest::readBytes(target), kOld);
        const mwtest::FileOwner after = statOf(target);
        EXPECT_EQ(after.uid, c.uid);
        EXPECT_EQ(after.gid, c.gid);
        EXPECT_EQ(octal(after.mode), octal(c.mode));
    }
}

// The read-only file stands in a folder with mode 0777, where the system itself would allow a
// rename over it. The refusal must therefore come from looking at the target's own mode, not from
// a failed rename.
INSTANTIATE_TEST_SUITE_P(
    Users, AsAnotherUserTable,
    ::testing::Values(UserCase{"own_file", true, kNobody, kNobody, 0640, 0777, nullptr},
                      UserCase{"own_read_only_file", true, kNobody, kNobody, 0444, 0777, "Permission denied ( 70)"},
                      UserCase{"file_of_another_user", true, 12345, 12345, 0666, 0777, kOtherOwner},
                      UserCase{"own_file_of_another_group", true, kNobody, 23456, 0666, 0777, kOtherOwner},
                      UserCase{"new_file_in_a_read_only_folder", false, 0, 0, 0, 0555, "Permission denied ( 70)"},
                      // Writable, but the folder is not: the file cannot be replaced, so it is kept.
                      UserCase{"own_writable_file_in_a_read_only_folder", true, kNobody, kNobody, 0644, 0555,
                               "Permission denied ( 70)"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// The read-only refusal as it is without root, when the test runs as an ordinary user; on
// Windows the file's read-only attribute, which stays set.
TEST(SaveFaults, ReadOnlyTargetWithoutRoot)
{
    if (mwtest::ignoresPermissions())
        GTEST_SKIP() << "root may write read-only files; SaveAsAnOrdinaryUser covers this as root";
    mwtest::TempFolder dir;
    const QString target = dir.write(QStringLiteral("out.slt"), kOld);
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const SaveResult r = save(mwtest::lineList({"new"}), target);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.messages, QStringList{report("SaveFileLOD0", QStringLiteral("Permission denied ( 70)"))});
    EXPECT_EQ(mwtest::readBytes(target), kOld);
    // Qt reports the rights of the current user next to those of the owner, so ReadUser appears
    // here although it was not among the flags set above.
    EXPECT_EQ(QFile::permissions(target),
              QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("out.slt")});
    // Windows does not delete a read-only file, so the write right is given back before the
    // temporary folder is removed.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- Append-only and immutable ----------------------------------------------------------------

struct FlagCase {
    const char *name;
    // True puts the flag on the folder that holds the target, false on the target itself.
    bool onFolder;
    mwtest::InodeFlagKind flag;
    bool targetExists;
};

void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.name; }

class InodeFlagTable : public ::testing::TestWithParam<FlagCase> {};

TEST_P(InodeFlagTable, RefusedWithTheReason)
{
    MW_SKIP_WITHOUT(InodeFlags);
    const FlagCase &c = GetParam();
    mwtest::TempFolder dir;
    const QString folder = dir.path(QStringLiteral("flagged"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/out.slt");
    if (c.targetExists)
        mwtest::writeBytes(target, kOld);
    const QStringList before = entriesOf(folder);
    // Set last, because an immutable folder takes no new files and the target has to exist by
    // then. Declared after `dir`, so its life ends before the temporary folder is removed.
    const mwtest::InodeFlag flag(c.onFolder ? folder : target, c.flag);
    if (!flag.set())
        GTEST_SKIP() << flag.reason();

    const SaveResult r = save(mwtest::lineList({"new"}), target);
    EXPECT_FALSE(r.written);
    // EPERM, since the flag and not the permission bits forbids the change. Its text is added to
    // the message, while the number stays that of an ordinary refusal.
    EXPECT_EQ(r.messages, QStringList{report("SaveFileLOD0", QStringLiteral("Permission denied: ")
                                                                 + QString::fromLocal8Bit(reason(EPERM).c_str())
                                                                 + QStringLiteral(" ( 70)"))});
    EXPECT_EQ(entriesOf(folder), before);
    if (c.targetExists) {
        EXPECT_EQ(mwtest::readBytes(target), kOld);
    }
}

// The last case has no old file, so the folder's flag alone must be enough to refuse the save and
// to be named as the reason.
INSTANTIATE_TEST_SUITE_P(
    Flags, InodeFlagTable,
    ::testing::Values(FlagCase{"append_only_target", false, mwtest::InodeFlagKind::AppendOnly, true},
                      FlagCase{"immutable_target", false, mwtest::InodeFlagKind::Immutable, true},
                      FlagCase{"immutable_folder", true, mwtest::InodeFlagKind::Immutable, true},
                      FlagCase{"new_file_in_an_immutable_folder", true, mwtest::InodeFlagKind::Immutable, false}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Names and links --------------------------------------------------------------------------

TEST(SaveFaults, TargetWithANameAtTheLengthLimit)
{
    mwtest::TempFolder dir;
    const QString folder = dir.path(QStringLiteral("names"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 127 letters of two bytes each and one "x" make 255 bytes from only 128 characters. The limit
    // counts bytes, so code that measures or cuts names by characters fails here.
    const QString accented = QString(127, QChar(0xe9)) + QStringLiteral("x"); // 255 bytes in UTF-8
    // A temporary named like ".out.slt.mw-a" is at least six bytes longer than its target: a dot,
    // ".mw-" and a suffix. Even 250 bytes would grow to 256, past the limit of 255, so the
    // temporary's name cannot simply be built around the full target name.
    for (const QString &name : {QString(250, QLatin1Char('n')), QString(254, QLatin1Char('n')),
                                QString(255, QLatin1Char('n')), accented}) {
        SCOPED_TRACE(native(name).size());
        ASSERT_LE(native(name).size(), 255);
        const QString target = folder + QLatin1Char('/') + name;
        mwtest::writeBytes(target, kOld);
        const SaveResult r = save(mwtest::lineList({"new"}), target);
        EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\n"));
        EXPECT_EQ(entriesOf(folder), QStringList{name});
        // Removed so that the next round's folder listing holds only its own name.
        QFile::remove(target);
    }
}

// A temporary is made exclusively: a name that is taken already, by another save's temporary or
// by anything else, is never written into; the next name is tried. So for the unnamed file, when
// it gets its name, and for a named temporary where there are no unnamed files.
TEST(SaveFaults, TemporariesAreNeverShared)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "named temporary");
        mwtest::TempFolder dir;
        const QString target = dir.write(QStringLiteral("out.slt"), kOld);
        // The target's name between "." and ".mw-", then the suffix "a": the very name the save
        // will try first.
        const QString taken = dir.write(QStringLiteral(".out.slt.mw-a"), "another save's bytes");
        int calls = 0;
        // Calls 0 and 1 give "a", which is taken, and call 2 gives "b". Repeating "a" shows that a
        // second clash is handled like the first.
        mw::setTemporaryPolicyForTesting({unnamed, [&calls] { return QByteArray(calls++ < 2 ? "a" : "b"); }});
        const SaveResult r = save(mwtest::lineList({"new"}), target);
        // The policy outlives the save and its callback refers to the local `calls`, so it is
        // reset at once, before any check and before `calls` goes out of scope.
        mw::setTemporaryPolicyForTesting({});
        EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(calls, 3); // "a" twice, then "b"
        EXPECT_EQ(mwtest::readBytes(taken), QByteArray("another save's bytes"));
        EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\n"));
        // The temporary with suffix "b" must be gone: it has become the target.
        EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()),
                  (QStringList{QStringLiteral(".out.slt.mw-a"), QStringLiteral("out.slt")}));
    }
}

struct LinkCase {
    const char *name;
    // Links as name -> text, made in this order in the folder "links"; the save goes to the first.
    std::vector<std::pair<const char *, const char *>> links;
    const char *file; // the file the links end at, relative to the temporary folder; nullptr: none
    // False with a `file` given means a dangling link, whose target the save has to create.
    bool fileExists;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class SymbolicLinkTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SymbolicLinkTable, ReplacesTheFileAndKeepsTheLink)
{
    MW_SKIP_WITHOUT(SymbolicLinks);
    const LinkCase &c = GetParam();
    mwtest::TempFolder dir;
    const QString links = dir.path(QStringLiteral("links"));
    const QString files = dir.path(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(links));
    ASSERT_TRUE(QDir().mkpath(files));
    const QString file = c.file ? dir.path(QLatin1String(c.file)) : QString();
    if (c.fileExists)
        mwtest::writeBytes(file, kOld);
    for (const auto &[name, text] : c.links) {
        QByteArray linkText = text;
        // "@" stands for the temporary folder, known only at run time, so "@/files/real.slt"
        // becomes an absolute path. Texts without it stay relative to the folder the link lies in.
        linkText.replace("@", native(dir.path(QString())));
        ASSERT_TRUE(mwtest::makeSymbolicLink(linkText, links + QLatin1Char('/') + QLatin1String(name)));
    }
    // Taken after the links and the file are made, because in one case the real file lies in
    // "links" as well.
    const QStringList linksBefore = entriesOf(links);
    const QStringList filesBefore = entriesOf(files);
    const QString through = links + QLatin1Char('/') + QLatin1String(c.links.front().first);

    const SaveResult r = save(mwtest::lineList({"new"}), through);
    // Renaming a new file onto the path given would turn the link into an ordinary file. Each link
    // of a chain is checked, not just the first.
    for (const auto &[name, text] : c.links) {
        const QFileInfo link(links + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(link.isSymLink()) << name;
    }
    if (!c.file) {
        // A loop of links names no file.
        EXPECT_FALSE(r.written);
        // ELOOP is the system's error for too many links in a path; the save must report it and
        // not replace one of the links to break the loop.
        EXPECT_EQ(r.messages, QStringList{report("SaveFileLOD0", QStringLiteral("Path not found: ")
                                                                     + QString::fromLocal8Bit(reason(ELOOP).c_str())
                                                                     + QStringLiteral(" ( 76)"))});
        EXPECT_EQ(entriesOf(links), linksBefore);
        EXPECT_EQ(entriesOf(files), filesBefore);
        return;
    }
    EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mwtest::readBytes(file), QByteArray("new\r\n"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    // Nothing else beside the links or the file: the new file only where none was.
    QStringList filesAfter = filesBefore;
    // Only the dangling case comes here: "files" starts empty and must end with just "new.slt".
    // The name is added to the listing of "files", so a new case whose missing file belongs
    // elsewhere needs its own expectation.
    if (!c.fileExists)
        filesAfter << QFileInfo(file).fileName();
    EXPECT_EQ(entriesOf(links), linksBefore);
    EXPECT_EQ(entriesOf(files), filesAfter);
}

// In the chain, "out.slt" leads to "step.slt" and that to "../files/real.slt". Each step is read
// from the folder of the link that holds it, so the temporary and the rename belong in "files",
// not in "links".
INSTANTIATE_TEST_SUITE_P(
    Links, SymbolicLinkTable,
    ::testing::Values(LinkCase{"absolute", {{"out.slt", "@/files/real.slt"}}, "files/real.slt", true},
                      LinkCase{"relative_into_another_folder", {{"out.slt", "../files/real.slt"}}, "files/real.slt", true},
                      LinkCase{"relative_same_folder", {{"out.slt", "real.slt"}}, "links/real.slt", true},
                      LinkCase{"chain", {{"out.slt", "step.slt"}, {"step.slt", "../files/real.slt"}}, "files/real.slt", true},
                      LinkCase{"dangling", {{"out.slt", "../files/new.slt"}}, "files/new.slt", false},
                      LinkCase{"loop", {{"out.slt", "back.slt"}, {"back.slt", "out.slt"}}, nullptr, false}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

} // namespace
