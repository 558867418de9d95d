// The selections of the front modes, against a Space of stand-ins: which changes are announced,
// what Recall, Retain and Release act on, how the link selection follows the nodes, and how the
// filters reach both desks and move the keyboard once a burst of changes is over.

#include "tests/support/NullFrontViewer.h"
#include "services/ZEVInspectorServices.h"
#include "engine/KELLien.h"
#include "runtime/SchedulerClock.h"
#include "space/ZEVSelections.h"
#include "tests/support/NullServices.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

using namespace tallomer;
using Trace = std::vector<std::string>;

// Gives an Object's id as text, or "-" for a null Object, so a missing end of a pair still shows
// in the expected strings.
std::string nom(const KELI* o) { return o ? std::to_string(o->idInt()) : "-"; }

// Joins the ids with single spaces in the order of the vector, so the tables check order as well
// as membership; an empty vector gives "".
std::string noms(const std::vector<KELI*>& v)
{
    std::string s;
    for (KELI* o : v)
        s += (s.empty() ? "" : " ") + nom(o);
    return s;
}

// Writes each pair as "parent>child" in the vector's order; a pair of 41 and 42 reads "41>42".
std::string paires(const std::vector<ZEVLinkPair*>& v)
{
    std::string s;
    for (ZEVLinkPair* l : v)
        s += (s.empty() ? "" : " ") + nom(l->parentItem()) + ">" + nom(l->enfantItem());
    return s;
}

// The notices, one letter each: Icons, Titles, Filters, Links.
class Front final : public tallomer::test::NullFrontViewer {
public:
    // Each notice appends its letter; the fixture's notices() takes and empties the string, so a
    // row sees only what its own op announced, and two link notices read "LL".
    void iconSelectionDidChange() override { notices += 'I'; }
    void titleSelectionDidChange() override { notices += 'T'; }
    void filterSelectionDidChange() override { notices += 'F'; }
    void linkSelectionDidChange() override { notices += 'L'; }
    // Context::frontMode also returns this field, so the front viewer and the context always agree
    // on the mode.
    int frontMode() override { return mode; }
    std::string notices;
    int mode = 0;
};

// Logs each filter call as "name verb id" into the trace shared by both desks, so one vector shows
// the order across the Now and Search desks.
class Desk final : public test::NullCursorDesk {
public:
    Desk(Trace& t, std::string n) : trace(t), name(std::move(n)) {}
    void ajouteFilterForItem(KELI* o) override { trace.push_back(name + " ajoute " + nom(o)); }
    void enleveFilterForItem(KELI* o) override { trace.push_back(name + " enleve " + nom(o)); }
    void enleveFilterForAllItems() override { trace.push_back(name + " enleveTout"); }
    std::vector<ZEVItemViewForDesks*> visibleItemViewsForMode(int mode) override
    {
        // The mode asked for is logged, which is how the tests see what the keyboard move looked
        // at.
        trace.push_back(name + " visibles " + std::to_string(mode));
        return views;
    }
    // An Object with no entry in lines touches no connexion, and gets an empty vector.
    std::vector<ZEVItemConnexion*> connexionsTouchingItem(KELI* o) override
    {
        auto it = lines.find(o);
        return it == lines.end() ? std::vector<ZEVItemConnexion*>{} : it->second;
    }
    Trace& trace;
    std::string name;
    std::vector<ZEVItemViewForDesks*> views;
    std::map<KELI*, std::vector<ZEVItemConnexion*>> lines;
};

// Whether an icon is on a desk is decided by membership in actif and actifNow; every title is
// absent.
class Icons final : public ZEVIconClassServices {
public:
    std::optional<std::string> itemTitleForItem(KELI*) override { return std::nullopt; }
    bool isItemActif(KELI* o) override { return actif.count(o) != 0; }
    bool isItemActifNow(KELI* o) override { return actifNow.count(o) != 0; }
    std::set<KELI*> actif, actifNow;
};

// One pair per drawn line; the lines are opaque handles, as the Space sees them.
class Links final : public ZEVLinkClassServices {
public:
    // An unknown handle gives null rather than a pair.
    ZEVLinkPair* linkForConnexion(const ZEVItemConnexion* c) override
    {
        auto it = pairs.find(c);
        return it == pairs.end() ? nullptr : it->second.get();
    }
    // Sorted by (parent id, child id), so the order is the same in every run rather than that of
    // the map's pointer keys.
    std::vector<ZEVLinkPair*> timeLineLinks() override
    {
        std::vector<ZEVLinkPair*> out;
        for (auto& [c, p] : pairs)
            out.push_back(p.get());
        std::sort(out.begin(), out.end(), [](ZEVLinkPair* a, ZEVLinkPair* b) {
            return std::pair(a->parentItem()->idInt(), a->enfantItem()->idInt()) <
                   std::pair(b->parentItem()->idInt(), b->enfantItem()->idInt());
        });
        return out;
    }
    // A link counts as on the desk only when its pair is in actif; none is ever active now.
    bool isLinkActif(const ZEVLinkPair* l) override { return actif.count(l) != 0; }
    bool isLinkActifNow(const ZEVLinkPair*) override { return false; }
    void delConnexionsForParentInt(KELId) override {}
    void delConnexionsForParentIntEnfantInt(KELId, KELId) override {}
    void delConnexionsForEnfantInt(KELId) override {}
    // Makes a pair for p and e and returns a handle that is the address of the next unused char of
    // handles, so each line gets a distinct key; there is room for 16.
    ZEVItemConnexion* line(KELI* p, KELI* e)
    {
        // The handle is only ever compared and used as a map key, never read through.
        auto* handle = reinterpret_cast<ZEVItemConnexion*>(&handles[pairs.size()]);
        pairs[handle] = std::make_unique<ZEVItemPair>(p, e);
        return handle;
    }
    std::map<const ZEVItemConnexion*, std::unique_ptr<ZEVItemPair>> pairs;
    std::set<const ZEVLinkPair*> actif;
    char handles[16] = {};
};

// The Space as the selections see it: actifDesk is the Search desk only while search is on, and
// filterDesks lists Now before Search, the order the filter traces expect.
class Context final : public ZEVSelectionContext {
public:
    KELId currentChannelInt() override { return canal; }
    int frontMode() override { return front.mode; }
    bool siSearchActif() override { return search; }
    ZEVFrontViewerServices* frontViewer() override { return &front; }
    ZEVIconClassServices* iconClass() override { return &icons; }
    ZEVLinkClassServices* linkClass() override { return &links; }
    KELI* sameItem(KELI* o) override
    {
        auto it = same.find(o);
        return it == same.end() ? nullptr : it->second;
    }
    ZEVCursorDesk* actifDesk() override { return search ? &searchDesk : &nowDesk; }
    std::vector<ZEVCursorDesk*> filterDesks() override { return {&nowDesk, &searchDesk}; }
    // Each keyboard move is recorded, so a test can count the moves and see when they happen.
    void setFirstResponder(ZEVItemViewForDesks* v) override { responders.push_back(v); }
    bool siFirstResponderInTable() override { return tableHasKeys; }

    Trace trace;
    KELId canal = 1;
    bool search = false;
    Front front;
    Icons icons;
    Links links;
    std::map<KELI*, KELI*> same;
    Desk nowDesk{trace, "Now"};
    Desk searchDesk{trace, "Search"};
    std::vector<ZEVItemViewForDesks*> responders;
    bool tableHasKeys = false;
};

class Selections : public ::testing::Test {
protected:
    // The manual scheduler and its clock are shared before the selections are made, so every timer
    // the selections start runs only through sched.advance.
    void SetUp() override
    {
        Scheduler::setShared(&sched);
        Clock::setShared(&clock);
        sel = std::make_unique<ZEVSelections>(ctx);
    }
    void TearDown() override
    {
        // The selections go first, while the shared scheduler and clock they were built with are
        // still installed.
        sel.reset();
        KELI::oublierLesChannels();
        Scheduler::setShared(nullptr);
        Clock::setShared(nullptr);
    }
    // An Object of that id lying in that Channel.
    KELI* objet(KELId id, KELId canal = 1)
    {
        auto o = std::make_unique<KELI>();
        o->assignerIdInt(id);
        o->setChannelInt(canal);
        objets.push_back(std::move(o));
        return objets.back().get();
    }
    // Returns the letters gathered so far and leaves the string empty for the next step.
    std::string notices() { return std::exchange(ctx.front.notices, {}); }

    ManualScheduler sched{1000.0};
    // Time seen through this clock moves only when the test calls sched.advance.
    SchedulerClock clock{sched};
    Context ctx;
    std::unique_ptr<ZEVSelections> sel;
    std::vector<std::unique_ptr<KELI>> objets;
};

// Each row builds a selection with before, then checks the letters op announces and the icon list
// left afterwards.
TEST_F(Selections, EachChangeIsAnnouncedByItsOwnRule)
{
    KELI* a = objet(11);
    KELI* b = objet(12);
    KELI* c = objet(13);
    struct Row {
        const char* what;
        std::function<void(ZEVSelections&)> before;
        std::function<void(ZEVSelections&)> op;
        const char* notices;
        const char* icons; // the icon list afterwards ("" when not looked at)
    };
    // A before that selects exactly the icons of v, passing no op.
    auto icones = [&](std::vector<KELI*> v) { return [v](ZEVSelections& s) { s.selectIconForItemSet(v, nullptr); }; };
    auto rien = [](ZEVSelections&) {};
    const Row rows[] = {
        {"shift-click on a selected icon", icones({a}), [&](ZEVSelections& s) { s.multiSelectIconForItem(a); }, "", "11"},
        {"shift-click appends", icones({b}), [&](ZEVSelections& s) { s.multiSelectIconForItem(a); }, "I", "12 11"},
        {"ctrl-click on a selected icon", icones({a, b}), [&](ZEVSelections& s) { s.cmdSelectIconForItem(a); }, "I", "12"},
        {"an empty set on an empty selection", rien, [](ZEVSelections& s) { s.selectIconForItemSet({}, nullptr); }, "", ""},
        {"an empty set on a selection", icones({a}), [](ZEVSelections& s) { s.selectIconForItemSet({}, nullptr); }, "I", ""},
        {"a set minus a set", icones({a, b}),
         [&](ZEVSelections& s) {
             // m is taken away while c is added: from 11 and 12, removing 11 and adding 13 leaves
             // "12 13".
             const std::vector<KELI*> m{a};
             s.selectIconForItemSet({c}, &m);
         },
         "I", "12 13"},
        {"a set in any order is listed by id", rien, [&](ZEVSelections& s) { s.selectIconForItemSet({c, a}, nullptr); }, "I",
         "11 13"},
        {"op 0 replaces", icones({a}), [&](ZEVSelections& s) { s.selectIconForItemSet({b}, 0); }, "I", "12"},
        {"op 4 replaces", icones({a}), [&](ZEVSelections& s) { s.selectIconForItemSet({b}, 4); }, "I", "12"},
        {"op 1 intersects", icones({a, b}), [&](ZEVSelections& s) { s.selectIconForItemSet({b, c}, 1); }, "I", "12"},
        {"op 3 subtracts", icones({a, b}), [&](ZEVSelections& s) { s.selectIconForItemSet({b}, 3); }, "I", "11"},
        {"deselecting none of many", icones({a}), [](ZEVSelections& s) { s.deselectIconForItems({}); }, "I", "11"},
        {"deselecting an unselected icon", icones({a}), [&](ZEVSelections& s) { s.deselectIconForItem(b); }, "", "11"},
        {"a lasso pass: some leave, the others join at the end", icones({a, b}),
         [&](ZEVSelections& s) { s.changeSelectionOfMode(0, {a}, {c, b}); }, "I", "12 13"},
        {"a lasso pass that changes nothing", icones({a}), [&](ZEVSelections& s) { s.changeSelectionOfMode(0, {b}, {a}); },
         "", "11"},
        {"a lasso pass over titles", rien, [&](ZEVSelections& s) { s.changeSelectionOfMode(1, {}, {b, a}); }, "T", ""},
        {"a lasso pass over nodes", rien, [&](ZEVSelections& s) { s.changeSelectionOfMode(3, {c}, {a, b}); }, "L", ""},
        {"a lasso pass in filter mode", rien, [&](ZEVSelections& s) { s.changeSelectionOfMode(2, {}, {a}); }, "", ""},
        {"reselect all in the Channel", icones({a, b}), [](ZEVSelections& s) { EXPECT_FALSE(s.reselectAllIcons()); }, "",
         "11 12"},
        {"an empty set on empty titles", rien, [](ZEVSelections& s) { s.selectTitleForItemSet({}, nullptr); }, "T", ""},
        {"an empty set on empty filters", rien, [](ZEVSelections& s) { s.selectFilterForItemSet({}, nullptr); }, "F", ""},
        {"removing a filter that is none", rien, [&](ZEVSelections& s) { s.deselectFilterForItem(a); }, "F", ""},
        {"selecting a node", rien, [&](ZEVSelections& s) { s.selectNodeForItem(a); }, "LL", ""},
        {"deselecting a node that is none", rien, [&](ZEVSelections& s) { s.deselectNodeForItem(a); }, "", ""},
        {"deselecting no nodes", rien, [](ZEVSelections& s) { s.deselectNodeForItems({}); }, "L", ""},
        {"deselecting an unselected link", rien, [](ZEVSelections& s) { s.deselectLinkObject(nullptr); }, "L", ""},
    };
    // A fresh ZEVSelections for each row, so no row inherits another's selection; the notices of
    // before are dropped.
    for (const Row& r : rows) {
        sel = std::make_unique<ZEVSelections>(ctx);
        r.before(*sel);
        notices();
        r.op(*sel);
        EXPECT_EQ(notices(), r.notices) << r.what;
        EXPECT_EQ(noms(sel->selectedIconItems()), r.icons) << r.what;
        // The membership test and the list must agree, whatever the row did.
        std::vector<KELI*> inSet, inList = sel->selectedIconItems();
        for (KELI* o : {a, b, c})
            if (sel->isIconSelectedForItem(o))
                inSet.push_back(o);
        // inSet is built in id order (a, b, c), so the list is sorted by id before the two are
        // compared.
        std::sort(inList.begin(), inList.end(), [](KELI* x, KELI* y) { return x->idInt() < y->idInt(); });
        EXPECT_EQ(inSet, inList) << r.what << ": the set and the list hold the same Objects";
    }
}

TEST_F(Selections, ThousandsJoinAndLeaveInOnePassWithOneNoticeAndTheirOrderKept)
{
    std::vector<KELI*> many, odd, even;
    // 2000 Objects, ids 5000 down to 3001, split into 1000 odd and 1000 even ids.
    for (KELId id = 5000; id > 3000; --id) {
        many.push_back(objet(id)); // against id order: the list keeps the order they came in
        (id % 2 ? odd : even).push_back(many.back());
    }
    // Mode 0 is icons and mode 1 titles, each expected to announce with its own letter.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        notices();
        sel->changeSelectionOfMode(mode, {}, many);
        EXPECT_EQ(notices(), mode == 0 ? "I" : "T");
        // Reads the list of the mode under test, so both modes share the checks below.
        const auto list = [&] { return mode == 0 ? sel->selectedIconItems() : sel->selectedTitleItems(); };
        EXPECT_EQ(list(), many);
        sel->changeSelectionOfMode(mode, odd, {});
        EXPECT_EQ(notices(), mode == 0 ? "I" : "T");
        EXPECT_EQ(list(), even);
        EXPECT_FALSE((mode == 0 ? sel->isIconSelectedForItem(odd[7]) : sel->isTitleSelectedForItem(odd[7])));
        // Deselecting by the thousand goes the same way.
        if (mode == 0)
            sel->deselectIconForItems(even);
        else
            sel->deselectTitleForItems(even);
        EXPECT_TRUE(list().empty());
    }
}

TEST_F(Selections, RecallTakesTheCurrentChannelThenTheOthersWhoseCounterpartIsNotSelected)
{
    // Selection order below is d, a, c, b, e: each later one is appended by
    // multiSelectIconForItem.
    KELI* a = objet(21);        // here, off the desk
    KELI* b = objet(22);        // here, on the desk
    KELI* c = objet(31, 2);     // elsewhere, its counterpart b is selected
    KELI* d = objet(32, 2);     // elsewhere, no counterpart
    KELI* e = objet(33, 2);     // elsewhere, counterpart f not selected
    KELI* f = objet(23);
    // Counterparts: c stands for b, which is selected; e stands for f, which is not.
    ctx.same = {{c, b}, {e, f}};
    ctx.icons.actif = {b};
    ctx.icons.actifNow = {a};
    sel->selectIconForItem(d);
    for (KELI* o : {a, c, b, e})
        sel->multiSelectIconForItem(o);
    // 21 is here and not on the desk (22 is, through actif); 31 is dropped because its counterpart
    // 22 is selected; 32 has none and 33's counterpart is unselected, giving "21 32 33".
    EXPECT_EQ(noms(sel->recallingSelectedIconItems()), "21 32 33");
    // Retaining takes what actifNow holds (21); releasing takes what actif holds (22).
    EXPECT_EQ(noms(sel->retainingSelectedIconItems()), "21");
    EXPECT_EQ(noms(sel->releasingSelectedIconItems()), "22");
    // With search off the Now cursor is the active one and this list is empty; once search is on
    // it reads "22 32 33".
    EXPECT_EQ(noms(sel->recallingNowSelectedIconItems()), "") << "the Now cursor is active";
    ctx.search = true;
    EXPECT_EQ(noms(sel->recallingNowSelectedIconItems()), "22 32 33");
    // Only Channel 2's selected Objects, in the order they were selected: d, c, e.
    EXPECT_EQ(noms(sel->selectedItemsForChannelInt(2)), "32 31 33");

    // The dispatchers by front mode; none outside modes 0 to 3.
    sel->selectTitleForItemSet({a, b}, nullptr);
    ctx.front.mode = 1;
    // In mode 1 the titles are recalled: 22 is on the desk, so only 21 remains.
    EXPECT_EQ(noms(sel->recallingSelectedItems()->items), "21");
    // Mode 4 is outside 0 to 3, so both dispatchers return nothing.
    ctx.front.mode = 4;
    EXPECT_FALSE(sel->recallingSelectedItems());
    EXPECT_FALSE(sel->selectedItemsForFrontMode());

    // Counterparts take the place of their Objects of other Channels.
    sel->selectIconForItemSet({c, d}, nullptr);
    // c is replaced by its counterpart b; d has none and stays, giving "22 32".
    EXPECT_TRUE(sel->reselectSameIcons());
    EXPECT_EQ(noms(sel->selectedIconItems()), "22 32");
    EXPECT_FALSE(sel->reselectSameIcons()) << "nothing left to replace";
    sel->deselectAllIcons();
    notices();
    // Nothing selected: success with no notice at all.
    EXPECT_TRUE(sel->reselectSameIcons()) << "an empty selection is no failure";
    EXPECT_EQ(notices(), "");
    sel->selectIconForItemSet({a, d}, nullptr);
    // From 21 (Channel 1) and 32 (Channel 2) only the current Channel's Object remains.
    EXPECT_TRUE(sel->reselectAllIcons());
    EXPECT_EQ(noms(sel->selectedIconItems()), "21");
}

// The menu bar is enabled by the counts of what each command takes: through selections of
// Objects here and elsewhere, on and off either desk, with and without counterparts, in each mode,
// they are the sizes of the lists the commands act on.
TEST_F(Selections, TheCountsOfWhatEachCommandTakesAreTheSizesOfItsLists)
{
    std::vector<KELI*> all;
    // 30 Objects: each third one (ids 100, 103, ...) lies in Channel 2, the other 20 in Channel 1.
    for (KELId i = 0; i < 30; ++i)
        all.push_back(objet(100 + i, i % 3 == 0 ? 2 : 1));
    // A fixed seed makes every round the same from run to run, so a round named in a failure can
    // be replayed.
    std::mt19937 random(89);
    for (int round = 0; round < 300; ++round) {
        ctx.icons.actif.clear();
        ctx.icons.actifNow.clear();
        ctx.same.clear();
        std::vector<KELI*> chosen;
        for (KELI* o : all) {
            if (random() % 2)
                chosen.push_back(o);
            if (random() % 2)
                ctx.icons.actif.insert(o);
            if (random() % 2)
                ctx.icons.actifNow.insert(o);
            // Only Channel 2 Objects get counterparts, in about two cases of three, and a
            // counterpart may be any of the 30, the Object itself included.
            if (o->channelInt() == 2 && random() % 3)
                ctx.same[o] = all[random() % all.size()];
        }
        ctx.search = random() % 2 != 0;
        // The modes cycle 0, 1, 2; the same selections carry over between rounds, each select
        // replacing the last set.
        const int mode = round % 3;
        ZEVSelectionCounts c;
        std::array<std::size_t, 4> sizes{};
        if (mode == 0) {
            sel->selectIconForItemSet(chosen, nullptr);
            c = sel->selectedIconCounts();
            sizes = {sel->recallingNowSelectedIconItems().size(), sel->recallingSelectedIconItems().size(),
                     sel->retainingSelectedIconItems().size(), sel->releasingSelectedIconItems().size()};
        } else if (mode == 1) {
            sel->selectTitleForItemSet(chosen, nullptr);
            c = sel->selectedTitleCounts();
            sizes = {sel->recallingNowSelectedTitleItems().size(), sel->recallingSelectedTitleItems().size(),
                     sel->retainingSelectedTitleItems().size(), sel->releasingSelectedTitleItems().size()};
        } else {
            sel->selectFilterForItems(chosen);
            c = sel->selectedFilterCounts();
            sizes = {sel->recallingNowSelectedFilterItems().size(), sel->recallingSelectedFilterItems().size(),
                     sel->retainingSelectedFilterItems().size(), sel->releasingSelectedFilterItems().size()};
        }
        // The counts must equal the list sizes in the order recallingNow, recalling, retaining,
        // releasing; the message names the round, mode and cursor.
        EXPECT_EQ((std::array<std::size_t, 4>{c.recallingNow, c.recalling, c.retaining, c.releasing}), sizes)
            << "round " << round << ", mode " << mode << (ctx.search ? ", Search" : ", Now");
    }
}

TEST_F(Selections, TheLinkSelectionFollowsTheNodes)
{
    KELI* p = objet(41);
    KELI* q = objet(42);
    KELI* r = objet(43);
    // Two lines, p to q and q to r, with pq and qr as their handles.
    ZEVItemConnexion* pq = ctx.links.line(p, q);
    ZEVItemConnexion* qr = ctx.links.line(q, r);
    // Only the Now desk knows the lines; search is off, so it is the desk in use.
    ctx.nowDesk.lines = {{p, {pq}}, {q, {pq, qr}}, {r, {qr}}};

    sel->selectNodeForItem(p);
    EXPECT_EQ(paires(sel->selectedLinks()), "41>42");
    sel->multiSelectNodeForItem(r);
    EXPECT_EQ(paires(sel->selectedLinks()), "41>42 42>43");
    sel->deselectNodeForItem(p);
    // p left, r is still a node: pq had neither end selected and goes, qr stays.
    EXPECT_EQ(paires(sel->selectedLinks()), "42>43") << "a line goes when neither end is a node";
    sel->multiSelectNodeForItem(q);
    sel->deselectNodeForItem(r);
    // qr is kept where it was and pq, brought back by q, is appended after it.
    EXPECT_EQ(paires(sel->selectedLinks()), "42>43 41>42") << "a line stays while its other end is a node";
    sel->selectNodeForItemSet({r}, nullptr);
    EXPECT_EQ(noms(sel->selectedNodeItemSet()), "43");
    // Replacing the nodes with r alone rebuilds the links from r's lines only.
    EXPECT_EQ(paires(sel->selectedLinks()), "42>43") << "rebuilt from the nodes";
    EXPECT_TRUE(sel->isLinkSelectedForConnexion(qr));
    EXPECT_FALSE(sel->isLinkSelectedForConnexion(pq));

    // Links alone, and the links between the Objects selected in a mode.
    sel->selectLinkForItemSet({p}, 2);
    EXPECT_EQ(paires(sel->selectedLinks()), "41>42 42>43");
    sel->selectIconForItemSet({p, q}, nullptr);
    EXPECT_EQ(paires(sel->linksForIconMode()), "41>42");
    // Only pq counts as on the desk: releasing takes it, while recalling and retaining take qr.
    ctx.links.actif = {ctx.links.linkForConnexion(pq)};
    EXPECT_EQ(paires(sel->releasingSelectedLinkItems()), "41>42");
    EXPECT_EQ(paires(sel->recallingSelectedLinkItems()), "42>43");
    EXPECT_EQ(paires(sel->retainingSelectedLinkItems()), "42>43");

    // A pair about to be destroyed leaves the selection, and an Object that is gone leaves all.
    notices();
    // One notice for the pair removed, and 42>43 is untouched.
    sel->oublierLinks({ctx.links.linkForConnexion(pq)});
    EXPECT_EQ(paires(sel->selectedLinks()), "42>43");
    EXPECT_EQ(notices(), "L");
    // q touches both lines, so the links empty; it also leaves the icons, which announces both "I"
    // and "L".
    sel->oublierItem(q);
    EXPECT_EQ(paires(sel->selectedLinks()), "");
    EXPECT_EQ(noms(sel->selectedIconItems()), "41");
    EXPECT_EQ(notices(), "IL");
}

TEST_F(Selections, FiltersReachTheNowDeskFirstAndABurstMovesTheKeyboardOnce)
{
    KELI* a = objet(51);
    KELI* b = objet(52);
    ctx.front.mode = 2;
    // The first filter clears both desks before adding, and each step reaches Now before Search.
    sel->selectFilterForItem(a);
    // Changes 0.2 s apart: the keyboard waits 0.5 s after the last one, at 0.4 s.
    sched.advance(0.2);
    sel->multiSelectFilterForItem(b);
    sched.advance(0.2);
    sel->deselectFilterForItem(a);
    EXPECT_EQ(ctx.trace, (Trace{"Now enleveTout", "Search enleveTout", "Now ajoute 51", "Search ajoute 51",
                                "Now ajoute 52", "Search ajoute 52", "Now enleve 51", "Search enleve 51"}));
    EXPECT_EQ(noms(sel->selectedFilterItems()), "52");
    // 0.85 s in all, 0.45 s after the last change: 0.05 s short.
    sched.advance(0.45);
    EXPECT_TRUE(ctx.responders.empty()) << "0.5 s after the last change, not the first";
    // Now past the 0.5 s: one move, which asks the Now desk for mode 2's visible views.
    sched.advance(0.1);
    ASSERT_EQ(ctx.responders.size(), 1u);
    EXPECT_EQ(ctx.trace.back(), "Now visibles 2");
    // Five more seconds bring no second move for the same burst.
    sched.advance(5);
    EXPECT_EQ(ctx.responders.size(), 1u);

    // An inspector's table that has the keys keeps them.
    ctx.tableHasKeys = true;
    // While the table has the keys no move happens, even 0.6 s later.
    sel->selectFilterForItem(a);
    sched.advance(0.6);
    EXPECT_EQ(ctx.responders.size(), 1u);
    ctx.tableHasKeys = false;

    // With no filter left the filters mode counts as the icons mode.
    sel->deselectAllFilters();
    // The move after the last filter goes asks for mode 0's views.
    sched.advance(0.6);
    EXPECT_EQ(ctx.trace.back(), "Now visibles 0");
}

TEST_F(Selections, ATitleEditJustEndedHoldsForAFifthOfASecond)
{
    KELI* a = objet(61);
    // Starting an edit and letting a second pass shows that only ending one stamps the time.
    sel->editTitleForItem(a);
    sched.advance(1);
    EXPECT_TRUE(sel->isTitleEditing());
    EXPECT_FALSE(sel->isTitleJustEdited()) << "starting an edit does not stamp the time";
    // Ending the edit: at 0.1 s it still counts as just edited, at 0.3 s it no longer does.
    sel->editTitleForItem(nullptr);
    sched.advance(0.1);
    EXPECT_TRUE(sel->isTitleJustEdited());
    sched.advance(0.2);
    EXPECT_FALSE(sel->isTitleJustEdited());
    // The edited Object is let go when its title is deselected, selected or not.
    sel->editTitleForItem(a);
    // Deselecting the title lets the edited Object go.
    sel->deselectTitleForItem(a);
    EXPECT_FALSE(sel->isTitleEditedForItem(a));
}

} // namespace
