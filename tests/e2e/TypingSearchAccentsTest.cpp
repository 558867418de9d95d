// A search typed into the Icons panel's Type to Select field finds an Object whose file was named
// on a system that writes an accented letter as a letter and an accent, as the keyboard never does.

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

class TypingSearchAccents : public E2E {
protected:
    void TearDown() override
    {
        // A popup still open when a test stops early, such as the Find menu, is closed before the
        // fixture's own teardown runs.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2E::TearDown();
    }
    ZEVInspectView* iconsPanel() const
    {
        auto* v = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        // Null when the space has no icon viewer or its panel has not been built yet.
        return v ? v->inspectViewIfBuilt() : nullptr;
    }
    // The panel's Find ▸ Type to Select, `typed` put into its field (the keyboard's composed
    // letters), then Return.
    bool searchIcons(const QString& typed)
    {
        ZEVInspectView* p = iconsPanel();
        // Each step that fails returns false, so the caller's ASSERT_TRUE stops the test there.
        if (!p)
            return false;
        click(p->btnFind());
        QMenu* m = shownPopupMenu();
        if (!m)
            return false;
        const QList<QAction*> all = m->actions();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [](QAction* a) { return a->text() == QStringLiteral("Type to Select"); });
        if (it == all.end())
            return false;
        chooseInMenu(m, *it);
        QLineEdit* field = p->inspectTableView()->typeSelect()->field();
        // The text is put in only once the field shows and holds the keyboard, so it cannot land
        // in another widget.
        if (!pumpUntil([&] { return field && field->isVisible() && QApplication::focusWidget() == field; }))
            return false;
        // Inserted whole as precomposed letters, the way composed keyboard input arrives, not key
        // by key.
        field->insert(typed);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
        return true;
    }
    std::vector<KELI*> selectedIcons() const
    {
        // Sorted so the comparison with the lists from itemsTitled does not depend on the order of
        // selection.
        std::vector<KELI*> v = space()->selections().selectedIconItems();
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(TypingSearchAccents, ALetterTypedWithItsAccentFindsTheNameWrittenAsLetterAndAccent)
{
    start();
    // Each accented letter is written as a plain letter followed by a combining accent.
    const QString decomposed = QStringLiteral("Cafe\u0301 cre\u0300me.txt");
    // "Cafeteria.txt" shares "Caf" but has no é, so it must not match "CAFÉ"; the Japanese name
    // tests a search with no Latin letters.
    addHomeFiles({decomposed, QStringLiteral("Cafeteria.txt"), QStringLiteral("\u65e5\u672c\u8a9e.txt")});
    const std::vector<KELI*> cafe = itemsTitled({decomposed});
    const std::vector<KELI*> other = itemsTitled({QStringLiteral("Cafeteria.txt")});
    const std::vector<KELI*> japanese = itemsTitled({QStringLiteral("\u65e5\u672c\u8a9e.txt")});
    ASSERT_EQ(cafe.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    ASSERT_EQ(japanese.size(), 1u);
    // Nothing selected beforehand, so the selection afterwards is the search's alone.
    space()->selections().deselectAllIcons();
    chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
    advance(1.0);
    ASSERT_NE(iconsPanel(), nullptr);

    // Uppercase with a single precomposed É, so the match has to ignore both case and how the
    // accent is written.
    ASSERT_TRUE(searchIcons(QStringLiteral("CAF\u00c9")));
    EXPECT_EQ(selectedIcons(), cafe) << "the name written as letter and accent was not found";
    // Two characters from inside the name: a match need not start at its first letter.
    ASSERT_TRUE(searchIcons(QStringLiteral("\u672c\u8a9e")));
    EXPECT_EQ(selectedIcons(), japanese);
}

} // namespace
} // namespace e2e
