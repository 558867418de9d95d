// A window jumping across links of more than one relation: each crossing finds the relation of the
// link it passes, and a relation's delegates hear of that relation's links only, in the order the
// window's edges meet them.

#include "tests/engine/EngineFixture.h"
#include "engine/KELIRep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace enginetest;

namespace windowjump {

constexpr KELId kSearch = 2000094;
constexpr KELId kIcones = 1000152; // Channel -> Object
constexpr KELId kLeChannel = 2000018;

} // namespace windowjump

using namespace windowjump;

class WindowJump : public LinkBase {
protected:
    // The Search cursor and its window, as a start of the program wakes them.
    void reveillerLaRecherche()
    {
        search = wake<KELICurseur>(kSearch);
        ASSERT_TRUE(search && search->contexte());
        ctx = search->contexte();
    }

    void SetUp() override
    {
        LinkBase::SetUp();
        startUp();
        ASSERT_NO_FATAL_FAILURE(reveillerLaRecherche());
        channel = wake(kLeChannel);
        ASSERT_NE(channel, nullptr);
        for (int i = 0; i < 3; ++i)
            objets.push_back(newObject());
        ASSERT_EQ(std::count(objets.begin(), objets.end(), nullptr), 0);
        for (KELId r : {kRel, kIcones}) {
            auto* relation = wake<KELIElemRelation>(r, search);
            ASSERT_NE(relation, nullptr);
            relation->liens(ctx);
        }
        search->placeToi();
        ctx->placeToi();
    }

    // What the window is to tell while it steps back across `liens` far enough to meet them all,
    // then forward again: each link enters when the window's start passes its end and leaves when
    // the window's end passes its start, the edges keeping their distances to the cursor.
    std::vector<std::string> attendu(const std::vector<KELI*>& liens, double recul) const
    {
        const double t = search->inDate();
        const double avantIn = ctx->inDate() - t, apresOut = ctx->outDate() - t;
        std::multimap<double, std::string> recul_, retour;
        for (KELI* l : liens) {
            const std::string id = std::to_string(l->idInt()) + "@" + std::to_string(ctx->idInt());
            // Going back, the cursor stands at these moments when each edge meets the event.
            recul_.emplace(-(l->outDate() - avantIn), "act " + id);
            recul_.emplace(-(l->inDate() - apresOut), "des " + id);
            retour.emplace(l->inDate() - apresOut, "act " + id);
            retour.emplace(l->outDate() - avantIn, "des " + id);
        }
        std::vector<std::string> out;
        for (const auto& [quand, quoi] : recul_)
            if (-quand > t - recul)
                out.push_back(quoi);
        for (const auto& [quand, quoi] : retour)
            if (quand > t - recul)
                out.push_back(quoi);
        return out;
    }

    KELICurseur* search = nullptr;
    KELIContexte* ctx = nullptr;
    KELI* channel = nullptr;
    std::vector<KELI*> objets;
};

// Links of two relations alternate in time: the crossings take turns between them, and a
// relation found for one crossing must not answer for the other's links.
TEST_F(WindowJump, LinksOfTwoRelationsMetByTurnsReachOnlyTheirOwnRelationsDelegates)
{
    const double t = search->inDate();
    std::vector<KELI*> entreObjets, icones;
    for (int i = 0; i < 12; ++i) {
        const double debut = t - 3000.0 + 37.0 * i;
        KELI* a = relier(objets[i % 2], objets[2], debut, debut + 5.0);
        KELI* b = KELServeurDeLiens::CreerLienRelInt(kIcones, channel, objets[i % 3], debut + 11.0, debut + 19.0,
                                                     global());
        ASSERT_TRUE(a && b);
        entreObjets.push_back(a);
        icones.push_back(b);
    }
    Recorder recA(ctx, {kRel});
    Recorder recB(ctx, {kIcones});
    const double recul = 3500.0;
    const std::vector<std::string> attenduA = attendu(entreObjets, recul);
    const std::vector<std::string> attenduB = attendu(icones, recul);
    ASSERT_EQ(attenduA.size(), 4u * entreObjets.size());

    search->initierDeplacementCurseur();
    search->decalerCurseur(-recul);
    search->decalerCurseur(recul);
    search->terminerDeplacementCurseur();
    EXPECT_EQ(recA.events, attenduA);
    EXPECT_EQ(recB.events, attenduB);
    checkTable();
}

// The relation of the links crossed stops being the one found before as soon as it leaves the
// window: the next crossing asks the server again, which brings the relation back into the window
// with a list of its own, and the links met from then on are told as before.
TEST_F(WindowJump, ARelationThatLeftTheWindowComesBackWithTheNextCrossing)
{
    const double t = search->inDate();
    std::vector<KELI*> liens;
    for (int i = 0; i < 6; ++i) {
        const double debut = t - 2000.0 + 50.0 * i;
        liens.push_back(relier(objets[0], objets[1], debut, debut + 7.0));
        ASSERT_NE(liens.back(), nullptr);
    }
    Recorder rec(ctx, {kRel});
    search->initierDeplacementCurseur();
    search->decalerCurseur(-2500.0);
    search->decalerCurseur(2500.0);
    search->terminerDeplacementCurseur();
    const std::vector<std::string> premier = rec.take();
    ASSERT_EQ(premier, attendu(liens, 2500.0));

    auto* relation = wake<KELIElemRelation>(kRel, search);
    relation->enleverLeCurseur(ctx);
    ASSERT_FALSE(relation->siContientLeCurseur(ctx));

    search->initierDeplacementCurseur();
    search->decalerCurseur(-2500.0);
    search->decalerCurseur(2500.0);
    search->terminerDeplacementCurseur();
    EXPECT_TRUE(relation->siContientLeCurseur(ctx));
    EXPECT_EQ(rec.events, premier);
    for (KELI* l : relation->liens(ctx))
        EXPECT_EQ(std::count(liens.begin(), liens.end(), l), 0) << l->idInt();
    checkTable();
}

// A link entering the window takes its child from the server's memory of where links are shown
// only where the server itself would: a child noted shown in the window under a context the window
// does not have, or one that lost its representation there, is asked of the server, which shows it
// there again and notes it with the window's own context. Either way the window's index of the
// relation names the child while the link is inside, and the delegates hear what any jump tells.
TEST_F(WindowJump, ALinkEnteringTakesItsChildFromTheServersMemoryOnlyWhereTheServerWould)
{
    const double t = search->inDate();
    KELI* parent = objets[0];
    KELI* enfant = objets[1];
    const KELId id = enfant->idInt();
    // Both Objects were there long before their links: the window meets neither of them.
    parent->placeInDate(t - 10000.0, global());
    enfant->placeInDate(t - 10000.0, global());
    ASSERT_NE(static_cast<KELICc*>(search), ctx->contexte());
    std::vector<KELI*> liens;
    for (int i = 0; i < 3; ++i) {
        const double debut = t - 2000.0 + 100.0 * i;
        liens.push_back(relier(parent, enfant, debut, debut + 7.0));
        ASSERT_NE(liens.back(), nullptr);
    }
    auto* relation = wake<KELIElemRelation>(kRel, search);
    ASSERT_NE(relation, nullptr);
    const double avantIn = ctx->inDate() - t;
    // Just past the moment the window's start passes the first link's end, going back.
    const double jusquAuPremier = t - (liens[0]->outDate() - avantIn) + 1.0;
    Recorder rec(ctx, {kRel});
    const KELICc* contexteVu = nullptr;
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour ? "representation lost" : "noted under another context");
        ASSERT_EQ(KELServeurDeLiens::LienForInt(id, ctx), enfant);
        ASSERT_TRUE(enfant->siContientLeCurseur(ctx));
        if (tour == 0) {
            enfant->retenirVuDans(ctx, search);
            ASSERT_EQ(KELI::vuParId(id, ctx, contexteVu), enfant);
            ASSERT_EQ(contexteVu, search);
        } else {
            enfant->enleverLeCurseur(ctx);
            ASSERT_EQ(KELI::vuParId(id, ctx, contexteVu), nullptr);
        }
        search->initierDeplacementCurseur();
        search->decalerCurseur(-jusquAuPremier);
        ASSERT_TRUE(ctx->siIncluLeLien(liens[0]));
        EXPECT_TRUE(enfant->siContientLeCurseur(ctx));
        EXPECT_EQ(KELI::vuParId(id, ctx, contexteVu), enfant);
        EXPECT_EQ(contexteVu, ctx->contexte());
        EXPECT_EQ(contenu(relation->enfantsDuParent(parent, ctx)), std::vector<KELI*>{enfant});
        EXPECT_EQ(liens[0]->enfant(ctx), enfant);
        search->decalerCurseur(jusquAuPremier - 2500.0);
        search->decalerCurseur(2500.0);
        search->terminerDeplacementCurseur();
        EXPECT_EQ(rec.take(), attendu(liens, 2500.0));
    }
    checkTable();
}

// A window jumping across a long run of short links lets each in and out: its relation's list
// gains a place at every entry and a hole at every exit, and is closed up again and again while
// links are still inside. Stopped anywhere on the way, the list holds exactly the links the window
// includes; every link leaves from its own place, so the messages are those of a list never closed
// up, back and forth.
TEST_F(WindowJump, ARelationsListClosedUpDuringAJumpStillHoldsWhatTheWindowIncludes)
{
    const double t = search->inDate();
    const double largeur = ctx->outDate() - ctx->inDate();
    ASSERT_GT(largeur, 0.0);
    // About three links inside the window at once, hundreds met in all.
    const double pas = largeur / 3.0;
    std::vector<KELI*> liens;
    for (int i = 0; i < 400; ++i) {
        const double debut = t - 2.0 * largeur - pas * (400 - i);
        liens.push_back(KELServeurDeLiens::CreerLienRelInt(kIcones, channel, objets[i % 3], debut, debut + pas / 2.0,
                                                           global()));
        ASSERT_NE(liens.back(), nullptr);
    }
    auto* relation = wake<KELIElemRelation>(kIcones, search);
    ASSERT_NE(relation, nullptr);
    auto inclus = [&] {
        std::vector<KELI*> out;
        for (KELI* l : liens)
            if (ctx->siIncluLeLien(l))
                out.push_back(l);
        return out;
    };
    auto listes = [&] {
        std::vector<KELI*> out;
        for (KELI* l : relation->liens(ctx))
            if (std::find(liens.begin(), liens.end(), l) != liens.end())
                out.push_back(l);
        std::sort(out.begin(), out.end(), [](KELI* a, KELI* b) { return a->idInt() < b->idInt(); });
        return out;
    };
    const double recul = 2.0 * largeur + pas * 401;
    Recorder rec(ctx, {kIcones});
    search->initierDeplacementCurseur();
    // Stops on the way back and forth, each after about two hundred crossings.
    int arretsAvecDesLiens = 0;
    for (int k = 0; k < 4; ++k) {
        search->decalerCurseur(-recul / 4.0);
        arretsAvecDesLiens += !inclus().empty();
        ASSERT_EQ(listes(), inclus()) << "back, stop " << k;
    }
    for (int k = 0; k < 4; ++k) {
        search->decalerCurseur(recul / 4.0);
        arretsAvecDesLiens += !inclus().empty();
        ASSERT_EQ(listes(), inclus()) << "forth, stop " << k;
    }
    EXPECT_GE(arretsAvecDesLiens, 4);
    search->terminerDeplacementCurseur();
    EXPECT_EQ(rec.events, attendu(liens, recul));
    EXPECT_EQ(relation->nbDeLiens(ctx), relation->liens(ctx).size());
    checkTable();
}

// On a large base a jump asks memory ahead of its edges for the links it is about to meet, their
// objects and their representations. Here every base counts as large. Hundreds of short links of
// two relations enter and leave the window by turns, each relation's list is closed up on the way,
// and one relation leaves the window between jumps (its representation for the window destroyed,
// then made again by the next crossing): what the delegates hear and what the lists hold stay
// exactly those of a jump that asks nothing ahead.
TEST_F(WindowJump, JumpsThatAskAheadTellWhatTheWindowIncludes)
{
    const double t = search->inDate();
    const double largeur = ctx->outDate() - ctx->inDate();
    ASSERT_GT(largeur, 0.0);
    const double pas = largeur / 3.0;
    std::vector<KELI*> icones, entreObjets;
    for (int i = 0; i < 300; ++i) {
        const double debut = t - 2.0 * largeur - pas * (300 - i);
        KELI* a = KELServeurDeLiens::CreerLienRelInt(kIcones, channel, objets[i % 3], debut, debut + pas / 2.0,
                                                     global());
        KELI* b = relier(objets[i % 2], objets[2], debut + pas / 4.0, debut + pas * (1.0 + i % 5));
        ASSERT_TRUE(a && b);
        icones.push_back(a);
        entreObjets.push_back(b);
    }
    auto* relIcones = wake<KELIElemRelation>(kIcones, search);
    auto* relObjets = wake<KELIElemRelation>(kRel, search);
    ASSERT_TRUE(relIcones && relObjets);
    auto listes = [&](KELIElemRelation* r, const std::vector<KELI*>& liens) {
        std::vector<KELId> out;
        for (KELI* l : r->liens(ctx))
            if (std::find(liens.begin(), liens.end(), l) != liens.end())
                out.push_back(l->idInt());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto inclus = [&](const std::vector<KELI*>& liens) {
        std::vector<KELId> out;
        for (KELI* l : liens)
            if (ctx->siIncluLeLien(l))
                out.push_back(l->idInt());
        std::sort(out.begin(), out.end());
        return out;
    };
    const double recul = 2.0 * largeur + pas * 301;
    Recorder recIcones(ctx, {kIcones});
    Recorder recObjets(ctx, {kRel});
    const std::vector<std::string> attenduIcones = attendu(icones, recul);
    const std::vector<std::string> attenduObjets = attendu(entreObjets, recul);

    KELICurseur::anticiperDesLe(0);
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE("round " + std::to_string(tour));
        search->initierDeplacementCurseur();
        for (int k = 0; k < 3; ++k) {
            search->decalerCurseur(-recul / 3.0);
            EXPECT_EQ(listes(relIcones, icones), inclus(icones)) << "back, stop " << k;
        }
        for (int k = 0; k < 3; ++k) {
            search->decalerCurseur(recul / 3.0);
            EXPECT_EQ(listes(relObjets, entreObjets), inclus(entreObjets)) << "forth, stop " << k;
        }
        search->terminerDeplacementCurseur();
        EXPECT_EQ(recIcones.take(), attenduIcones);
        EXPECT_EQ(recObjets.take(), attenduObjets);
        // The relation's representation the first round's jumps found goes away.
        relObjets->enleverLeCurseur(ctx);
        ASSERT_FALSE(relObjets->siContientLeCurseur(ctx));
    }
    KELICurseur::anticiperDesLe(KELICurseur::kAnticipationParDefaut);
    checkTable();
}

// The cursor stopping exactly where links start and end: its start then stands among events of its
// own date and rank, no longer right before its end, and the next move must carry it past them
// rather than let it take its new date where it stands. Forward and back, in steps that land on the
// links' dates and between them, the cursor shows exactly the links whose span holds its moment,
// hears one word for each change and keeps the table in order.
TEST_F(WindowJump, ACursorStoppingOnTheDatesOfLinksShowsWhatItsMomentHolds)
{
    const double t = search->inDate();
    auto* relation = wake<KELIElemRelation>(kRel, search);
    ASSERT_NE(relation, nullptr);
    relation->liens(search);
    std::vector<KELI*> liens;
    for (const auto& [in, out] : std::vector<std::pair<double, double>>{
             {-100.0, -50.0}, {-100.0, -20.0}, {-120.0, -100.0}, {-100.0, -100.0}, {-60.0, -50.0}, {-50.0, -20.0}}) {
        liens.push_back(relier(objets[0], objets[1], t + in, t + out));
        ASSERT_NE(liens.back(), nullptr);
    }
    Recorder rec(search, {kRel});
    std::map<std::string, int> solde;
    for (double d : {-100.0, -99.995, -100.0, -120.0, -50.0, -100.0, -20.0, -50.0, -60.0, -100.0, -121.0, 0.0}) {
        SCOPED_TRACE(d);
        search->placerCurseur(t + d);
        ASSERT_EQ(search->inDate(), t + d);
        for (const std::string& e : rec.take())
            solde[e.substr(4)] += e.compare(0, 4, "act ") == 0 ? 1 : -1;
        for (KELI* l : liens) {
            const bool dedans = l->inDate() <= t + d && t + d < l->outDate();
            EXPECT_EQ(l->siContientLeCurseur(search), dedans) << l->idInt();
            const int s = solde[std::to_string(l->idInt()) + "@" + std::to_string(search->idInt())];
            EXPECT_EQ(s, dedans ? 1 : 0) << l->idInt();
        }
        checkTable();
    }
}

// A window's delegates run at the crossings of a move, in the middle of its steps, and read the
// window there: each message must agree with the dates it is read against (a link told entering is
// inside the window, one told leaving is not), and every edge must stand where the window's shape
// puts it relative to the cursor, give or take the step under way: no further off than the farthest
// any edge went since the window last looked different. A move that let the edges crossing nothing
// fall behind, or told a crossing before its edge stood past the event, breaks one or the other.
// The links' events are spread unevenly around the cursor, a few sharing a date, and some starts
// stand as far from some ends as the window is wide, so that two edges meet events at the same
// distance.
TEST_F(WindowJump, EveryCrossingToldInAJumpSeesTheWindowWhereItsStepsPutIt)
{
    const double t = search->inDate();
    constexpr double kLarge = 40.0; // the wide window's width; the narrow one is the window's own
    auto* relation = wake<KELIElemRelation>(kRel, search);
    ASSERT_NE(relation, nullptr);
    relation->liens(search);
    std::vector<KELI*> liens;
    double debut = t - 3.0 * kLarge;
    for (int i = 0; debut < t + 2.0 * kLarge; ++i) {
        debut += i % 7 == 3 ? 0.0 : 0.5 + (i % 5) * 0.25;
        const double fin = i % 4 == 0 ? debut + kLarge : debut + 0.5 + (i % 3) * 0.5;
        liens.push_back(relier(objets[i % 2], objets[2], debut, fin));
        ASSERT_NE(liens.back(), nullptr);
    }
    struct Temoin final : KELDelegueDeMaj {
        KELICurseur* curseur = nullptr;
        KELIContexte* contexte = nullptr;
        double avantIn = 0, apresOut = 0;
        std::array<double, 4> vu{}, avant{};
        std::vector<std::string> fautes;
        std::size_t messages = 0;
        bool enSaut = false; // the window is narrowed or widened between jumps
        std::array<double, 4> bords() const
        {
            return {contexte->inDate(), curseur->inDate(), curseur->outDate(), contexte->outDate()};
        }
        void depart() { vu = avant = bords(); }
        void voir(KELI* l, KELICc* w, bool entre)
        {
            if (!enSaut)
                return;
            ++messages;
            const std::string quoi = std::string(entre ? "act " : "des ") + std::to_string(l->idInt()) + "@" +
                                     std::to_string(w->idInt());
            if (w->siIncluLeLien(l) != entre)
                fautes.push_back(quoi + ": the window's dates say otherwise");
            const std::array<double, 4> b = bords();
            if (b != vu) {
                avant = vu;
                vu = b;
            }
            double pas = 0;
            for (std::size_t k = 0; k < 4; ++k)
                pas = std::max(pas, std::abs(b[k] - avant[k]));
            const double c = b[1];
            const double ecart = std::max({std::abs(b[2] - c), std::abs(b[0] - c - avantIn), std::abs(b[3] - c - apresOut)});
            if (ecart > pas + 1e-3)
                fautes.push_back(quoi + ": an edge stands " + std::to_string(ecart) + " s off, after a step of " +
                                 std::to_string(pas) + " s");
        }
        void activationDuLien(KELI* l, KELICc* w) override { voir(l, w, true); }
        void desactivationDuLien(KELI* l, KELICc* w) override { voir(l, w, false); }
    } temoin;
    temoin.curseur = search;
    temoin.contexte = ctx;
    search->ajouterLeDelegueDeMaj(&temoin, kRel);
    ctx->ajouterLeDelegueDeMaj(&temoin, kRel);
    const double etroit = ctx->offsetOut();
    for (const double demi : {kLarge / 2.0, etroit}) {
        SCOPED_TRACE("half width " + std::to_string(demi));
        ctx->setOffsetInOffsetOut(-demi, demi);
        ASSERT_NEAR(ctx->outDate() - ctx->inDate(), 2.0 * demi, 1e-6);
        temoin.avantIn = ctx->inDate() - search->inDate();
        temoin.apresOut = ctx->outDate() - search->outDate();
        const double recul = 6.0 * kLarge;
        search->initierDeplacementCurseur();
        for (const double d : {-recul, recul / 2.0, recul / 2.0}) {
            temoin.depart();
            temoin.enSaut = true;
            search->decalerCurseur(d);
            temoin.enSaut = false;
        }
        search->terminerDeplacementCurseur();
        for (KELI* l : liens) {
            EXPECT_EQ(l->siContientLeCurseur(ctx), ctx->siIncluLeLien(l)) << l->idInt();
            EXPECT_EQ(l->siContientLeCurseur(search), search->siIncluLeLien(l)) << l->idInt();
        }
    }
    search->enleverLeDelegueDeMaj(&temoin, kRel);
    ctx->enleverLeDelegueDeMaj(&temoin, kRel);
    // Each link left both windows on the way back and came into them again on the way forth.
    EXPECT_GE(temoin.messages, 2u * 4u * liens.size());
    EXPECT_EQ(temoin.fautes, std::vector<std::string>{});
    checkTable();
}

// The server asked after its memory of shown links (by a crossing that read the memory and found
// nothing it could use) answers what it answers when asked from the start, and leaves the same
// behind: the link woken in the window and its context, and noted there with the window's context.
// The cases: nothing noted, noted under a context the window does not have, the window's
// representation lost, a link the server has not read since it opened, and no id.
TEST_F(WindowJump, TheServerAskedAfterItsMemoryAnswersAsWhenAskedFromTheStart)
{
    KELI* objet = objets[0];
    const KELId id = objet->idInt();
    ASSERT_TRUE(objet->siContientLeCurseur(ctx));
    const KELICc* contexteVu = nullptr;
    auto apres = [&](KELId quel) {
        const KELICc* vuDans = nullptr;
        KELI* vu = KELI::vuParId(quel, ctx, vuDans);
        return KELServeurDeLiens::LienForIntApresLaMemoire(quel, ctx, vu, vuDans);
    };
    auto noteDansLaFenetre = [&] {
        EXPECT_EQ(KELI::vuParId(id, ctx, contexteVu), objet);
        EXPECT_EQ(contexteVu, ctx->contexte());
        EXPECT_TRUE(objet->siContientLeCurseur(ctx));
    };

    KELI::oublierLesVus();
    ASSERT_EQ(KELI::vuParId(id, ctx, contexteVu), nullptr);
    EXPECT_EQ(apres(id), objet);
    noteDansLaFenetre();

    objet->retenirVuDans(ctx, search);
    ASSERT_EQ(KELI::vuParId(id, ctx, contexteVu), objet);
    ASSERT_EQ(contexteVu, search);
    EXPECT_EQ(apres(id), objet);
    noteDansLaFenetre();

    objet->enleverLeCurseur(ctx);
    ASSERT_FALSE(objet->siContientLeCurseur(ctx));
    EXPECT_EQ(apres(id), objet);
    noteDansLaFenetre();
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);

    EXPECT_EQ(apres(0), nullptr);

    // The next run of the program: the Object is read from the store.
    reopen();
    startUp();
    ASSERT_NO_FATAL_FAILURE(reveillerLaRecherche());
    objet = apres(id);
    ASSERT_NE(objet, nullptr);
    EXPECT_EQ(objet->idInt(), id);
    EXPECT_TRUE(objet->siContientLeCurseur(ctx));
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
}

// A context that asks the server for a link it shows has it noted under the cursor it is the
// context of (the cursor having asked with it before) when that cursor shows the link too, so that
// the cursor, crossing the same link in the same move, finds it in the memory; and under itself
// alone when the cursor does not show it: the memory never names a window that does not show the
// link, and the server shows it in no window it was not asked for.
TEST_F(WindowJump, AContextNotesALinkForItsCursorOnlyWhereTheCursorShowsIt)
{
    KELI* objet = objets[0];
    KELI* autre = objets[1];
    const KELId id = objet->idInt();
    const KELICc* contexteVu = nullptr;
    // The cursor asks with its context for a link both show, the memory empty: the server learns
    // the pair.
    ASSERT_EQ(KELServeurDeLiens::LienForInt(autre->idInt(), search), autre);
    ASSERT_EQ(KELServeurDeLiens::LienForInt(id, search), objet);
    ASSERT_TRUE(objet->siContientLeCurseur(search));
    ASSERT_TRUE(objet->siContientLeCurseur(ctx));
    KELI::oublierLesVus();
    ASSERT_EQ(KELServeurDeLiens::LienForInt(autre->idInt(), search), autre);

    KELI::oublierLesVus();
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
    EXPECT_EQ(KELI::vuParId(id, search, contexteVu), objet);
    EXPECT_EQ(contexteVu, ctx);
    EXPECT_EQ(KELI::vuParId(id, ctx, contexteVu), objet);
    EXPECT_EQ(contexteVu, ctx);
    // Asked again by either window, the note stands as it is.
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, search), objet);
    EXPECT_EQ(KELI::vuParId(id, search, contexteVu), objet);
    EXPECT_EQ(contexteVu, ctx);

    // The cursor no longer shows it.
    objet->enleverLeCurseur(search);
    ASSERT_FALSE(objet->siContientLeCurseur(search));
    KELI::oublierLesVus();
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
    EXPECT_EQ(KELI::vuParId(id, search, contexteVu), nullptr);
    EXPECT_EQ(KELI::vuParId(id, ctx, contexteVu), objet);
    EXPECT_EQ(contexteVu, ctx);
    EXPECT_FALSE(objet->siContientLeCurseur(search));
    EXPECT_TRUE(objet->siContientLeCurseur(ctx));
    // Asked by the cursor, the server shows it there again, and one note answers both windows.
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, search), objet);
    EXPECT_TRUE(objet->siContientLeCurseur(search));
    KELI::oublierLesVus();
    EXPECT_EQ(KELServeurDeLiens::LienForInt(id, ctx), objet);
    EXPECT_EQ(KELI::vuParId(id, search, contexteVu), objet);
    EXPECT_EQ(contexteVu, ctx);
    checkTable();
}

// Links of many parents enter and leave a window whose relation keeps its index by parent and by
// child, with the server's memory of shown links forgotten before each jump, so that every
// crossing finds its objects through the server. Each parent's entry in the index is freed when its
// last link leaves and taken back, or another parent's taken, when the next enters: stopped
// anywhere, each parent lists the children of its links the window includes and nothing else, and
// the delegates hear what a window with its memory intact hears.
TEST_F(WindowJump, AnIndexWhoseEntriesAreFreedAndTakenBackListsWhatTheWindowIncludes)
{
    const double t = search->inDate();
    const double largeur = ctx->outDate() - ctx->inDate();
    ASSERT_GT(largeur, 0.0);
    std::vector<KELI*> parents;
    for (int i = 0; i < 120; ++i) {
        parents.push_back(newObject());
        ASSERT_NE(parents.back(), nullptr);
    }
    // About sixty links inside the window at once, each of another parent than the last: the
    // index holds dozens of parents while entries are freed and taken back around them.
    const double pas = largeur / 40.0;
    std::vector<KELI*> liens;
    for (int i = 0; i < 600; ++i) {
        const double debut = t - 2.0 * largeur - pas * (600 - i);
        liens.push_back(relier(parents[(i * 7) % parents.size()], objets[i % 3], debut, debut + 20.5 * pas));
        ASSERT_NE(liens.back(), nullptr);
    }
    auto* relation = wake<KELIElemRelation>(kRel, search);
    ASSERT_NE(relation, nullptr);
    auto verifier = [&](const char* sens, int k) {
        for (KELI* p : parents) {
            std::vector<KELI*> enfants, inclus;
            for (KELI* l : liens)
                if (ctx->siIncluLeLien(l) && l->parentInt() == p->idInt())
                    inclus.push_back(l);
            for (KELI* l : inclus)
                enfants.push_back(l->enfant(ctx));
            std::vector<KELI*> lus = contenu(relation->liensDuParent(p, ctx));
            std::sort(lus.begin(), lus.end());
            std::sort(inclus.begin(), inclus.end());
            ASSERT_EQ(lus, inclus) << sens << " stop " << k << ", parent " << p->idInt();
            std::vector<KELI*> autres = contenu(relation->enfantsDuParent(p, ctx));
            std::sort(autres.begin(), autres.end());
            std::sort(enfants.begin(), enfants.end());
            ASSERT_EQ(autres, enfants) << sens << " stop " << k << ", parent " << p->idInt();
        }
        for (KELI* o : objets) {
            std::vector<KELI*> inclus;
            for (KELI* l : liens)
                if (ctx->siIncluLeLien(l) && l->enfantInt() == o->idInt())
                    inclus.push_back(l);
            std::vector<KELI*> lus = contenu(relation->liensDeLEnfant(o, ctx));
            std::sort(lus.begin(), lus.end());
            std::sort(inclus.begin(), inclus.end());
            ASSERT_EQ(lus, inclus) << sens << " stop " << k << ", child " << o->idInt();
        }
    };
    verifier("start", 0);
    const double recul = 2.0 * largeur + pas * 601;
    Recorder rec(ctx, {kRel});
    auto allerRetour = [&](bool oublier) {
        search->initierDeplacementCurseur();
        for (int k = 0; k < 5; ++k) {
            if (oublier)
                KELI::oublierLesVus();
            search->decalerCurseur(-recul / 5.0);
            verifier("back", k);
        }
        for (int k = 0; k < 5; ++k) {
            if (oublier)
                KELI::oublierLesVus();
            search->decalerCurseur(recul / 5.0);
            verifier("forth", k);
        }
        search->terminerDeplacementCurseur();
        return rec.take();
    };
    const std::vector<std::string> sansMemoire = allerRetour(true);
    EXPECT_GT(sansMemoire.size(), 2u * liens.size()); // most links entered and left both ways
    EXPECT_EQ(allerRetour(false), sansMemoire);
    checkTable();
}

// A link leaving the window is looked for among its windows once, before its relation's delegates
// hear of the leaving, and taken out after. A delegate may meanwhile take away the window the link
// listed just before this one, or show the link in so many more that it keeps them in a block: it
// still leaves this window alone, keeps the others in their order, and the delegates hear what
// any jump tells.
TEST_F(WindowJump, ALinkLeavingKeepsTheWindowsItsDelegatesLeftItWhateverTheyChanged)
{
    const double t = search->inDate();
    std::vector<std::unique_ptr<KELICc>> autour;
    for (int i = 0; i < 4; ++i)
        autour.push_back(seul<KELICc>(t - 1e6, t + 1e6, 7000 + i));
    KELICc* c = autour[0].get();
    const std::vector<KELICc*> ajoutes{autour[1].get(), autour[2].get(), autour[3].get()};
    std::vector<KELI*> liens;
    std::map<KELI*, std::vector<KELICc*>> attenduFenetres;
    for (int i = 0; i < 6; ++i) {
        const double debut = t - 2000.0 + 50.0 * i;
        KELI* l = relier(objets[0], objets[1], debut, debut + 7.0);
        ASSERT_NE(l, nullptr);
        // Shown where it was made (at most one window), then in one around everything: with the
        // windows it is to enter, few enough to be kept as a list.
        std::vector<KELICc*> fenetres = l->curseurs();
        ASSERT_LE(fenetres.size(), 1u);
        ASSERT_TRUE(l->ajouterLeCurseur(c));
        fenetres.insert(fenetres.end(), ajoutes.begin(), ajoutes.end());
        attenduFenetres[l] = fenetres;
        liens.push_back(l);
    }
    // The first leaving of each link takes away the window just before this one; the second shows
    // the link in three more, past the most a list holds.
    struct Brouilleur final : KELDelegueDeMaj {
        std::map<KELI*, int> sorties;
        KELICc* fenetre = nullptr;
        KELICc* enleve = nullptr;
        std::vector<KELICc*> ajoutes;
        bool avantLaFenetre = true;
        void desactivationDuLien(KELI* l, KELICc* w) override
        {
            ASSERT_EQ(w, fenetre);
            const std::vector<KELICc*> vus = l->curseurs();
            if (++sorties[l] == 1) {
                avantLaFenetre &= vus.size() >= 2 && vus[vus.size() - 2] == enleve && vus.back() == fenetre;
                l->enleverLeCurseur(enleve);
            } else {
                for (KELICc* x : ajoutes)
                    EXPECT_TRUE(l->ajouterLeCurseur(x));
            }
        }
    } brouilleur;
    brouilleur.fenetre = ctx;
    brouilleur.enleve = c;
    brouilleur.ajoutes = ajoutes;
    Recorder rec(ctx, {kRel});
    ctx->ajouterLeDelegueDeMaj(&brouilleur, kRel);
    const std::vector<std::string> attenduRec = attendu(liens, 2500.0);

    search->initierDeplacementCurseur();
    search->decalerCurseur(-2500.0);
    // Each link that left once kept its first windows only.
    for (KELI* l : liens) {
        if (brouilleur.sorties[l] != 1)
            continue;
        std::vector<KELICc*> premieres = attenduFenetres[l];
        premieres.resize(premieres.size() - ajoutes.size());
        EXPECT_EQ(l->curseurs(), premieres) << l->idInt();
    }
    EXPECT_GT(brouilleur.sorties.size(), 0u);
    search->decalerCurseur(2500.0);
    search->terminerDeplacementCurseur();
    ctx->enleverLeDelegueDeMaj(&brouilleur, kRel);

    EXPECT_EQ(rec.events, attenduRec);
    EXPECT_TRUE(brouilleur.avantLaFenetre);
    for (KELI* l : liens) {
        EXPECT_EQ(brouilleur.sorties[l], 2) << l->idInt();
        EXPECT_EQ(l->representant(ctx), nullptr) << l->idInt();
        EXPECT_EQ(l->curseurs(), attenduFenetres[l]) << l->idInt();
        for (KELICc* w : l->curseurs()) {
            ASSERT_NE(l->representant(w), nullptr);
            EXPECT_EQ(l->representant(w)->curseur(), w);
        }
    }
    checkTable();
}

// Other windows stand in the way of a jump: cursors of their own at a link's date, a hair before
// or after one, and between links, so that the next event an edge of the moving window meets is
// now a link's, now another window's edge, and the edge sometimes stops right next to that edge.
// The moving window's edges are carried past the others (the table stays in order, the others hear
// nothing) and tell exactly the crossings their dates say, in the order the edges meet the links;
// a delegate that dates a link ahead of the window again in the middle of a step changes what the
// next steps meet, as a link that had stood there from the start would.
TEST_F(WindowJump, OtherWindowsInTheWayOfAJumpAreCarriedPastAndChangeNothingItTells)
{
    // Wide enough that the overshoot of a step never reorders two crossings.
    ctx->setOffsetInOffsetOut(-30.0, 30.0);
    const double t = search->inDate();
    const double largeur = ctx->outDate() - ctx->inDate();
    ASSERT_GT(largeur, 0.0);
    const double pas = largeur / 5.0;
    std::vector<KELI*> liens;
    for (int i = 0; i < 120; ++i) {
        const double debut = t - 2.0 * largeur - pas * (120 - i);
        // No end shares its date with another link's start or end: equal dates are met in no set order.
        liens.push_back(relier(objets[i % 2], objets[2], debut, debut + pas * (0.45 + 0.8 * (i % 4))));
        ASSERT_NE(liens.back(), nullptr);
    }
    auto* modele = wake<KELIModelCurseur>(kel::kModelCurseur);
    ASSERT_NE(modele, nullptr);
    std::vector<KELICurseur*> autres;
    std::vector<std::unique_ptr<Recorder>> entendus;
    for (const auto& [k, decalage] : std::vector<std::pair<int, double>>{
             {10, 0.0}, {20, -1e-3}, {30, 1e-3}, {41, 0.5}, {55, 0.0}, {70, -1e-6}, {85, 0.25}, {100, 1e-6}}) {
        auto* element = dynamic_cast<KELIElemCurseur*>(modele->ajouterUnCurseurAvecLeCurseurSup(nullptr, global()));
        sched.runUntilIdle();
        KELICurseur* c = element ? element->lienCurseur() : nullptr;
        ASSERT_NE(c, nullptr);
        // Both kinds of neighbour: a link's start, and its end.
        const KELI* l = liens[static_cast<std::size_t>(k)];
        c->placerCurseur((k % 2 ? l->outDate() : l->inDate()) + decalage);
        auto* relation = wake<KELIElemRelation>(kRel, c);
        ASSERT_NE(relation, nullptr);
        relation->liens(c);
        entendus.push_back(std::make_unique<Recorder>(c, std::initializer_list<KELId>{kRel}));
        autres.push_back(c);
    }
    // A link ahead of the window on the way back, dated again by a delegate as the window lets an
    // earlier link in: its start comes nearer, in front of events an edge had already found.
    KELI* redate = relier(objets[0], objets[2], t - 2.0 * largeur - pas * 40.5, t - 2.0 * largeur - pas * 39.5);
    ASSERT_NE(redate, nullptr);
    const double nouveauDebut = t - 2.0 * largeur - pas * 60.25;
    struct Redateur final : KELDelegueDeMaj {
        KELI* declencheur = nullptr;
        KELI* lien = nullptr;
        double debut = 0;
        bool fait = false;
        void activationDuLien(KELI* l, KELICc*) override
        {
            if (l != declencheur || fait)
                return;
            fait = true;
            lien->placeInDate(debut, global());
        }
    } redateur;
    redateur.declencheur = liens[95];
    redateur.lien = redate;
    redateur.debut = nouveauDebut;
    ctx->ajouterLeDelegueDeMaj(&redateur, kRel);

    const double recul = 2.0 * largeur + pas * 121;
    const std::vector<std::string> attenduDesLiens = attendu(liens, recul);
    Recorder rec(ctx, {kRel});
    for (const auto& r : entendus)
        r->take();
    search->initierDeplacementCurseur();
    for (int k = 0; k < 3; ++k) {
        search->decalerCurseur(-recul / 3.0);
        checkTable();
    }
    ASSERT_TRUE(redateur.fait);
    for (int k = 0; k < 3; ++k) {
        search->decalerCurseur(recul / 3.0);
        checkTable();
    }
    search->terminerDeplacementCurseur();
    ctx->enleverLeDelegueDeMaj(&redateur, kRel);
    // The link dated again is told by the dates it had when each edge met it: it is left out of
    // the expected words and checked on its own.
    std::vector<std::string> vus;
    const std::string suffixe = std::to_string(redate->idInt()) + "@" + std::to_string(ctx->idInt());
    std::vector<std::string> duRedate;
    for (const std::string& e : rec.take())
        (e.substr(4) == suffixe ? duRedate : vus).push_back(e);
    EXPECT_EQ(vus, attenduDesLiens);
    EXPECT_EQ(duRedate, (std::vector<std::string>{"act " + suffixe, "des " + suffixe, "act " + suffixe, "des " + suffixe}));
    for (KELI* l : liens) {
        EXPECT_EQ(l->siContientLeCurseur(ctx), ctx->siIncluLeLien(l)) << l->idInt();
        EXPECT_EQ(l->siContientLeCurseur(search), search->siIncluLeLien(l)) << l->idInt();
        for (KELICurseur* c : autres)
            EXPECT_EQ(l->siContientLeCurseur(c), c->siIncluLeLien(l)) << l->idInt();
    }
    // The others hear of the link dated again only, where its new dates bring it to them.
    for (const auto& r : entendus)
        for (const std::string& e : r->take())
            EXPECT_EQ(e.substr(4, e.find('@') - 4), std::to_string(redate->idInt())) << e;
}

// A context's edges pass runs of events of their own kind (ends close together for its start,
// starts for its end) that tell its window nothing. At every message of a jump, each of the two
// windows has been told of exactly the links its dates include, whichever edges have moved yet in
// the step the message comes in.
TEST_F(WindowJump, AtEveryMessageOfAJumpEachWindowHasHeardWhatItsDatesInclude)
{
    const double t = search->inDate();
    auto* relation = wake<KELIElemRelation>(kRel, search);
    ASSERT_NE(relation, nullptr);
    relation->liens(search);
    std::vector<KELI*> liens;
    for (int i = 0; i < 16; ++i) {
        // Ends a twentieth of a second apart, then starts: runs an edge passes within one step.
        liens.push_back(relier(objets[i % 2], objets[2], t - 300.0 + 7.0 * i, t - 150.0 + 0.05 * i));
        liens.push_back(relier(objets[i % 2], objets[2], t - 100.0 + 0.05 * i, t - 40.0 + 3.0 * i));
        // No two events share a date: those are met in no set order, in one pass.
        liens.push_back(relier(objets[i % 2], objets[2], t - 260.3 + 13.0 * i, t - 255.6 + 17.0 * i));
    }
    ASSERT_EQ(std::count(liens.begin(), liens.end(), nullptr), 0);
    struct Temoin final : KELDelegueDeMaj {
        std::array<KELICc*, 2> fenetres{};
        std::array<std::set<const KELI*>, 2> entendus;
        const std::vector<KELI*>* liens = nullptr;
        std::vector<std::string> fautes;
        std::size_t messages = 0;
        bool enSaut = false; // a resize carries an edge across many links at once
        void entendre()
        {
            for (std::size_t f = 0; f < 2; ++f) {
                entendus[f].clear();
                for (const KELI* l : *liens)
                    if (fenetres[f]->siIncluLeLien(l))
                        entendus[f].insert(l);
            }
        }
        void voir(KELI* l, KELICc* w, bool entre)
        {
            if (!enSaut)
                return;
            ++messages;
            const std::size_t f = w == fenetres[0] ? 0 : 1;
            entre ? (void)entendus[f].insert(l) : (void)entendus[f].erase(l);
            for (std::size_t g = 0; g < 2; ++g)
                for (const KELI* x : *liens)
                    if (fenetres[g]->siIncluLeLien(x) != (entendus[g].count(x) == 1))
                        fautes.push_back(
                            std::string(entre ? "act " : "des ") + std::to_string(l->idInt()) + "@" +
                            std::to_string(w->idInt()) + ": window " + std::to_string(fenetres[g]->idInt()) +
                            (entendus[g].count(x) ? " still shows " : " never heard of ") + std::to_string(x->idInt()));
        }
        void activationDuLien(KELI* l, KELICc* w) override { voir(l, w, true); }
        void desactivationDuLien(KELI* l, KELICc* w) override { voir(l, w, false); }
    } temoin;
    temoin.fenetres = {search, ctx};
    temoin.liens = &liens;
    search->ajouterLeDelegueDeMaj(&temoin, kRel);
    ctx->ajouterLeDelegueDeMaj(&temoin, kRel);
    search->initierDeplacementCurseur();
    for (const double demi : {12.0, 0.5}) {
        SCOPED_TRACE("half width " + std::to_string(demi));
        ctx->setOffsetInOffsetOut(-demi, demi);
        for (const double d : {-400.0, 170.0, 230.0}) {
            temoin.entendre();
            temoin.enSaut = true;
            search->decalerCurseur(d);
            temoin.enSaut = false;
        }
    }
    search->terminerDeplacementCurseur();
    search->enleverLeDelegueDeMaj(&temoin, kRel);
    ctx->enleverLeDelegueDeMaj(&temoin, kRel);
    // Each link came into or went out of each window each way, at both widths.
    EXPECT_GE(temoin.messages, 2u * 2u * 2u * liens.size());
    EXPECT_EQ(temoin.fautes, std::vector<std::string>{});
    checkTable();
}

// A relation read once for all the windows that show it: each link is shown in every window and
// context that includes it and in no other, each window lists exactly those links, and each hears
// of them what reading the relation for it alone tells, whether the window includes a link that its
// cursor's context does not (the Search window stepped into the past) or both include it.
TEST_F(WindowJump, ARelationReadOnceForManyWindowsShowsEachWhatReadingItAloneShows)
{
    const double t = search->inDate();
    std::vector<KELId> ids;
    for (int i = 0; i < 24; ++i) {
        const double debut = t - 4000.0 + 170.0 * i;
        const double fin = i % 3 == 0 ? KELDateOuverte : debut + 90.0 * (1 + i % 5);
        KELI* l = relier(objets[i % 3], objets[(i + 1) % 3], debut, fin);
        ASSERT_NE(l, nullptr);
        ids.push_back(l->idInt());
    }

    // A new run, its windows woken and the Search cursor stepped back among the links, the
    // relation then read once for all of them or once for each in turn.
    auto lire = [&](bool ensemble) {
        reopen();
        startUp();
        reveillerLaRecherche();
        auto* now = wake<KELICurseur>(2000090);
        EXPECT_TRUE(now && now->contexte());
        if (!now || !now->contexte())
            return std::map<KELId, std::vector<std::string>>{};
        search->initierDeplacementCurseur();
        search->decalerCurseur(-2500.0);
        search->terminerDeplacementCurseur();
        const std::vector<KELICc*> fenetres = {global(), global()->contexte(), now, now->contexte(), search, ctx};
        std::vector<std::unique_ptr<Recorder>> recs;
        for (KELICc* f : fenetres)
            recs.push_back(std::make_unique<Recorder>(f, std::initializer_list<KELId>{kRel}));
        KELIElemRelation* relation = nullptr;
        for (KELICc* f : fenetres) {
            relation = wake<KELIElemRelation>(kRel, f);
            if (!ensemble && relation)
                relation->liens(f);
        }
        EXPECT_NE(relation, nullptr);
        if (ensemble && relation)
            relation->liens(global());
        std::map<KELId, std::vector<std::string>> entendu;
        for (std::size_t i = 0; i < fenetres.size(); ++i) {
            KELICc* f = fenetres[i];
            std::vector<KELI*> attendus;
            for (KELId id : ids) {
                KELI* l = KELServeurDeLiens::DonneMaintenantLeLienId(id);
                EXPECT_NE(l, nullptr) << id;
                if (!l)
                    continue;
                EXPECT_EQ(l->siContientLeCurseur(f), f->siIncluLeLien(l)) << id << " in " << f->idInt();
                if (f->siIncluLeLien(l))
                    attendus.push_back(l);
            }
            std::vector<KELI*> listes = relation ? relation->liens(f) : std::vector<KELI*>{};
            std::sort(listes.begin(), listes.end());
            std::sort(attendus.begin(), attendus.end());
            EXPECT_EQ(listes, attendus) << "window " << f->idInt();
            std::vector<std::string> messages = recs[i]->take();
            std::sort(messages.begin(), messages.end());
            entendu[f->idInt()] = messages;
        }
        // The Search window holds links its cursor's context does not, and both share some.
        EXPECT_NE(entendu[search->idInt()], entendu[global()->idInt()]);
        EXPECT_FALSE(entendu[ctx->idInt()].empty());
        checkTable();
        return entendu;
    };
    const auto ensemble = lire(true);
    const auto chacune = lire(false);
    EXPECT_EQ(ensemble, chacune);
}
