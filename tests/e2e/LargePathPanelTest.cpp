// A file kept deep in folders whose names are each near the longest a name may be: its path runs to
// thousands of characters. Copy to… names where the file lies; the panel that asks for the folder
// must still fit the screen, its buttons within reach, and say which file it is about.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/data/ZEVItemData.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace e2e {
namespace {

class LargePathPanel : public E2E {};

TEST_F(LargePathPanel, CopyToForAFileDeepInLongFoldersAsksInAPanelThatFitsTheScreen)
{
    start();
    QString folder = home + "/deep";
    for (int i = 0; i < 14; ++i)
        folder += QStringLiteral("/d%1").arg(i, 2, 10, QLatin1Char('0')) + QString(240, QLatin1Char('x'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = writeFile(folder + "/note.txt", "deep");
    ASSERT_GT(file.size(), 3400);
    addFiles({file}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("note.txt"));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(ZEVItemData::Current().fileUrlForItem(v->item()), file) << "the Object keeps the file where it is";
    space()->selections().selectIconForItemSet({v->item()}, nullptr);
    pump();

    // The panel is modal: it is looked at, then cancelled, from within its own loop.
    bool seen = false;
    QSize shown;
    QSize least;
    QString said;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (seen || !panel || !panel->isVisible())
            return;
        seen = true;
        shown = panel->size();
        least = panel->minimumSizeHint();
        if (auto* label = panel->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            said = label->text().remove(QChar(0x200B));
        panel->reject();
    });
    watch.start();
    // Object ▸ Handle ▸ Copy 1 Object to…, the submenu opened by resting on it.
    QMenu* handle = openHandleSubmenu();
    ASSERT_NE(handle, nullptr);
    QAction* copyTo = menuItemTagged(handle, 23);
    ASSERT_NE(copyTo, nullptr);
    EXPECT_EQ(copyTo->text(), QStringLiteral("Copy 1 Object to\u2026"));
    chooseInMenu(handle, copyTo);
    ASSERT_TRUE(pumpUntil([&] { return seen; })) << "no panel asked for the folder";
    watch.stop();
    pump();

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(shown.width(), screen.width());
    EXPECT_LE(least.width(), screen.width());
    EXPECT_LE(least.height(), screen.height());
    EXPECT_TRUE(said.startsWith(QStringLiteral("Select the destination Folder\nActual location : ")))
        << said.left(200).toStdString();
    EXPECT_TRUE(said.endsWith(QString(40, QLatin1Char('x')) + QStringLiteral("/note.txt"))) << "the file is named";
    // Cancelled: the file is where it was, and nothing was copied.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(v->item()), file);
}

} // namespace
} // namespace e2e
