// A quit with every Object of a full desk selected, just after the History menu was opened and
// left with Escape: the quit keeps every Object, and from the moment it closes the store until
// the program is gone nothing asks the store again.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"

#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

class QuitAfterHistoryMenu : public E2E {};

TEST_F(QuitAfterHistoryMenu, NothingAsksTheClosedStoreAndEveryObjectIsKept)
{
    start();
    alerts.clear(); // the first run's welcome
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("object %1.txt").arg(i, 2, 10, QLatin1Char('0'));
    const std::vector<KELI*> items = placeHomeFiles(names);
    ASSERT_EQ(items.size(), std::size_t(names.size()));

    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    QMenu* history = openMenu(KELMainMenu::kMenuHistory);
    ASSERT_NE(history, nullptr);
    QTest::keyClick(history, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([history] { return !history->isVisible(); }));
    advance(1.0);

    log.clear();
    stops.clear();
    quit();
    EXPECT_EQ(stops, std::vector<int>{0});
    EXPECT_EQ(log.count("no open database"), 0u) << "the store was asked after the quit closed it";
    EXPECT_EQ(placedObjectsOfType("file").size(), std::size_t(names.size()));
}

} // namespace
} // namespace e2e
