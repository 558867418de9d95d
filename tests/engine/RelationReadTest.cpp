// A large relation is read ahead on a connection and thread of its own, in halves by id, while
// its links are woken: what memory ends with, and what the windows are told in what order, must
// be what reading it on the shared connection gives.

#include "engine/store/KELChercheurDeLiens.h"
#include "engine/store/KELChercheurDeNombres.h"
#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>

using namespace enginetest;

namespace {

constexpr KELId kRelIcone = 1000152;
constexpr KELId kRelObjets = 1000050;
constexpr KELId kModelObjet = 1000049;
constexpr KELId kChannel = 2000018;

// From how many rows a relation is read ahead, for the lifetime of the object.
struct SeuilDeLecture {
    explicit SeuilDeLecture(std::size_t rangees) : ancien(KELChercheurDeLiens::seuilDeLectureEnFond())
    {
        KELChercheurDeLiens::setSeuilDeLectureEnFond(rangees);
    }
    ~SeuilDeLecture() { KELChercheurDeLiens::setSeuilDeLectureEnFond(ancien); }
    std::size_t ancien;
};

// Objects on the Channel, each with icon links opened and closed around the present, some of
// them still open, a few sharing dates.
std::vector<std::string> desk(KELId premier, int objets, double maintenant)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-5000.0, 5000.0);
    std::vector<std::string> sql;
    KELId id = premier;
    for (int o = 0; o < objets; ++o) {
        const KELId objet = id++;
        sql.push_back(storetest::insertRow({objet, 0, "KELI", maintenant - 10000.0, KELDateOuverte, kModelObjet, objet,
                                            kRelObjets}));
        for (int i = 0; i < 6; ++i) {
            const double in = i == 0 ? maintenant - 100.0 : std::floor(maintenant + u(rng));
            const double out = i == 5 ? KELDateOuverte : in + std::floor(std::abs(u(rng)));
            sql.push_back(storetest::insertRow({id++, 0, "KELI", in, out, objet, kChannel, kRelIcone}));
        }
    }
    return sql;
}

} // namespace

class RelationRead : public LinkBase {
protected:
    // Wakes the icon relation for the global cursor, and answers what the cursor's delegate heard
    // and the relation's links at the cursor, in order.
    std::vector<std::string> charger()
    {
        Recorder rec(global(), {kRelIcone});
        auto* rel = wake<KELIElemRelation>(kRelIcone);
        EXPECT_NE(rel, nullptr);
        std::vector<std::string> vu = rec.take();
        if (rel)
            for (KELI* l : rel->liens(global()))
                vu.push_back("lien " + std::to_string(l->idInt()));
        checkTable();
        return vu;
    }

    // A start on a fresh copy of the desk, its Objects and icon links woken for the timeline, on
    // `s`'s virtual clock, which the caller keeps until revenirAuxHorlogesDuBanc().
    void demarrerSurUneCopie(tallomer::ManualScheduler& s, SchedulerClock& horloge)
    {
        tallomer::Clock::setShared(&horloge);
        tallomer::Scheduler::setShared(&s);
        path = storetest::copyTemplate();
        storetest::run(path, desk(KELIdSpace::minId() + 1, 150, kStart));
        reopen();
        KELDemarrage::ReveillerLesModelsEtLancer(kel::kCurseurTimeline);
        s.runUntilIdle();
    }
    // The fixture's own clock and scheduler again, under a link server that forgot the copy.
    void revenirAuxHorlogesDuBanc()
    {
        KELServeurDeLiens::reset();
        tallomer::Scheduler::setShared(&sched);
        tallomer::Clock::setShared(&clock);
        KELServeurDeLiens::initialize();
    }

    // A start on a fresh copy of the desk, on a virtual clock of its own: the Objects' and the
    // icons' relations loaded one after the other for the Now and the Search windows, the Search
    // cursor moved into the past first; with `ecrire`, a link's end written between two loads. Then
    // the Search cursor goes back and forth over the loaded links. Answers what both windows heard,
    // in order, the table event by event after the loads, and what each window lists at the end.
    // `lireApresChaque`: the table is read after every load, which merges each load on its own.
    std::vector<std::string> demarrer(bool lireApresChaque, bool ecrire)
    {
        tallomer::ManualScheduler s{kStart};
        SchedulerClock horloge{s};
        demarrerSurUneCopie(s, horloge);
        s.advance(0.5);

        std::vector<std::string> vu;
        auto* now = wake<KELICurseur>(2000090);
        auto* search = wake<KELICurseur>(2000094);
        EXPECT_TRUE(now && search);
        if (!now || !search)
            return vu;
        KELICc* wn = now->fenetre();
        KELICc* ws = search->fenetre();
        // Held apart so they stop listening before the server and its windows go.
        std::optional<Recorder> rn, rs;
        rn.emplace(wn, std::initializer_list<KELId>{kRelIcone, kRelObjets});
        rs.emplace(ws, std::initializer_list<KELId>{kRelIcone, kRelObjets});
        auto deplacer = [&](double d) {
            search->initierDeplacementCurseur();
            search->decalerCurseur(d);
            search->terminerDeplacementCurseur();
        };
        deplacer(-3000.0);
        auto charger = [&](KELId rel, KELICc* w) {
            auto* r = wake<KELIElemRelation>(rel, w);
            EXPECT_NE(r, nullptr);
            if (r)
                r->liens(w);
            if (lireApresChaque)
                KELServeurDeLiens::GrandTableau();
            return r;
        };
        KELIElemRelation* icones = charger(kRelIcone, wn);
        // (A later load that wakes only a few links merges what waits before placing them.)
        EXPECT_NE(KELServeurDeLiens::ToutEstPlace(), !lireApresChaque) << "the first load is merged when read";
        charger(kRelObjets, ws);
        if (ecrire && icones) {
            const std::vector<KELI*> liens = icones->liens(wn);
            EXPECT_FALSE(liens.empty());
            if (!liens.empty())
                liens[liens.size() / 2]->placeOutDate(kStart + 50.0, wn);
        }
        charger(kRelIcone, ws);
        charger(kRelObjets, wn);

        auto entendu = [&] {
            for (std::string& e : rn->take())
                vu.push_back("now " + e);
            for (std::string& e : rs->take())
                vu.push_back("search " + e);
        };
        entendu();
        const KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
        for (std::size_t i = 0; i < gt.count(); ++i)
            vu.push_back((gt.at(i)->siOut() ? "out " : "in ") + std::to_string(gt.at(i)->idInt()));
        for (double d : {2500.0, -4000.0, 6000.0, -1500.0}) {
            deplacer(d);
            entendu();
        }
        for (KELId rel : {kRelIcone, kRelObjets})
            for (KELICc* w : {wn, ws})
                if (auto* r = wake<KELIElemRelation>(rel, w))
                    for (KELI* l : r->liens(w))
                        vu.push_back("lien " + std::to_string(rel) + "@" + std::to_string(w->idInt()) + " " +
                                     std::to_string(l->idInt()));
        checkTable();
        rn.reset();
        rs.reset();
        revenirAuxHorlogesDuBanc();
        return vu;
    }
};

TEST_F(RelationRead, ReadAheadWakesWhatTheSharedConnectionWakesInTheSameOrder)
{
    storetest::run(path, desk(KELIdSpace::minId() + 1, 150, kStart));
    const auto surPlace = [&] { const SeuilDeLecture seuil(SIZE_MAX); return charger(); }();
    ASSERT_GT(surPlace.size(), 300u);

    // Read ahead whole, then in two halves at once (the Objects' relation woken from inside too).
    for (std::size_t s : {600u, 1u}) {
        reopen();
        const SeuilDeLecture seuil(s);
        EXPECT_EQ(charger(), surPlace) << "read ahead from " << s << " rows";
    }
}

// Rows written by a compound act not yet committed are seen only by the shared connection: a
// relation is then read there, whatever its size.
TEST_F(RelationRead, UncommittedRowsAreReadOnTheSharedConnection)
{
    const SeuilDeLecture seuil(1);
    const KELId premier = KELIdSpace::minId() + 1;
    {
        const KELChercheurDe::Ensemble ensemble;
        ASSERT_TRUE(KELChercheurDe::ZevDataBase().inTransaction());
        for (const std::string& sql : desk(premier, 20, kStart))
            ASSERT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery(sql));
        auto* rel = wake<KELIElemRelation>(kRelIcone);
        ASSERT_NE(rel, nullptr);
        rel->liens(global());
        for (KELId id = premier; id < premier + 20 * 7; ++id)
            EXPECT_NE(KELServeurDeLiens::DonneMaintenantLeLienId(id), nullptr) << id;
    }
}

// The values of the elements a relation wakes are read together with the relation: each element
// holds the value stored under its base, across more ids than one statement takes, including
// a number stored as an integer, a missing row and a null value, which wake without one.
TEST_F(RelationRead, ElementsWokenWithTheirRelationHoldTheirStoredValues)
{
    constexpr KELId kRelNombres = 32, kRelMots = 31;
    const KELId premier = KELIdSpace::minId() + 1;
    std::vector<std::string> sql;
    std::map<KELId, KELValue> attendu;
    KELId id = premier;
    auto element = [&](KELId modele, KELId rel, KELId base) {
        sql.push_back(storetest::insertRow({id, base, "KELIElemBase", -KELDateOuverte, KELDateOuverte, modele, id, rel}));
        return id++;
    };
    for (int i = 0; i < 600; ++i) {
        const KELId e = element(kel::kModelNombre, kRelNombres, premier + 5000 + i);
        // Numbers are shared among equal values: every third element has its neighbour's base.
        if (i % 3 == 2) {
            sql.back() = storetest::insertRow(
                {e, premier + 5000 + i - 1, "KELIElemBase", -KELDateOuverte, KELDateOuverte, kel::kModelNombre, e, kRelNombres});
            attendu[e] = attendu[e - 1];
            continue;
        }
        const double n = i % 3 == 0 ? i * 0.25 - 7 : double(i); // the second kind is stored as an integer
        sql.push_back("INSERT INTO NUMBER VALUES (" + std::to_string(premier + 5000 + i) + ", " + std::to_string(e) +
                      ", " + (i % 3 == 0 ? std::to_string(n) : std::to_string(i)) + ");");
        attendu[e] = n;
    }
    attendu[element(kel::kModelNombre, kRelNombres, premier + 9000)] = KELValue{}; // no row
    attendu[element(kel::kModelNombre, kRelNombres, premier + 9001)] = KELValue{}; // a null number
    sql.push_back("INSERT INTO NUMBER VALUES (" + std::to_string(premier + 9001) + ", 0, NULL);");
    for (int i = 0; i < 300; ++i) {
        const KELId e = element(kel::kModelMot, kRelMots, premier + 7000 + i);
        sql.push_back("INSERT INTO WORD VALUES (" + std::to_string(premier + 7000 + i) + ", " + std::to_string(e) +
                      ", 'mot " + std::to_string(i) + "');");
        attendu[e] = "mot " + std::to_string(i);
    }
    storetest::run(path, sql);

    for (std::size_t seuil : {SIZE_MAX, std::size_t(1)}) { // on the shared connection, then read ahead
        reopen();
        const SeuilDeLecture lecture(seuil);
        ASSERT_TRUE(KELServeurDeLiens::ReveillerLaRelInt(kRelNombres, global()));
        ASSERT_TRUE(KELServeurDeLiens::ReveillerLaRelInt(kRelMots, global()));
        for (const auto& [e, valeur] : attendu) {
            auto* lien = dynamic_cast<KELIElemBase*>(KELServeurDeLiens::DonneMaintenantLeLienId(e));
            ASSERT_NE(lien, nullptr) << e;
            EXPECT_EQ(lien->base(), valeur) << "element " << e << " read ahead from " << seuil;
        }
    }
}

// The start reads every relation ahead: a relation is then handed over from memory exactly as the
// file gives it, and one written since (a row added or taken away) as the file gives it now.
TEST_F(RelationRead, RelationsReadAheadAreHandedOverAsTheFileGivesThemUnlessWrittenSince)
{
    constexpr KELId kRelVide = 1000999;
    const KELId premier = KELIdSpace::minId() + 1;
    storetest::run(path, desk(premier, 150, kStart));
    KELChercheurDeLiens chercheur;
    // Every row of a relation, in the order handed over, and the count announced first.
    auto lire = [&](KELId rel) {
        std::vector<std::string> rangees;
        chercheur.forEachBlocDeLaRelInt(
            rel, [&](std::size_t n) { rangees.push_back("prevu " + std::to_string(n)); },
            [&](const KELRow* r, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i)
                    rangees.push_back(std::to_string(r[i].id) + " " + r[i].className + " " +
                                      std::to_string(r[i].parent) + " " + std::to_string(r[i].child) + " " +
                                      std::to_string(r[i].inDate) + " " + std::to_string(r[i].outDate));
            });
        return rangees;
    };
    std::map<KELId, std::vector<std::string>> duFichier;
    for (KELId rel : {kRelIcone, kRelObjets, KELId(kel::kRelNombres), KELId(kel::kRelMots), kRelVide})
        duFichier[rel] = lire(rel);
    ASSERT_EQ(duFichier[kRelIcone].size(), 150u * 6 + 1);
    ASSERT_TRUE(duFichier[kRelVide].empty());

    KELDemarrage::LireLesRelationsEnAvance(60);
    KELChercheurDeLiens::attendreLaLectureEnAvance();
    // Twice: a relation is handed over as often as windows ask for it.
    for (int fois = 0; fois < 2; ++fois)
        for (const auto& [rel, rangees] : duFichier)
            EXPECT_EQ(lire(rel), rangees) << "relation " << rel;

    // A link added to the icon relation: that relation alone is read from the file again.
    KELRow nouveau{premier + 5000, 0, "KELI", kStart, KELDateOuverte, premier, kChannel, kRelIcone};
    ASSERT_TRUE(chercheur.insertLeLien(nouveau));
    const std::vector<std::string> icones = lire(kRelIcone);
    ASSERT_EQ(icones.size(), duFichier[kRelIcone].size() + 1);
    EXPECT_EQ(icones.front(), "prevu " + std::to_string(150 * 6 + 1));
    EXPECT_EQ(icones.back().substr(0, icones.back().find(' ')), std::to_string(premier + 5000));
    EXPECT_EQ(lire(kRelObjets), duFichier[kRelObjets]);
    // A link taken away, of a relation the finder is not told: every relation is read again.
    ASSERT_TRUE(chercheur.deleteLeLien(premier));
    const std::vector<std::string> objets = lire(kRelObjets);
    ASSERT_EQ(objets.size(), duFichier[kRelObjets].size() - 1);
    EXPECT_EQ(std::count_if(objets.begin(), objets.end(),
                            [&](const std::string& r) { return r.rfind(std::to_string(premier) + " ", 0) == 0; }),
              0);

    // Once forgotten, or on a closed connection, nothing is held any more.
    KELChercheurDeLiens::oublierLesRelationsLuesEnAvance();
    KELChercheurDeLiens::attendreLaLectureEnAvance();
    EXPECT_EQ(lire(kRelIcone), icones);
}

// Waking at the start what was read ahead wakes what reading each relation from the file wakes,
// with the same notices in the same order.
TEST_F(RelationRead, RelationsReadAheadWakeWhatTheFileWakesInTheSameOrder)
{
    storetest::run(path, desk(KELIdSpace::minId() + 1, 150, kStart));
    const std::vector<std::string> duFichier = charger();
    reopen();
    KELDemarrage::LireLesRelationsEnAvance(60);
    KELChercheurDeLiens::attendreLaLectureEnAvance();
    EXPECT_EQ(charger(), duFichier);
}

// The numbers are read ahead with the relations: an element woken from memory holds the number the
// file holds, and once a number is written (a new one, one changed, one taken away), every number
// is read from the file again, since the reader's snapshot may lack the write.
TEST_F(RelationRead, NumbersReadAheadAreTheFilesUntilOneIsWritten)
{
    const KELId premier = KELIdSpace::minId() + 1;
    const KELId nombres = premier + 5000;
    std::vector<std::string> sql;
    std::map<KELId, KELValue> attendu;
    for (int i = 0; i < 300; ++i) {
        const KELId e = premier + i;
        sql.push_back(storetest::insertRow({e, nombres + i, "KELIElemBase", -KELDateOuverte, KELDateOuverte,
                                            kel::kModelNombre, e, KELId(kel::kRelNombres)}));
        if (i % 50 == 7) { // no row, or a null number: no value
            if (i % 100 == 7)
                sql.push_back("INSERT INTO NUMBER VALUES (" + std::to_string(nombres + i) + ", 0, NULL);");
            attendu[e] = KELValue{};
            continue;
        }
        const double n = i % 2 ? i * 0.5 - 3 : double(i);
        sql.push_back("INSERT INTO NUMBER VALUES (" + std::to_string(nombres + i) + ", " + std::to_string(e) + ", " +
                      (i % 2 ? std::to_string(n) : std::to_string(i)) + ");");
        attendu[e] = n;
    }
    storetest::run(path, sql);
    reopen();
    KELDemarrage::LireLesRelationsEnAvance(60);
    KELChercheurDeLiens::attendreLaLectureEnAvance();
    std::vector<KELId> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(nombres + i);
    std::size_t servis = 0;
    EXPECT_TRUE(KELChercheurDeLiens::nombresLusEnAvance(ids, [&](KELId, double) { ++servis; }));
    EXPECT_EQ(servis, 300u - 6);
    ASSERT_TRUE(KELServeurDeLiens::ReveillerLaRelInt(kel::kRelNombres, global()));
    for (const auto& [e, valeur] : attendu) {
        auto* lien = dynamic_cast<KELIElemBase*>(KELServeurDeLiens::DonneMaintenantLeLienId(e));
        ASSERT_NE(lien, nullptr) << e;
        EXPECT_EQ(lien->base(), valeur) << "element " << e;
    }

    // Each kind of write, behind the reader's back, sends every number back to the file.
    KELChercheurDeNombres chercheur;
    std::map<KELId, double> fichier = {{nombres + 1, -2.5}, {nombres + 3, -1.5}, {nombres + 5, -0.5}};
    const std::vector<std::pair<const char*, std::function<bool()>>> ecritures = {
        {"changed", [&] { return fichier[nombres + 1] = 1234.5, chercheur.creeNombreAvecBaseNum(1234.5, premier + 1, nombres + 1); }},
        {"taken away", [&] { return fichier.erase(nombres + 3), chercheur.suppNombreAvecBaseInt(nombres + 3); }},
        {"new", [&] {
             const KELId id = chercheur.maxIdInt();
             fichier[id] = -8.25;
             return id && chercheur.creeNombreAvecBaseNum(-8.25, premier, id);
         }},
    };
    for (const auto& [quoi, ecrire] : ecritures) {
        KELDemarrage::LireLesRelationsEnAvance(60);
        KELChercheurDeLiens::attendreLaLectureEnAvance();
        ASSERT_TRUE(KELChercheurDeLiens::nombresLusEnAvance(ids, [](KELId, double) {})) << quoi;
        ASSERT_TRUE(ecrire()) << quoi;
        EXPECT_FALSE(KELChercheurDeLiens::nombresLusEnAvance(ids, [](KELId, double) {})) << quoi;
        std::vector<KELId> demandes = {nombres + 1, nombres + 3, nombres + 5};
        for (const auto& [id, n] : fichier)
            demandes.push_back(id);
        std::map<KELId, double> lus;
        chercheur.nombresAvecBasesInt(demandes, [&](KELId id, double n) { lus[id] = n; });
        EXPECT_EQ(lus, fichier) << quoi;
    }
}

// A start's loads wait to be merged into the table until it is next read, and are then merged
// together: the windows hear what they hear when each load is merged at once, in the same order,
// during the loads (one while the Search cursor stands in the past) and in the moves after them,
// the table ends event for event the same, and so does what each window lists; also when a
// link's end is written between two loads.
TEST_F(RelationRead, LoadsMergedTogetherTellTheWindowsWhatMergingEachAtOnceTells)
{
    for (bool ecrire : {false, true}) {
        const std::vector<std::string> chacun = demarrer(true, ecrire);
        const std::vector<std::string> ensemble = demarrer(false, ecrire);
        EXPECT_GT(std::count_if(chacun.begin(), chacun.end(), [](const std::string& e) { return e.rfind("search act", 0) == 0; }), 100)
            << "the windows heard too little for the test to mean anything";
        EXPECT_TRUE(chacun == ensemble) << (ecrire ? "with" : "without") << " a write between two loads";
    }
}

// The loads of a start wait to be merged, but not for a reader: once the loads have stopped for a
// while, the table is merged with nothing reading it, so that the first move of a cursor after the
// start does not pay for the merge; nor is it merged at once, which would put it back in the start.
TEST_F(RelationRead, LoadsLeftWaitingAreMergedOnceTheLoadsStopWithoutAReader)
{
    storetest::run(path, desk(KELIdSpace::minId() + 1, 150, kStart));
    reopen();
    startUp();
    auto* now = wake<KELICurseur>(2000090);
    ASSERT_NE(now, nullptr);
    auto* icones = wake<KELIElemRelation>(kRelIcone, now->fenetre());
    ASSERT_NE(icones, nullptr);
    icones->liens(now->fenetre());
    ASSERT_FALSE(KELServeurDeLiens::ToutEstPlace()) << "a load this large no longer waits: the test means nothing";
    sched.runUntilIdle();
    sched.advance(0.5);
    EXPECT_FALSE(KELServeurDeLiens::ToutEstPlace()) << "merged at once, within the start";
    sched.advance(0.6);
    EXPECT_TRUE(KELServeurDeLiens::ToutEstPlace()) << "still waiting for a reader after the loads stopped";
}

// A move of the Search cursor right after a start, while the loads still wait to be merged into
// the time-ordered table, steps across the loaded links as it does once they are merged: the same
// messages in the same order, and a table in order after it. Its steps read the table without
// asking for the merge again: they take the table to be in order from the first step on.
TEST_F(RelationRead, AMoveWhileTheLoadsWaitToBeMergedTellsWhatItTellsOnceTheyAre)
{
    auto essai = [&](bool fusionnerAvant) {
        tallomer::ManualScheduler s{kStart};
        SchedulerClock horloge{s};
        demarrerSurUneCopie(s, horloge);
        std::vector<std::string> vu;
        auto* search = wake<KELICurseur>(2000094);
        EXPECT_NE(search, nullptr);
        if (search) {
            KELICc* w = search->fenetre();
            std::optional<Recorder> rec;
            rec.emplace(w, std::initializer_list<KELId>{kRelIcone});
            if (auto* icones = wake<KELIElemRelation>(kRelIcone, w))
                icones->liens(w);
            EXPECT_FALSE(KELServeurDeLiens::ToutEstPlace())
                << "a load this large no longer waits: the test means nothing";
            if (fusionnerAvant)
                KELServeurDeLiens::GrandTableau();
            vu = rec->take();
            vu.push_back("--");
            search->initierDeplacementCurseur();
            EXPECT_EQ(KELServeurDeLiens::ToutEstPlace(), fusionnerAvant) << "the move was to find the loads waiting";
            for (double d : {-7000.0, 12000.0, -4000.0}) {
                search->decalerCurseur(d);
                for (std::string& e : rec->take())
                    vu.push_back(std::move(e));
            }
            search->terminerDeplacementCurseur();
            checkTable();
            rec.reset();
        }
        revenirAuxHorlogesDuBanc();
        return vu;
    };
    const std::vector<std::string> apres = essai(true);
    const std::vector<std::string> pendant = essai(false);
    EXPECT_GT(apres.size(), 1000u) << "the window heard too little for the test to mean anything";
    EXPECT_TRUE(apres == pendant);
}

// Links made through the server out of date order, of three relations, some ended as they were
// made, some ended later and some left open, come back in the next run as they were listed: the
// same links, in the same order, with the same ends and dates, whether each relation is read on
// the shared connection, in halves on threads of its own, or read ahead at the start.
TEST_F(RelationRead, LinksMadeOutOfOrderComeBackInTheNextRunAsTheyWereListed)
{
    constexpr KELId kRelEntreObjets = 1000182;
    std::vector<KELI*> objets;
    for (int i = 0; i < 12; ++i)
        objets.push_back(newObject());
    ASSERT_TRUE(std::ranges::none_of(objets, [](KELI* o) { return o == nullptr; }));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5000.0, 5000.0);
    std::vector<KELI*> ouverts, faitsParId;
    const double maintenant = sched.now();
    for (int k = 0; k < 90; ++k) {
        KELI* a = objets[rng() % objets.size()];
        KELI* b = objets[rng() % objets.size()];
        const double in = std::floor(maintenant + u(rng));
        const bool ouvert = k % 3 == 0;
        const double out = ouvert ? KELDateOuverte : in + std::floor(std::abs(u(rng))) + 1;
        KELI* lien = KELServeurDeLiens::CreerLienRelInt(k % 2 ? kRelEntreObjets : kRelIcone, a, b, in, out, global());
        ASSERT_NE(lien, nullptr);
        faitsParId.push_back(lien);
        if (ouvert)
            ouverts.push_back(lien);
    }
    for (std::size_t i = 0; i < ouverts.size(); i += 4)
        ouverts[i]->placeOutDate(ouverts[i]->inDate() + 30, global());

    auto decrire = [](const KELI* l) {
        return std::to_string(l->idInt()) + " " + std::to_string(l->relationInt()) + " " +
               std::to_string(l->parentInt()) + " " + std::to_string(l->enfantInt()) + " " +
               std::to_string(l->inDate()) + " " + std::to_string(l->outDate());
    };
    std::vector<KELId> ids;
    for (const KELI* l : faitsParId)
        ids.push_back(l->idInt());
    // Each relation's links as listed at the global cursor, in order (the order they were woken in),
    // then every link made.
    auto listes = [&] {
        std::map<KELId, std::vector<std::string>> vu;
        for (KELId rel : {kRelObjets, kRelEntreObjets, kRelIcone}) {
            auto* r = wake<KELIElemRelation>(rel);
            EXPECT_NE(r, nullptr) << "relation " << rel;
            if (r)
                for (KELI* l : r->liens(global()))
                    vu[rel].push_back(decrire(l));
        }
        for (KELId id : ids) {
            const KELI* l = wake(id);
            vu[0].push_back(l ? decrire(l) : "missing " + std::to_string(id));
        }
        return vu;
    };
    const auto faits = listes();
    ASSERT_EQ(faits.at(0).size(), 90u);
    ASSERT_GE(faits.at(kRelEntreObjets).size(), 10u);
    ASSERT_GE(faits.at(kRelIcone).size(), 10u);
    ASSERT_GE(faits.at(kRelObjets).size(), objets.size());

    for (const auto& [seuil, enAvance] :
         {std::pair{SIZE_MAX, false}, std::pair{std::size_t{1}, false}, std::pair{SIZE_MAX, true}}) {
        reopen();
        const SeuilDeLecture lecture(seuil);
        if (enAvance) {
            KELDemarrage::LireLesRelationsEnAvance(60);
            KELChercheurDeLiens::attendreLaLectureEnAvance();
        }
        EXPECT_EQ(listes(), faits) << "read from " << seuil << " rows" << (enAvance ? ", ahead" : "");
        KELChercheurDeLiens::oublierLesRelationsLuesEnAvance();
    }
}
