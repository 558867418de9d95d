// Move and Copy with nothing to take: the Files panel's Object ▸ Handle items read bare and stay
// off, and the commands those items send, reaching the panel anyway (a key, a menu shown before the
// selection emptied), ask for no folder for "0 Objects": they beep and leave every file alone.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/files/ZEVFileViewer.h"
#include "platform/sound/Sound.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QFileInfo>
#include <QMenu>

namespace e2e {
namespace {

class NothingToMove : public E2EWithSound<RecordingSound> {
protected:
    void SetUp() override
    {
        E2EWithSound::SetUp();
        ZEVFrontClass::setFolderPanel([this](const QString& title, const QString&, const QString&, const QString&) {
            asked << title;
            return QString();
        });
    }
    void TearDown() override
    {
        ZEVFrontClass::setFolderPanel(nullptr);
        E2EWithSound::TearDown();
    }
    ZEVFileViewer* files() const { return dynamic_cast<ZEVFileViewer*>(space()->viewerForEntityClassName("ZEVFileViewer")); }

    QStringList asked;
};

TEST_F(NothingToMove, WithNoFileSelectedMoveAndCopyAreOffAndTheirCommandsAskForNoFolder)
{
    startWithTheBar();
    const QStringList paths = addHomeFiles({QStringLiteral("kept.txt")}, 1.5);
    ASSERT_EQ(paths.size(), 1);
    space()->selections().deselectAllIcons();
    advance(1.0);
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(bar, nullptr);
    click(bar->buttonForEntityInt(kFiles));
    advance(1.0);
    ASSERT_TRUE(files() && files()->siShowInspectView());

    // What a person sees: Object ▸ Handle with the bare titles, off.
    QMenu* handle = openHandleSubmenu();
    ASSERT_NE(handle, nullptr);
    for (const auto& [tag, title] : {std::pair{21L, QStringLiteral("Move to\u2026")}, std::pair{23L, QStringLiteral("Copy to\u2026")}}) {
        QAction* a = menuItemTagged(handle, tag);
        ASSERT_NE(a, nullptr) << tag;
        EXPECT_EQ(a->text(), title);
        EXPECT_FALSE(a->isEnabled()) << title.toStdString();
    }
    for (QWidget* w = handle; w; w = qobject_cast<QMenu*>(w->parentWidget()))
        w->close();
    pump();

    // The commands those items send, from the Files panel with nothing in it selected.
    ZEVFrontViewerServices* front = space()->frontViewer();
    ASSERT_NE(front, nullptr);
    const int before = sound.beeps;
    front->userMoveTo();
    pump();
    front->userCopyTo();
    pump();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(sound.beeps, before + 2) << "nothing done, nothing heard";
    EXPECT_TRUE(QFileInfo::exists(paths.front()));
}

} // namespace
} // namespace e2e
