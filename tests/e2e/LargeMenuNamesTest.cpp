// A name of thousands of characters pasted as a picture's title, then that picture made the
// background of two Spaces: every menu that lists the Spaces by their picture's title stays
// narrower than the screen, the title cut with an ellipsis, while the store keeps it whole.

#include "tests/e2e/PastSpacesFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "objects/view/ZEVItemView.h"
#include "platform/MenuText.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <string>

namespace e2e {
namespace {

class LargeMenuNames : public PastSpacesE2E {
protected:
    ZEVItemView* viewOf(KELI* item) const { return dynamic_cast<ZEVItemView*>(nowDesk()->itemViewForItem(item)); }
    // `text` pasted as the title of the Object's icon, as a person does: a click on the icon, E,
    // Ctrl+V, Return.
    void pasteTitle(KELI* item, const QString& text)
    {
        ZEVItemView* v = viewOf(item);
        ASSERT_TRUE(v && !v->isHidden());
        QLineEdit* editor = openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        advance(1.0);
    }
    std::string storedTitle(KELI* item) const
    {
        const Rows r = sql(database(), "SELECT w.WORD FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                       "WHERE n.RELATION = " + std::to_string(KELRELATION_ITEM_TITLE) +
                                           " AND n.PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                           " ORDER BY n.DATE_IN DESC LIMIT 1");
        return r.size() == 1u ? r.at(0, 0) : std::string();
    }
};

TEST_F(LargeMenuNames, ASpaceWhosePictureHasAPageLongTitleIsListedCutAndTheMenusFitTheScreen)
{
    startWithTheBar();
    QString page;
    while (page.size() < 4000)
        page += QStringLiteral("A very long title pasted whole from a page of notes. ");
    KELI* sea = background(QStringLiteral("sea.png"), Qt::blue);
    ASSERT_NE(sea, nullptr);
    ASSERT_NO_FATAL_FAILURE(pasteTitle(sea, page));
    ASSERT_EQ(storedTitle(sea), page.toStdString()) << "the title was not stored whole";
    advance(60);
    KELI* field = background(QStringLiteral("field.png"), Qt::darkGreen);
    ASSERT_NE(field, nullptr);
    ASSERT_NO_FATAL_FAILURE(pasteTitle(field, page));
    advance(60);

    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    const QString cut = shortMenuName(page);
    ASSERT_LT(cut.size(), 100);
    QMenu* m = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(m, nullptr);
    QAction* now = menuItemTagged(m, 2000009);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("Now  --  ") + cut);
    // A listed Space of those pictures names it cut as well.
    for (QAction* a : m->actions())
        if (a->property("ZEVSpacesMenuAction").isValid() && a->text().contains(page.left(20))) {
            EXPECT_TRUE(a->text().endsWith(QStringLiteral("  ") + cut)) << a->text().left(200).toStdString();
        }
    const int wide = m->sizeHint().width();
    m->close();
    pump();
    EXPECT_LE(wide, screen);
}

// A Channel named with a whole page: the menu of its row in the Channels panel names it cut.
TEST_F(LargeMenuNames, TheChannelsPanelsRowMenuOfAPageLongChannelNameFitsTheScreen)
{
    startWithTheBar();
    QString page;
    while (page.size() < 4000)
        page += QStringLiteral("A Channel named with every word of a long page. ");
    KELI* trip = space()->newIdentityNamed(page.toStdString());
    ASSERT_NE(trip, nullptr);
    space()->updateChannelWithIdentityInt(trip->idInt());
    advance(1.0);
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ZEVButton* opener = bar ? bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER) : nullptr;
    ASSERT_NE(opener, nullptr);
    click(opener);
    advance(1.0);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_TRUE(channels && channels->siShowInspectView());
    ZEVChannelTableView* table = channels->channelTableView();
    ASSERT_NE(table, nullptr);
    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    const QString cut = shortMenuName(page);
    int named = 0;
    for (int row = 0; row < table->tableModel()->rowCount(); ++row) {
        table->scrollTo(table->tableModel()->index(row, 0));
        pump();
        QTest::mousePress(table->viewport(), Qt::RightButton, {}, QPoint(40, table->rowViewportPosition(row) + 15));
        pump();
        QMenu* menu = table->channelRowMenu();
        ASSERT_TRUE(menu && menu->isVisible()) << "no menu for row " << row;
        const QString first = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        if (first.contains(cut)) {
            ++named;
            EXPECT_LE(menu->sizeHint().width(), screen);
        }
        EXPECT_LT(first.size(), 200) << first.left(200).toStdString();
        menu->close();
        pump();
    }
    EXPECT_EQ(named, 1) << "the long-named Channel's row menu names it";
}

} // namespace
} // namespace e2e
