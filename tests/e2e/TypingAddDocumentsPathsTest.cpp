// Names typed into the Add Documents panel's name field, as a person types them: full paths from
// folders other than the one shown, each in double quotes, become one Object each; a name among
// them that names nothing is told and adds nothing, where the others alone used to be added.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/KELSpaceAdd.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "front/ZEVFrontPanels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

class TypingAddDocumentsE2E : public E2E {
protected:
    static ZEVFrontAddPanel* shownAddPanel()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<ZEVFrontAddPanel*>(w); p && p->isVisible())
                return p;
        return nullptr;
    }

    // Object ▸ Add Documents… on `folder`, `text` typed key by key into the name field, then Return.
    ZEVFrontAddPanel* typeIntoAddPanel(const QString& folder, const QString& text)
    {
        chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Add Documents\u2026"));
        pump();
        ZEVFrontAddPanel* panel = shownAddPanel();
        if (!panel) {
            ADD_FAILURE() << "the Add Documents panel never showed";
            return nullptr;
        }
        panel->setDirectory(folder);
        pump();
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) {
            ADD_FAILURE() << "the panel has no name field";
            return nullptr;
        }
        // The keys reach the field as a person's do: the panel active, the field focused.
        panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
        field->setFocus(Qt::OtherFocusReason);
        // Typed key by key where the test's keys can (Latin letters), else pasted whole.
        const bool latin = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (latin)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
        pump();
        QTest::keyClick(field, Qt::Key_Return);
        advance(0.2);
        return panel;
    }

    std::vector<std::string> fileTitles() const
    {
        std::vector<std::string> out;
        const Rows rows = placedObjectsOfType("file");
        for (std::size_t r = 0; r < rows.size(); ++r)
            out.push_back(rows.at(r, 1));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(TypingAddDocumentsE2E, FullPathsTypedInQuotesFromThreeFoldersAddOneObjectEach)
{
    start();
    const QString x = writeFile(home + "/a/x.txt", "x");
    const QString y = writeFile(home + "/b/y.txt", "y");
    const QString z = writeFile(home + "/c/z.txt", "z");
    alerts.clear();
    // The folder shown holds the first of them; the others are in folders it does not show.
    typeIntoAddPanel(home + "/a", QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(x, y, z));
    EXPECT_EQ(shownAddPanel(), nullptr) << "the panel stayed up";
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    ZEVCollectViewer& grid = collectViewerOf(*space());
    ASSERT_TRUE(grid.siShown()) << "nothing was offered to place";
    EXPECT_GE(grid.grid()->columns() * grid.grid()->rows(), 3u);
    QTest::keyClick(grid.scrollView(), Qt::Key_Return);
    advance(0.2);
    EXPECT_EQ(fileTitles(), (std::vector<std::string>{"x.txt", "y.txt", "z.txt"}));
}

TEST_F(TypingAddDocumentsE2E, AFullPathTypedAmongOthersThatNamesNothingIsToldAndNothingIsAdded)
{
    start();
    const QString x = writeFile(home + "/a/x.txt", "x");
    const QString y = writeFile(home + "/b/y.txt", "y");
    alerts.clear();
    ZEVFrontAddPanel* panel =
        typeIntoAddPanel(home + "/a", QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(x, home + "/c/gone.txt", y));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.toStdString(), "\"gone.txt\" cannot be found.");
    // The panel stays up with the names as typed, for mending.
    ASSERT_EQ(shownAddPanel(), panel);
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(x, home + "/c/gone.txt", y));
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(0.2);
    EXPECT_EQ(shownAddPanel(), nullptr);
    EXPECT_FALSE(collectViewerOf(*space()).siShown());
    EXPECT_TRUE(fileTitles().empty());
}

// A name typed, then a folder clicked in the list: the stock panel leaves the name field as typed,
// and the click is what is added.
TEST_F(TypingAddDocumentsE2E, AFolderClickedInTheListAfterTypingIsWhatIsAdded)
{
    start();
    writeFile(home + "/a/x.txt", "x");
    writeFile(home + "/a/sub/w.txt", "w");
    ZEVFrontAddPanel* panel = nullptr;
    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Add Documents\u2026"));
    pump();
    panel = shownAddPanel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(home + "/a");
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, QStringLiteral("x.txt"));
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* v : panel->findChildren<QAbstractItemView*>())
        if (v->isVisible() && (v->objectName() == QStringLiteral("listView") || v->objectName() == QStringLiteral("treeView")))
            list = v;
    ASSERT_NE(list, nullptr);
    QModelIndex sub;
    for (int r = 0; r < 200 && !sub.isValid(); ++r) {
        pump();
        const QModelIndex root = list->rootIndex();
        for (int i = 0; i < list->model()->rowCount(root); ++i)
            if (list->model()->index(i, 0, root).data().toString() == QStringLiteral("sub"))
                sub = list->model()->index(i, 0, root);
    }
    ASSERT_TRUE(sub.isValid()) << "the list never showed the folder";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sub).center());
    pump();
    ASSERT_EQ(field->text(), QStringLiteral("x.txt")) << "the name field no longer holds what was typed";
    // Return in the list would open the folder: OK takes it.
    auto* box = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(QDialogButtonBox::Open), nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Open), Qt::LeftButton);
    advance(0.2);
    EXPECT_EQ(shownAddPanel(), nullptr);
    ZEVCollectViewer& grid = collectViewerOf(*space());
    ASSERT_TRUE(grid.siShown());
    EXPECT_EQ(grid.grid()->columns() * grid.grid()->rows(), 1u);
    QTest::keyClick(grid.scrollView(), Qt::Key_Return);
    advance(0.2);
    const std::vector<std::string> titles = fileTitles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), std::string("x.txt")), 0) << "the stale name was added";
}

} // namespace
} // namespace e2e
