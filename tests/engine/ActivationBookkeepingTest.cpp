// The bookkeeping behind every activation: a link's representations per window (their blocks are
// the scratch reserve's, tested with it), the relation's per-object indexes and the delegate lists.
#include "tests/engine/EngineFixture.h"
#include "engine/KELElements.h"
#include "engine/KELIRep.h"

#include <algorithm>
#include <new>
#include <random>


using namespace enginetest;

namespace {
auto fenetre(KELDate in, KELDate out) { return seul<KELICc>(in, out); }
auto lien(KELId id, KELDate in, KELDate out) { return seul(in, out, id); }
} // namespace

TEST(Representations, KeepTheOrderOfAdditionAcrossRemovals)
{
    auto l = lien(7, 0, 5);
    std::vector<std::unique_ptr<KELICc>> w;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(l->ajouterLeCurseur(w.emplace_back(fenetre(-10, 10)).get()));
    auto dehors = fenetre(20, 30);
    EXPECT_FALSE(l->ajouterLeCurseur(w[2].get())); // once per window
    EXPECT_FALSE(l->ajouterLeCurseur(dehors.get())); // a window that does not include it
    KELIRep* rep2 = l->representant(w[2].get());

    const std::uint64_t avant = KELI::repsEnleves();
    l->enleverLeCurseur(w[1].get());
    l->enleverLeCurseur(dehors.get()); // none: nothing taken away
    EXPECT_EQ(KELI::repsEnleves(), avant + 1);
    EXPECT_EQ(l->representant(w[1].get()), nullptr);
    EXPECT_TRUE(l->ajouterLeCurseur(w[1].get()));
    EXPECT_EQ(l->curseurs(), (std::vector<KELICc*>{w[0].get(), w[2].get(), w[3].get(), w[1].get()}));
    EXPECT_EQ(l->representant(w[2].get()), rep2);
    EXPECT_EQ(l->curseurNo(3), w[1].get());
    EXPECT_EQ(l->curseurNo(4), nullptr);

    KELICc* copie[2] = {};
    KELIRep* reps[2] = {};
    EXPECT_EQ(l->copierLesCurseurs(copie, 2, reps), 4u);
    EXPECT_EQ(copie[1], w[2].get());
    EXPECT_EQ(reps[1], rep2);
}

// Links shown in one window up to twenty, windows added and removed in any order: every link
// answers each window's representation (the same object for as long as it has one, whatever the
// others do), lists its windows in order of addition, and gives back what it had, alone, when all
// but one leave. Several links churn at once, so that storage one gives back another takes.
TEST(Representations, ManyWindowsInAnyOrderAgreeWithAModel)
{
    std::vector<std::unique_ptr<KELICc>> w;
    for (int i = 0; i < 20; ++i)
        w.push_back(fenetre(-10, 10));
    std::vector<std::unique_ptr<KELI>> liens;
    std::vector<std::vector<std::pair<KELICc*, KELIRep*>>> modeles(5);
    for (int i = 0; i < 5; ++i)
        liens.push_back(lien(100 + i, 0, 5));
    std::mt19937 rng(89);
    for (int pas = 0; pas < 20000; ++pas) {
        const std::size_t k = rng() % liens.size();
        KELI* l = liens[k].get();
        auto& modele = modeles[k];
        KELICc* c = w[rng() % (pas < 10000 ? w.size() : 4)].get();
        auto it = std::find_if(modele.begin(), modele.end(), [c](const auto& p) { return p.first == c; });
        if (it == modele.end() && rng() % 8 < 5) {
            KELIRep* r = pas % 2 ? l->representantAjoute(c) : (l->ajouterLeCurseur(c), l->representant(c));
            ASSERT_NE(r, nullptr) << "step " << pas;
            EXPECT_EQ(r->curseur(), c);
            modele.emplace_back(c, r);
        } else if (it != modele.end()) {
            EXPECT_EQ(l->representantAjoute(c), it->second) << "step " << pas; // found, not made again
            l->enleverLeCurseur(c);
            modele.erase(it);
        }
        ASSERT_EQ(l->nbDeCurseurs(), modele.size()) << "step " << pas;
        // A move asks for representations down the list ahead of reading them, past its end too,
        // and for a block whole: asking reads nothing beyond the link's own and changes nothing.
        l->prefetchRepresentants();
        l->prefetchVu();
        for (std::size_t i = 0; i <= modele.size() + 1; ++i)
            l->prefetchRepresentantNo(i);
        for (std::size_t i = 0; i < modele.size(); ++i) {
            ASSERT_EQ(l->curseurNo(i), modele[i].first) << "step " << pas;
            ASSERT_EQ(l->representant(modele[i].first), modele[i].second) << "step " << pas << ", window " << i;
        }
        ASSERT_EQ(l->curseurNo(modele.size()), nullptr);
        for (const auto& f : w) {
            if (std::none_of(modele.begin(), modele.end(), [&](const auto& p) { return p.first == f.get(); })) {
                ASSERT_EQ(l->representant(f.get()), nullptr) << "step " << pas;
            }
        }
    }
    // Some links are torn down still shown in many windows; what they held goes with them.
    for (int i = 0; i < 20; ++i)
        liens[0]->ajouterLeCurseur(w[i].get());
    EXPECT_EQ(liens[0]->nbDeCurseurs(), 20u);
    liens.clear();
}

// A link kept for a crossing answers for its id at its cursor only while the server's memory says
// it is shown there, with the same context: a representation it lost, or a context it was not
// found in, sends the crossing back to the server, which would wake it there.
TEST(Representations, ALinkKeptForCrossingsAnswersOnlyWhileKnownShown)
{
    auto w = fenetre(-10, 10);
    auto ailleurs = fenetre(-10, 10);
    auto l = lien(7, 0, 5);
    auto autre = lien(8, 0, 5);
    KELLienRetenu r;
    // Asked with the window's context at hand, as a link entering a window asks, it answers alike;
    // with a context other than the one it was found in, never.
    auto siConnu = [&](KELId id, KELICc* c) {
        KELI* connu = r.siConnu(id, c);
        EXPECT_EQ(r.siConnuDans(id, c, c->contexteConnu()), connu) << id;
        if (connu) {
            EXPECT_EQ(r.siConnuDans(id, c, ailleurs.get()), nullptr) << id;
        }
        return connu;
    };
    EXPECT_EQ(siConnu(7, w.get()), nullptr);
    ASSERT_TRUE(l->ajouterLeCurseur(w.get()));
    l->retenirVuDans(w.get(), nullptr); // as the server notes it when it answers
    r.noter(7, w.get(), l.get());
    EXPECT_EQ(siConnu(7, w.get()), l.get());
    EXPECT_EQ(siConnu(8, w.get()), nullptr);
    EXPECT_EQ(siConnu(7, ailleurs.get()), nullptr);

    // Another link's comings and goings change nothing for it.
    ASSERT_TRUE(autre->ajouterLeCurseur(w.get()));
    autre->enleverLeCurseur(w.get());
    EXPECT_EQ(siConnu(7, w.get()), l.get());

    // Found with a context the cursor does not have.
    l->retenirVuDans(w.get(), ailleurs.get());
    EXPECT_EQ(siConnu(7, w.get()), nullptr);
    EXPECT_EQ(r.siConnuDans(7, w.get(), ailleurs.get()), l.get());
    l->retenirVuDans(w.get(), nullptr);
    EXPECT_EQ(siConnu(7, w.get()), l.get());

    // Gone from the window, and back without the server having found it there again.
    l->enleverLeCurseur(w.get());
    EXPECT_EQ(siConnu(7, w.get()), nullptr);
    ASSERT_TRUE(l->ajouterLeCurseur(w.get()));
    EXPECT_EQ(siConnu(7, w.get()), nullptr);
}

// A kept link found shown once is answered again without asking the memory, for as long as nothing
// in the memory changed: a link noted in its place afterwards is asked about, even in a window
// without a context, and a kept link pushed out of its set by others, or noted under another
// context, is no longer answered.
TEST(Representations, ALinkKeptForCrossingsIsAskedAboutAgainOnceTheMemoryChanges)
{
    auto w = fenetre(-10, 10);
    auto ctx = fenetre(-20, 20);
    auto ensemble = [](KELId id) { return (static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 51; };
    std::vector<KELId> voisins; // two more ids of the set of 300
    for (KELId id = 302; voisins.size() < 2; ++id)
        if (ensemble(id) == ensemble(300))
            voisins.push_back(id);
    auto l = lien(300, 0, 5);
    auto jamaisNote = lien(301, 0, 5);
    ASSERT_TRUE(l->ajouterLeCurseur(w.get()));
    ASSERT_TRUE(jamaisNote->ajouterLeCurseur(w.get()));
    l->retenirVuDans(w.get(), nullptr);
    KELLienRetenu r;
    r.noter(300, w.get(), l.get());
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), l.get());
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), l.get());
    EXPECT_EQ(r.siConnuDans(300, w.get(), ctx.get()), nullptr);

    // Kept without the memory holding it: asked, and not shown there.
    r.noter(301, w.get(), jamaisNote.get());
    EXPECT_EQ(r.siConnuDans(301, w.get(), nullptr), nullptr);
    r.noter(300, w.get(), l.get());
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), l.get());

    // Noted again under a context, then back.
    ASSERT_TRUE(l->ajouterLeCurseur(ctx.get()));
    l->retenirVuDans(w.get(), ctx.get());
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), nullptr);
    EXPECT_EQ(r.siConnuDans(300, w.get(), ctx.get()), l.get());
    l->retenirVuDans(w.get(), nullptr);
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), l.get());

    // Two links of its set noted after it take both ways.
    std::vector<std::unique_ptr<KELI>> autres;
    for (KELId id : voisins) {
        autres.push_back(lien(id, 0, 5));
        autres.back()->retenirVuDans(w.get(), nullptr);
    }
    const KELICc* vu = nullptr;
    ASSERT_FALSE(l->siVuDans(w.get(), vu));
    EXPECT_EQ(r.siConnuDans(300, w.get(), nullptr), nullptr);
}

// The server's memory of where a link was found shown is skipped for links it never noted: it
// must still answer for every link it did note, in each of its windows, until the link loses any
// representation, and never for a link made later at a destroyed one's address.
// Crossings ask the memory by a link's id alone, before the link is looked up: asked by id or by
// the link, it must answer alike at every turn.
TEST(Representations, TheMemoryOfWhereALinkIsShownIsForgottenWithItsRepresentations)
{
    auto w = fenetre(-10, 10);
    auto ctx = fenetre(-20, 20);
    // Another link alive throughout keeps the free list from being handed back whole when `l`
    // goes, so the next link reuses its block in every build, the sanitizers' included.
    auto garde = lien(6, 0, 5);
    auto l = lien(7, 0, 5);
    const KELICc* contexte = nullptr;
    auto memesReponses = [&](const KELI* x) {
        for (const KELICc* c : {static_cast<const KELICc*>(w.get()), static_cast<const KELICc*>(ctx.get())}) {
            const KELICc* a = nullptr;
            const KELICc* b = nullptr;
            const bool avecDrapeau = x->siVuDans(c, a);
            EXPECT_EQ(KELI::vuParId(x->idInt(), c, b), avecDrapeau ? x : nullptr);
            if (avecDrapeau) {
                EXPECT_EQ(a, b);
            }
        }
    };
    EXPECT_FALSE(l->siVuDans(w.get(), contexte));
    memesReponses(l.get());
    ASSERT_TRUE(l->ajouterLeCurseur(w.get()));
    ASSERT_TRUE(l->ajouterLeCurseur(ctx.get()));
    l->retenirVuDans(w.get(), ctx.get());
    l->retenirVuDans(ctx.get(), nullptr);
    ASSERT_TRUE(l->siVuDans(w.get(), contexte));
    EXPECT_EQ(contexte, ctx.get());
    ASSERT_TRUE(l->siVuDans(ctx.get(), contexte));
    EXPECT_EQ(contexte, nullptr);

    memesReponses(l.get());

    // Losing one representation forgets both windows; noted again, it answers again.
    l->enleverLeCurseur(ctx.get());
    EXPECT_FALSE(l->siVuDans(w.get(), contexte));
    EXPECT_FALSE(l->siVuDans(ctx.get(), contexte));
    memesReponses(l.get());
    l->retenirVuDans(w.get(), nullptr);
    EXPECT_TRUE(l->siVuDans(w.get(), contexte));
    EXPECT_FALSE(l->siVuDans(ctx.get(), contexte));
    memesReponses(l.get());
    KELI::oublierLesVus();
    EXPECT_FALSE(l->siVuDans(w.get(), contexte));
    memesReponses(l.get());
    l->retenirVuDans(w.get(), nullptr);
    EXPECT_TRUE(l->siVuDans(w.get(), contexte));
    // Pushed out of its set by others noted since, it is answered by neither way.
    std::vector<std::unique_ptr<KELI>> autres;
    for (KELId id = 100; id < 100 + 4096; ++id) {
        autres.push_back(lien(id, 0, 5));
        autres.back()->retenirVuDans(w.get(), nullptr);
    }
    memesReponses(l.get());
    autres.clear();
    memesReponses(l.get());

    // Links come from a free list: the next one takes the address of the one just destroyed.
    const KELI* adresse = l.get();
    l.reset();
    auto suivant = lien(8, 0, 5);
    EXPECT_EQ(suivant.get(), adresse);
    EXPECT_FALSE(suivant->siVuDans(w.get(), contexte));
    memesReponses(suivant.get());
}

// A link noted shown in a cursor and its context is known shown in that context as well, as its
// own context: one note answers both windows, so that two links whose ids share a set of the
// memory keep both windows each, whichever window finds them first. Losing the context's
// representation forgets the note for the cursor too, and a note of the context itself answers
// before a cursor's note naming it.
TEST(Representations, OneNoteOfAWindowAndItsContextAnswersForBothUntilEitherIsLost)
{
    auto w = fenetre(-10, 10);
    auto ctx = fenetre(-20, 20);
    // Two ids that fall into one set of the memory (a set is chosen by the top bits of a hash).
    auto ensemble = [](KELId id) { return (static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 51; };
    KELId autreId = 201;
    while (ensemble(autreId) != ensemble(200))
        ++autreId;
    auto l = lien(200, 0, 5);
    auto m = lien(autreId, 0, 5);
    auto vuDansLesDeux = [&](const KELI* x) {
        const KELICc* a = nullptr;
        const KELICc* b = nullptr;
        const KELICc* c = nullptr;
        const KELICc* d = nullptr;
        const bool dansW = x->siVuDans(w.get(), a) && a == ctx.get();
        const bool dansCtx = x->siVuDans(ctx.get(), b) && b == ctx.get();
        // Asked by id, the memory answers alike.
        EXPECT_EQ(KELI::vuParId(x->idInt(), w.get(), c), dansW ? x : nullptr);
        EXPECT_EQ(KELI::vuParId(x->idInt(), ctx.get(), d), dansCtx ? x : nullptr);
        if (dansW) {
            EXPECT_EQ(c, ctx.get());
        }
        if (dansCtx) {
            EXPECT_EQ(d, ctx.get());
        }
        return dansW && dansCtx;
    };
    for (KELI* x : {l.get(), m.get()}) {
        ASSERT_TRUE(x->ajouterLeCurseur(w.get()));
        ASSERT_TRUE(x->ajouterLeCurseur(ctx.get()));
    }
    // The server notes a context as its own context; `l` is found in the context first, `m` last.
    l->retenirVuDans(ctx.get(), ctx.get());
    l->retenirVuDans(w.get(), ctx.get());
    m->retenirVuDans(w.get(), ctx.get());
    m->retenirVuDans(ctx.get(), ctx.get());
    EXPECT_TRUE(vuDansLesDeux(l.get()));
    EXPECT_TRUE(vuDansLesDeux(m.get()));

    // The context's representation goes: neither window answers for `l`, `m` is untouched.
    l->enleverLeCurseur(ctx.get());
    const KELICc* contexte = nullptr;
    EXPECT_FALSE(l->siVuDans(w.get(), contexte));
    EXPECT_FALSE(l->siVuDans(ctx.get(), contexte));
    EXPECT_TRUE(vuDansLesDeux(m.get()));
    ASSERT_TRUE(l->ajouterLeCurseur(ctx.get()));
    EXPECT_FALSE(vuDansLesDeux(l.get()));

    // The cursor's representation goes: the context's answer goes with it.
    m->enleverLeCurseur(w.get());
    EXPECT_FALSE(m->siVuDans(ctx.get(), contexte));
    EXPECT_EQ(KELI::vuParId(m->idInt(), ctx.get(), contexte), nullptr);

    // A note of the context alone, beside a cursor's note naming it, answers first.
    l->retenirVuDans(w.get(), ctx.get());
    l->retenirVuDans(ctx.get(), nullptr);
    ASSERT_TRUE(l->siVuDans(ctx.get(), contexte));
    EXPECT_EQ(contexte, nullptr);
    EXPECT_EQ(KELI::vuParId(l->idInt(), ctx.get(), contexte), l.get());
    EXPECT_EQ(contexte, nullptr);
    KELI::oublierLesVus();
}

// Whether a link's child listens to its parent links is learnt once and kept in the link: a link
// given another child must ask the new one, or a context element would miss its messages (or a
// plain Object be told for nothing).
TEST(Representations, WhatALinkKnowsOfItsChildsHooksGoesWithTheChild)
{
    auto l = lien(7, 0, 5);
    auto objet = lien(8, 0, 5);
    KELIElemContexte contexte;
    contexte.assignerIdInt(9);
    l->assignerEnfantInt(8);
    EXPECT_FALSE(l->enfantEcoute(objet.get()));
    EXPECT_FALSE(l->enfantEcoute(&contexte)); // kept: the child is still 8
    l->assignerEnfantInt(9);
    EXPECT_TRUE(l->enfantEcoute(&contexte));
    l->assignerEnfantInt(8);
    EXPECT_FALSE(l->enfantEcoute(objet.get()));
}

// A delegate that removes itself while it is told is not told again, and one it adds meanwhile
// hears from the next message on (a lone delegate is called on a path of its own); one removed
// by another before its turn is not told at all.
TEST(Delegates, RemovedOrAddedWhileToldTakeEffectFromTheNextCall)
{
    struct Un final : KELDelegueDeMaj {
        KELICc* c = nullptr;
        KELDelegueDeMaj* enlever = this;
        KELDelegueDeMaj* ajouter = nullptr;
        int fois = 0;
        void activationDuLien(KELI*, KELICc*) override
        {
            ++fois;
            c->enleverLeDelegueDeMaj(enlever, 5);
            if (ajouter)
                c->ajouterLeDelegueDeMaj(ajouter, 5);
        }
        void desactivationDuLien(KELI*, KELICc*) override { ++fois; }
    };
    auto c = fenetre(0, 1);
    auto l = lien(9, 0, 1);
    Un autre, premier;
    autre.c = premier.c = c.get();
    premier.ajouter = &autre;
    c->ajouterLeDelegueDeMaj(&premier, 5);
    c->informerActivation(5, l.get());
    EXPECT_EQ(premier.fois, 1);
    EXPECT_EQ(autre.fois, 0);
    EXPECT_EQ(c->nbDeDelegues(5), 1u);
    c->informerDesactivation(5, l.get());
    EXPECT_EQ(premier.fois, 1);
    EXPECT_EQ(autre.fois, 1);

    auto d = fenetre(0, 1);
    Un x, y;
    x.c = y.c = d.get();
    x.enlever = &y;
    d->ajouterLeDelegueDeMaj(&x, 5);
    d->ajouterLeDelegueDeMaj(&y, 5);
    d->informerActivation(5, l.get());
    EXPECT_EQ(x.fois, 1);
    EXPECT_EQ(y.fois, 0);
}

// A window tells more ids by turns than it keeps lists for: each message reaches the delegates
// of its own id only, whichever lists were found before it.
TEST(Delegates, ManyIdsToldByTurnsReachOnlyTheirOwnDelegates)
{
    constexpr KELId kSortie = 10000; // added to the id of a deactivation heard
    struct Compte final : KELDelegueDeMaj {
        std::vector<KELId> entendus;
        KELId id = 0;
        void activationDuLien(KELI*, KELICc*) override { entendus.push_back(id); }
        void desactivationDuLien(KELI*, KELICc*) override { entendus.push_back(id + kSortie); }
    };
    auto c = fenetre(0, 1);
    auto l = lien(9, 0, 1);
    constexpr int kIds = 19;
    std::vector<Compte> delegues(kIds);
    for (int i = 0; i < kIds; ++i) {
        delegues[std::size_t(i)].id = 100 + i;
        c->ajouterLeDelegueDeMaj(&delegues[std::size_t(i)], 100 + i);
    }
    // One id has a second delegate. Told forward, back and by strides.
    Compte second;
    second.id = 105;
    c->ajouterLeDelegueDeMaj(&second, 105);
    std::vector<std::vector<KELId>> attendus(kIds);
    std::vector<KELId> attenduSecond;
    for (int tour = 0; tour < 3; ++tour)
        for (int k = 0; k < kIds; ++k) {
            const int i = tour == 0 ? k : tour == 1 ? kIds - 1 - k : (k * 7) % kIds;
            const KELId id = 100 + i;
            if (k % 2) {
                c->informerDesactivation(id, l.get());
                attendus[std::size_t(i)].push_back(id + kSortie);
            } else {
                c->informerActivation(id, l.get());
                attendus[std::size_t(i)].push_back(id);
            }
            if (i == 5)
                attenduSecond.push_back(attendus[5].back());
        }
    for (int i = 0; i < kIds; ++i)
        EXPECT_EQ(delegues[std::size_t(i)].entendus, attendus[std::size_t(i)]) << "id " << 100 + i;
    EXPECT_EQ(second.entendus, attenduSecond);
}

// A window made where another lived (the allocator hands the same address back) has none of the
// lists the other found: told for the same id, only its own delegates hear.
TEST(Delegates, AWindowAtTheAddressOfAGoneOneHasNoneOfItsLists)
{
    struct Compte final : KELDelegueDeMaj {
        int fois = 0;
        void activationDuLien(KELI*, KELICc*) override { ++fois; }
    };
    auto l = lien(9, 0, 1);
    alignas(KELICc) unsigned char place[sizeof(KELICc)];
    KELICc* premiere = ::new (place) KELICc();
    Compte ancien;
    premiere->ajouterLeDelegueDeMaj(&ancien, 5);
    premiere->ajouterLeDelegueDeMaj(&ancien, 6);
    // Found by turns, so that the list of 5 is no longer the one found last.
    premiere->informerActivation(5, l.get());
    premiere->informerActivation(6, l.get());
    ASSERT_EQ(ancien.fois, 2);
    premiere->~KELICc();

    // Lists of other ids first, which take the memory the gone window's lists held.
    KELICc* seconde = ::new (place) KELICc();
    Compte autre, nouveau;
    for (KELId id : {8, 9, 10, 11, 12, 13})
        seconde->ajouterLeDelegueDeMaj(&autre, id);
    seconde->ajouterLeDelegueDeMaj(&nouveau, 5);
    seconde->ajouterLeDelegueDeMaj(&nouveau, 7);
    seconde->informerActivation(7, l.get());
    seconde->informerActivation(5, l.get());
    EXPECT_EQ(nouveau.fois, 2);
    EXPECT_EQ(autre.fois, 0);
    EXPECT_EQ(ancien.fois, 2);
    seconde->~KELICc();
}

// Objects leave a relation's index and others come in, more than the index keeps for reuse:
// the lists answer exactly the active links, never what an earlier object left behind.
TEST_F(LinkBase, RelationIndexesStayExactWhenObjectsComeAndGo)
{
    KELI* a = newObject();
    auto* rel = wake<KELIElemRelation>(1000182);
    ASSERT_TRUE(a && rel);
    const double t = sched.now();
    std::vector<KELI*> partis, venus, liensVenus;
    for (int i = 0; i < 40; ++i) {
        partis.push_back(newObject());
        ASSERT_NE(relier(a, partis.back(), t - 10), nullptr);
    }
    for (KELI* b : partis) {
        KELI* l = rel->lienDuParent(a, b, global());
        ASSERT_NE(l, nullptr);
        l->placeOutDate(t - 5, global());
    }
    EXPECT_EQ(rel->enfantsDuParent(a, global()), nullptr);
    EXPECT_EQ(rel->liensDuParent(a, global()), nullptr);
    for (int i = 0; i < 40; ++i) {
        KELI* b = venus.emplace_back(newObject());
        // Half the new links come from the new object, so it is a parent as well as a child.
        ASSERT_NE(liensVenus.emplace_back(i % 2 ? relier(a, b, t - 4) : relier(b, a, t - 4)), nullptr);
    }
    for (KELI* b : partis) {
        EXPECT_EQ(rel->parentsDeLEnfant(b, global()), nullptr);
        EXPECT_EQ(rel->liensDeLEnfant(b, global()), nullptr);
    }
    std::vector<KELI*> enfants, parents;
    for (std::size_t i = 0; i < venus.size(); ++i) {
        (i % 2 ? enfants : parents).push_back(venus[i]);
        const auto* liens = i % 2 ? rel->liensDeLEnfant(venus[i], global()) : rel->liensDuParent(venus[i], global());
        EXPECT_EQ(contenu(liens), std::vector<KELI*>{liensVenus[i]});
    }
    EXPECT_EQ(contenu(rel->enfantsDuParent(a, global())), enfants);
    EXPECT_EQ(contenu(rel->parentsDeLEnfant(a, global())), parents);
}

// Asking the server for a link it has just found shown in a cursor and its context is answered
// without looking again; once the link loses a representation the next question must look again
// and give it back, in the cursor and in the context alike.
TEST_F(LinkBase, AskingAgainAfterARepresentationIsLostGivesItBack)
{
    KELICurseur* c = global();
    KELICc* ctx = c->contexte();
    KELI* objet = newObject();
    ASSERT_TRUE(ctx && objet);
    const KELId id = objet->idInt();
    for (int tour = 0; tour < 3; ++tour) {
        ASSERT_EQ(KELServeurDeLiens::LienForInt(id, c), objet);
        ASSERT_TRUE(objet->siContientLeCurseur(c));
        ASSERT_TRUE(objet->siContientLeCurseur(ctx));
        ASSERT_EQ(KELServeurDeLiens::LienForInt(id, c), objet); // answered from memory
        objet->enleverLeCurseur(tour % 2 ? c : ctx);
        EXPECT_EQ(KELServeurDeLiens::LienForInt(id, c), objet);
        EXPECT_TRUE(objet->siContientLeCurseur(c)) << "turn " << tour;
        EXPECT_TRUE(objet->siContientLeCurseur(ctx)) << "turn " << tour;
    }
    // Asked in the context itself, then in the cursor: both answers stay right.
    objet->enleverLeCurseur(c);
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
    EXPECT_FALSE(objet->siContientLeCurseur(c));
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, c), objet);
    EXPECT_TRUE(objet->siContientLeCurseur(c));
    // Its relation still lists it once in each window, active, and lets it go when it ends.
    auto* rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(objet->relationInt(), c));
    ASSERT_NE(rel, nullptr);
    auto fois = [&](KELICc* w) { return std::ranges::count(rel->liens(w), objet); };
    EXPECT_EQ(fois(c), 1);
    EXPECT_EQ(fois(ctx), 1);
    objet->placeOutDate(ctx->inDate() - 1.0, c);
    EXPECT_EQ(fois(c), 0);
    EXPECT_EQ(fois(ctx), 0);
}

// A relation's list keeps a hole where a link left and closes its holes up once they far outnumber
// its links, reading the links ahead of the one it moves: it then holds exactly the active links in
// order of activation, and each of them still leaves from its own place.
TEST_F(LinkBase, ARelationsListClosedUpKeepsEachLinkInItsPlace)
{
    KELI* a = newObject();
    auto* rel = wake<KELIElemRelation>(1000182);
    ASSERT_TRUE(a && rel);
    const double t = sched.now();
    std::vector<KELI*> liens;
    for (int i = 0; i < 150; ++i)
        ASSERT_NE(liens.emplace_back(relier(a, newObject(), t - 10)), nullptr);
    // Most leave, in runs longer than the read-ahead, and a few stay.
    std::vector<KELI*> restent;
    for (std::size_t i = 0; i < liens.size(); ++i) {
        if (i % 23 == 5)
            restent.push_back(liens[i]);
        else
            liens[i]->placeOutDate(t - 5, global());
    }
    ASSERT_NE(restent.emplace_back(relier(a, newObject(), t - 4)), nullptr);
    auto lesNotres = [&] {
        std::vector<KELI*> out;
        for (KELI* l : rel->liens(global()))
            if (l && l->parentInt() == a->idInt())
                out.push_back(l);
        return out;
    };
    EXPECT_EQ(lesNotres(), restent);
    EXPECT_EQ(contenu(rel->liensDuParent(a, global())).size(), restent.size());
    // One from the middle and the first leave after the list was closed up: exactly they go.
    for (std::size_t k : {std::size_t{3}, std::size_t{0}}) {
        restent[k]->placeOutDate(t - 3, global());
        restent.erase(restent.begin() + static_cast<std::ptrdiff_t>(k));
        EXPECT_EQ(lesNotres(), restent);
    }
}

// A link keeps the objects it names once for all its windows, yet each window's representation
// looks them up for itself, since looking wakes them there: one window having found the parent
// neither answers it in another nor spares that window the waking, and the child is looked up on
// its own. Letting go forgets them in every window, and asking again finds the same objects.
TEST_F(LinkBase, EachWindowLooksUpTheObjectsOfALinkForItself)
{
    KELICurseur* c = global();
    KELICc* ctx = c->contexte();
    KELI* a = newObject();
    KELI* b = newObject();
    ASSERT_TRUE(ctx && a && b);
    KELI* l = relier(a, b, sched.now() - 10);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->parent(c), a);
    ASSERT_EQ(l->enfant(c), b);
    ASSERT_NE(l->representant(c), nullptr);
    EXPECT_EQ(l->representant(c)->parentSiConnu(l), a);

    // A fresh representation in the context, the parent gone from there.
    l->enleverLeCurseur(ctx);
    ASSERT_TRUE(l->ajouterLeCurseur(ctx));
    a->enleverLeCurseur(ctx);
    ASSERT_FALSE(a->siContientLeCurseur(ctx));
    KELIRep* r = l->representant(ctx);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parentSiConnu(l), nullptr);
    EXPECT_EQ(r->enfantSiConnu(l), nullptr);
    EXPECT_EQ(l->representant(c)->parentSiConnu(l), a);

    EXPECT_EQ(l->parent(ctx), a);
    EXPECT_TRUE(a->siContientLeCurseur(ctx)); // woken there by the looking
    r = l->representant(ctx);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parentSiConnu(l), a);
    EXPECT_EQ(r->enfantSiConnu(l), nullptr);
    EXPECT_EQ(l->enfant(ctx), b);
    EXPECT_EQ(r->enfantSiConnu(l), b);

    l->lachePrise();
    for (KELICc* w : {static_cast<KELICc*>(c), ctx}) {
        ASSERT_NE(l->representant(w), nullptr);
        EXPECT_EQ(l->representant(w)->parentSiConnu(l), nullptr);
        EXPECT_EQ(l->representant(w)->enfantSiConnu(l), nullptr);
    }
    EXPECT_EQ(l->parent(c), a);
    EXPECT_EQ(l->enfant(ctx), b);
}
