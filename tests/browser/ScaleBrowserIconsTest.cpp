// The cursor column's own pictures on screens of more pixels than points: each button's icon gives
// a picture of the screen's pixels at its size in points, not one made for the points.
#include "tests/browser/LinkFixture.h"
#include "engine/KELElements.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>

namespace browsertest {
namespace {

using ScaleBrowserIcons = Linked;

// The share of the square's pixels that differ from a fully clear one: a drawing made for the
// points and stretched has as many as one of the screen's pixels, a missing one none.
double inkedShare(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return image.isNull() ? 0.0 : double(inked) / (image.width() * image.height());
}

TEST_F(ScaleBrowserIcons, ThePlayAndClockButtonsHaveAPictureOfTheScreensPixelsAtEachRatio)
{
    KELVueController* w = ouvrir(kel::kModelCurseur);
    auto* v = dynamic_cast<KELVueDeModelCurseur*>(w->premiereVue());
    ASSERT_NE(v, nullptr);
    std::vector<QPushButton*> drawn;
    for (QPushButton* b : v->playStopBouton()->parentWidget()->findChildren<QPushButton*>())
        if (!b->icon().isNull())
            drawn.push_back(b);
    ASSERT_EQ(drawn.size(), 3u) << "the play button and the two clocks";
    for (QPushButton* b : drawn) {
        const QSize side = b->iconSize();
        const QImage atOne = b->icon().pixmap(side, 1.0).toImage();
        ASSERT_EQ(atOne.size(), side);
        for (const qreal ratio : {1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const QPixmap shown = b->icon().pixmap(side, ratio);
            EXPECT_EQ(shown.size(), (QSizeF(side) * ratio).toSize()) << "made for the points and stretched";
            EXPECT_EQ(shown.deviceIndependentSize().toSize(), side);
            // The same drawing: about as much of the square inked.
            EXPECT_NEAR(inkedShare(shown.toImage()), inkedShare(atOne), 0.1);
        }
    }
}

} // namespace
} // namespace browsertest
