// A .webloc written into a folder of the user's, which no start of ours sweeps: a program killed
// while it writes leaves nothing there, and one that finishes leaves the whole file, readable by
// others as any file the user makes, never over a file already there.
#include "platform/files/Webloc.h"

#include "tests/platform/PlatformFixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallomer;
using test::tempFolder;

namespace {

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(RestWeblocWrite, AKillWhileTheFileIsWrittenLeavesNothingInTheFolder)
{
    const QString folder = tempFolder();
    const QString path = folder + "/Example.webloc";
    // The child may write no more than a few bytes: the system kills it (SIGXFSZ) in the middle
    // of its write, as a kill from outside would.
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const rlimit small{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(3);
        (void)writeNewWeblocFile(path, QStringLiteral("https://example.org/a/long/enough/address"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not cut off: " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(everything(folder), QStringList()) << "a leftover in the user's folder";
}

TEST(RestWeblocWrite, AWholeWriteIsAnOrdinaryFileAndNeverReplacesOne)
{
    const QString folder = tempFolder();
    const QString path = folder + "/Example.webloc";
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeNewWeblocFile(path, QStringLiteral("https://example.org/")));
    ::umask(mask);
    EXPECT_EQ(readWeblocFile(path), QStringLiteral("https://example.org/"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "readable by others, as the user's own files";
    EXPECT_EQ(everything(folder), QStringList{"Example.webloc"});

    const FileResult again = writeNewWeblocFile(path, QStringLiteral("https://other.example/"));
    EXPECT_FALSE(again);
    EXPECT_EQ(again.systemError, EEXIST);
    EXPECT_EQ(readWeblocFile(path), QStringLiteral("https://example.org/")) << "the first one kept";
    EXPECT_EQ(everything(folder), QStringList{"Example.webloc"});
}

} // namespace
