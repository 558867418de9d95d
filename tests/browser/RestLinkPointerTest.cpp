// The pointer of link mode over the right-hand column: a picture of the screen's own pixels, so
// that it stays sharp on a screen of two pixels a point (the scale is read only as the program
// starts: that case runs in a run of this binary of its own).
#include "tests/browser/LinkFixture.h"

#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QProcess>

namespace browsertest {
namespace {

using RestLinkPointer = Linked;

TEST_F(RestLinkPointer, TheLinkModePointerHasAPictureOfTheScreensPixels)
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=RestLinkPointer.TheLinkModePointerHasAPictureOfTheScreensPixels")});
        ASSERT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
    }
    KELVueDeRel* ends = ouvrirLie(1, relation(238), {p1});
    ASSERT_NE(ends, nullptr);
    KELVueDe* right = ends->prochaineVue();
    ASSERT_EQ(right->lieMode(), 1);
    QWidget* over = right->tableView()->viewport();
    const qreal ratio = over->devicePixelRatioF();
    EXPECT_EQ(ratio, qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? 1.0 : 2.0);

    const QPixmap picture = over->cursor().pixmap();
    ASSERT_FALSE(picture.isNull()) << "a picture of our own, not a stock pointer";
    EXPECT_EQ(picture.devicePixelRatio(), ratio);
    EXPECT_EQ(picture.size(), QSize(16, 16) * ratio) << "drawn for the points and stretched";
    EXPECT_EQ(over->cursor().hotSpot(), QPoint(0, 0)) << "the tip points";
    // The arrow itself, red inside its dark edge, at a point well within it.
    const QColor inside = picture.toImage().pixelColor(QPoint(2, 7) * ratio);
    EXPECT_EQ(inside.alpha(), 255);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);

    ends->changerLieMode();
    EXPECT_EQ(right->lieMode(), 0);
    EXPECT_TRUE(over->cursor().pixmap().isNull()) << "the stock pointer once link mode is off";
}

} // namespace
} // namespace browsertest
