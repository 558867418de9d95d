// Release, Forget and Retain of several Objects from the Edit menu and the Space window's keys,
// met by a full disk: the store keeps every icon's spans as they were, the user is told once, and
// the Now desk shows what the store holds.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "desk/model/ZEVDeskClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "objects/view/ZEVItemView.h"

#include <QTest>

namespace e2e {
namespace {

constexpr KELId kDeskActsIconRelation = 1000152;

class DeskActsOnAFullDisk : public E2E {
protected:
    std::vector<std::string> placeThree()
    {
        addHomeFiles({"a.txt", "b.txt", "c.txt"});
        std::vector<std::string> ids = placedObjectIdsOfType("file");
        alerts.clear(); // the first run's welcome
        return ids;
    }
    std::string iconRows() const
    {
        const Rows r = sql(database(), "SELECT ZEVLET_ID, PARENT_ZEVLET, CHILD_ZEVLET, DATE_IN, DATE_OUT FROM ZEVLETS "
                                       "WHERE RELATION = 1000152 ORDER BY ZEVLET_ID");
        std::string all;
        for (std::size_t i = 0; i < r.size(); ++i)
            for (std::size_t c = 0; c < 5; ++c)
                all += r.at(i, c) + (c == 4 ? "\n" : " ");
        return all;
    }
    void toldOnce()
    {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
        alerts.clear();
    }
};

TEST_F(DeskActsOnAFullDisk, ReleaseAndForgetOfThreeObjectsStoreAllOrNothing)
{
    start();
    const std::vector<std::string> ids = placeThree();
    ASSERT_EQ(ids.size(), 3u);
    advance(5.0);
    ASSERT_EQ(onNowDesk(ids), 3);
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    const std::string before = iconRows();
    for (long tag : {62L, 63L}) {
        {
            FullLinkBase full(kDeskActsIconRelation);
            chooseMenuItem(/*Edit*/ 3, tag);
            advance(1.0);
        }
        toldOnce();
        EXPECT_EQ(iconRows(), before) << "tag " << tag;
        EXPECT_EQ(onNowDesk(ids), 3) << "tag " << tag;
    }
    {
        FullLinkBase full(kDeskActsIconRelation);
        key(Qt::Key_Delete);
        advance(1.0);
    }
    toldOnce();
    EXPECT_EQ(iconRows(), before);
    EXPECT_EQ(onNowDesk(ids), 3);
}

TEST_F(DeskActsOnAFullDisk, ReleaseAndRetainInThePastActAtTheSearchMomentShown)
{
    start();
    const std::vector<std::string> ids = placeThree();
    ASSERT_EQ(ids.size(), 3u);
    advance(20.0);
    KELICurseur* search = space()->searchCurseur();
    ASSERT_TRUE(space()->rulerViewer()->userInitieDeplacementCurseur());
    search->decalerCurseur(-10);
    space()->rulerViewer()->userTermineDeplacementCurseur();
    space()->rulerViewer()->userChangeActifCurseur(search);
    advance(1.0);
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    {
        FullLinkBase full(kDeskActsIconRelation);
        chooseMenuItem(/*Edit*/ 3, /*Release Search*/ 2);
        advance(1.0);
    }
    toldOnce();
    const double shown = search->now();
    chooseMenuItem(/*Edit*/ 3, /*Release Search*/ 2);
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    for (const std::string& id : ids) {
        const Rows r = iconLinks(id);
        ASSERT_EQ(r.size(), 1u) << id;
        EXPECT_NEAR(std::stod(r.at(0, 1)), shown, 0.01) << id;
    }
    EXPECT_EQ(onNowDesk(ids), 0);

    // Retain Search a little later keeps each icon up to the moment then shown, not up to now.
    ASSERT_TRUE(space()->rulerViewer()->userInitieDeplacementCurseur());
    search->decalerCurseur(4);
    space()->rulerViewer()->userTermineDeplacementCurseur();
    advance(1.0);
    const double later = search->now();
    ASSERT_LT(later, space()->nowCurseur()->now());
    chooseMenuItem(/*Edit*/ 3, /*Retain Search*/ 5);
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    for (const std::string& id : ids) {
        const Rows r = iconLinks(id);
        ASSERT_EQ(r.size(), 1u) << id;
        EXPECT_NEAR(std::stod(r.at(0, 1)), later, 0.01) << id;
    }
    EXPECT_EQ(onNowDesk(ids), 0);
}

} // namespace
} // namespace e2e
