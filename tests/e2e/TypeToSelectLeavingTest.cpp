// A search typed into an inspector panel's type-select field and left by Tab instead of Return:
// the text is searched as Return would, the field goes, and Tab does not walk the desk's
// selection behind the field. Escape drops the text unsearched. A letter typed whole finds the name
// written as a letter and an accent.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <vector>

namespace e2e {
namespace {

class TypeToSelectLeaving : public E2E {
protected:
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2E::TearDown();
    }
    ZEVInspectView* iconsPanel() const
    {
        auto* v = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        return v ? v->inspectViewIfBuilt() : nullptr;
    }
    // The panel's Find menu's Type to Select, chosen with the mouse; the field that then has the
    // keyboard.
    QLineEdit* typeToSelect()
    {
        ZEVInspectView* p = iconsPanel();
        if (!p)
            return nullptr;
        click(p->btnFind());
        QMenu* m = shownPopupMenu();
        if (!m)
            return nullptr;
        const QList<QAction*> all = m->actions();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [](QAction* a) { return a->text() == QStringLiteral("Type to Select"); });
        if (it == all.end())
            return nullptr;
        chooseInMenu(m, *it);
        QLineEdit* field = p->inspectTableView()->typeSelect()->field();
        if (!pumpUntil([&] { return field && field->isVisible() && QApplication::focusWidget() == field; }))
            return nullptr;
        return field;
    }
    // Type to Select with `typed` put into its field (the keyboard's composed letters), then Return.
    bool search(const QString& typed)
    {
        QLineEdit* field = typeToSelect();
        if (!field)
            return false;
        field->insert(typed);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
        return true;
    }
    std::vector<KELI*> selectedIcons() const
    {
        std::vector<KELI*> v = space()->selections().selectedIconItems();
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(TypeToSelectLeaving, TabSearchesTheTextTypedWithoutWalkingTheDeskAndEscapeDropsIt)
{
    start();
    addHomeFiles({"alpha.txt", "beta.txt", "gamma.txt"});
    const std::vector<KELI*> items = itemsTitled({"alpha.txt", "beta.txt", "gamma.txt"});
    ASSERT_EQ(items.size(), 3u);
    space()->selections().deselectAllIcons();
    chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
    advance(1.0);
    ASSERT_NE(iconsPanel(), nullptr);
    ZEVTypeSelect* select = iconsPanel()->inspectTableView()->typeSelect();

    // "gam" and Tab: gamma.txt is selected as with Return, the field goes, and the walk of the
    // desk's selection that Tab makes on the desk does not run.
    QLineEdit* field = typeToSelect();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "gam");
    key(Qt::Key_Tab);
    pump();
    EXPECT_EQ(selectedIcons(), std::vector<KELI*>{items[2]}) << "the text typed was not searched";
    EXPECT_FALSE(select->siSearching());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(select->recents().value(0), QStringLiteral("gam"));

    // "bet" and Shift+Tab: the same the other way.
    field = typeToSelect();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "bet");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    pump();
    EXPECT_EQ(selectedIcons(), std::vector<KELI*>{items[1]});
    EXPECT_FALSE(select->siSearching());

    // "alp" and Escape: nothing is searched, the selection stays.
    field = typeToSelect();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "alp");
    key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !select->siSearching(); }));
    EXPECT_EQ(selectedIcons(), std::vector<KELI*>{items[1]});
    EXPECT_FALSE(select->recents().contains(QStringLiteral("alp")));
}

// A name written by a system that spells an accented letter as a letter and an accent is found
// by the same letter typed whole.
TEST_F(TypeToSelectLeaving, ALetterTypedWithItsAccentFindsTheNameWrittenAsLetterAndAccent)
{
    start();
    const QString decomposed = QStringLiteral("Cafe\u0301 cre\u0300me.txt");
    addHomeFiles({decomposed, QStringLiteral("Cafeteria.txt"), QStringLiteral("\u65e5\u672c\u8a9e.txt")});
    const std::vector<KELI*> cafe = itemsTitled({decomposed});
    const std::vector<KELI*> other = itemsTitled({QStringLiteral("Cafeteria.txt")});
    const std::vector<KELI*> japanese = itemsTitled({QStringLiteral("\u65e5\u672c\u8a9e.txt")});
    ASSERT_EQ(cafe.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    ASSERT_EQ(japanese.size(), 1u);
    space()->selections().deselectAllIcons();
    chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
    advance(1.0);
    ASSERT_NE(iconsPanel(), nullptr);

    ASSERT_TRUE(search(QStringLiteral("CAF\u00c9")));
    EXPECT_EQ(selectedIcons(), cafe) << "the name written as letter and accent was not found";
    ASSERT_TRUE(search(QStringLiteral("\u672c\u8a9e")));
    EXPECT_EQ(selectedIcons(), japanese);
}

} // namespace
} // namespace e2e
