// The words a person reads on the inspector panels' own bars: each panel's Entity button names
// what the panel lists, as its count and its menus do, never the name its settings keys bear.

#include "tests/e2e/E2EFixture.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "space/ZEVConstants.h"
#include "widgets/ZEVButton.h"

#include <QFontMetrics>
#include <QLabel>

namespace e2e {
namespace {

class PanelEntityTitles : public E2EWithSound<RecordingSound> {
protected:
    ZEVInspectViewer* viewer(const char* className) const
    {
        return dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(className));
    }
    // The panel of `kind`, opened from the Inspectors menu and shown; null after a failure.
    ZEVInspectView* shownFromMenu(long kind, const char* className)
    {
        openInspectorFromMenu(kind);
        ZEVInspectViewer* v = viewer(className);
        ZEVInspectView* p = v ? v->inspectViewIfBuilt() : nullptr;
        EXPECT_TRUE(p && p->isVisible()) << className;
        return p && p->isVisible() ? p : nullptr;
    }
};

TEST_F(PanelEntityTitles, EachPanelsEntityButtonNamesWhatItListsWholeAndTheImagesPanelKeepsItsKeys)
{
    start();
    addHomeFiles({QStringLiteral("note.txt")});

    struct Panel {
        long kind;
        const char* className;
        const char* title;
        const char* noun; // as the count beside the button reads it
    };
    const Panel panels[] = {
        {kIcons, "ZEVIconViewer", "Icon", "Object"},  {kLinks, "ZEVLinkViewer", "Link", "Link"},
        {kFiles, "ZEVFileViewer", "File", "File"},    {kContacts, "ZEVPersonViewer", "Contact", "Contact"},
        {kImages, "ZEVBackViewer", "Image", "Image"},
    };
    for (const Panel& panel : panels) {
        ZEVInspectView* p = shownFromMenu(panel.kind, panel.className);
        ASSERT_NE(p, nullptr) << panel.className;
        ZEVButton* entity = p->btnEntity();
        ASSERT_NE(entity, nullptr) << panel.className;
        EXPECT_EQ(entity->text(), QString::fromLatin1(panel.title)) << panel.className;
        EXPECT_TRUE(p->inspectField()->text().contains(QString::fromLatin1(panel.noun)))
            << panel.className << ' ' << p->inspectField()->text().toStdString();
        EXPECT_LE(QFontMetrics(entity->font()).horizontalAdvance(entity->text()) + 4, entity->width())
            << panel.className << ": the word is cut";
        EXPECT_FALSE(entity->geometry().intersects(p->inspectField()->geometry()))
            << panel.className << ": the word lies over the count";
    }

    // The Channels panel, from its button in the ruler bar's row, names Channels the same way.
    openInspectorFromMenu(long(KELENTITY_CHANNEL_VIEWER));
    auto* channels = dynamic_cast<ZEVChannelViewer*>(viewer("ZEVChannelViewer"));
    ASSERT_TRUE(channels && channels->channelView() && channels->channelView()->isVisible());
    EXPECT_EQ(channels->channelView()->btnEntity()->text(), QStringLiteral("Channel"));

    // What the person reads is not what the settings hold: the Images panel's place is still kept
    // under the keys it always had.
    ZEVInspectView* images = viewer("ZEVBackViewer")->inspectViewIfBuilt();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->keyX(), QStringLiteral("ZEVInspectBackX"));
    EXPECT_EQ(viewer("ZEVPersonViewer")->inspectViewIfBuilt()->keyW(), QStringLiteral("ZEVInspectPersonW"));
}

} // namespace
} // namespace e2e
