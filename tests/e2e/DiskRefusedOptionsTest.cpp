// Object options toggled while the disk is full: the user is told once, the Object's row keeps its
// bits, and the icon, the Object's menu and the Object menu of the bar show the stored bits at once,
// not at the next start. Once the disk has room again the same toggle is stored. A move whose
// record cannot be written leaves the bits that say where the file lies as they were.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "app/menu/KELMainMenu.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELLien.h"
#include "inspectors/ZEVFrontClass.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

class DiskRefusedOptions : public E2E {
protected:
    ZEVItemView* placeOne(const QString& name)
    {
        addHomeFiles({name});
        alerts.clear(); // the first run's welcome
        return viewTitled(name);
    }
    // The Object's option bits as its row holds them.
    std::uint64_t storedBits(const KELI* item) const
    {
        const Rows r = sql(database(), "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + item->idTxt());
        EXPECT_EQ(r.size(), 1u);
        return r.size() == 1 ? std::stoull(r.at(0, 0)) : ~std::uint64_t(0);
    }
    // The Object's own menu, opened with a right click on its picture; nullptr when none showed.
    QMenu* objectMenuOn(ZEVItemView* v)
    {
        const QPoint p = onScreen(v->itemImageView()->sceneBoundingRect());
        QTest::mouseMove(canvas(), p);
        QTest::mouseClick(canvas(), Qt::RightButton, {}, p);
        return shownPopupMenu();
    }
    ZEVItemMenu* itemMenu() { return space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu(); }
    // An item of a submenu of the Object's menu, the submenu opened by resting on it; the item
    // when chosen, nullptr when it could not be.
    QAction* chooseIn(QMenu* popup, ZEVItemMenuSlot submenu, ZEVItemMenuSlot slot)
    {
        QAction* holder = itemMenu()->action(submenu);
        if (!popup || !holder || !holder->menu())
            return nullptr;
        QTest::mouseMove(popup, popup->actionGeometry(holder).center());
        popup->setActiveAction(holder);
        pump();
        QMenu* sub = holder->menu();
        QAction* a = itemMenu()->action(slot);
        if (!sub->isVisible() || !a || !sub->actions().contains(a) || !a->isEnabled())
            return nullptr;
        chooseInMenu(sub, a);
        return a;
    }
    // The item of the bar's Object menu that reads `title`, the menu left open.
    QAction* barObjectItem(const QString& title)
    {
        QMenu* m = openMenu(KELMainMenu::kMenuObject);
        if (!m)
            return nullptr;
        for (QAction* a : m->actions())
            if (QString(a->text()).remove('&') == title)
                return a;
        return nullptr;
    }
    void toldOnce()
    {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
        alerts.clear();
    }
};

TEST_F(DiskRefusedOptions, AlwaysShowTitleFromTheObjectsMenuGoesBackWhenRefusedAndIsStoredOnceThereIsRoom)
{
    start();
    ZEVItemView* v = placeOne(QStringLiteral("a.txt"));
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    const std::uint64_t before = storedBits(item);
    ASSERT_FALSE(before & ZEVOPTION_SHOW_TITLE);
    {
        FullLinkBase full("NEW.ZEVLET_ID = " + item->idTxt());
        ASSERT_NE(chooseIn(objectMenuOn(v), ZEVItemMenuSlot::Options, ZEVItemMenuSlot::ShowTitle), nullptr);
        advance(1.0);
    }
    toldOnce();
    EXPECT_EQ(storedBits(item), before);
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_SHOW_TITLE)) << "memory kept the refused bit";
    EXPECT_FALSE(v->drawInputs().showTitle) << "the icon still shows its title";
    EXPECT_FALSE(v->drawInputs().optionShowTitle);
    QMenu* popup = objectMenuOn(v);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(itemMenu()->action(ZEVItemMenuSlot::ShowTitle)->isChecked())
        << "the menu checks an option the store refused";
    ASSERT_NE(chooseIn(popup, ZEVItemMenuSlot::Options, ZEVItemMenuSlot::ShowTitle), nullptr);
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(storedBits(item), before | ZEVOPTION_SHOW_TITLE);
    EXPECT_TRUE(siItemOption(item, ZEVOPTION_SHOW_TITLE));
    EXPECT_TRUE(v->drawInputs().showTitle);
}

// Open on Click for every Object on the desk, from the bar's Object menu: a refusal of one Object's
// row leaves the other's stored, each showing what its row holds, and the bar's item mixed.
TEST_F(DiskRefusedOptions, OpenOnClickFromTheBarKeepsEachObjectAsItsRowAfterARefusal)
{
    start();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    alerts.clear();
    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ZEVItemView* b = viewTitled(QStringLiteral("b.txt"));
    ASSERT_TRUE(a && b);
    const std::uint64_t aBefore = storedBits(a->item());
    const std::uint64_t bBefore = storedBits(b->item());
    const bool was = (aBefore & ZEVOPTION_OPEN_ON_CLICK) != 0;
    ASSERT_EQ(was, (bBefore & ZEVOPTION_OPEN_ON_CLICK) != 0);
    const QString title = QStringLiteral("Open on Click");
    {
        FullLinkBase full("NEW.ZEVLET_ID = " + a->item()->idTxt());
        QAction* item = barObjectItem(title);
        ASSERT_NE(item, nullptr);
        chooseInMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()), item);
        advance(1.0);
    }
    toldOnce();
    EXPECT_EQ(storedBits(a->item()), aBefore);
    EXPECT_EQ(storedBits(b->item()), bBefore ^ ZEVOPTION_OPEN_ON_CLICK);
    EXPECT_EQ(siItemOption(a->item(), ZEVOPTION_OPEN_ON_CLICK), was) << "memory kept the refused bit";
    EXPECT_EQ(siItemOption(b->item(), ZEVOPTION_OPEN_ON_CLICK), !was);
    QAction* again = barObjectItem(title);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->property("state").toInt(), -1) << "the bar's item is not mixed as the rows are";
    QApplication::activePopupWidget()->close();
    pump();

    // With room again, the same item makes both alike, and stores it.
    chooseInMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()), barObjectItem(title));
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(storedBits(a->item()) & ZEVOPTION_OPEN_ON_CLICK, storedBits(b->item()) & ZEVOPTION_OPEN_ON_CLICK);
}

// Move to… the program's own folder (whose files the store takes) from the Object's menu while
// the Object's record cannot be rewritten: the file is taken back, and the Object keeps its bits:
// not held by the store, and a GIF the user set to animate still animates.
TEST_F(DiskRefusedOptions, AMoveWhoseRecordCannotBeWrittenLeavesTheObjectsBitsAsTheyWere)
{
    start();
    const QString source = home + "/loop.gif";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("474946383961010001008000000000ffffff21f90401000000002c00000000010001000002024401003b"));
    }
    addFiles({source}, 1.0);
    alerts.clear();
    ZEVItemView* v = viewTitled(QStringLiteral("loop.gif"));
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    ASSERT_TRUE(advanceUntil([&] { return siItemOption(item, ZEVOPTION_GIF); }, 0.1, 5.0)) << "not seen as a GIF";
    ASSERT_NE(chooseIn(objectMenuOn(v), ZEVItemMenuSlot::Options, ZEVItemMenuSlot::Animate), nullptr);
    advance(1.0);
    ASSERT_TRUE(storedBits(item) & ZEVOPTION_ANIMATE);
    ASSERT_EQ(ZEVItemData::Current().recordedFilePathForItem(item), source);
    const std::uint64_t before = storedBits(item);
    const QString folder = home + "/Tallomer";
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest&) { return folder; });
    {
        tallomer::test::ReadOnlyFolder records(
            QFileInfo(ZEVItemData::Current().recordPath(item->idInt(), QStringLiteral("file"))).absolutePath());
        ASSERT_TRUE(records.ok());
        ASSERT_NE(chooseIn(objectMenuOn(v), ZEVItemMenuSlot::HandleObjects, ZEVItemMenuSlot::MoveTo), nullptr);
        ZEVFrontClass::shared()->waitForTransfers();
        pump();
        advance(1.0);
    }
    EXPECT_FALSE(alerts.empty()) << "the refused record was not told";
    EXPECT_TRUE(QFile::exists(source)) << "the file was not taken back";
    EXPECT_EQ(ZEVItemData::Current().recordedFilePathForItem(item), source);
    const ZEVItemOption inTheStore = ZEVOPTION_HOLD_BY_ZEV | ZEVOPTION_HOLD_BY_ZEV_FOLDER;
    EXPECT_FALSE(siItemOption(item, inTheStore)) << "the Object says the store holds its file";
    EXPECT_TRUE(siItemOption(item, ZEVOPTION_ANIMATE)) << "the GIF no longer animates";
    EXPECT_EQ(storedBits(item) & ~ZEVOPTION_ERROR, before) << "only the error mark may come";
}

} // namespace
} // namespace e2e
