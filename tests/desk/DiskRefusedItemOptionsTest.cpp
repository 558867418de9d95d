// Option writes the store refuses: memory takes back the user's choices the row holds, keeps what
// the run found (a GIF, a copy under way), and the views hear of it once per refused write.

#include "tests/desk/DeskFixture.h"

#include "engine/store/KELChercheurDe.h"

using namespace desktest;

namespace {

std::int64_t baseInTheRow(const std::string& db, KELI* o)
{
    return storetest::scalar(db, "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + std::to_string(o->idInt())).toInt64();
}

class DiskRefusedItemOptions : public DeskBase {
protected:
    void SetUp() override
    {
        DeskBase::SetUp();
        previous = ZEVItemOptionWrites::setRefused([this](KELI* item) { told.push_back(item); });
    }
    void TearDown() override
    {
        ZEVItemOptionWrites::setRefused(std::move(previous));
        DeskBase::TearDown();
    }
    ZEVItemOptionWrites::Refused previous;
    std::vector<KELI*> told;
};

} // namespace

TEST_F(DiskRefusedItemOptions, ARefusedWriteGivesBackTheStoredChoicesKeepsWhatTheRunFoundAndTheNextWriteWorks)
{
    KELI* o = newItem();
    setItemOptions(o, ZEVOPTION_SHOW_TITLE | ZEVOPTION_HOLD_BY_APP);
    sched.runUntilIdle();
    const auto stored = static_cast<std::int64_t>(ZEVOPTION_SHOW_TITLE | ZEVOPTION_HOLD_BY_APP);
    ASSERT_EQ(baseInTheRow(path, o), stored);
    {
        NoRoomForLinks full;
        clearItemOption(o, ZEVOPTION_SHOW_TITLE);
        addItemOption(o, ZEVOPTION_OPEN_ON_CLICK | ZEVOPTION_COPYING | ZEVOPTION_GIF);
        sched.runTurn();
        EXPECT_EQ(itemOptions(o), ZEVOPTION_SHOW_TITLE | ZEVOPTION_HOLD_BY_APP | ZEVOPTION_COPYING | ZEVOPTION_GIF)
            << "the refused choices stayed, or what the run found was lost";
        EXPECT_EQ(told, std::vector<KELI*>{o});
        // Nothing found again asks for the refused write once more.
        sched.runUntilIdle();
        EXPECT_EQ(ZEVItemOptionWrites::pendingCount(), 0u);
        EXPECT_EQ(told.size(), 1u);
    }
    EXPECT_EQ(baseInTheRow(path, o), stored);

    // The copy ends with room again: its mark goes, and what the user toggles now is stored.
    clearItemOption(o, ZEVOPTION_COPYING);
    addItemOption(o, ZEVOPTION_OPEN_ON_CLICK);
    sched.runUntilIdle();
    EXPECT_EQ(baseInTheRow(path, o), stored | static_cast<std::int64_t>(ZEVOPTION_OPEN_ON_CLICK | ZEVOPTION_GIF));
    EXPECT_EQ(itemOptions(o), ZEVOPTION_SHOW_TITLE | ZEVOPTION_HOLD_BY_APP | ZEVOPTION_OPEN_ON_CLICK | ZEVOPTION_GIF);
    EXPECT_EQ(told.size(), 1u) << "a stored write was told as refused";
}

TEST_F(DiskRefusedItemOptions, OnlyTheRefusedObjectIsToldAndTheQuitFlushTellsNoView)
{
    KELI* a = newItem(nullptr, "a");
    KELI* b = newItem(nullptr, "b");
    sched.runUntilIdle();
    addItemOption(a, ZEVOPTION_QL_ICON);
    addItemOption(b, ZEVOPTION_QL_ICON);
    {
        // b's row alone finds no room.
        ASSERT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery(
            "CREATE TEMP TRIGGER plein BEFORE INSERT ON ZEVLETS WHEN NEW.ZEVLET_ID = " + std::to_string(b->idInt()) +
            " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
        sched.runTurn();
        ASSERT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery("DROP TRIGGER temp.plein;"));
    }
    EXPECT_EQ(baseInTheRow(path, a), static_cast<std::int64_t>(ZEVOPTION_QL_ICON));
    EXPECT_EQ(baseInTheRow(path, b), 0);
    EXPECT_TRUE(siItemOption(a, ZEVOPTION_QL_ICON));
    EXPECT_FALSE(siItemOption(b, ZEVOPTION_QL_ICON));
    EXPECT_EQ(told, std::vector<KELI*>{b});

    // At the quit the views may be gone: memory follows the store, and no view is asked.
    told.clear();
    {
        NoRoomForLinks full;
        addItemOption(a, ZEVOPTION_SHOW_TITLE);
        ZEVItemOptionWrites::flushPending();
    }
    EXPECT_EQ(baseInTheRow(path, a), static_cast<std::int64_t>(ZEVOPTION_QL_ICON));
    EXPECT_EQ(itemOptions(a), ZEVOPTION_QL_ICON);
    EXPECT_TRUE(told.empty());
}
