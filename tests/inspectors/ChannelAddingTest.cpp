// Adding Channels and Spaces: the preview's size rule and its bounded decoding, the panels'
// shared controls (cursor made active and centred, the one colour dialog), and the add panels
// run on the Space of the template link base (refusals, defaults, the Search cursor's question).

#include "tests/inspectors/InspectorFixture.h"

#include "desk/data/ZEVItemDataChannels.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "tests/support/ModalDialogs.h"
#include "widgets/ZEVAlert.h"
#include "platform/WorkPool.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace inspecttest {
namespace {

using Controls = ZEVChannelPanelControls;

QString writePicture(const QString& folder, const QString& name, QSize size, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + "/" + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

// The PNG chunk check sum.
quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

TEST(ChannelAddingPreview, TheSizeRuleLaysThePictureOnASixteenByNineScreenAsTallAsTheBox)
{
    const QSizeF box(320, 180);
    // 4:3 with fill covers the screen: as wide as a 16:9 screen, taller than the box.
    QSizeF s = Controls::previewSize({800, 600}, box, true);
    EXPECT_DOUBLE_EQ(s.width(), 320);
    EXPECT_DOUBLE_EQ(s.height(), 240);
    // 4:3 with fit: whole inside, as tall as the screen.
    s = Controls::previewSize({800, 600}, box, false);
    EXPECT_DOUBLE_EQ(s.width(), 240);
    EXPECT_DOUBLE_EQ(s.height(), 180);
    // 21:9 with fit: as wide as the screen, lower than the box.
    s = Controls::previewSize({2100, 900}, box, false);
    EXPECT_DOUBLE_EQ(s.width(), 320);
    EXPECT_NEAR(s.height(), 320.0 * 9 / 21, 1e-9);
    // 21:9 with fill: as tall as the screen, wider than it.
    s = Controls::previewSize({2100, 900}, box, true);
    EXPECT_DOUBLE_EQ(s.height(), 180);
    EXPECT_NEAR(s.width(), 180.0 * 21 / 9, 1e-9);
    // Exactly 16:9 fills the screen either way.
    EXPECT_EQ(Controls::previewSize({1600, 900}, box, true), QSizeF(320, 180));
    EXPECT_EQ(Controls::previewSize({1600, 900}, box, false), QSizeF(320, 180));
}

TEST(ChannelAddingPreview, ABoxNarrowerThanOnePointSixPreviewsAtItsWidthOverOnePointSix)
{
    // 200 x 200: the screen is 125 high, 222.2 wide.
    const QSizeF s = Controls::previewSize({800, 600}, {200, 200}, true);
    EXPECT_NEAR(s.width(), 125.0 * 16 / 9, 1e-9);
    EXPECT_NEAR(s.height(), 125.0 * 16 / 9 * 3 / 4, 1e-9);
    EXPECT_EQ(Controls::previewSize({1600, 900}, {200, 200}, false), QSizeF(125.0 * 16 / 9, 125));
    EXPECT_TRUE(Controls::previewSize({0, 600}, {200, 200}, true).isEmpty()) << "no picture, no preview";
    EXPECT_TRUE(Controls::previewSize({800, 600}, {0, 0}, true).isEmpty());
}

TEST(ChannelAddingPreview, ThePictureIsDecodedAtItsPreviewSizeAndOutsideInputIsRefused)
{
    const QString dir = QString::fromStdString(test::makeTempDir("preview"));
    const QString big = writePicture(dir, "big.png", {4000, 3000}, Qt::blue);
    const std::optional<QImage> p = Controls::renderPreview(big, {320, 180}, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), QSize(320, 240));
    EXPECT_EQ(p->pixelColor(160, 120), QColor(Qt::blue));
    EXPECT_EQ(Controls::imageSizeOfFile(big), QSize(4000, 3000));
    // A small picture grows to its preview.
    const QString small = writePicture(dir, "small.png", {16, 9});
    const std::optional<QImage> q = Controls::renderPreview(small, {320, 180}, false);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->size(), QSize(320, 180));

    // Text, nothing, a missing file, and a PNG whose header claims 100000 x 100000 pixels.
    QFile text(dir + "/note.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_FALSE(Controls::imageSizeOfFile(text.fileName()));
    EXPECT_FALSE(Controls::renderPreview(text.fileName(), {320, 180}, true));
    EXPECT_FALSE(Controls::imageSizeOfFile(QString()));
    EXPECT_FALSE(Controls::imageSizeOfFile(dir + "/missing.png"));
    QFile png(small);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    QByteArray bytes = png.readAll();
    png.close();
    // IHDR's width and height follow the 8-byte signature, the chunk length and its name; its
    // check sum is made again so that only the size is a lie.
    const char huge[] = {0, 1, (char)0x86, (char)0xA0};
    bytes.replace(16, 4, huge, 4);
    bytes.replace(20, 4, huge, 4);
    const quint32 crc = crc32(bytes.mid(12, 17));
    const char sum[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    bytes.replace(29, 4, sum, 4);
    QFile forged(dir + "/forged.png");
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    forged.write(bytes);
    forged.close();
    EXPECT_FALSE(Controls::imageSizeOfFile(forged.fileName()));
    EXPECT_FALSE(Controls::renderPreview(forged.fileName(), {320, 180}, true));

    // A named pipe dropped as a picture is refused without being opened (opened, it would wait
    // for a writer: one comes after 10 s, and the test fails).
    const QString pipe = dir + "/stream.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto asked = std::async(std::launch::async, [&] {
        return !Controls::imageSizeOfFile(pipe) && !Controls::renderPreview(pipe, {320, 180}, true);
    });
    while (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the named pipe was opened";
        if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    }
    EXPECT_TRUE(asked.get());
}

// A JPEG or GIF decodes even when its bytes stop half way: the rows that came, then grey. Such a
// file makes no preview; whole ones do, also with bytes after their end or a thumbnail inside whose own
// end marker comes before the picture's.
TEST(ChannelAddingPreview, AJpegGifOrPngCutShortMakesNoPreviewWhileWholeOnesDo)
{
    const QString dir = QString::fromStdString(test::makeTempDir("cutshort"));
    QImage noise(640, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noise.save(&buffer, "JPG", 90));
    }
    const auto written = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString cut = written("cut.jpg", whole.left(whole.size() * 2 / 3));
    ASSERT_FALSE(QImage(cut).isNull()) << "the decoder takes the cut file as a picture";
    EXPECT_TRUE(Controls::siCutShortFile(cut));
    EXPECT_FALSE(Controls::readPicture(cut));
    EXPECT_FALSE(Controls::renderPreview(cut, {320, 180}, true));
    EXPECT_TRUE(Controls::siCutShort(whole.left(12))) << "stopped inside its first segment";

    EXPECT_FALSE(Controls::siCutShortFile(written("whole.jpg", whole)));
    EXPECT_TRUE(Controls::renderPreview(dir + "/whole.jpg", {320, 180}, true));
    EXPECT_FALSE(Controls::siCutShort(whole + QByteArray("trailing bytes a camera added")));
    // An APP1 segment holding a small JPEG of its own, end marker and all, before the picture's
    // first scan: stepped over by its length, it does not pass for the picture's end.
    QByteArray thumbnail;
    {
        QBuffer buffer(&thumbnail);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noise.scaled(32, 20).save(&buffer, "JPG"));
    }
    const QByteArray app1 =
        QByteArray("\xFF\xE1", 2) + char((thumbnail.size() + 2) >> 8) + char((thumbnail.size() + 2) & 0xFF) + thumbnail;
    const QByteArray withThumbnail = whole.left(2) + app1 + whole.mid(2);
    EXPECT_FALSE(Controls::siCutShort(withThumbnail));
    EXPECT_TRUE(Controls::siCutShort(withThumbnail.left(withThumbnail.size() - 500)));
    // The smallest GIF: its one picture whole, then cut inside its data and inside an extension.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                         "\x21\xF9\x04\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                         "\x02\x02\x44\x01\x00\x3B",
                         43);
    ASSERT_FALSE(QImage::fromData(gif).isNull());
    EXPECT_FALSE(Controls::siCutShort(gif));
    EXPECT_FALSE(Controls::siCutShort(gif.left(gif.size() - 1))) << "its picture is whole without the end mark";
    EXPECT_TRUE(Controls::siCutShort(gif.left(gif.size() - 3))) << "stopped inside the picture's data";
    EXPECT_TRUE(Controls::siCutShort(gif.left(22))) << "stopped inside an extension";
    // A PNG walked chunk by chunk to its end: whole, with bytes after its end, and cut inside its
    // data, inside a chunk's length or right after its signature. Its reader refuses the cut one,
    // whose header still tells its size.
    const QString png = writePicture(dir, "plain.png", {40, 30});
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    EXPECT_FALSE(Controls::siCutShortFile(png));
    EXPECT_FALSE(Controls::siCutShort(pngBytes + QByteArray("after its end")));
    const QString pngCut = written("cut.png", pngBytes.left(pngBytes.size() - 20));
    EXPECT_GT(QImageReader(pngCut).size().width(), 0) << "the header still tells the size";
    EXPECT_TRUE(Controls::siCutShortFile(pngCut));
    EXPECT_FALSE(Controls::readPicture(pngCut));
    EXPECT_TRUE(Controls::siCutShort(pngBytes.left(pngBytes.size() - 4))) << "stopped inside the end chunk";
    EXPECT_TRUE(Controls::siCutShort(pngBytes.left(8))) << "the signature alone";
    EXPECT_TRUE(Controls::siCutShort(pngBytes.left(8) + QByteArray("\xFF\xFF\xFF\xFFIDAT", 8)))
        << "a length past any file";
    // Other kinds are left to their readers, and a file that is not a picture is not read whole.
    EXPECT_FALSE(Controls::siCutShortFile(written("text.jpg", "not a picture")));
    EXPECT_FALSE(Controls::siCutShort(QByteArray("not a picture")));
}

class ChannelAdding : public Inspectors {
protected:
    void SetUp() override
    {
        Inspectors::SetUp();
        ZEVItemDataFolders folders;
        folders.zevDir = store + "/Tallomer";
        folders.zevData = store + "/Tallomer/local/zevData";
        folders.zevDrop = store + "/Tallomer/local/zevDrop";
        folders.zevFolder = store + "/Drop";
        ZEVItemDataChannels::SetFolders(folders);
        home = space->currentChannelInt();
        ASSERT_TRUE(ZEVItemDataChannels::CreateItemDataForChannelInt(home));
        ZEVItemDataChannels::SetCurrentChannelInt(home);
        channels = dynamic_cast<ZEVChannelViewer*>(viewer("ZEVChannelViewer"));
        ASSERT_NE(channels, nullptr);
        settle();
    }
    void TearDown() override
    {
        ZEVItemDataChannels::Reset();
        Inspectors::TearDown();
    }

    // The next add panel, once it runs modally, is handed to `act`.
    template <class Act>
    void whenPanelRuns(Act act)
    {
        test::whenModalRuns<ZEVChannelAddPanel>(space->spaceWindow(), act);
    }
    void create(ZEVChannelAddPanel* p) { QTest::mouseClick(p->createButton(), Qt::LeftButton); }

    QString dir = QString::fromStdString(test::makeTempDir("adding"));
    KELId home = 0;
    ZEVChannelViewer* channels = nullptr;
    std::vector<ZEVAlertRequest> alerts;
    int alertAnswer = 1;
    ScopedAlertAnswerer answerer{[this](const ZEVAlertRequest& r) { return alerts.push_back(r), alertAnswer; }};
};

TEST_F(ChannelAdding, TheControlsPreviewShowOrClearTheImageAndRecolourTheSwatch)
{
    Controls controls(*space);
    controls.show();
    controls.setImagePath(writePicture(dir, "four-three.png", {400, 300}));
    controls.setColor(Qt::green);
    controls.setScaleInt(Controls::kScaleFit);
    controls.setShowImage(false);
    ASSERT_TRUE(controls.scaleDidChange());
    EXPECT_TRUE(controls.showImage()) << "a drawn preview turns show-image on";
    EXPECT_EQ(controls.previewImage().size(), QSize(240, 180));
    EXPECT_EQ(controls.colorView()->backgroundColor(), QColor(Qt::green));

    QTest::mouseClick(controls.fillButton(), Qt::LeftButton);
    EXPECT_EQ(controls.scaleInt(), Controls::kScaleFill);
    EXPECT_EQ(controls.previewImage().size(), QSize(320, 240));

    controls.showImageDidChange(false);
    EXPECT_TRUE(controls.previewImage().isNull());
    controls.showImageDidChange(true);
    EXPECT_FALSE(controls.previewImage().isNull());

    controls.colorDidChange(Qt::yellow);
    EXPECT_EQ(controls.colorView()->backgroundColor(), QColor(Qt::yellow));

    controls.setImagePath(dir + "/missing.png");
    controls.showImageDidChange(false);
    EXPECT_FALSE(controls.scaleDidChange());
    EXPECT_FALSE(controls.showImage()) << "nothing drawn leaves show-image as it was";
}

// A large picture is read once: fit, fill and show-image redraw from what was read (the file is
// replaced behind the panel to tell a second read), and a new path is read again.
TEST_F(ChannelAdding, AScaleChangeRedrawsFromThePictureReadOnce)
{
    Controls controls(*space);
    controls.show();
    const QString path = writePicture(dir, "read-once.png", {4000, 3000}, Qt::blue);
    controls.setImagePath(path);
    controls.setScaleInt(Controls::kScaleFill);
    ASSERT_TRUE(controls.scaleDidChange());
    EXPECT_EQ(controls.previewImage().size(), QSize(320, 240));
    writePicture(dir, "read-once.png", {4000, 3000}, Qt::red);

    QTest::mouseClick(controls.fitButton(), Qt::LeftButton);
    EXPECT_EQ(controls.previewImage().size(), QSize(240, 180));
    EXPECT_EQ(controls.previewImage().pixelColor(120, 90), QColor(Qt::blue));
    controls.showImageDidChange(false);
    controls.showImageDidChange(true);
    QTest::mouseClick(controls.fillButton(), Qt::LeftButton);
    EXPECT_EQ(controls.previewImage().size(), QSize(320, 240));
    EXPECT_EQ(controls.previewImage().pixelColor(160, 120), QColor(Qt::blue));

    controls.setImagePath(path);
    ASSERT_TRUE(controls.scaleDidChange());
    EXPECT_EQ(controls.previewImage().pixelColor(160, 120), QColor(Qt::red)) << "a path given again is read again";

    // What is kept is no larger than fill's preview, and fit is drawn smaller from it.
    const std::optional<Controls::Picture> picture = Controls::readPicture(path, {320, 180});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->declared, QSize(4000, 3000));
    EXPECT_EQ(picture->pixels.size(), QSize(320, 240));
    const std::optional<QImage> fit = Controls::drawPreview(*picture, {320, 180}, false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size(), QSize(240, 180));
    EXPECT_EQ(fit->pixelColor(0, 0), QColor(Qt::red));
}

// A picture read away from the main thread is drawn at the scale chosen while it was read; another
// path given meanwhile drops it, and so does the controls' end.
TEST_F(ChannelAdding, AReadAwayDrawsAtTheScaleChosenMeanwhileAndAnotherPathDropsIt)
{
    const QString big = writePicture(dir, "away.png", {2400, 1800}, Qt::green);
    EXPECT_TRUE(Controls::siWorthReadingAway(big));
    EXPECT_FALSE(Controls::siWorthReadingAway(writePicture(dir, "at-once.png", {2000, 1500})));
    EXPECT_FALSE(Controls::siWorthReadingAway(dir + "/none.png"));
    const auto settle = [] {
        QThreadPool::globalInstance()->waitForDone();
        tallomer::workPool().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    {
        Controls controls(*space);
        controls.show();
        QSignalSpy read(&controls, &Controls::pictureRead);
        controls.setScaleInt(Controls::kScaleFill);
        controls.readPictureAway(big);
        EXPECT_TRUE(controls.reading());
        EXPECT_FALSE(controls.scaleDidChange()) << "nothing drawn, nor read again, while reading";
        QTest::mouseClick(controls.fitButton(), Qt::LeftButton);
        ASSERT_TRUE(read.wait(10000));
        EXPECT_FALSE(controls.reading());
        EXPECT_TRUE(read.at(0).at(0).toBool());
        EXPECT_EQ(controls.previewImage().size(), QSize(240, 180)) << "fit, clicked while reading";
        EXPECT_EQ(controls.previewImage().pixelColor(120, 90), QColor(Qt::green));

        controls.readPictureAway(big);
        controls.setImagePath(writePicture(dir, "second.png", {400, 300}, Qt::blue));
        ASSERT_TRUE(controls.scaleDidChange());
        settle();
        EXPECT_EQ(read.size(), 1) << "the first read was dropped";
        EXPECT_EQ(controls.previewImage().pixelColor(120, 90), QColor(Qt::blue));

        controls.readPictureAway(writePicture(dir, "not-quite.png", {2400, 1800}) + ".gone");
        ASSERT_TRUE(read.wait(10000));
        EXPECT_FALSE(read.at(1).at(0).toBool()) << "a file that is not there is no picture";
        controls.readPictureAway(big);
    }
    // The controls went while reading: the result has nobody to go to.
    settle();
}

TEST_F(ChannelAdding, TheCursorButtonsMakeTheirCursorActiveAndCentreTheTimeLineOnIt)
{
    Controls controls(*space);
    controls.fillFromSpace();
    EXPECT_TRUE(controls.nowButton()->isChecked());
    // The Search cursor a year back, far outside the visible range.
    KELICurseur* search = space->searchCurseur();
    ASSERT_NE(search, nullptr);
    search->placerCurseur(kStart - 365 * 86400.0);
    KELIContexte* tl = space->rulerClass()->tlContexte();
    ASSERT_NE(tl, nullptr);
    ASSERT_GT(tl->nowIn(), search->now());

    QTest::mouseClick(controls.searchButton(), Qt::LeftButton);
    EXPECT_EQ(space->actifCurseur(), search);
    EXPECT_TRUE(controls.searchChosen());
    EXPECT_FALSE(controls.nowButton()->isChecked());
    EXPECT_LE(tl->nowIn(), search->now());
    EXPECT_GE(tl->nowOut(), search->now());
    EXPECT_NEAR((tl->nowIn() + tl->nowOut()) / 2, search->now(), 1.0);

    // Within the range nothing shifts.
    const KELDate in = tl->nowIn();
    QTest::mouseClick(controls.nowButton(), Qt::LeftButton);
    EXPECT_EQ(space->actifCurseur(), space->nowCurseur());
    EXPECT_TRUE(controls.nowButton()->isChecked());
    controls.cursorDidChange(true);
    EXPECT_DOUBLE_EQ(tl->nowIn(), in);
}

TEST_F(ChannelAdding, OneColourDialogServesThePanelsAndFollowsTheLastOpened)
{
    QWidget first, second;
    auto* a = new Controls(*space, &first);
    auto* b = new Controls(*space, &second);
    a->openColorDialog();
    QColorDialog* dialog = Controls::sharedColorDialog();
    ASSERT_NE(dialog, nullptr);
    b->openColorDialog();
    EXPECT_EQ(Controls::sharedColorDialog(), dialog) << "one dialog for all panels";
    dialog->setCurrentColor(Qt::magenta);
    EXPECT_EQ(b->color(), QColor(Qt::magenta));
    EXPECT_NE(a->color(), QColor(Qt::magenta)) << "only the panel that opened it last follows it";
    Controls::closeSharedColorDialog();
    EXPECT_FALSE(dialog->isVisible());
    dialog->setCurrentColor(Qt::cyan);
    EXPECT_NE(b->color(), QColor(Qt::cyan)) << "a closed dialog changes no panel";
}

TEST_F(ChannelAdding, AnUnreadablePictureOrACancelAnswersNoAndWritesNothing)
{
    const std::size_t before = space->allIdentities().size();
    const QString text = dir + "/letter.png";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Dear user");
    f.close();
    // No panel shows for a file that is no picture.
    EXPECT_FALSE(channels->userChannelAddWihImageURL(text, std::nullopt, QString(), nullptr, 2000085));
    EXPECT_FALSE(channels->userSpaceAddWihImageURL(QUrl::fromLocalFile(text).toString(), QString(), nullptr, 2000085));
    EXPECT_EQ(channels->addPanel(), nullptr);
    EXPECT_EQ(alerts.size(), 2u) << "each refusal is told";

    const QString picture = writePicture(dir, "Harbour at dusk.png", {400, 300});
    bool shown = false;
    whenPanelRuns([&](ZEVChannelAddPanel* p) {
        shown = true;
        // Defaults: the next Channel number and the file's name for its first Space.
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("Channel %1").arg(before + 1));
        EXPECT_EQ(p->spaceField()->text(), QStringLiteral("Harbour at dusk"));
        EXPECT_TRUE(p->controls()->fillButton()->isChecked());
        EXPECT_EQ(p->controls()->previewImage().size(), QSize(320, 240));
        p->controls()->openColorDialog();
        QTest::keyClick(p, Qt::Key_Escape);
    });
    EXPECT_FALSE(channels->userChannelAddWihImageURL(picture, std::nullopt, QString(), nullptr, 2000085));
    EXPECT_TRUE(shown);
    EXPECT_EQ(space->allIdentities().size(), before);
    EXPECT_TRUE(!ZEVChannelPanelControls::sharedColorDialog() || !ZEVChannelPanelControls::sharedColorDialog()->isVisible())
        << "the colour dialog closes with the panel";

    whenPanelRuns([](ZEVChannelAddPanel* p) { QTest::mouseClick(p->cancelButton(), Qt::LeftButton); });
    EXPECT_FALSE(channels->userSpaceAddWihImageURL(picture, QString(), nullptr, 2000085));
    EXPECT_EQ(space->allIdentities().size(), before);
}

TEST_F(ChannelAdding, ANewSpaceWhileSearchShowsAListedChannelAsksFirstAndCancelKeepsThePanel)
{
    const QString picture = writePicture(dir, "Lighthouse.png", {1600, 900});
    space->searchCurseur()->placerCurseur(space->nowCurseur()->now() - 60);
    Controls c(*space);
    c.cursorDidChange(true);
    ASSERT_EQ(space->actifCurseur(), space->searchCurseur());
    int creates = 0;
    whenPanelRuns([&](ZEVChannelAddPanel* p) {
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("Lighthouse"));
        EXPECT_TRUE(p->controls()->searchButton()->isChecked());
        alertAnswer = 1; // Cancel
        create(p);
        ++creates;
        EXPECT_TRUE(p->isVisible()) << "Cancel keeps the panel running";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front().windowTitle, QString::fromUtf8("Adding New Space\u2026"));
        EXPECT_EQ(alerts.front().message, QStringLiteral("Are you sure?"));
        EXPECT_EQ(alerts.front().informative, QStringLiteral("The current Time Cursor is the Search Cursor!"));
        alertAnswer = 0; // Yes
        create(p);
        ++creates;
    });
    // Without desks the Space's picture Object cannot be made: refused, and said.
    EXPECT_FALSE(channels->userSpaceAddWihImageURL(picture, QString(), nullptr, 2000085));
    EXPECT_TRUE(log.contains("userSpaceAddWihImageURL: no desk"));
    EXPECT_EQ(creates, 2);
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(channels->spacePanelURL(), picture);
}

} // namespace
} // namespace inspecttest
