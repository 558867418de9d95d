// Which files are read to learn their type: plain files only. A named pipe, or a file of /proc
// or /sys, is known by its kind or its name, and asking never waits on it.

#include "platform/files/PlainFile.h"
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

} // namespace
} // namespace tallomer::test
