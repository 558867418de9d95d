// What a type-select in the Links and Files panels finds comes forward on a real Now desk in one
// restack, stacked exactly as if each Object had been brought to the front in turn: the others
// keep their order under them and the found follow in the order found, an Object found twice
// where it was first found.

#include "tests/inspectors/LinksFixture.h"

#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "inspectors/files/ZEVFileClass.h"
#include "inspectors/files/ZEVFileViewer.h"
#include "inspectors/links/ZEVLinkViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"

#include <algorithm>
#include <set>

namespace inspecttest {
namespace {

class TypeSelectStacking : public LinksFixture {
protected:
    void SetUp() override
    {
        host.withDesks = true;
        LinksFixture::SetUp();
        if (HasFatalFailure())
            return;
        desk = space->deskViewerForCurseur(space->nowCurseur());
        ASSERT_NE(desk, nullptr);
    }
    KELDate now() const { return space->nowCurseur()->now(); }
    // An Object of the current Channel whose icon lies on the Now desk since a day.
    ZEVItemView* surLeBureau(const std::string& titre)
    {
        KELI* o = objet(titre);
        desk->creerIconForItem(o, ZEVIconPosition{100, 100, 64, 0}, now() - 86400, KELDateOuverte, 1.0f);
        settle();
        auto* v = dynamic_cast<ZEVItemView*>(desk->itemViewForItem(o));
        EXPECT_NE(v, nullptr) << titre;
        return v;
    }
    // Eight Objects, "hit" in the titles of the odd ones, stacked in a shuffled order.
    void empiler()
    {
        for (int i = 0; i < 8; ++i)
            vues.push_back(surLeBureau((i % 2 ? "Hit " : "miss ") + std::to_string(i)));
        ASSERT_EQ(std::count(vues.begin(), vues.end(), nullptr), 0);
        for (int i : {5, 2, 7, 0, 3})
            vues[i]->orderToFront();
    }
    // By depth, as Qt paints them: the scene's own order follows a change of depth only later.
    std::vector<KELI*> pile() const
    {
        std::vector<ZEVItemView*> byDepth = vues;
        std::stable_sort(byDepth.begin(), byDepth.end(),
                         [](ZEVItemView* a, ZEVItemView* b) { return a->zValue() < b->zValue(); });
        std::vector<KELI*> out;
        for (ZEVItemView* v : byDepth)
            out.push_back(v->item());
        return out;
    }
    // The pile left by bringing each of `found` to the front in turn, from `before`.
    static std::vector<KELI*> unParUn(std::vector<KELI*> before, const std::vector<KELI*>& found)
    {
        for (KELI* o : found) {
            before.erase(std::find(before.begin(), before.end(), o));
            before.push_back(o);
        }
        return before;
    }
    KELI* o(int i) const { return vues[std::size_t(i)]->item(); }
    // Every view at a depth of its own.
    void profondeursDistinctes() const
    {
        std::set<double> z;
        for (ZEVItemView* v : vues)
            z.insert(v->zValue());
        EXPECT_EQ(z.size(), vues.size());
    }

    ZEVDeskViewer* desk = nullptr;
    std::vector<ZEVItemView*> vues;
};

TEST_F(TypeSelectStacking, TheLinksPanelBringsThePairsForwardAsOneByOne)
{
    empiler();
    ASSERT_FALSE(HasFatalFailure());
    // Rows in the order they came; a pair found by its child brings the child first, and the
    // Object of two pairs comes where its first pair puts it.
    const KELDate t = now();
    lien(o(2), o(3), t - 3600, KELDateOuverte);
    lien(o(1), o(6), t - 3000, KELDateOuverte);
    lien(o(4), o(0), t - 2000, KELDateOuverte);
    lien(o(5), o(1), t - 1000, KELDateOuverte);
    viewer->showInspectView(true);
    settle();
    viewer->majInspectView();
    ZEVTableView* table = m().inspectTableView();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->numberOfRows(), 4);
    // Row by row: the end whose title holds the text, then the other, each Object once.
    const std::vector<KELI*> found = {o(3), o(2), o(1), o(6), o(5)};
    const std::vector<KELI*> before = pile();
    m().selectItemsWithString(*table, "hit", 0);
    EXPECT_EQ(pile(), unParUn(before, found));
    profondeursDistinctes();
}

TEST_F(TypeSelectStacking, TheFilesPanelBringsTheFoundForwardAsOneByOne)
{
    empiler();
    ASSERT_FALSE(HasFatalFailure());
    // Listed in the panel in an order of their own, the miss ones too.
    for (int i : {3, 6, 1, 0, 7, 4, 5, 2})
        ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_FILE_VIEWER, space->channelForIdentityInt(canal), o(i),
                                                     now() - 3600, KELDateOuverte, space->nowCurseur()),
                  nullptr);
    auto* files = dynamic_cast<ZEVFileViewer*>(creer("ZEVFileViewer", kFiles));
    ASSERT_NE(files, nullptr);
    files->showInspectView(true);
    settle();
    ZEVFileClass& m = files->fileClass();
    ASSERT_NE(m.inspectTableView(), nullptr);
    const std::vector<KELI*> before = pile();
    m.selectItemsWithString(*m.inspectTableView(), "HIT", 0);
    const std::unordered_set<KELI*>& found = m.foundedItemSet();
    ASSERT_EQ(found.size(), 4u);
    // The found on top, each above the others, the rest in their order under them.
    const std::vector<KELI*> after = pile();
    std::vector<KELI*> top(after.end() - 4, after.end()), rest(after.begin(), after.end() - 4);
    for (KELI* x : top)
        EXPECT_TRUE(found.count(x));
    std::vector<KELI*> restBefore;
    for (KELI* x : before)
        if (!found.count(x))
            restBefore.push_back(x);
    EXPECT_EQ(rest, restBefore);
    // In the order the panel lists them, as one by one would leave them.
    EXPECT_EQ(after, unParUn(before, {o(3), o(1), o(7), o(5)}));
    profondeursDistinctes();
}

} // namespace
} // namespace inspecttest
