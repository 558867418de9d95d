// The program on a desktop whose colours are dark: what it paints in its own light greys keeps
// what lies on it readable, the modes' black badges on the toolbar among them.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "front/ZEVFrontBars.h"
#include "app/menu/KELMainMenu.h"
#include "desk/data/ZEVItemData.h"
#include "desk/viewer/ZEVRetrieveItemPanel.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/images/ZEVBackPopup.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "space/ZEVConstants.h"
#include "ruler/ZEVRulerViewbar.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "objects/view/ZEVItemView.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QUrl>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace e2e {
namespace {

// A desktop's dark colours, as a dark theme hands them to every program.
QPalette darkDesktopPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(30, 30, 30), text(230, 230, 230);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Light, QColor(80, 80, 80));
        p.setColor(g, QPalette::Midlight, QColor(66, 66, 66));
        p.setColor(g, QPalette::Mid, QColor(40, 40, 40));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor(120, 120, 120));
    return p;
}

// A desktop's style under a dark theme: its own standard colours are the dark ones.
class DarkDesktopStyle final : public QProxyStyle {
public:
    DarkDesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return darkDesktopPalette(); }
};

class DarkDesktop : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        lightPalette_ = QApplication::palette();
        lightStyle_ = QApplication::style()->name();
        QApplication::setStyle(new DarkDesktopStyle);
        QApplication::setPalette(darkDesktopPalette());
    }
    void TearDown() override
    {
        E2E::TearDown();
        turnLight();
    }
    // The desktop's colours turned light again, as they were before the test.
    void turnLight()
    {
        QApplication::setStyle(lightStyle_);
        QApplication::setPalette(lightPalette_);
    }
    // The same while the program shows: Qt tells the widgets on a later turn of its loop, so the
    // step waits until each of `shown` has the light colours; false when one never takes them.
    bool becomeLight(const std::vector<QWidget*>& shown)
    {
        turnLight();
        const QRgb light = lightPalette_.color(QPalette::Window).rgb();
        return pumpUntil([&] {
            return std::all_of(shown.begin(), shown.end(),
                               [light](const QWidget* w) { return w->palette().color(QPalette::Window).rgb() == light; });
        });
    }
    QColor lightWindowColour() const { return lightPalette_.color(QPalette::Window); }
    ZEVFrontViewer* frontViewer() const
    {
        return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr;
    }

private:
    QPalette lightPalette_;
    QString lightStyle_;
};

// The grey levels of a picture's pixels, darkest first.
std::vector<int> darkDesktopSortedGreys(const QImage& shot)
{
    std::vector<int> greys;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            greys.push_back(qGray(shot.pixel(x, y)));
    std::sort(greys.begin(), greys.end());
    return greys;
}

// How far the darkest pixels of a picture stand from its usual ones, in grey levels: a badge drawn
// on a button face stands far from it, one lost in the face hardly at all.
int badgeContrast(const QImage& shot)
{
    const std::vector<int> greys = darkDesktopSortedGreys(shot);
    if (greys.empty())
        return 0;
    const int darkest = greys[greys.size() / 50];
    const int usual = greys[greys.size() / 2];
    return usual - darkest;
}

TEST_F(DarkDesktop, TheModesBadgesReadOnTheToolbarAsOnALightDesktop)
{
    start();
    advance(1.0);
    ZEVFrontViewer* front = frontViewer();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->toolbar(), nullptr);
    ASSERT_TRUE(front->toolbar()->isVisible());
    // In icon mode the other three buttons are off: each shows its badge on a plain face.
    for (int mode : {ZEVFrontModeTitles, ZEVFrontModeFilters, ZEVFrontModeLinks}) {
        SCOPED_TRACE(mode);
        ZEVButton* b = front->modeButton(mode);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(badgeContrast(shot), 110) << "the badge is lost in a button face of grey "
                                            << qGray(shot.pixel(shot.rect().center()));
    }
    // What the desktop's colours do elsewhere is theirs: the menu bar keeps them.
    EXPECT_EQ(window()->menuBar()->palette().color(QPalette::Window), QColor(53, 53, 53));
}

// Letters on a ground: how far the pixels farthest from the ground's grey stand from it.
int darkDesktopLetterContrast(const QImage& shot)
{
    const std::vector<int> greys = darkDesktopSortedGreys(shot);
    if (greys.empty())
        return 0;
    const int ground = greys[greys.size() / 2];
    return std::max(ground - greys[greys.size() / 100], greys[greys.size() - 1 - greys.size() / 100] - ground);
}

// The panels paint their own light bar: its count of Objects reads there in the panel's own dark
// letters, not in the desktop's light ones.
TEST_F(DarkDesktop, AnInspectorPanelsCountReadsOnItsBar)
{
    start();
    addHomeFiles({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    openInspectorFromMenu(kIcons);
    auto* viewer = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ASSERT_NE(viewer, nullptr);
    ZEVInspectView* panel = viewer->inspectViewIfBuilt();
    ASSERT_TRUE(panel && panel->isVisible());
    QLabel* count = panel->inspectField();
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(count->isVisible());
    ASSERT_TRUE(count->text().contains(QLatin1String("2"))) << count->text().toStdString();
    const QImage whole = panel->grab().toImage();
    const qreal ratio = whole.devicePixelRatio();
    // The letters' own part of the field.
    const QRect letters = QFontMetrics(count->font()).boundingRect(count->text());
    const QRect at(count->mapTo(panel, QPoint(0, (count->height() - letters.height()) / 2)), QSize(letters.width(), letters.height()));
    const QImage shot = whole.copy(QRectF(QPointF(at.topLeft()) * ratio, QSizeF(at.size()) * ratio).toRect())
                            .convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(darkDesktopLetterContrast(shot), 110)
        << "the count is lost on a bar of grey " << qGray(shot.pixel(0, 0)) << ": " << count->text().toStdString();
}

// The time bar's places for presets not yet saved show their dotted rings greyed as on a light
// desktop, not darkened by the desktop's colours into the bar they lie on.
TEST_F(DarkDesktop, TheEmptyPresetsRingsShowOnTheTimeBarAsOnALightDesktop)
{
    startWithTheBar();
    std::vector<ZEVButton*> empty;
    for (ZEVButton* b : bar()->findChildren<ZEVButton*>())
        if (b->objectName().startsWith(QLatin1String("Preset")) && b->isVisible() && !b->siEnabled())
            empty.push_back(b);
    ASSERT_FALSE(empty.empty());
    auto shots = [&] {
        const QImage whole = bar()->grab().toImage();
        const qreal ratio = whole.devicePixelRatio();
        std::vector<QImage> out;
        for (ZEVButton* b : empty) {
            const QRectF at(QPointF(b->mapTo(bar(), QPoint(0, 0))) * ratio, QSizeF(b->size()) * ratio);
            out.push_back(whole.copy(at.toRect()).convertToFormat(QImage::Format_RGB32));
        }
        return out;
    };
    const std::vector<QImage> dark = shots();
    // The light colours reach the widgets on a later turn of Qt's loop: compared before they have,
    // the two pictures would both be of the dark bar.
    ASSERT_NE(empty.front()->palette().color(QPalette::Window), lightWindowColour()) << "the bar is not dark to begin with";
    std::vector<QWidget*> shown(empty.begin(), empty.end());
    shown.push_back(bar());
    ASSERT_TRUE(becomeLight(shown)) << "the light colours never reached the bar";
    const std::vector<QImage> light = shots();
    ASSERT_EQ(dark.size(), light.size());
    for (std::size_t i = 0; i < dark.size(); ++i)
        EXPECT_EQ(differingShare(dark[i], light[i]), 0.0) << empty[i]->objectName().toStdString();
}

// The colour popup's white body holds its list of colours' names in black letters on white, as on a
// light desktop, not on the desktop's dark ground.
TEST_F(DarkDesktop, TheColourPopupsNamesReadOnItsWhiteBody)
{
    start();
    // One picture listed in the Images panel of the Channel.
    const KELId channel = space()->currentChannelInt();
    KELI* identity = space()->channelForIdentityInt(channel);
    KELICurseur* now = space()->nowCurseur();
    ZEVItemClass* items = space()->itemClassForCurseur(now);
    ASSERT_TRUE(identity && items);
    const QString path = home + QStringLiteral("/sea.png");
    QImage png(160, 100, QImage::Format_RGB32);
    png.fill(QColor(30, 90, 200));
    ASSERT_TRUE(png.save(path));
    KELI* picture = items->creerItemWithChannelInt(channel, "sea.png", "file", "png", 0);
    ASSERT_NE(picture, nullptr);
    picture->setChannelInt(channel);
    ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), picture));
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, picture, space()->defaultColorItem(), KELDateToujours,
                                       KELDateOuverte, now);
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, identity, picture, now->now() - kJour, KELDateOuverte,
                                       now);
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuInspectors, KELENTITY_BACK_VIEWER);
    advance(1.0);
    auto* images = dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
    ASSERT_NE(images, nullptr);
    ZEVBackTableView* table = images->backTableView();
    ASSERT_TRUE(table && table->isVisible());
    ASSERT_EQ(table->numberOfRows(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->swatchRectForRow(0).center().toPoint());
    pump();
    ZEVBackPopupController& popup = ZEVBackPopupController::shared();
    ASSERT_TRUE(popup.siVisible()) << "the swatch opened the popup";
    advance(0.5);
    QListWidget* list = popup.window()->list();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Home);
    pump();
    // A row not chosen, its name beside its swatch.
    const QRect row = list->visualItemRect(list->item(3));
    ASSERT_FALSE(row.isEmpty());
    const QRectF name = ZEVBackCellGeometry::colorTitleFrame(QRectF(row).adjusted(3, 3, -3, -3),
                                                             QFontMetricsF(list->font()).height());
    const QImage shot = list->viewport()->grab(name.toAlignedRect())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(darkDesktopLetterContrast(shot), 110)
        << "the name is lost on a ground of grey " << qGray(shot.pixel(shot.width() - 1, shot.height() / 2));
    QTest::keyClick(list, Qt::Key_Escape);
    pump();
}

// How far a colour is from black for the eye, as the contrast of two colours is reckoned.
double darkDesktopLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Words on a ground: the contrast ratio (1 to 21) of the letters' strongest pixel to the ground,
// the picture's usual pixel. Three and more reads; a dark red on a dark grey is about one and a half.
double wordsContrastRatio(const QImage& shot)
{
    std::vector<double> lum;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            lum.push_back(darkDesktopLuminance(shot.pixel(x, y)));
    if (lum.empty())
        return 1.0;
    std::sort(lum.begin(), lum.end());
    const double ground = lum[lum.size() / 2];
    double best = 1.0;
    for (double l : {lum.front(), lum.back()})
        best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
    return best;
}

// The retrieve dialog's warning is red on the dialog's own ground, the desktop's: a red that reads
// there, dark or light, and again once the desktop's colours turn light while it shows.
TEST_F(DarkDesktop, TheRetrieveDialogsWarningReadsOnItsGroundAsTheDesktopTurnsLight)
{
    start();
    alerts.clear();
    ZEVItemView* v = lostFileIcon();
    ASSERT_NE(v, nullptr);

    bool ran = false;
    QString said;
    double onDark = 0, onLight = 0;
    QColor darkGround, lightGround;
    whenModalPanelRuns<ZEVRetrieveItemPanel>(window(), [&](ZEVRetrieveItemPanel* panel) {
        ran = true;
        QLineEdit* path = panel->newPathTextField();
        QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(path, home + QStringLiteral("/nowhere.txt"));
        QTest::mouseClick(panel->selectButton(), Qt::LeftButton);
        QLabel* warning = panel->messageTextField();
        said = warning->isVisible() ? warning->text() : QString();
        const auto shot = [warning] { return warning->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        darkGround = warning->palette().color(QPalette::Window);
        onDark = wordsContrastRatio(shot());
        // The desktop's colours turn light: a light theme's own, as the toolkit's style has them.
        // Qt tells the widgets from its running loop only, which the tests turn by hand: told here
        // as it tells them.
        const std::unique_ptr<QStyle> lightStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(lightStyle->standardPalette());
        QEvent changed(QEvent::ApplicationPaletteChange);
        for (QWidget* w : QApplication::allWidgets())
            QCoreApplication::sendEvent(w, &changed);
        lightGround = warning->palette().color(QPalette::Window);
        onLight = wordsContrastRatio(shot());
        panel->reject();
    });
    doubleClickPicture(v);
    ASSERT_TRUE(ran) << "no retrieve dialog for the missing file";
    ASSERT_EQ(said, QStringLiteral("The path specified is incorrect"));
    ASSERT_LT(darkGround.lightness(), 80) << "the dialog's ground is the dark desktop's";
    ASSERT_GT(lightGround.lightness(), 180) << "the desktop turned light under the dialog";
    EXPECT_GE(onDark, 3.0) << "the warning is lost on the dark ground";
    EXPECT_GE(onLight, 3.0) << "the warning kept a red for the dark ground on the light one";
}

} // namespace
} // namespace e2e
