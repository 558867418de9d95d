// Which files are read to learn their type: plain files only. A named pipe, or a file of /proc
// or /sys, is known by its kind or its name, and asking never waits on it.

#include "platform/files/PlainFile.h"
#include "platform/files/PropertyList.h"
#include "platform/files/RecordFile.h"
#include "platform/files/Webloc.h"
#include "platform/thumbs/Thumbnails.h"

#include "tests/platform/PlatformFixture.h"
#include "tests/support/PipeRescue.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace tallomer::test {
namespace {

// The answer of `ask` on a thread of its own, or nothing when it did not come within the bound.
// A call that waits for ever is left behind (it ends with the test program) rather than holding
// the test.
template <class Ask>
std::optional<QString> answeredWithin(std::chrono::seconds bound, Ask ask)
{
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::optional<QString> answer;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, ask] {
        QString a = ask();
        const std::lock_guard<std::mutex> lock(shared->m);
        shared->answer = std::move(a);
        shared->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->m);
    shared->cv.wait_for(lock, bound, [&] { return shared->answer.has_value(); });
    return shared->answer;
}

TEST(PlainFile, OnlyRegularFilesOfStoredDataAreRead)
{
    const QString folder = tempFolder("plain");
    const QString pipe = folder + "/stream.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PipeRescue rescue({pipe});

    // A picture saved without its extension is still a picture: its bytes tell it.
    const QString picture = folder + "/picture";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "PNG"));
    EXPECT_TRUE(siPlainFile(picture));
    EXPECT_EQ(mimeTypeOfFile(picture).name(), "image/png");
    EXPECT_EQ(thumbs::typeOfFile(picture), "image/png");

    EXPECT_FALSE(siPlainFile(pipe));
    EXPECT_EQ(mimeTypeOfFile(pipe).name(), "inode/fifo");
    EXPECT_EQ(thumbs::typeOfFile(pipe), "inode/fifo");
    EXPECT_FALSE(siPlainFile(folder));
    EXPECT_EQ(mimeTypeOfFile(folder).name(), "inode/directory");
    EXPECT_FALSE(siPlainFile(folder + "/missing.png"));
    EXPECT_FALSE(siPlainFile(QString()));
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
}

TEST(PlainFile, FilesOfTheKernelsFileSystemsAreTypedByTheirNameAlone)
{
    // A file of /proc: regular by its mode, written by the kernel as it is read. Its text is
    // not read to type it.
    const QString status = "/proc/self/status";
    ASSERT_TRUE(QFileInfo(status).isFile());
    EXPECT_FALSE(siPlainFile(status));
    EXPECT_EQ(mimeTypeOfFile(status).name(), "application/octet-stream");
    EXPECT_EQ(thumbs::typeOfFile(status), "application/octet-stream");
    if (QFileInfo("/sys/kernel/uevent_seqnum").isFile()) {
        EXPECT_FALSE(siPlainFile("/sys/kernel/uevent_seqnum"));
    }

    // The kernel's log waits for its next message when read: asking its type must not.
    const QString kmsg = "/proc/kmsg";
    if (!QFileInfo(kmsg).isReadable())
        GTEST_SKIP() << "the kernel's log cannot be opened here";
    const auto type = answeredWithin(std::chrono::seconds(10), [&] { return thumbs::typeOfFile(kmsg); });
    ASSERT_TRUE(type.has_value()) << "typing " << kmsg.toStdString() << " waited on the kernel";
    EXPECT_EQ(*type, "application/octet-stream");
    const auto facts = answeredWithin(std::chrono::seconds(10), [&] { return mimeTypeOfFile(kmsg).name(); });
    EXPECT_TRUE(facts.has_value());
}

// A file a person points at is read whole only when it is a plain file no larger than its kind can
// be: a pipe or a file of /proc is refused without waiting, and a giant one without reading it.
TEST(PlainFile, AFilePointedAtIsReadWholeOnlyWhenPlainAndWithinItsBound)
{
    const QString folder = tempFolder("whole");
    const QString pipe = folder + "/stream.url";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PipeRescue rescue({pipe});

    const QString small = folder + "/small";
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("1234"), 4);
    f.close();
    QString why;
    EXPECT_EQ(readPlainFile(small, 4, &why), QByteArray("1234")) << why.toStdString();
    EXPECT_FALSE(readPlainFile(small, 3, &why));
    EXPECT_TRUE(why.startsWith("it is larger than")) << why.toStdString();

    // Sparse: as large as a person's mistaken pick, costing no disk.
    const QString giant = folder + "/giant";
    QFile g(giant);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    ASSERT_TRUE(g.resize(qint64(300) * 1024 * 1024));
    g.close();
    EXPECT_FALSE(readPlainFile(giant, 1024 * 1024, &why));
    EXPECT_EQ(why, "it is larger than 1 MB, more than a file of its kind holds");

    const auto piped = answeredWithin(std::chrono::seconds(10), [&] {
        QString w;
        return readPlainFile(pipe, 1024, &w) ? QStringLiteral("read") : w;
    });
    ASSERT_TRUE(piped.has_value()) << "reading the named pipe waited for a writer";
    EXPECT_TRUE(piped->startsWith("it is not a plain file")) << piped->toStdString();

    EXPECT_FALSE(readPlainFile("/proc/self/status", 1024 * 1024, &why));
    EXPECT_TRUE(why.startsWith("it is not a plain file")) << why.toStdString();
    EXPECT_FALSE(readPlainFile(folder, 1024, &why));
    EXPECT_TRUE(why.startsWith("it is not a plain file")) << why.toStdString();
    EXPECT_FALSE(readPlainFile(folder + "/missing", 1024, &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
}

// The bytes this process has read from files so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file read whole only when its first bytes say it is of a kind asked for: those bytes are all
// that is read of another, and one asked for comes whole, through the same bounds and refusals.
TEST(PlainFile, AFileLedByBytesOfAnotherKindIsNotReadWhole)
{
    const QString folder = tempFolder("led");
    const auto written = [&folder](const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    };
    QByteArray lead;
    const auto gif = [&lead](const QByteArray& head) {
        lead = head;
        return head.startsWith("GIF8");
    };
    const QByteArray picture = "GIF89a" + QByteArray(5000, 'p');
    EXPECT_EQ(readPlainFileLedBy(written("picture.gif", picture), 1 << 20, 8, gif), picture);
    EXPECT_EQ(lead, picture.left(8));
    EXPECT_EQ(readPlainFileLedBy(written("short.gif", "GIF8"), 1 << 20, 8, gif), QByteArray("GIF8"));
    EXPECT_EQ(lead, "GIF8") << "a file shorter than the lead is asked of all it holds";

    const QString other = written("tiff.gif", QByteArray("II*\0", 4) + QByteArray(8 * 1024 * 1024, 't'));
    const qint64 before = bytesReadSoFar();
    QString why;
    EXPECT_FALSE(readPlainFileLedBy(other, 64 << 20, 8, gif, &why));
    const qint64 read = bytesReadSoFar() - before;
    EXPECT_EQ(lead, QByteArray("II*\0", 4) + QByteArray(4, 't'));
    if (before >= 0) {
        EXPECT_LT(read, 1 << 20) << "the file refused by its first bytes was read whole";
    }
    EXPECT_FALSE(why.isEmpty());

    // The bounds hold as for a whole read, and the first bytes are never asked of a file refused.
    lead = "untouched";
    EXPECT_FALSE(readPlainFileLedBy(written("large.gif", picture), 4096, 8, gif, &why));
    EXPECT_TRUE(why.startsWith("it is larger than")) << why.toStdString();
    const QString pipe = folder + "/stream.gif";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PipeRescue rescue({pipe});
    const auto piped = answeredWithin(std::chrono::seconds(10), [&] {
        QString w;
        return readPlainFileLedBy(
                   pipe, 1024, 8, [](const QByteArray&) { return true; }, &w)
                   ? QStringLiteral("read")
                   : w;
    });
    ASSERT_TRUE(piped.has_value()) << "reading the named pipe waited for a writer";
    EXPECT_TRUE(piped->startsWith("it is not a plain file")) << piped->toStdString();
    EXPECT_FALSE(readPlainFileLedBy(folder + "/missing.gif", 1024, 8, gif));
    EXPECT_EQ(lead, "untouched");
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
}

// The readers of web links, property lists and records go through that one check.
TEST(PlainFile, WebLinksPropertyListsAndRecordsRefusePipesKernelFilesAndGiants)
{
    const QString folder = tempFolder("readers");
    const QString pipe = folder + "/stream.webloc";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PipeRescue rescue({pipe});
    const QString proc = folder + "/status.webloc";
    ASSERT_TRUE(QFile::link("/proc/self/status", proc));

    const auto web = answeredWithin(std::chrono::seconds(10), [&] {
        QString w;
        return readWeblocFile(pipe, &w) ? QStringLiteral("read") : w;
    });
    ASSERT_TRUE(web.has_value()) << "the web link reader waited on a named pipe";
    EXPECT_TRUE(web->startsWith("it is not a plain file")) << web->toStdString();
    QString why;
    EXPECT_FALSE(readWeblocFile(proc, &why));
    EXPECT_TRUE(why.startsWith("it is not a plain file")) << why.toStdString();

    const QString link = folder + "/site.webloc";
    ASSERT_TRUE(writeWeblocFile(link, "https://example.org/"));
    EXPECT_EQ(readWeblocFile(link, &why), QString("https://example.org/"));
    QFile grown(link);
    ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
    ASSERT_TRUE(grown.resize(qint64(400) * 1024 * 1024));
    grown.close();
    EXPECT_FALSE(readWeblocFile(link, &why));
    EXPECT_TRUE(why.startsWith("it is larger than 1 MB")) << why.toStdString();

    const auto table = answeredWithin(std::chrono::seconds(10), [&] { return readPropertyListFile(pipe).error; });
    ASSERT_TRUE(table.has_value()) << "the property list reader waited on a named pipe";
    EXPECT_TRUE(table->contains("it is not a plain file")) << table->toStdString();
    EXPECT_TRUE(readPropertyListFile(proc).error.contains("it is not a plain file"));

    EXPECT_EQ(readRecordFile(proc).problem, RecordProblem::NotAFile);
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
}

} // namespace
} // namespace tallomer::test
