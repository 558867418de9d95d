// The strip keeps the ticks and labels of its last paint: what it shows must still be what a
// strip laying them out afresh would show, whatever moved since.

#include "ruler/ZEVTlineLabelInk.h"
#include "ruler/ZEVTlineScale.h"
#include "ruler/ZEVTlineType.h"
#include "tests/ruler/RulerFixture.h"

#include <QImage>
#include <QPainter>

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

// The strip draws its labels from text shaped once per title; they must land on the pixels
// QPainter::drawText gives, wherever a title slides to and whatever the range shows.
TEST_F(StripLabels, LabelsShapedOnceLandOnTheSamePixelsAsTextLaidOutForEachPaint)
{
    ZEVTlineType* axis = strip->tlineType();
    const double width = strip->largeur(), height = strip->hauteur();
    auto measure = [](const QString& text, const QSizeF& band) { return ZEVTlineLabelCell::cellSizeForBounds(text, band); };
    ZEVTlineLabelInk ink; // one for every range, as the strip keeps it
    QImage laidOut(int(width), int(height), QImage::Format_ARGB32_Premultiplied), shaped = laidOut;
    auto paint = [&](QImage& image, const std::vector<ZEVTlineLabel>& labels, double dx, bool once) {
        image.fill(QColor(120, 150, 210));
        QPainter p(&image);
        p.setFont(ZEVTlineLabelCell::font());
        p.setPen(QColor(30, 30, 30));
        for (const ZEVTlineLabel& l : labels) {
            const QRectF r = l.rect.translated(dx, 0);
            once ? ink.draw(p, r, l.title) : void(p.drawText(r, Qt::AlignCenter, l.title));
        }
    };
    const KELDate in = axis->inDate();
    int compared = 0;
    // From hours to years; each range slid by fractions of a point, as a scrub slides it.
    for (double span : {3 * 3600.0, 2 * 86400.0, 40 * 86400.0, 400 * 86400.0, 4000 * 86400.0}) {
        axis->setInDate(in, in + span);
        const ZEVTlineUnitChoice choice = chooseDisplayedUnits(axis->units(), width, measure);
        const ZEVTlineScale scale = scaleForChoice(choice, width, height, measure);
        std::vector<ZEVTlineLabel> labels = scale.labels;
        // One squeezed below its text's size, which drawText clips.
        if (!labels.empty())
            labels.push_back({QRectF(labels.front().rect.x() + 3.5, 2.25, labels.front().rect.width() / 2, 9),
                              labels.front().title});
        for (double dx : {0.0, 0.25, 0.6, 17.375}) {
            paint(laidOut, labels, dx, false);
            paint(shaped, labels, dx, true);
            EXPECT_TRUE(laidOut == shaped) << "span " << span << " s, slid " << dx;
            compared += int(labels.size());
        }
    }
    EXPECT_GT(compared, 40);
    EXPECT_GT(ink.shapedCount(), 0u);

    // Another font: the shapes made with the old one are not drawn.
    QFont larger = ZEVTlineLabelCell::font();
    larger.setPixelSize(17);
    const QRectF r(30.5, 4, 80, 20);
    auto draw = [&](QImage& image, bool once) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(ZEVTlineLabelCell::font());
        once ? ink.draw(p, r, QStringLiteral("2026")) : void(p.drawText(r, Qt::AlignCenter, QStringLiteral("2026")));
        p.setFont(larger);
        once ? ink.draw(p, r.translated(90, 0), QStringLiteral("2026"))
             : void(p.drawText(r.translated(90, 0), Qt::AlignCenter, QStringLiteral("2026")));
    };
    draw(laidOut, false);
    draw(shaped, true);
    EXPECT_TRUE(laidOut == shaped);
}
