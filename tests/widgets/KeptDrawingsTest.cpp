// Drawings of several kinds kept in one store: what they hold together stays within one budget in
// bytes, the least recently used go first whatever their kind, a drawing larger than the budget is
// not kept and drops nothing, and two kinds never answer each other's looks.

#include "widgets/ZEVKeptDrawings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

using tallomer::ZEVKeptDrawings;

namespace {

using Drawing = ZEVKeptDrawings::Kind<std::string>;

std::shared_ptr<const std::string> drawn(const char* what) { return std::make_shared<const std::string>(what); }

QByteArrayView look(const char* bytes) { return QByteArrayView(bytes); }

} // namespace

TEST(ZEVKeptDrawings, KindsShareOneBudgetInBytesAndTheLeastRecentlyUsedGoFirst)
{
    ZEVKeptDrawings store(1000);
    Drawing legos(store), marks(store);
    ASSERT_TRUE(legos.keep(look("a"), drawn("lego a"), 300));
    ASSERT_TRUE(marks.keep(look("b"), drawn("marks b"), 300));
    ASSERT_TRUE(legos.keep(look("c"), drawn("lego c"), 300));
    EXPECT_EQ(store.bytes(), 900);
    EXPECT_EQ(legos.bytes() + marks.bytes(), 900);
    // "a" drawn again: "b", of the other kind, is now the least recently used.
    ASSERT_NE(legos.find(look("a")), nullptr);
    ASSERT_TRUE(marks.keep(look("d"), drawn("marks d"), 250));
    EXPECT_EQ(marks.find(look("b")), nullptr);
    EXPECT_EQ(*legos.find(look("a")), "lego a");
    EXPECT_EQ(*legos.find(look("c")), "lego c");
    EXPECT_EQ(*marks.find(look("d")), "marks d");
    EXPECT_EQ(store.bytes(), 850);
    EXPECT_EQ(marks.count(), 1);
    EXPECT_EQ(marks.bytes(), 250);

    // One kind busy takes the room the idle one leaves: a drawing of 600 bytes drops as many of
    // the least recently used as it needs, and no more.
    ASSERT_TRUE(marks.keep(look("e"), drawn("marks e"), 600));
    EXPECT_LE(store.bytes(), store.budget());
    EXPECT_EQ(legos.find(look("a")), nullptr);
    EXPECT_EQ(legos.find(look("c")), nullptr);
    EXPECT_NE(marks.find(look("d")), nullptr);
    EXPECT_EQ(store.bytes(), 850);
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(legos.count(), 0);
    EXPECT_EQ(legos.bytes(), 0);

    // A look kept again replaces its drawing and its charge.
    ASSERT_TRUE(marks.keep(look("d"), drawn("marks d again"), 100));
    EXPECT_EQ(*marks.find(look("d")), "marks d again");
    EXPECT_EQ(store.bytes(), 700);
    EXPECT_EQ(store.count(), 2);
}

TEST(ZEVKeptDrawings, ADrawingLargerThanTheBudgetIsNotKeptAndDropsNothing)
{
    ZEVKeptDrawings store(1000);
    Drawing kind(store);
    ASSERT_TRUE(kind.keep(look("small"), drawn("small"), 400));
    EXPECT_FALSE(kind.keep(look("huge"), drawn("huge"), 1001));
    EXPECT_EQ(kind.find(look("huge")), nullptr);
    EXPECT_NE(kind.find(look("small")), nullptr) << "the drawing not kept made no room for itself";
    EXPECT_EQ(store.bytes(), 400);
    // One of the whole budget fits, alone.
    EXPECT_TRUE(kind.keep(look("whole"), drawn("whole"), 1000));
    EXPECT_EQ(store.count(), 1);
    // A look whose new drawing is too large keeps neither: the old one no longer shows what it is.
    EXPECT_FALSE(kind.keep(look("whole"), drawn("whole, larger"), 5000));
    EXPECT_EQ(kind.find(look("whole")), nullptr);
    EXPECT_EQ(store.bytes(), 0);

    // Images are charged their pixels' bytes.
    const QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ZEVKeptDrawings::bytesOf(image), 40 * 30 * 4);
    EXPECT_EQ(ZEVKeptDrawings::bytesOf(QImage()), 1);
}

TEST(ZEVKeptDrawings, TwoKindsNeverAnswerEachOthersLooksAndAKindGoneTakesItsDrawings)
{
    ZEVKeptDrawings store(1000);
    Drawing first(store);
    ZEVKeptDrawings::Kind<int> second(store);
    const auto same = ZEVKeptDrawings::lookOf(qint64(42), 3, 4);
    const QByteArrayView bytes(same.data(), qsizetype(same.size()));
    ASSERT_TRUE(first.keep(bytes, drawn("first's"), 10));
    EXPECT_EQ(second.find(bytes), nullptr);
    ASSERT_TRUE(second.keep(bytes, std::make_shared<const int>(7), 10));
    EXPECT_EQ(*first.find(bytes), "first's");
    EXPECT_EQ(*second.find(bytes), 7);
    EXPECT_EQ(first.find(QByteArrayView(same.data(), qsizetype(same.size()) - 1)), nullptr) << "a look's prefix";

    {
        Drawing passing(store);
        ASSERT_TRUE(passing.keep(bytes, drawn("passing"), 500));
        EXPECT_EQ(store.bytes(), 520);
    }
    EXPECT_EQ(store.bytes(), 20) << "a kind gone leaves nothing behind";
    Drawing next(store);
    EXPECT_EQ(next.find(bytes), nullptr) << "a new kind never finds what another kept";
    first.clear();
    EXPECT_EQ(first.find(bytes), nullptr);
    EXPECT_EQ(*second.find(bytes), 7);
    EXPECT_EQ(store.bytes(), 10);
}
