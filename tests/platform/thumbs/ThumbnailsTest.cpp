// Pictures of files at an icon's size: the desktop's cache when it is the file's, else the file
// decoded within bounds; and the pool that hands them back on the main thread.

#include "tests/support/HostilePictures.h"
#include "platform/thumbs/Thumbnails.h"
#include "platform/pasteboard/BoundedImage.h"

#include "tests/platform/PlatformFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QPainter>
#include <QPdfWriter>
#include <QThreadPool>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <unistd.h>
#include <sys/stat.h>
#include <limits>

namespace tallomer::test {
namespace {

using thumbs::Request;

// Creates the parent folders first, so paths under a fresh temp folder can be written. It returns
// the path so calls can nest inside a Request. It uses EXPECT rather than ASSERT because gtest's
// ASSERT macros need a void function.
QString writeImage(const QString& path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

// A thumbnail in the cache folder `folder` for `file`, as the desktop writes it.
QString writeThumbnail(const QString& cache, const char* folder, const QString& file, int side, QColor colour,
                       qint64 mtime)
{
    // The thumbnail is side by side/2, so a 128 entry is 128 by 64, the same 2:1 shape as the 800
    // by 400 photo it stands for.
    QImage thumb(side, side / 2, QImage::Format_RGB32);
    thumb.fill(colour);
    // These two text chunks are what the loader compares with the file. A URI of another file, or
    // an MTime other than the file's, makes the entry not its picture.
    thumb.setText(QStringLiteral("Thumb::URI"), thumbs::fileUri(file));
    thumb.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    // The entry lives at cache/thumbnails/<folder>/<cacheFileName>, where folder is "normal" or
    // "large". Writing again for the same file and folder replaces the one entry.
    const QString path = cache + "/thumbnails/" + folder + "/" + thumbs::cacheFileName(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(thumb.save(path, "PNG"));
    return path;
}

// Whole seconds, the same unit written into Thumb::MTime, so an untouched file's entry matches
// exactly.
qint64 mtimeOf(const QString& path) { return QFileInfo(path).lastModified().toSecsSinceEpoch(); }

// Samples the middle pixel, away from the edges where scaling or a sheet's border may blend
// colours.
QColor centreOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

TEST(Thumbnails, FittedSizeKeepsTheLongerSideAndRefusesEmptySources)
{
    // A source whose longer side already equals the target is unchanged. 400 by 100 at 100 scales
    // by 0.25 to 100 by 25.
    EXPECT_EQ(thumbs::fittedSize(QSizeF(50, 100), 100), QSizeF(50, 100));
    EXPECT_EQ(thumbs::fittedSize(QSizeF(400, 100), 100), QSizeF(100, 25));
    EXPECT_EQ(thumbs::fittedSize(QSizeF(10, 10), 64), QSizeF(64, 64)) << "small sources are fitted up";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative or NaN sides, and below a zero or NaN target, give an empty size instead of a
    // division or an invalid scale.
    for (const QSizeF source : {QSizeF(0, 100), QSizeF(100, 0), QSizeF(nan, 10), QSizeF(-5, 10)})
        EXPECT_TRUE(thumbs::fittedSize(source, 100).isEmpty()) << source.width() << "x" << source.height();
    EXPECT_TRUE(thumbs::fittedSize(QSizeF(10, 10), 0).isEmpty());
    EXPECT_TRUE(thumbs::fittedSize(QSizeF(10, 10), nan).isEmpty());
}

TEST(Thumbnails, TheCacheNameIsTheMd5OfTheFileUri)
{
    EXPECT_EQ(thumbs::cacheFileName(QStringLiteral("/home/jens/photos/me.png")),
              "c6ee772d9e49320e97ec29a7eb5b1697.png");
    // The space becomes %20 and # becomes %23. The cache name is taken from this exact URI form,
    // so any other encoding would look up a different entry.
    EXPECT_EQ(thumbs::fileUri(QStringLiteral("/tmp/a b#.png")), "file:///tmp/a%20b%23.png");
}

TEST(Thumbnails, TheSmallestCacheSizeAtLeastSIsTakenOnlyWhenItsMTimeMatches)
{
    const QString root = tempFolder("thumbs");
    const QString cache = root + "/cache";
    const QString file = writeImage(root + "/photo.png", QSize(800, 400), Qt::blue);
    const qint64 mtime = mtimeOf(file);
    writeThumbnail(cache, "normal", file, 128, Qt::red, mtime);
    writeThumbnail(cache, "large", file, 256, Qt::green, mtime);

    // At 100 the smallest folder at least that size is normal's 128, so red is chosen. Its 128 by
    // 64 is then decoded down to 100 by 50.
    QImage at100 = thumbs::cachedThumbnail(cache, file, 100);
    ASSERT_FALSE(at100.isNull());
    EXPECT_EQ(centreOf(at100), QColor(Qt::red)) << "128 is the smallest at least 100";
    EXPECT_EQ(at100.size(), QSize(100, 50)) << "decoded at the fitted size";
    // At 200, 128 is too small, so large's 256 (green) is taken. At 2000 no folder is big enough
    // and the result is null.
    EXPECT_EQ(centreOf(thumbs::cachedThumbnail(cache, file, 200)), QColor(Qt::green));
    EXPECT_TRUE(thumbs::cachedThumbnail(cache, file, 2000).isNull()) << "beyond the largest folder";

    // A thumbnail of the file as it was, or of another file, is not its picture.
    writeThumbnail(cache, "normal", file, 128, Qt::red, mtime - 10);
    // With normal's entry now 10 seconds stale, a request at 100 skips it and takes large's 256,
    // which still matches.
    EXPECT_EQ(centreOf(thumbs::cachedThumbnail(cache, file, 100)), QColor(Qt::green)) << "the next size that matches";
    // Large's entry dated one second after the file is stale too, so no cached picture is left for
    // this file.
    writeThumbnail(cache, "large", file, 256, Qt::green, mtime + 1);
    EXPECT_TRUE(thumbs::cachedThumbnail(cache, file, 100).isNull());
    // Then the file itself is decoded.
    const thumbs::Result r = thumbs::load(Request{Request::Kind::File, file, 100, {}}, cache);
    EXPECT_EQ(centreOf(r.image), QColor(Qt::blue));
    EXPECT_EQ(r.image.size(), QSize(100, 50));
    // The rewrites replaced the one normal entry in place, and loading added none, so exactly one
    // file stays there.
    EXPECT_EQ(QDir(cache + "/thumbnails/normal").entryList(QDir::Files).size(), 1) << "the cache is never written";
}

TEST(Thumbnails, ATruncatedCacheFileFallsBackToTheFile)
{
    const QString root = tempFolder("thumbs");
    const QString cache = root + "/cache";
    const QString file = writeImage(root + "/photo.png", QSize(300, 300), Qt::blue);
    const QString thumb = writeThumbnail(cache, "normal", file, 128, Qt::red, mtimeOf(file));
    QFile f(thumb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting the last 40 bytes leaves a valid name, URI and MTime but an image that no longer
    // decodes, which must not count as a hit.
    ASSERT_TRUE(f.resize(f.size() - 40));
    f.close();
    const thumbs::Result r = thumbs::load(Request{Request::Kind::File, file, 64, {}}, cache);
    ASSERT_FALSE(r.image.isNull());
    EXPECT_EQ(centreOf(r.image), QColor(Qt::blue));
}

// Unlike writeImage, this creates no folders; every caller writes into a folder that already
// exists.
QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

TEST(Thumbnails, WithoutAPictureAFileTellsTheTypeItsBytesSay)
{
    const QString root = tempFolder("kinds");
    // An empty cache folder means only the file itself is consulted. Each file here is expected to
    // give no picture, only the type its icon would come from.
    const auto typeOf = [&](const QString& path) {
        const thumbs::Result r = thumbs::load(Request{Request::Kind::File, path, 64, {}}, QString());
        EXPECT_TRUE(r.image.isNull()) << path.toStdString();
        return r.fileType.toStdString();
    };
    // With no extension the type comes from the bytes: plain words read as text/plain and a #!
    // line as a shell script.
    EXPECT_EQ(typeOf(writeBytes(root + "/Notes", "plain words, no extension\n")), "text/plain");
    EXPECT_EQ(typeOf(writeBytes(root + "/run", "#!/bin/sh\necho hi\n")), "application/x-shellscript");
    // Bytes that are no picture under a .png name keep the picture type, so the damaged file still
    // shows a picture type's icon.
    EXPECT_EQ(typeOf(writeBytes(root + "/broken.png", "no picture at all")), "image/png") << "a damaged picture";
    ASSERT_TRUE(QDir(root).mkdir("Projects"));
    EXPECT_EQ(typeOf(root + "/Projects"), "inode/directory");
    // A missing path gives an empty type, not a guess from its name.
    EXPECT_EQ(typeOf(root + "/gone"), "") << "no file, no type";
    EXPECT_EQ(typeOf(writeBytes(root + "/news.webloc", "<?xml version=\"1.0\"?><plist/>")), "webloc")
        << "a web location by its name: its bytes are any XML's";
    // The same file asked again once it was written over as a program: its new type, not the one
    // kept for the lists.
    EXPECT_EQ(thumbs::typeOfFile(root + "/run"), "application/x-shellscript");
    // These bytes are written so that the file's type is expected to read as
    // application/x-executable after the rewrite.
    QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
    elf += QByteArray(9, '\0') + QByteArray("\x02\x00\x3e\x00", 4) + QByteArray(48, '\0');
    writeBytes(root + "/run", elf);
    EXPECT_EQ(thumbs::typeOfFile(root + "/run"), "application/x-executable");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
    // Told by its kind alone: opening it would wait for a writer that never comes.
    EXPECT_EQ(typeOf(root + "/pipe"), "inode/fifo") << "a pipe is never opened";
    // A file that decodes to a picture leaves fileType empty, since the picture itself is shown.
    const thumbs::Result picture =
        thumbs::load(Request{Request::Kind::File, writeImage(root + "/sea.png", QSize(8, 8), Qt::blue), 64, {}}, QString());
    EXPECT_FALSE(picture.image.isNull());
    EXPECT_TRUE(picture.fileType.isEmpty()) << "a picture needs no type icon";
}

TEST(Thumbnails, ALauncherShowsTheIconItsEntryNames)
{
    const QString root = tempFolder("launchers");
    const QString red = writeImage(root + "/red.png", QSize(32, 32), Qt::red);
    // Only the Icon key of the [Desktop Entry] group counts. The commented line, the key in the
    // action group and IconName are passed over, and spaces around '=' and the value are trimmed,
    // leaving "editor".
    EXPECT_EQ(thumbs::launcherIcon(writeBytes(root + "/a.desktop", "# Icon=no\n[Desktop Action x]\nIcon=other\n"
                                                                   "[Desktop Entry]\nIconName=not-it\nIcon = editor \n")),
              "editor");
    EXPECT_EQ(thumbs::launcherIcon(writeBytes(root + "/b.desktop", "[Desktop Entry]\nName=No icon\n")), "");
    EXPECT_EQ(thumbs::launcherIcon(root + "/gone.desktop"), "");

    // A theme icon name leaves the image null and sets iconName. The launcher type is still given
    // for when the theme has no such icon.
    const thumbs::Result named = thumbs::load(Request{Request::Kind::File, root + "/a.desktop", 64, {}}, QString());
    EXPECT_TRUE(named.image.isNull());
    EXPECT_EQ(named.iconName, "editor");
    EXPECT_EQ(named.fileType, "application/x-desktop") << "for the launcher type's icon when the theme has none";
    // An Icon value that is an absolute path to a picture file is decoded into the result image
    // instead of being passed on as a name.
    const thumbs::Result drawn = thumbs::load(
        Request{Request::Kind::File, writeBytes(root + "/c.desktop", "[Desktop Entry]\nIcon=" + red.toUtf8() + "\n"), 64, {}},
        QString());
    ASSERT_FALSE(drawn.image.isNull()) << "a picture file named is drawn";
    EXPECT_EQ(centreOf(drawn.image), QColor(Qt::red));
    // A pipe named as the icon is never opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
    // An Icon path that is a named pipe yields no image and no hang, and the result still carries
    // the launcher type.
    const thumbs::Result piped = thumbs::load(
        Request{Request::Kind::File, writeBytes(root + "/d.desktop", "[Desktop Entry]\nIcon=" + (root + "/pipe").toUtf8() + "\n"), 64, {}},
        QString());
    EXPECT_TRUE(piped.image.isNull());
    EXPECT_EQ(piped.fileType, "application/x-desktop");
}

// A folder given an icon of its own in its .directory, as KDE file managers and the program's
// own drop folder keep it, shows that icon; a link entry of the desktop's is a web location.
TEST(Thumbnails, AFolderShowsTheIconItsDirectoryFileNamesAndALinkEntryIsAWebLocation)
{
    const QString root = tempFolder("folders");
    QDir(root).mkpath("named");
    writeBytes(root + "/named/.directory", "[Desktop Entry]\nIcon=folder-music\n");
    QDir(root).mkpath("pictured");
    writeImage(root + "/pictured/mine.png", QSize(20, 40), Qt::blue);
    writeBytes(root + "/pictured/.directory", "[Desktop Entry]\nIcon=./mine.png\n");
    QDir(root).mkpath("plain");
    QDir(root).mkpath("piped");
    // The folder's icon file is a named pipe, so reading it would block; the folder must fall back
    // as a plain one does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/piped/icon.png").constData(), 0600), 0);
    writeBytes(root + "/piped/.directory", "[Desktop Entry]\nIcon=./icon.png\n");

    const thumbs::Result named = thumbs::load(Request{Request::Kind::File, root + "/named", 64, {}}, QString());
    EXPECT_EQ(named.fileType, "inode/directory");
    EXPECT_EQ(named.iconName, "folder-music");
    // "./mine.png" is resolved against the folder itself. The 20 by 40 picture gives a ratio of
    // 2.0, which is 40 / 20.
    const thumbs::Result pictured = thumbs::load(Request{Request::Kind::File, root + "/pictured", 64, {}}, QString());
    ASSERT_FALSE(pictured.image.isNull());
    EXPECT_EQ(centreOf(pictured.image), QColor(Qt::blue));
    EXPECT_FLOAT_EQ(pictured.ratio, 2.0f);
    // A folder with no .directory and one whose named icon is a pipe both end with no picture and
    // no icon name, only the folder type.
    for (const char* folder : {"plain", "piped"}) {
        const thumbs::Result r = thumbs::load(Request{Request::Kind::File, root + "/" + folder, 64, {}}, QString());
        EXPECT_TRUE(r.image.isNull() && r.iconName.isEmpty()) << folder;
        EXPECT_EQ(r.fileType, "inode/directory") << folder;
    }

    const QString link = writeBytes(root + "/shop.desktop", "[Desktop Entry]\nType=Link\nURL=https://a.example/\n");
    // A desktop entry of Type=Link is typed as a web location, as a .webloc file is.
    EXPECT_EQ(thumbs::typeOfFile(link), "webloc");
    const QString drawn =
        writeBytes(root + "/news.desktop", "[Desktop Entry]\nType=Link\nURL=https://b.example/\nIcon=text-html\n");
    EXPECT_EQ(thumbs::load(Request{Request::Kind::File, drawn, 64, {}}, QString()).iconName, "text-html")
        << "a link entry shows the icon it names, as a launcher does";
}

TEST(Thumbnails, ADrawingIsDrawnAtTheSizeItIsShownAtAndABrokenOneGivesItsType)
{
    const QString root = tempFolder("drawings");
    // 10 by 10, red with a green middle: drawn at 200, not enlarged from 10 pixels.
    const QString svg = writeBytes(root + "/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                                      "<rect width='10' height='10' fill='#ff0000'/>"
                                                      "<rect x='4' y='4' width='2' height='2' fill='#00ff00'/></svg>");
    // Drawn straight at 200, each of the 10 drawing units spans 20 pixels, so the green middle
    // (units 4 to 6) covers pixels 80 to 120.
    const thumbs::Result drawn = thumbs::load(Request{Request::Kind::File, svg, 200, {}}, QString());
    ASSERT_EQ(drawn.image.size(), QSize(200, 200));
    EXPECT_EQ(centreOf(drawn.image), QColor(0, 255, 0));
    EXPECT_EQ(drawn.image.pixelColor(50, 50), QColor(255, 0, 0));
    // Pixel 78 lies two pixels outside the green square. A 10-pixel render enlarged with smoothing
    // would blend it; drawing at the shown size keeps it pure red.
    EXPECT_EQ(drawn.image.pixelColor(78, 100), QColor(255, 0, 0)) << "the middle's edge stays sharp";
    EXPECT_FLOAT_EQ(drawn.ratio, 1.0f);

    const QString broken = writeBytes(root + "/broken.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10'><rect");
    // An SVG that fails to parse gives no image but keeps its picture type, so the type's icon can
    // stand in.
    const thumbs::Result r = thumbs::load(Request{Request::Kind::File, broken, 64, {}}, QString());
    EXPECT_TRUE(r.image.isNull());
    EXPECT_EQ(r.fileType, "image/svg+xml") << "for the picture type's icon";
}

TEST(Thumbnails, APdfShowsItsFirstPageAtTheFittedSize)
{
    const QString path = tempFolder("pdf") + "/page.pdf";
    {
        QPdfWriter writer(path);
        // A4 is 210 by 297 mm, close to 1 by √2. At a height of 128 the width is about 90.5, and
        // the 1.5 tolerance absorbs rounding.
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::red);
    }
    const QImage page = thumbs::renderedImage(path, 128);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.height(), 128);
    EXPECT_NEAR(page.width(), 128 / std::sqrt(2.0), 1.5) << "A4 is taller than wide";
    EXPECT_EQ(centreOf(page).red(), 255);
    // A missing PDF and one with only a header both yield a null image, not a blank page.
    EXPECT_TRUE(thumbs::renderedImage(tempFolder("pdf") + "/none.pdf", 128).isNull());
    writeFile(tempFolder("pdf") + "/junk.pdf", "%PDF-1.4 not really");
    EXPECT_TRUE(thumbs::renderedImage(tempFolder("pdf") + "/junk.pdf", 128).isNull());
}

TEST(Thumbnails, AHugeImageIsRefusedFromItsHeader)
{
    // The header announces 60000 by 60000, 3.6 billion pixels. The probe shows the header reads
    // fine, so the refusal must come from the announced size, before any pixel is decoded.
    const QString path = writeFile(tempFolder("huge") + "/huge.png", pngAnnouncing(60000, 60000));
    QImageReader probe(path);
    ASSERT_EQ(probe.size(), QSize(60000, 60000)) << "the header is a valid one";
    EXPECT_TRUE(thumbs::renderedImage(path, 128).isNull());
    EXPECT_TRUE(thumbs::load(Request{Request::Kind::File, path, 128, {}}, QString()).image.isNull());
}

TEST(Thumbnails, ANamedPipeIsNeverOpened)
{
    const QString pipe = tempFolder("pipe") + "/picture.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opened, it would wait for a writer for ever.
    for (const Request::Kind kind : {Request::Kind::File, Request::Kind::IconSheet, Request::Kind::Square,
                                     Request::Kind::DeskImage})
        EXPECT_TRUE(thumbs::load(Request{kind, pipe, 64, {}}, QString()).image.isNull());

    // Nor one where the desktop's cache keeps the picture of a plain file: the file is read.
    const QString cache = tempFolder("pipe-cache");
    const QString file = writeImage(tempFolder("pipe-file") + "/plain.png", QSize(40, 40), Qt::blue);
    // The cache entry for an ordinary file is made a pipe, so only the cache lookup could block;
    // the file itself is readable.
    const QString cached = cache + "/thumbnails/normal/" + thumbs::cacheFileName(file);
    QDir().mkpath(QFileInfo(cached).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(cached).constData(), 0600), 0);
    // The load runs on another thread so a blocked open turns into a failure after 10 seconds
    // instead of hanging the whole test run.
    auto read = std::async(std::launch::async, [&] { return thumbs::load(Request{Request::Kind::File, file, 64, {}}, cache); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the cache's named pipe was opened";
        // A writer that comes and goes lets the waiting reader end.
        const int fd = ::open(QFile::encodeName(cached).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Either way the picture must come from the real file, so the centre is blue.
    EXPECT_EQ(centreOf(read.get().image), QColor(Qt::blue));
}

TEST(Thumbnails, PicturesInHandAndDeskImagesTakeTheirOwnShapes)
{
    QImage tall(50, 100, QImage::Format_RGB32);
    tall.fill(Qt::green);
    // A picture already in hand keeps its own shape: 50 by 100 at S 100 stays 50 by 100. A null
    // picture gives a null result.
    EXPECT_EQ(thumbs::load(Request{Request::Kind::Picture, {}, 100, tall}, {}).image.size(), QSize(50, 100));
    EXPECT_TRUE(thumbs::load(Request{Request::Kind::Picture, {}, 100, QImage()}, {}).image.isNull());
    // A desk image is S wide, whatever its height.
    const QString desk = writeImage(tempFolder("desk") + "/desk.png", QSize(400, 100), Qt::gray);
    // A desk image is fitted to S in width only: 400 by 100 at 100 becomes 100 by 25.
    EXPECT_EQ(thumbs::load(Request{Request::Kind::DeskImage, desk, 100, {}}, {}).image.size(), QSize(100, 25));
    // A web page in an S by S square; the sheet of the icon option too.
    const QString page = writeImage(tempFolder("web") + "/page.png", QSize(300, 600), Qt::gray);
    // A page request is always S by S, whatever the source's 300 by 600 shape.
    EXPECT_EQ(thumbs::load(Request{Request::Kind::Square, page, 80, {}}, {}).image.size(), QSize(80, 80));
    const QImage sheet = thumbs::load(Request{Request::Kind::IconSheet, page, 80, {}}, {}).image;
    ASSERT_EQ(sheet.size(), QSize(80, 80));
    // Two pixels from the top at the middle is the sheet's white paper. One pixel in from the left
    // at mid-height is outside the sheet and fully transparent.
    EXPECT_EQ(sheet.pixelColor(40, 2), QColor(Qt::white)) << "the sheet's paper above the picture";
    EXPECT_EQ(sheet.pixelColor(1, 40).alpha(), 0) << "beside the sheet";
}

TEST(Thumbnails, PalettePicturesKeepTheirColoursWhenScaled)
{
    // A one-colour picture as image tools write it: one bit a pixel and a palette.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        QImage flat(300, 200, format);
        // Both palette entries hold the same colour, so whichever index a scaler picks or blends,
        // the correct result is that colour everywhere.
        flat.setColorCount(2);
        flat.setColor(0, qRgb(30, 80, 220));
        flat.setColor(1, qRgb(30, 80, 220));
        flat.fill(0);
        const QString path = tempFolder("palette") + QStringLiteral("/flat%1.png").arg(int(format));
        ASSERT_TRUE(flat.save(path, "PNG"));
        // Three sizes cover shrinking to 64 and 128 and enlarging to 400. Corners and centre must
        // all keep the exact palette colour.
        for (const double s : {64.0, 128.0, 400.0}) {
            const QImage shown = thumbs::renderedImage(path, s);
            ASSERT_FALSE(shown.isNull());
            for (const QPoint p : {QPoint(0, 0), QPoint(shown.width() / 2, shown.height() / 2),
                                   QPoint(shown.width() - 1, shown.height() - 1)})
                EXPECT_EQ(shown.pixelColor(p), QColor(30, 80, 220)) << "format " << format << " at S " << s;
        }
        // Pictures from outside (a contact's photo, a drop) go through the same reader.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // 300 by 200 fitted into 60 by 60 scales by 0.2 to 60 by 40, so (30, 20) is the centre.
        const std::optional<QImage> fitted = decodeImageBounded(file.readAll(), "png", QSize(60, 60));
        ASSERT_TRUE(fitted.has_value());
        EXPECT_EQ(fitted->size(), QSize(60, 40));
        EXPECT_EQ(fitted->pixelColor(30, 20), QColor(30, 80, 220)) << "format " << format;
    }
}

TEST(Thumbnails, ThePoolDeliversOnTheMainThreadAndNothingOnceGone)
{
    const QString file = writeImage(tempFolder("pool") + "/a.png", QSize(40, 20), Qt::red);
    QThreadPool threads;
    auto pool = std::make_unique<thumbs::ThumbnailPool>(&threads, tempFolder("cache"));
    QImage got;
    bool onMain = false;
    // The callback records the image and whether it ran on the application's main thread.
    pool->request(Request{Request::Kind::File, file, 20, {}}, [&](thumbs::Result r) {
        got = r.image;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    // waitForDone only lets the worker finish. The result is delivered through the event loop, so
    // nothing arrives until processEvents runs.
    pool->waitForDone();
    EXPECT_TRUE(got.isNull()) << "never inside the request";
    QCoreApplication::processEvents();
    EXPECT_TRUE(onMain);
    // 40 by 20 fitted to 20 is 20 by 10.
    EXPECT_EQ(got.size(), QSize(20, 10));

    int late = 0;
    pool->request(Request{Request::Kind::File, file, 20, {}}, [&](thumbs::Result) { ++late; });
    // Destroying the pool before the event loop runs must drop the pending delivery, so the
    // callback never touches a counter that may be gone.
    pool.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(late, 0);
}

// At the program's end the pictures still waiting for a worker (a large desk asks for hundreds)
// are not made: the end waits for the one being made, not for the queue.
TEST(Thumbnails, OnceStoppedThePoolMakesNothingOfWhatWaits)
{
    const QString file = writeImage(tempFolder("stopped") + "/a.png", QSize(40, 20), Qt::red);
    QThreadPool threads;
    // One thread, so the gate task below holds the only worker and every request queues behind it.
    threads.setMaxThreadCount(1);
    thumbs::ThumbnailPool pool(&threads, tempFolder("cache"));
    // The one worker held while the requests queue behind it.
    std::promise<void> gate;
    // The future is shared because the task is copied into the pool's callable, and a plain
    // std::future cannot be copied.
    std::shared_future<void> open = gate.get_future().share();
    threads.start([open] { open.wait(); });
    int made = 0;
    for (int i = 0; i < 50; ++i)
        pool.request(Request{Request::Kind::File, file, 20, {}}, [&made](thumbs::Result) { ++made; });
    // Stop comes after 50 queued requests and before one more. With the gate opened afterwards,
    // none of the 51 may be made or delivered.
    pool.stop();
    pool.request(Request{Request::Kind::File, file, 20, {}}, [&made](thumbs::Result) { ++made; });
    gate.set_value();
    // Waiting lets the gate task and any queued work end. processEvents then flushes any delivery
    // that was posted, so a zero count means none was made.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0) << "pictures were made after the stop";
}

} // namespace
} // namespace tallomer::test
