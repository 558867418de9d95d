// The strip keeps the ticks and labels of its last paint: what it shows must still be what a
// strip laying them out afresh would show, whatever moved since.

#include "tests/ruler/RulerFixture.h"

#include <QImage>

using namespace rulertest;

namespace {

using StripLabels = LiveRuler;

} // namespace

TEST_F(StripLabels, TheStripShowsTheLabelsOfItsRangeAndSizeAfterEachChange)
{
    // Whether Qt may take the strip for opaque changes the grab's format, not its pixels.
    auto shot = [&] { return strip->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    // The same strip with every layout forgotten.
    auto afresh = [&] {
        strip->setTlineType(strip->tlineType());
        return shot();
    };
    ZEVTlineType* axis = strip->tlineType();
    const QImage first = shot();
    EXPECT_TRUE(first == afresh());

    // The Search cursor stepped within the range: the kept labels are still the right ones.
    searchAt(w() / 3);
    const QImage stepped = shot();
    EXPECT_TRUE(stepped == afresh());

    // The axis moved by half its span, no one telling the strip but a repaint.
    const KELDate in = axis->inDate(), out = axis->outDate();
    axis->setInDate(in + (out - in) / 2, out + (out - in) / 2);
    const QImage moved = shot();
    EXPECT_FALSE(moved == stepped);
    EXPECT_TRUE(moved == afresh());

    // Narrower: the labels that no longer fit go.
    strip->resize(strip->width() / 2, strip->height());
    const QImage narrow = shot();
    EXPECT_TRUE(narrow == afresh());
}
