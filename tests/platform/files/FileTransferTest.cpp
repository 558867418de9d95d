// Moves and copies into a folder on this and on other file systems: whole, verified, never over
// anything, nothing partial under a final name, and the source kept until the caller lets it go.

#include "platform/files/FileTransfer.h"

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tallomer;
using test::kSecondFileSystem;

QByteArray checksum(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class FileTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(here.isValid());
        if (kSecondFileSystem) {
            there = QDir(test::SecondFileSystem::big()).filePath(QString::number(QRandomGenerator::global()->generate()));
            QDir().mkpath(there);
        }
    }
    void TearDown() override
    {
        if (!there.isEmpty())
            QDir(there).removeRecursively();
    }
    QString make(const QString& path, qint64 size, char fill = 0)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(64 * 1024, fill);
        for (qint64 done = 0; done < size; done += block.size()) {
            if (!fill)
                for (int i = 0; i < block.size(); i += 8)
                    block[i] = char(QRandomGenerator::global()->generate());
            f.write(block.constData(), std::min<qint64>(block.size(), size - done));
        }
        return path;
    }
    TransferOutcome go(const QString& source, const QString& folder, bool move, const RenameFn& rename = systemRename())
    {
        return transferNoReplace(source, QDir(folder).filePath(QFileInfo(source).fileName()), transferTempPath(folder),
                                 move, nullptr, rename);
    }
    QTemporaryDir here;
    QString there;
};

#define NEED_SECOND_FILE_SYSTEM()                                                                                     \
    if (!kSecondFileSystem)                                                                                           \
    GTEST_SKIP() << test::SecondFileSystem::why().toStdString()

// A folder's size counts each of its files once: links (to files, to folders, to the folder
// itself) are not followed, and a cancel stops the count.
TEST_F(FileTransfer, AFoldersSizeFollowsNoLinkAndStopsWhenCancelled)
{
    const QString folder = here.filePath("tree");
    make(folder + "/a.bin", 1000, 'a');
    make(folder + "/sub/b.bin", 300, 'b');
    make(here.filePath("outside.bin"), 5000, 'o');
    ASSERT_TRUE(QFile::link(here.filePath("outside.bin"), folder + "/to-file"));
    ASSERT_TRUE(QFile::link(folder, folder + "/sub/to-top"));
    ASSERT_TRUE(QFile::link(here.path(), folder + "/to-parent"));
    EXPECT_EQ(transferSize(folder), 1300);
    EXPECT_EQ(transferSize(folder + "/to-file"), 0) << "a link is no file of its own";
    EXPECT_EQ(transferSize(folder + "/a.bin"), 1000);
    EXPECT_EQ(transferSize(here.filePath("nothing")), 0);

    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(transferSize(folder, &cancelled), 0) << "a cancelled count stops before the first folder";
}

TEST_F(FileTransfer, AMoveWithinOneFileSystemIsARenameAndATakenNameIsAFailure)
{
    const QString src = make(here.filePath("a/doc.txt"), 1000);
    const QByteArray sum = checksum(src);
    QDir().mkpath(here.filePath("b"));
    auto r = go(src, here.filePath("b"), true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.sourceLeft);
    EXPECT_EQ(checksum(here.filePath("b/doc.txt")), sum);
    EXPECT_FALSE(QFileInfo::exists(src));

    // The name taken meanwhile: nothing replaced, by a move or a copy.
    const QString other = make(here.filePath("c/doc.txt"), 10, 'o');
    for (bool move : {true, false}) {
        r = go(other, here.filePath("b"), move);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(checksum(here.filePath("b/doc.txt")), sum);
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_EQ(entries(here.filePath("b")), QStringList{"doc.txt"}) << "no temporary left";
    }
}

TEST_F(FileTransfer, AFolderOnAFileSystemWithoutTheNoReplaceRenameGoesByCopyWithItsLinks)
{
    make(here.filePath("src/pics/one.png"), 5000);
    make(here.filePath("src/pics/deep/two.png"), 7000);
    ASSERT_TRUE(QFile::link("one.png", here.filePath("src/pics/alias")));
    const QByteArray sum = checksum(here.filePath("src/pics/deep/two.png"));
    QDir().mkpath(here.filePath("dst"));
    const RenameFn noFlag = [](const QByteArray& from, const QByteArray& to, unsigned flags) {
        if (flags == RENAME_NOREPLACE && QFileInfo(QFile::decodeName(from)).isDir() &&
            !isTransferTempName(QFileInfo(QFile::decodeName(from)).fileName())) {
            errno = EINVAL;
            return -1;
        }
        return systemRename()(from, to, flags);
    };
    const auto r = go(here.filePath("src/pics"), here.filePath("dst"), true, noFlag);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.sourceLeft) << "the source stays until its record names the copy";
    EXPECT_EQ(checksum(here.filePath("dst/pics/deep/two.png")), sum);
    EXPECT_EQ(QFileInfo(here.filePath("dst/pics/alias")).symLinkTarget(), here.filePath("dst/pics/one.png"));
    EXPECT_TRUE(removeTransferredSource(here.filePath("src/pics")).ok);
    EXPECT_FALSE(QFileInfo::exists(here.filePath("src/pics")));
    EXPECT_EQ(entries(here.filePath("dst")), QStringList{"pics"});
}

TEST_F(FileTransfer, FifosAndFoldersIntoThemselvesAreRefused)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(here.filePath("pipe")).constData(), 0600), 0);
    QDir().mkpath(here.filePath("dst"));
    EXPECT_FALSE(go(here.filePath("pipe"), here.filePath("dst"), false).ok);
    make(here.filePath("top/sub/f"), 3);
    EXPECT_FALSE(go(here.filePath("top"), here.filePath("top/sub"), false).ok);
    EXPECT_FALSE(go(here.filePath("top"), here.filePath("top/sub"), true).ok);
    EXPECT_TRUE(entries(here.filePath("dst")).isEmpty());
    EXPECT_EQ(entries(here.filePath("top/sub")), QStringList{"f"});
    EXPECT_FALSE(go(here.filePath("vanished"), here.filePath("dst"), true).ok);
}

TEST_F(FileTransfer, AMoveToAnotherFileSystemKeepsTheSourceUntilToldAndCopiesTheModificationTime)
{
    NEED_SECOND_FILE_SYSTEM();
    const QString src = make(here.filePath("big.bin"), 3 * 1024 * 1024 + 17);
    const QByteArray sum = checksum(src);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(src).constData(), old, 0), 0);
    const auto r = go(src, there, true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.sourceLeft);
    EXPECT_EQ(checksum(QDir(there).filePath("big.bin")), sum);
    EXPECT_EQ(QFileInfo(QDir(there).filePath("big.bin")).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_TRUE(QFileInfo::exists(src));
    EXPECT_TRUE(removeTransferredSource(src).ok);
    EXPECT_EQ(entries(there), QStringList{"big.bin"});
}

TEST_F(FileTransfer, AFullOrReadOnlyFileSystemLeavesTheSourceAndNothingThere)
{
    NEED_SECOND_FILE_SYSTEM();
    const QString src = make(here.filePath("two-megabytes.bin"), 2 * 1024 * 1024);
    const QByteArray sum = checksum(src);
    for (const QString& folder : {test::SecondFileSystem::full(), test::SecondFileSystem::readOnly()}) {
        if (folder.isEmpty())
            continue;
        for (bool move : {true, false}) {
            const auto r = go(src, folder, move);
            EXPECT_FALSE(r.ok) << folder.toStdString();
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_EQ(checksum(src), sum);
            EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(' ').toStdString();
        }
    }
}

// A move to another file system whose source could not be taken away once copied (its disk can only
// be read, in its own folder or in one it holds) is refused before anything is copied: no copy is
// left beside a source that stays, and the caller learns that the source is the reason. A copy
// from the same place goes on as before.
TEST_F(FileTransfer, AMoveWhoseSourceCannotBeTakenAwayIsRefusedBeforeAnythingIsCopied)
{
    const QString lone = make(here.filePath("disk/notes.txt"), 5000);
    make(here.filePath("album/one.png"), 3000);
    const QString deep = make(here.filePath("album/kept/two.png"), 2000);
    QDir().mkpath(here.filePath("dst"));
    // The source's own mount stands for another file system: a rename out of it is refused as one.
    const RenameFn acrossDevices = [](const QByteArray& from, const QByteArray& to, unsigned flags) {
        if (!isTransferTempName(QFileInfo(QFile::decodeName(from)).fileName())) {
            errno = EXDEV;
            return -1;
        }
        return systemRename()(from, to, flags);
    };
    const QByteArray loneSum = checksum(lone);
    const QByteArray deepSum = checksum(deep);
    {
        test::ReadOnlyFolder disk(here.filePath("disk"));
        test::ReadOnlyFolder kept(here.filePath("album/kept"));
        ASSERT_TRUE(disk.ok() && kept.ok());
        for (const QString& source : {lone, here.filePath("album")}) {
            const auto r = go(source, here.filePath("dst"), true, acrossDevices);
            EXPECT_FALSE(r.ok) << source.toStdString();
            EXPECT_TRUE(r.sourceRefused) << source.toStdString();
            EXPECT_EQ(r.systemError, ::geteuid() == 0 ? EROFS : EACCES) << r.error.toStdString();
            EXPECT_TRUE(entries(here.filePath("dst")).isEmpty())
                << entries(here.filePath("dst")).join(' ').toStdString();
        }
        EXPECT_EQ(checksum(lone), loneSum);
        EXPECT_EQ(checksum(deep), deepSum);
        EXPECT_TRUE(QFileInfo::exists(here.filePath("album/one.png")));

        const auto copied = go(lone, here.filePath("dst"), false, acrossDevices);
        ASSERT_TRUE(copied.ok) << copied.error.toStdString();
        EXPECT_FALSE(copied.sourceRefused);
        EXPECT_EQ(checksum(here.filePath("dst/notes.txt")), loneSum);
    }
    // Once it can be taken away, the same move goes by copy and leaves the source for the caller.
    const auto moved = go(here.filePath("album"), here.filePath("dst"), true, acrossDevices);
    ASSERT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_TRUE(moved.sourceLeft);
    EXPECT_EQ(checksum(here.filePath("dst/album/kept/two.png")), deepSum);
}

// A tree that could neither be copied (it holds a pipe) nor be taken away once copied (its own
// folder, or one inside it, can only be read): the pipe is the reason given, wherever each lies,
// as nothing could be done about it by freeing the disk. Without the pipe, the part that stays
// is the reason.
TEST_F(FileTransfer, AMovedTreeHoldingAPipeAndAPartThatCannotBeTakenAwayIsRefusedForThePipe)
{
    const RenameFn acrossDevices = [](const QByteArray& from, const QByteArray& to, unsigned flags) {
        if (!isTransferTempName(QFileInfo(QFile::decodeName(from)).fileName())) {
            errno = EXDEV;
            return -1;
        }
        return systemRename()(from, to, flags);
    };
    const auto pipeAt = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    // Beside the folder that stays, inside it, and deep in a source whose own folder stays.
    make(here.filePath("beside/kept/one.png"), 100);
    ASSERT_TRUE(pipeAt(here.filePath("beside/pipes/pipe")));
    make(here.filePath("inside/kept/two.png"), 100);
    ASSERT_TRUE(pipeAt(here.filePath("inside/kept/pipe")));
    make(here.filePath("disk/tree/three.png"), 100);
    ASSERT_TRUE(pipeAt(here.filePath("disk/tree/deep/pipe")));
    QDir().mkpath(here.filePath("dst"));
    {
        test::ReadOnlyFolder beside(here.filePath("beside/kept"));
        test::ReadOnlyFolder inside(here.filePath("inside/kept"));
        test::ReadOnlyFolder disk(here.filePath("disk"));
        ASSERT_TRUE(beside.ok() && inside.ok() && disk.ok());
        const std::pair<QString, QString> cases[] = {
            {here.filePath("beside"), here.filePath("beside/pipes/pipe")},
            {here.filePath("inside"), here.filePath("inside/kept/pipe")},
            {here.filePath("disk/tree"), here.filePath("disk/tree/deep/pipe")}};
        for (const auto& [source, pipe] : cases) {
            const auto r = go(source, here.filePath("dst"), true, acrossDevices);
            EXPECT_FALSE(r.ok) << source.toStdString();
            EXPECT_FALSE(r.sourceRefused) << r.error.toStdString();
            EXPECT_EQ(r.systemError, EINVAL) << r.error.toStdString();
            EXPECT_EQ(r.error.toStdString(), (pipe + " is not a file, a folder or a link").toStdString());
            EXPECT_TRUE(entries(here.filePath("dst")).isEmpty())
                << entries(here.filePath("dst")).join(' ').toStdString();
        }

        ASSERT_TRUE(QFile::remove(here.filePath("beside/pipes/pipe")));
        const auto r = go(here.filePath("beside"), here.filePath("dst"), true, acrossDevices);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.sourceRefused) << r.error.toStdString();
        EXPECT_EQ(r.systemError, ::geteuid() == 0 ? EROFS : EACCES) << r.error.toStdString();
        EXPECT_TRUE(r.error.startsWith("what " + here.filePath("beside/kept") + " holds cannot be taken away"))
            << r.error.toStdString();
        EXPECT_TRUE(entries(here.filePath("dst")).isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(here.filePath("beside/kept/one.png")));
    EXPECT_TRUE(QFileInfo::exists(here.filePath("disk/tree/three.png")));
}

// A child moves a large file across devices and is killed at a moment of the move; every byte is
// whole in the source or in the destination, and no partial file bears the final name.
TEST_F(FileTransfer, AKilledMoveLosesNothingAndLeavesNoPartialFileUnderItsName)
{
    NEED_SECOND_FILE_SYSTEM();
    const QString src = make(here.filePath("movie.bin"), 48 * 1024 * 1024);
    const QByteArray sum = checksum(src);
    const QString target = QDir(there).filePath("movie.bin");
    // 0: killed while the copy is written; 1: after it is named, before the source goes.
    for (int moment : {0, 1}) {
        const QString temp = transferTempPath(there);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto r = transferNoReplace(src, target, temp, true);
            if (r.ok)
                ::raise(SIGSTOP);
            ::_exit(r.ok ? 0 : 1);
        }
        int status = 0;
        if (moment == 0) {
            // Until the temporary holds part of the copy (or the child stops or ends first).
            for (;;) {
                if (::waitpid(child, &status, WNOHANG | WUNTRACED) != 0)
                    break;
                if (QFileInfo(temp).size() > 1024 * 1024)
                    break;
            }
        } else {
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
            EXPECT_TRUE(WIFSTOPPED(status));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        const bool atSource = checksum(src) == sum;
        const bool atTarget = QFileInfo::exists(target);
        EXPECT_TRUE(atSource || checksum(target) == sum) << "moment " << moment;
        if (atTarget) {
            EXPECT_EQ(checksum(target), sum) << "a file under its final name is whole";
        }
        if (moment == 1) {
            EXPECT_TRUE(atSource && atTarget) << "the source stays until the record names the copy";
        }
        // What the next start does with a leftover temporary.
        removeTree(temp);
        QFile::remove(target);
    }
    EXPECT_TRUE(entries(there).isEmpty());
}

} // namespace

#undef NEED_SECOND_FILE_SYSTEM
