// What an Object view shows: the missing-file rules of its best picture, the deliveries that
// apply (the newest, for a view still there, of a real size), the ratio they bring, the
// flicker, the title's colours and its edit in place, and a view copy's preview frame.

#include "tests/objects/ObjectsFakes.h"

#include "objects/drawing/ZEVItemTitleColours.h"
#include "objects/view/ZEVItemStickers.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "platform/thumbs/Thumbnails.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVPersonServices.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThreadPool>

#include <limits>

using namespace tallomer;
using namespace objectstest;

namespace {

class BestImage : public ::testing::Test {
protected:
    // The shared scheduler, thumbnail pool and log sink are installed before any desk work. The
    // previous sink is kept so it can be put back.
    void SetUp() override
    {
        Scheduler::setShared(&sched);
        thumbs::ThumbnailPool::setShared(&pool);
        previous = setLogSink(&log);
    }
    void TearDown() override
    {
        // The desk goes first, so no view is left while the pool's last work finishes and queued
        // deliveries run. The shared services are then cleared in the reverse order of SetUp.
        d.reset();
        pool.waitForDone();
        QCoreApplication::processEvents();
        thumbs::ThumbnailPool::setShared(nullptr);
        setLogSink(previous);
        Scheduler::setShared(nullptr);
    }
    // Adds a view for the given Object and places its icon at p. The default is a square 100 wide
    // at (100, 100).
    ZEVItemView* view(KELId id, const ZEVIconPosition& p = {100, 100, 100, 0})
    {
        ZEVItemView* v = d->desk.add(d->objects.objet(id), p);
        v->setIconPosition(p, 0);
        return v;
    }
    void deliver()
    {
        // Background thumbnail work finishes first. Its results come back as queued events, which
        // processEvents then runs on this thread.
        pool.waitForDone();
        QCoreApplication::processEvents();
    }
    static QImage filled(int w, int h, QColor c)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(c);
        return i;
    }

    // Time moves only through advance, so every delayed step runs exactly when a test says.
    ManualScheduler sched{1000};
    QThreadPool threads;
    thumbs::ThumbnailPool pool{&threads, QStringLiteral("/nonexistent")};
    MemoryLogSink log;
    LogSink* previous = nullptr;
    // Held by pointer so a test can replace the desk for each case or destroy it mid-test.
    std::unique_ptr<Desk> d = std::make_unique<Desk>();
};

TEST_F(BestImage, AMissingFileFollowsTheRulesInOrderAndIsNeverErased)
{
    using namespace ZEVItemStickers;
    // The options set on the Object, its type, the expected sticker name (empty for none) and
    // whether not-found should be set.
    struct Case {
        ZEVItemOption options;
        const char* type;
        const char* sticker;
        bool notFound;
    };
    // No Channel's store here: every file is missing.
    for (const Case c : {Case{ZEVOPTION_HOLD_BY_TRASH, "file", "ZEVItemStickerNotFound", true},
                         Case{ZEVOPTION_ERROR | ZEVOPTION_COPYING, "file", "ZEVItemStickerError", false},
                         Case{ZEVOPTION_COPYING, "file", "", false},
                         Case{ZEVOPTION_DOWNLOADING, "file", "", false},
                         Case{0, "file", "ZEVItemStickerNotFound", true},
                         Case{ZEVOPTION_DOWNLOADING | ZEVOPTION_ERROR, "http", "ZEVItemStickerDownloading", false},
                         Case{ZEVOPTION_ERROR, "http", "ZEVItemStickerError", false},
                         Case{0, "http", "", false},
                         Case{0, "message", "", false}}) {
        // A fresh desk for each case keeps one case's options from reaching the next.
        d = std::make_unique<Desk>();
        ZEVItemView* v = view(10);
        setItemOptions(v->item(), c.options);
        // Only the trash-held file and the plain file are marked not found. An error outranks
        // copying, and a web Object that is downloading shows that before its error.
        v->betterImageForItemType(QString::fromLatin1(c.type));
        EXPECT_EQ(v->stickerName(), c.sticker) << c.options << " " << c.type;
        EXPECT_EQ(siItemOption(v->item(), ZEVOPTION_NOT_FOUND), c.notFound) << c.options << " " << c.type;
        // Every option the case set is still set; with no options there is nothing to check.
        EXPECT_TRUE(siItemOption(v->item(), c.options) || c.options == 0) << "no option is taken away";
        // The view is still on the desk after a missing file.
        EXPECT_NE(d->desk.itemViewForItem(v->item()), nullptr);
    }

    // No size: a line in the log and nothing else.
    ZEVItemView* none = view(11, {0, 0, 0, 0});
    // A view of zero size asks for nothing and only logs.
    none->betterImageForItemType(QStringLiteral("file"));
    EXPECT_TRUE(log.contains("ERROR _betterImageForItemType:"));
    EXPECT_FALSE(siItemOption(none->item(), ZEVOPTION_NOT_FOUND));
}

TEST_F(BestImage, ATallPictureGivesRatioTwoAndOnlyABigChangeRedrawsTheLines)
{
    ZEVItemView* v = view(10);
    // Links are shown, so a large change of ratio redraws them.
    d->space.showLinks = true;
    // The ratio is height over width: 100 / 50 = 2, and one redraw of the lines follows.
    v->setBetterImage(filled(50, 100, Qt::red));
    EXPECT_FLOAT_EQ(v->imageSizeRatio(), 2.0f);
    EXPECT_EQ(d->desk.connexions, 1);
    // After 0.1 s the view is laid out again. Its frame is the picture's 50 wide plus a margin on
    // each side.
    sched.advance(0.1);
    EXPECT_EQ(v->frame().width(), 50 + 2 * ZEVItemView::kMarginX) << "placed again for the new ratio";
    EXPECT_EQ(v->itemImageView()->image().size(), QSize(50, 100));

    // 203 / 100 = 2.03 is taken as the ratio, but the change is too small to redraw the lines
    // again.
    v->setBetterImage(filled(100, 203, Qt::red)); // 2.03: a change of 0.03 at most
    EXPECT_EQ(d->desk.connexions, 1);
    // Nothing without a width or a height ever reaches the ratio.
    v->setBetterImage(QImage());
    // A null picture and a zero-width copy leave the ratio at 2.03 and never divide by zero.
    v->setBetterImage(filled(0, 10, Qt::red).copy(0, 0, 0, 10));
    EXPECT_TRUE(std::isfinite(v->imageSizeRatio()));
    EXPECT_NEAR(v->imageSizeRatio(), 2.03f, 1e-6);
}

TEST_F(BestImage, OnlyTheNewestDeliveryAppliesAndNoneForAViewThatIsGone)
{
    ZEVItemView* v = view(10);
    using K = thumbs::Request::Kind;
    // Two requests of the same kind: only the later one's result is used, even if the earlier one
    // arrives last.
    v->queuePicture(int(K::Picture), {}, 100, filled(50, 100, Qt::red));   // old and slow
    v->queuePicture(int(K::Picture), {}, 100, filled(100, 50, Qt::green)); // newest
    deliver();
    // Green is 100 wide and 50 high, so 50 / 100 = 0.5.
    EXPECT_FLOAT_EQ(v->imageSizeRatio(), 0.5f);
    EXPECT_EQ(v->itemImageView()->image().pixelColor(1, 1), QColor(Qt::green));
    // An empty picture is never delivered as an image.
    v->queuePicture(int(K::Picture), {}, 100, QImage());
    // The empty result leaves the ratio as it was.
    deliver();
    EXPECT_FLOAT_EQ(v->imageSizeRatio(), 0.5f);

    // A view is deleted with a request in flight. The test passes if delivery finds the view gone
    // and does nothing.
    ZEVItemView* gone = view(11);
    gone->queuePicture(int(K::Picture), {}, 100, filled(50, 100, Qt::red));
    d->desk.deleteItemView(gone);
    deliver(); // would touch a dead view
    SUCCEED();
}

// Records the size and channel each picture request asks for, and answers with the test's picture.
class Persons final : public ZEVPersonServices {
public:
    QImage imageForItem(KELI*, KELId channelInt, const QSize& size) override
    {
        asked = size;
        channel = channelInt;
        return picture;
    }
    QList<std::pair<QString, QString>> cardFactsForItem(KELI*, KELId) override { return {}; }
    QString cardGoneNoteForItem(KELI*, KELId) override { return {}; }
    void openPersonForItem(KELI*) override {}
    QImage picture;
    QSize asked;
    KELId channel = 0;
};

TEST_F(BestImage, AContactShowsItsPictureFittedOrTheCardIconUntilTheContactsAnswer)
{
    ZEVItemView* v = view(10);
    // With no person services set, the card type's icon shows.
    v->betterImageForItemType(QStringLiteral("ABPerson"));
    EXPECT_FALSE(v->itemImageView()->image().isNull()) << "the card type's icon";

    Persons persons;
    persons.picture = filled(300, 600, Qt::magenta);
    d->space.persons = &persons;
    v->betterImageForItemType(QStringLiteral("ABPerson"));
    // The request is for the view's 100 by 100 square, on channel 1.
    EXPECT_EQ(persons.asked, QSize(100, 100));
    EXPECT_EQ(persons.channel, 1);
    deliver();
    // 300 by 600 fitted into 100 by 100 keeps its shape: 50 by 100, a ratio of 2.
    EXPECT_EQ(v->itemImageView()->image().size(), QSize(50, 100)) << "fitted, off the main thread";
    EXPECT_FLOAT_EQ(v->imageSizeRatio(), 2.0f);
}

TEST_F(BestImage, ThePlaceholderShowsAtOnceAndTheRequestFollowsSizeChangesOnce)
{
    ZEVItemView* v = view(10);
    // The type's icon shows at once. The real picture is asked for after a wait of 0.4 s.
    v->setItemType(QStringLiteral("file"));
    EXPECT_FALSE(v->itemImageView()->image().isNull()) << "the type's icon stands in";
    const std::uint64_t before = v->imageGeneration();
    // At 0.39 s nothing has happened yet. Another 0.02 s passes 0.4, and the generation rises by
    // one.
    sched.advance(0.39);
    EXPECT_EQ(v->imageGeneration(), before);
    sched.advance(0.02);
    EXPECT_EQ(v->imageGeneration(), before + 1) << "asked 0.4 s later";

    // Several changes of size coalesce into one request after the last one settled.
    for (double s : {120.0, 140.0, 90.0}) {
        // Each size change, 0.1 s apart, restarts the wait, so none of the three fires inside the
        // loop. One request goes out at 0.1 + 0.31 = 0.41 s after the last change.
        v->setIconPosition({100, 100, s, 0}, 0);
        sched.advance(0.1);
    }
    sched.advance(0.31);
    EXPECT_EQ(v->imageGeneration(), before + 2);
    // Only x changes; the size stays at 90.
    v->setIconPosition({120, 100, 90, 0}, 0);
    sched.advance(1);
    EXPECT_EQ(v->imageGeneration(), before + 2) << "a move without a change of size asks nothing";
}

TEST_F(BestImage, AViewWaitingForItsPictureIsAskedOnceAndCanWaitAgainOnceAsked)
{
    ZEVItemView* a = view(10);
    ZEVItemView* b = view(11);
    ZEVItemView* gone = view(12);
    for (ZEVItemView* v : {a, b, gone})
        v->setItemType(QStringLiteral("file"));
    // Lets the first requests from setItemType run, so the counts start from a quiet state.
    sched.advance(1);
    const std::uint64_t beforeA = a->imageGeneration(), beforeB = b->imageGeneration();

    a->askBetterImageSoon();
    gone->askBetterImageSoon();
    b->askBetterImageSoon();
    a->askBetterImageSoon(); // still waiting: not queued twice
    d->desk.deleteItemView(gone); // its place in the queue is passed over
    // One short tick serves the whole queue.
    sched.advance(0.01);
    EXPECT_EQ(a->imageGeneration(), beforeA + 1);
    EXPECT_EQ(b->imageGeneration(), beforeB + 1);

    // Asked, it may wait again, and is asked again.
    a->askBetterImageSoon();
    // Once served, a view may be queued again.
    sched.advance(0.01);
    EXPECT_EQ(a->imageGeneration(), beforeA + 2);
    EXPECT_EQ(b->imageGeneration(), beforeB + 1);
}

TEST_F(BestImage, AFlickTogglesSixTimesOrEightInTitlesModeAndEndsAsItBegan)
{
    ZEVItemView* v = view(10);
    // The first flick hides the image at once, which is counted as the first toggle.
    v->flick();
    EXPECT_FALSE(v->itemImageView()->isVisible());
    int toggles = 1;
    bool shown = false;
    // Each step counts a change of visibility. The flicker ends when the icon count reaches zero.
    while (v->flickIconCount() > 0) {
        sched.advance(ZEVItemView::kFlickStep);
        if (v->itemImageView()->isVisible() != shown)
            ++toggles, shown = !shown;
        // A flick during the flicker must not leave the image hidden, so the total of toggles
        // stays even.
        if (toggles == 3)
            v->flick(); // during the flicker: the total stays even
    }
    // After one more second the image is back, and 6 toggles were seen.
    sched.advance(1);
    EXPECT_TRUE(v->itemImageView()->isVisible());
    EXPECT_EQ(toggles % 2, 0);
    EXPECT_EQ(toggles, 6);

    // In titles mode the title flickers instead. Its count starts at 7 and runs out within 8
    // steps, after which the flicker is off.
    d->space.mode = ZEVFrontModeTitles;
    v->flick();
    EXPECT_EQ(v->flickTitleCount(), 7);
    EXPECT_TRUE(v->siFlickOn());
    sched.advance(8 * ZEVItemView::kFlickStep + 0.01);
    EXPECT_EQ(v->flickTitleCount(), 0);
    EXPECT_FALSE(v->siFlickOn());
}

TEST(TitleColours, ConnectingThenEditedThenSelectedByModeAndTime)
{
    using R = ZEVColourRole;
    using T = ZEVItemTimeState;
    // A selected present title. Titles mode gives black on white with the cursor colour around it;
    // icons mode gives dark grey on the present colour.
    ZEVItemTitleState s;
    s.time = T::Present;
    s.selected = true;
    s.frontMode = ZEVFrontModeTitles;
    ZEVItemTitleColours c = titleColoursFor(s);
    EXPECT_EQ(c.text, R::Black);
    EXPECT_EQ(c.fill, R::White);
    EXPECT_EQ(c.stroke, R::Curseur);
    s.frontMode = ZEVFrontModeIcons;
    c = titleColoursFor(s);
    EXPECT_EQ(c.text, R::DarkGrey);
    EXPECT_EQ(c.fill, R::PresentAlpha);
    EXPECT_EQ(c.stroke, R::DarkGrey);
    // Future and outside titles take their own text, fill and stroke colours.
    s.time = T::Future;
    EXPECT_EQ(titleColoursFor(s).text, R::FuturActif);
    EXPECT_EQ(titleColoursFor(s).fill, R::Futur);
    s.time = T::Outside;
    EXPECT_EQ(titleColoursFor(s).fill, R::OutActif);
    EXPECT_EQ(titleColoursFor(s).stroke, R::Out);

    // An edit paints the whole cell in its time state's colour, without stroke.
    s.edited = true;
    // An edit fills the whole cell with the past colour, with no stroke and black text. A title
    // that cannot be changed gets dark grey text instead.
    s.time = T::Past;
    c = titleColoursFor(s);
    EXPECT_TRUE(c.wholeCell);
    EXPECT_EQ(c.fill, R::PasseActif);
    EXPECT_FALSE(c.stroke);
    EXPECT_EQ(c.text, R::Black);
    s.modifiable = false;
    EXPECT_EQ(titleColoursFor(s).text, R::DarkGrey);

    // Connecting comes before all.
    s.connecting = true;
    // Connecting overrides the edit: a dark grey fill, with text and stroke in the future colour.
    s.time = T::Future;
    c = titleColoursFor(s);
    EXPECT_EQ(c.fill, R::DarkGrey);
    EXPECT_EQ(c.stroke, R::FuturActif);
    EXPECT_EQ(c.text, R::FuturActif);

    // Neither selected, edited nor connecting: no fill, and text in the time state's colour.
    ZEVItemTitleState plain;
    plain.time = T::Past;
    EXPECT_EQ(titleColoursFor(plain).text, R::PasseActif);
    EXPECT_FALSE(titleColoursFor(plain).fill);
    plain.time = T::Outside;
    EXPECT_EQ(titleColoursFor(plain).text, R::White) << "an out title keeps its colour";
}

TEST_F(BestImage, ATitleEditKeepsAChangedTextOnReturnAndEscapeRestores)
{
    // The canvas is shown so the line editor can receive key events.
    QGraphicsView canvas(&d->desk.scene);
    canvas.resize(800, 800);
    canvas.show();
    ZEVItemView* v = view(10, {200, 500, 64, 0});
    v->setItemTitle(QStringLiteral("before"));
    // True means an editor opened holding the current title, and the space records which Object is
    // being edited.
    ASSERT_TRUE(v->editTitle());
    ASSERT_NE(v->titleEditor(), nullptr);
    EXPECT_EQ(d->space.editedTitleItem, v->item());
    EXPECT_EQ(v->titleEditor()->text(), "before");
    EXPECT_EQ(v->titleColours()->wholeCell, true);

    QTest::keyClicks(v->titleEditor(), QStringLiteral("after"));
    // Escape drops the typed text. The title and the shown text stay "before", and the editor is
    // gone.
    QTest::keyClick(v->titleEditor(), Qt::Key_Escape);
    EXPECT_EQ(v->titleEditor(), nullptr);
    EXPECT_EQ(d->space.editedTitleItem, nullptr);
    EXPECT_EQ(v->itemTitle(), "before");
    EXPECT_EQ(v->titleView()->text(), "before");

    ASSERT_TRUE(v->editTitle());
    QTest::keyClicks(v->titleEditor(), QStringLiteral("after"));
    // Return keeps the typed text.
    QTest::keyClick(v->titleEditor(), Qt::Key_Return);
    EXPECT_EQ(v->itemTitle(), "after");
    EXPECT_EQ(d->space.editedTitleItem, nullptr);

    // The view leaving the desk with its title open: the editor does not stay over the desk.
    ASSERT_TRUE(v->editTitle());
    QTest::keyClicks(v->titleEditor(), QStringLiteral("gone"));
    // Hiding the view closes the editor as well.
    v->setHidden(true);
    EXPECT_EQ(v->titleEditor(), nullptr);
    EXPECT_EQ(d->space.editedTitleItem, nullptr);
    // No editor stays visible on the canvas.
    for (QLineEdit* e : canvas.viewport()->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->isVisible());
}

// A cursor move ends every title edit only when the count says one runs: it must follow each
// way an edit starts and ends, the view's going included.
TEST_F(BestImage, TitleEditsRunningAreCountedFromTheirStartToWhicheverEndTheyMeet)
{
    QGraphicsView canvas(&d->desk.scene);
    canvas.resize(800, 800);
    canvas.show();
    // The count is shared by all views and may carry over from other tests, so it is compared with
    // its value at the start.
    const std::size_t before = ZEVItemView::nbDeTitresEnEdition();
    ZEVItemView* a = view(10, {200, 500, 64, 0});
    ZEVItemView* b = view(11, {400, 500, 64, 0});
    a->setItemTitle(QStringLiteral("a"));
    b->setItemTitle(QStringLiteral("b"));
    ASSERT_TRUE(a->editTitle());
    // A second request while editing opens nothing new and adds nothing to the count.
    ASSERT_TRUE(a->editTitle()) << "asked again while it runs";
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before + 1);
    ASSERT_TRUE(b->editTitle());
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before + 2);
    QTest::keyClick(a->titleEditor(), Qt::Key_Escape);
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before + 1) << "put back";
    // Ending twice counts as one end.
    b->endTitleEdit(true);
    b->endTitleEdit(true);
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before) << "kept, then ended again";
    ASSERT_TRUE(a->editTitle());
    QTest::keyClick(a->titleEditor(), Qt::Key_Return);
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before) << "kept on Return";
    ASSERT_TRUE(a->editTitle());
    a->setHidden(true);
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before) << "the view left the desk";
    // A hidden view refuses the edit, and the count does not move.
    EXPECT_FALSE(a->editTitle()) << "a hidden title is not edited";
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before);
    ASSERT_TRUE(b->editTitle());
    // Destroying the desk with b's editor open brings the count back to where it started.
    d.reset();
    EXPECT_EQ(ZEVItemView::nbDeTitresEnEdition(), before) << "the view went with its title open";
}

TEST(ViewCopySourceFrame, ASquareIconInItsCellAndEmptyFramesForNoRatioOrNoCell)
{
    // The cell is 100 by 40 with a margin of 2, so the height left is 40 − 4 = 36. A ratio of 1
    // gives a 36 square centred at x = (100 − 36) / 2 = 32, with y = 2.
    EXPECT_EQ(ZEVItemViewCopy::sourceFrameInCell(QSizeF(100, 40), 1.0f, 2), QRectF(32, 2, 36, 36));
    // A ratio of 0.2 is limited by the width: 100 − 4 = 96 wide and 96 × 0.2 = 19.2 high, centred
    // at y = (40 − 19.2) / 2 = 10.4.
    const QRectF wide = ZEVItemViewCopy::sourceFrameInCell(QSizeF(100, 40), 0.2f, 2);
    EXPECT_NEAR(wide.x(), 2, 1e-4);
    EXPECT_NEAR(wide.y(), 10.4, 1e-4);
    EXPECT_NEAR(wide.width(), 96, 1e-4);
    EXPECT_NEAR(wide.height(), 19.2, 1e-4);
    // A zero or NaN ratio gives an empty frame.
    EXPECT_TRUE(ZEVItemViewCopy::sourceFrameInCell(QSizeF(100, 40), 0.0f, 2).isEmpty());
    EXPECT_TRUE(
        ZEVItemViewCopy::sourceFrameInCell(QSizeF(100, 40), std::numeric_limits<float>::quiet_NaN(), 2).isEmpty());

    Desk d;
    ZEVItemViewCopy copy(QRectF(0, 0, 200, 205), 1.0f, d.viewer.get(), d.objects.objet(1));
    // With no table to preview from, the frame is null.
    EXPECT_EQ(copy.previewItemSourceFrame(), QRectF()) << "no table";
    QStandardItemModel model(50, 1);
    QTableView table;
    table.setModel(&model);
    table.resize(200, 120);
    table.show();
    // Row 0 of column 0 is on screen, so the frame is not empty.
    copy.setSourceTableView(&table, 0, 0, 2);
    const QRectF shown = copy.previewItemSourceFrame();
    EXPECT_FALSE(shown.isEmpty());
    // Row 49 lies outside the 120-high table's view. The frame is empty and placed at the top-left
    // of the table's window.
    copy.setSourceTableView(&table, 0, 49, 2); // scrolled out of view
    const QRectF away = copy.previewItemSourceFrame();
    EXPECT_TRUE(away.isEmpty());
    EXPECT_EQ(away.topLeft(), QPointF(table.window()->frameGeometry().topLeft()));
    copy.setSourceTableView(&table, 0, 0, 2);
    // A zero ratio gives a frame of zero size.
    copy.setImageSizeRatio(0);
    EXPECT_EQ(copy.previewItemSourceFrame().size(), QSizeF(0, 0));
}

TEST_F(BestImage, AProgressFractionThatIsNoNumberShowsNothingDone)
{
    ZEVItemView* v = view(10);
    // Starting a duplicate creates the progress view.
    v->duplicateStart();
    ASSERT_NE(v->progressView(), nullptr);
    EXPECT_TRUE(v->itemImageView()->isVisible()) << "a file job keeps the icon";
    // NaN counts as nothing done, so 0.0% shows.
    v->duplicateSetStatus(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(v->progressView()->text(), "0.0%");
    // One decimal place: 0.42 shows as 42.0%.
    v->duplicateSetStatus(0.42f);
    EXPECT_EQ(v->progressView()->text(), "42.0%");
    // An error removes the progress view.
    v->duplicateError();
    EXPECT_EQ(v->progressView(), nullptr);
}

} // namespace

namespace {

// A picture whose every pixel differs from its neighbours: any resampling shows.
QImage checker(int side)
{
    // Neighbours alternate between red and blue, and the blue falls by 3 per column, so both a
    // blur and a shift change pixels. For a side of 40 the blue goes from 250 down to 133.
    QImage i(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            i.setPixel(x, y, (x + y) % 2 ? qRgb(250, 10, 10) : qRgb(10, 10, 250 - 3 * x));
    return i;
}

// The image part painted alone at a place between pixels, as the scene places most views.
QImage paintedBetweenPixels(ZEVItemImageView& part, QPoint* corner)
{
    QImage out(80, 80, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // A fractional offset. Rounding to the nearest whole pixel gives the corner (5, 4).
    p.translate(5.4, 3.6);
    part.paint(p);
    p.end();
    *corner = QPoint(5, 4);
    return out;
}

} // namespace

TEST_F(BestImage, ObjectsOfOneTypeShareOneImageAndOneScaledCopyUntilTheirImageChanges)
{
    ZEVItemView* a = view(10);
    ZEVItemView* b = view(11);
    ZEVItemView* other = view(12);
    a->setItemType(QStringLiteral("file"));
    b->setItemType(QStringLiteral("file"));
    other->setItemType(QStringLiteral("folder"));
    // These are references into the views' images, so their cache keys tell whether the data is
    // shared.
    const QImage& shownA = a->itemImageView()->image();
    const QImage& shownB = b->itemImageView()->image();
    ASSERT_FALSE(shownA.isNull());
    EXPECT_EQ(shownA.cacheKey(), shownB.cacheKey()) << "one stand-in for the type, not a copy per view";
    EXPECT_NE(shownA.cacheKey(), other->itemImageView()->image().cacheKey());

    // Scaled once for a size, for every view that shows it there; another size is another copy.
    const QSize small(37, 37);
    // The scaled copy is kept per source image and size, returned by reference and premultiplied.
    const QImage& scaledA = ZEVItemImageView::scaledFor(shownA, small);
    EXPECT_EQ(scaledA.size(), small);
    EXPECT_EQ(scaledA.format(), QImage::Format_ARGB32_Premultiplied);
    // b's image at the same size gets the same address: one cached copy.
    EXPECT_EQ(&ZEVItemImageView::scaledFor(shownB, small), &scaledA);
    EXPECT_NE(ZEVItemImageView::scaledFor(shownA, QSize(38, 38)).cacheKey(), scaledA.cacheKey());
    // At its own size, the source itself is returned.
    EXPECT_EQ(&ZEVItemImageView::scaledFor(shownA, shownA.size()), &shownA) << "at its own size, itself";

    // A picture of its own: the view's image and its scaled copy change, the other view keeps its.
    const qint64 sharedKey = ZEVItemImageView::scaledFor(shownB, small).cacheKey();
    // a gets its own picture. Scaling it gives a new green copy, while b's scaled copy keeps the
    // old cache key.
    a->setBetterImage(filled(120, 120, Qt::green));
    const QImage& own = ZEVItemImageView::scaledFor(a->itemImageView()->image(), small);
    EXPECT_NE(own.cacheKey(), sharedKey);
    EXPECT_EQ(own.pixelColor(18, 18), QColor(Qt::green));
    EXPECT_EQ(ZEVItemImageView::scaledFor(b->itemImageView()->image(), small).cacheKey(), sharedKey);
}

TEST_F(BestImage, AnImageIsCopiedPixelForPixelOntoWholePixelsAtItsSizeAndOnceScaledBelowIt)
{
    ZEVItemImageView part(nullptr);
    // Drawn at 20 by 20, with no parent item.
    part.setSize(QSizeF(20, 20));
    QPoint corner;

    // At its own size: a blit at the nearest whole pixel, not a blurred resampling.
    const QImage same = checker(20);
    // At the same size, each pixel is copied exactly at the rounded corner.
    part.setImage(same);
    QImage out = paintedBetweenPixels(part, &corner);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.pixel(corner.x() + x, corner.y() + y), same.pixel(x, y)) << x << "," << y;
    // The column left of the image stays transparent.
    EXPECT_EQ(qAlpha(out.pixel(corner.x() - 1, corner.y())), 0) << "nothing left of the image";

    // Larger: the shared scaled copy, blitted the same way.
    const QImage large = checker(40);
    // Going from 40 to 20, the painted pixels equal those of the shared scaled copy.
    part.setImage(large);
    out = paintedBetweenPixels(part, &corner);
    const QImage& scaled = ZEVItemImageView::scaledFor(large, QSize(20, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.pixel(corner.x() + x, corner.y() + y), scaled.pixel(x, y)) << x << "," << y;

    // A shape inside a transparent margin, as type icons are: the blit of its inked part alone
    // puts every pixel where the whole scaled copy has it, and nothing around.
    QImage margin(40, 40, QImage::Format_ARGB32_Premultiplied);
    margin.fill(Qt::transparent);
    {
        QPainter shape(&margin);
        shape.fillRect(QRect(9, 5, 17, 30), QColor(200, 40, 40, 160));
        shape.fillRect(QRect(14, 12, 6, 4), Qt::blue);
    }
    part.setImage(margin);
    out = paintedBetweenPixels(part, &corner);
    const QImage& scaledMargin = ZEVItemImageView::scaledFor(margin, QSize(20, 20));
    // The loop runs one pixel beyond each edge, where nothing may be painted.
    for (int y = -1; y <= 20; ++y)
        for (int x = -1; x <= 20; ++x) {
            const QRgb expected = QRect(0, 0, 20, 20).contains(x, y) ? scaledMargin.pixel(x, y) : 0;
            ASSERT_EQ(out.pixel(corner.x() + x, corner.y() + y), expected) << x << "," << y;
        }
    // A copy that shows nothing draws nothing.
    QImage empty(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A fully transparent picture leaves the canvas as it was.
    empty.fill(Qt::transparent);
    part.setImage(empty);
    out = paintedBetweenPixels(part, &corner);
    EXPECT_EQ(out, [] { QImage e(80, 80, QImage::Format_ARGB32_Premultiplied); e.fill(Qt::transparent); return e; }());
}
