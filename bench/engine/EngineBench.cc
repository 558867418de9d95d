// The link base at desk scale: synthetic bases of 10^4, 10^5 and 10^6 icon links (Objects shown
// on a Channel, each opened and closed over the years), written with SQL into a copy of the
// template, then
//   - the start-up load of the relation vs a raw scan of the table, and resident memory per link;
//   - a scrub frame of the Search cursor vs the store's stabbing query for the same instant, and
//     the same frame with a selection that every icon link crossed attaches or detaches;
//   - a jump of the Search cursor across the whole span, per event crossed, and the floor of one:
//     the same events only read in table order;
//   - the same frame and jump with the desk's six windows alive over a base where a third of the
//     links are open;
//   - committed link writes through the server vs plain autocommit REPLACE statements;
//   - a link made and closed among the base's open links, dated now or from "always".
// A summary of the ratios follows the usual report. Short run:
//   engine_bench --benchmark_filter=/10000/
// TALLOMER_BENCH_JUMPS=n makes n jumps instead of 8, TALLOMER_BENCH_LOADS=n n loads (for profiling).

#include "engine/KELICc.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "engine/store/KELChercheurDe.h"
#include "engine/selection/KELSelection.h"
#include "bench/engine/SyntheticBases.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace synthbases;

using Clock = std::chrono::steady_clock;
double secondes(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Work done on this thread alone (a frame, a query, a jump) is timed by this thread's processor
// time: on a shared machine the wall clock also counts the time other processes were given, and
// moved these numbers by a third from one run to the next. The load reads on a thread of its own,
// and writes wait for the disk, so they and the scan they are compared with keep the wall clock.
double tempsProcesseur()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class HorlogeVirtuelle final : public tallomer::Clock {
public:
    explicit HorlogeVirtuelle(const tallomer::ManualScheduler& s) : s_(s) {}
    double now() const override { return s_.now(); }
    double steady() const override { return s_.now(); }

private:
    const tallomer::ManualScheduler& s_;
};

long residentOctets()
{
    std::ifstream f("/proc/self/statm");
    long total = 0, resident = 0;
    f >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Counts what the Search window tells its viewers, and keeps a print of the messages in their
// order (which link, which window, which way): two builds that tell the same print the same.
struct Compteur final : KELDelegueDeMaj {
    void activationDuLien(KELI* l, KELICc* c) override { noter(1, l, c); }
    void desactivationDuLien(KELI* l, KELICc* c) override { noter(2, l, c); }
    void noter(std::uint32_t sorte, const KELI* l, const KELICc* c)
    {
        ++messages;
        empreinte = (empreinte ^ (sorte + 4u * static_cast<std::uint32_t>(l->idInt()) +
                                  131u * static_cast<std::uint32_t>(c->idInt()))) *
                    16777619u;
    }
    std::size_t messages = 0;
    std::uint32_t empreinte = 2166136261u;
};

// The link server open on one base, with the start-up done.
struct Session {
    tallomer::ManualScheduler sched{kMaintenant};
    HorlogeVirtuelle horloge{sched};
    tallomer::ScopedLogCapture journal; // the start-up logs nothing of interest here
    std::size_t taille = 0;
    bool ouverte = false; // the base with a third of its links open
    bool charge = false;
    bool searchPret = false;
    Compteur compteur;

    Session()
    {
        tallomer::Clock::setShared(&horloge);
        tallomer::Scheduler::setShared(&sched);
    }

    void ouvrir(std::size_t n, bool baseOuverte = false)
    {
        KELServeurDeLiens::reset();
        malloc_trim(0);
        KELChercheurDe::setDatabasePath(base(n, baseOuverte).fichier);
        KELServeurDeLiens::initialize();
        KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
        for (KELId id : {kel::kModelDesModels, kel::kModelCurseur, kel::kModelContexte})
            if (auto* m = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(id, g)))
                m->elements(g);
        if (auto* t = dynamic_cast<KELICurseur*>(KELServeurDeLiens::LienForInt(kel::kCurseurTimeline, g)))
            t->lancer();
        sched.runUntilIdle();
        taille = n;
        ouverte = baseOuverte;
        charge = false;
        searchPret = false;
    }

    // The measured part of the start-up: the relation and all its links at the global cursor.
    std::size_t charger()
    {
        KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
        auto* rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kRelIcone, g));
        if (!rel) {
            std::fprintf(stderr, "engine_bench: relation %lu missing\n", static_cast<unsigned long>(kRelIcone));
            std::exit(1);
        }
        charge = true;
        const std::size_t n = rel->liens(g).size();
        // The table's merge of the load waits for its first reader: it is part of the load.
        KELServeurDeLiens::GrandTableau();
        return n;
    }

    std::size_t actifsSearch()
    {
        auto* s = dynamic_cast<KELICurseur*>(KELServeurDeLiens::DonneMaintenantLeLienId(kCurseurSearch));
        auto* rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::DonneMaintenantLeLienId(kRelIcone));
        return s && rel ? rel->nbDeLiens(s->fenetre()) : 0;
    }

    void assurer(std::size_t n, bool baseOuverte = false)
    {
        if (taille != n || ouverte != baseOuverte || !charge) {
            ouvrir(n, baseOuverte);
            charger();
        }
    }

    KELICurseur* search(std::size_t n, bool baseOuverte = false)
    {
        assurer(n, baseOuverte);
        auto* s = dynamic_cast<KELICurseur*>(KELServeurDeLiens::LienForInt(kCurseurSearch, KELServeurDeLiens::CurseurGlobal()));
        if (!s || !s->contexte()) {
            std::fprintf(stderr, "engine_bench: no Search cursor\n");
            std::exit(1);
        }
        if (!searchPret) {
            auto* rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kRelIcone, s));
            rel->liens(s->fenetre());
            s->fenetre()->ajouterLeDelegueDeMaj(&compteur, kRelIcone);
            searchPret = true;
        }
        return s;
    }
};

Session& session()
{
    static Session s;
    return s;
}

// What the summary prints, per size.
struct Mesures {
    double chargement = 0, chargementSurScan = 0, octetsParLien = 0, image = 0, imageSelection = 0, stabbing = 0, saut = 0,
           ecritureServeur = 0, ecritureSimple = 0, imageFenetres = 0, sautFenetres = 0;
};
std::map<std::size_t, Mesures> mesures;

// ---------------------------------------------------------------------------------------------

// One raw read of every row, as the load would need them; answers the wall-clock seconds.
double scannerUneFois(sqlite3* db, std::size_t& rangees)
{
    const auto t0 = Clock::now();
    sqlite3_stmt* st = nullptr;
    verifier(sqlite3_prepare_v2(db, "SELECT * FROM ZEVLETS", -1, &st, nullptr), db, "prepare");
    double somme = 0;
    rangees = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        somme += static_cast<double>(sqlite3_column_int64(st, 0)) + sqlite3_column_double(st, 3) +
                 sqlite3_column_double(st, 4) + static_cast<double>(sqlite3_column_int64(st, 5)) +
                 static_cast<double>(sqlite3_column_int64(st, 6)) + static_cast<double>(sqlite3_column_int64(st, 7));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        ++rangees;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(somme);
    return secondes(t0, Clock::now());
}

void BM_Scan(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    sqlite3* db = nullptr;
    verifier(sqlite3_open_v2(b.fichier.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    std::size_t rangees = 0;
    for (auto _ : state)
        state.SetIterationTime(scannerUneFois(db, rangees));
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rangees);
}

void BM_Load(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    Session& s = session();
    // Each load is paired with a scan made just before it, and the ratio is the median of the
    // pairs: a pair shares what the machine was doing at the time, and two separate minimums did
    // not (their ratio moved from 1.2 to 2.5 between runs at 10^4 links).
    sqlite3* db = nullptr;
    verifier(sqlite3_open_v2(b.fichier.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    std::vector<double> rapports;
    std::size_t actifs = 0;
    for (auto _ : state) {
        std::size_t rangees = 0;
        const double scan = scannerUneFois(db, rangees);
        s.ouvrir(n);
        malloc_trim(0);
        const long avant = residentOctets();
        const std::size_t tasAvant = mallinfo2().uordblks;
        const auto t0 = Clock::now();
        actifs = s.charger();
        const double t = secondes(t0, Clock::now());
        malloc_trim(0); // as before "avant": what free lists hold is no memory of the links
        const long apres = residentOctets();
        state.counters["heap_bytes_per_link"] =
            static_cast<double>(mallinfo2().uordblks - tasAvant) / static_cast<double>(n);
        state.SetIterationTime(t);
        Mesures& m = mesures[n];
        m.chargement = m.chargement == 0 ? t : std::min(m.chargement, t);
        m.octetsParLien = static_cast<double>(apres - avant) / static_cast<double>(n);
        rapports.push_back(t / scan);
    }
    sqlite3_close(db);
    if (!rapports.empty()) {
        std::sort(rapports.begin(), rapports.end());
        const std::size_t k = rapports.size();
        mesures[n].chargementSurScan = k % 2 ? rapports[k / 2] : (rapports[k / 2 - 1] + rapports[k / 2]) / 2;
    }
    state.counters["active"] = static_cast<double>(actifs);
    state.counters["bytes_per_link"] = mesures[n].octetsParLien;
    state.counters["links_per_s"] = static_cast<double>(n) / mesures[n].chargement;
}

// The scrub happens at the present, where every still-open icon is active for the window.
double instantDuScrub = kMaintenant;

// Frames of the Search cursor back into the past far enough that about 500 events lie under each
// edge's path (so at most about 1000 are crossed by the window), and forward again, alternately;
// answers the events of a frame.
std::size_t imagesDeScrub(benchmark::State& state, const Base& b, KELICurseur* c)
{
    c->placeToi();
    const double t = c->now();
    auto it = std::upper_bound(b.dates.begin(), b.dates.end(), t);
    const std::size_t avant = static_cast<std::size_t>(it - b.dates.begin());
    const double d = avant > 500 ? t - *(it - 500) + 0.001 : t - kDebut;
    bool retour = true;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        c->decalerCurseur(retour ? -d : d);
        state.SetIterationTime(tempsProcesseur() - t0);
        retour = !retour;
    }
    return 2 * evenementsEntre(b, t - d, t);
}

void BM_ScrubFrame(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Session& s = session();
    KELICurseur* c = s.search(n);
    instantDuScrub = c->now();
    state.counters["events_per_frame"] = static_cast<double>(imagesDeScrub(state, base(n), c));
    state.counters["active"] = static_cast<double>(c->fenetre() ? s.actifsSearch() : 0);
}

// The same scrub with the home Channel chosen in the Channel model's selection controller of the
// Search window and the icon relation open as a path at its parent end: every icon link the
// window crosses attaches or detaches its Object.
constexpr KELId kModelChannel = 1000041;
constexpr KELId kCurseurNow = 2000090;

void BM_ScrubFrameSelection(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    Session& s = session();
    KELICurseur* c = s.search(n);
    c->placeToi();
    KELICc* w = c->fenetre();
    auto* channels = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(kModelChannel, w));
    auto* objets = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(kModelObjet, w));
    KELI* channel = KELServeurDeLiens::LienForInt(kChannel, w);
    KELI* icones = KELServeurDeLiens::LienForInt(kRelIcone, w);
    KELSelCtrlModel* ctrl = channels ? channels->selCtrlModel(w) : nullptr;
    if (!ctrl || !objets || !channel || !icones) {
        state.SkipWithError("the Channel model, the Object model, the home Channel or the icon relation is missing");
        return;
    }
    const KELSelIdRef id = KELSelId::nouveau();
    ctrl->choisir(channel, id);
    ctrl->ctrlRP()->choisir(icones, id);
    KELSelCtrlModel* cible = objets->selCtrlModel(w);
    const double t = c->now();
    auto it = std::upper_bound(b.dates.begin(), b.dates.end(), t);
    const std::size_t avant = static_cast<std::size_t>(it - b.dates.begin());
    const double d = avant > 500 ? t - *(it - 500) + 0.001 : t - kDebut;
    const std::size_t parImage = 2 * evenementsEntre(b, t - d, t);
    const std::size_t attachesAvant = cible->nbDAttaches(id);
    bool retour = true;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        c->decalerCurseur(retour ? -d : d);
        state.SetIterationTime(tempsProcesseur() - t0);
        retour = !retour;
    }
    if (!retour)
        c->decalerCurseur(d);
    state.counters["events_per_frame"] = static_cast<double>(parImage);
    state.counters["attached"] = static_cast<double>(attachesAvant);
    if (cible->nbDAttaches(id) != attachesAvant)
        state.SkipWithError("the attached Objects differ after the scrub came back");
    ctrl->ctrlRP()->rejeter(icones, id);
    ctrl->rejeter(channel, id);
}

void BM_StabbingQuery(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    sqlite3* db = nullptr;
    verifier(sqlite3_open_v2(b.fichier.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    verifier(sqlite3_prepare_v2(db,
                                "SELECT ZEVLET_ID FROM ZEVLETS WHERE RELATION=1000152 AND PARENT_ZEVLET=?1 AND "
                                "DATE_IN <= ?2 AND DATE_OUT > ?2",
                                -1, &st, nullptr),
             db, "prepare");
    const double t = instantDuScrub;
    std::size_t trouves = 0;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(kChannel));
        sqlite3_bind_double(st, 2, t);
        trouves = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++trouves;
        sqlite3_reset(st);
        state.SetIterationTime(tempsProcesseur() - t0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(trouves);
}

// Jumps of the Search cursor from the present back across the whole span and forward again;
// answers the nanoseconds per event crossed of the fastest (on a shared machine the others measure
// the neighbours too), and the events of a jump.
double sauts(benchmark::State& state, const Base& b, KELICurseur* c, std::size_t& parSaut)
{
    c->placeToi();
    const double t = c->now();
    const double d = t - (kDebut - 86400.0);
    parSaut = evenementsEntre(b, t - d, t);
    bool retour = true;
    double meilleur = 0;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        c->decalerCurseur(retour ? -d : d);
        const double e = tempsProcesseur() - t0;
        state.SetIterationTime(e);
        meilleur = meilleur == 0 ? e : std::min(meilleur, e);
        retour = !retour;
    }
    if (!retour)
        c->decalerCurseur(d);
    return meilleur * 1e9 / static_cast<double>(std::max<std::size_t>(parSaut, 1));
}

void BM_JumpAcrossTheSpan(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Session& s = session();
    KELICurseur* c = s.search(n);
    s.compteur.messages = 0;
    std::size_t parSaut = 0;
    const double ns = mesures[n].saut = sauts(state, base(n), c, parSaut);
    state.counters["events"] = static_cast<double>(parSaut);
    state.counters["ns_per_event"] = ns;
    state.counters["messages"] = static_cast<double>(s.compteur.messages);
    state.counters["print"] = static_cast<double>(s.compteur.empreinte);
}

// What a jump costs at least with the event table as it is: the events it crosses read in table
// order (each one's kind and date, which live in its link), with nothing moved and nothing told.
void BM_JumpFloor(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    KELICurseur* c = session().search(n);
    c->placeToi();
    const double debut = kDebut - 86400.0;
    const KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    std::size_t lus = 0;
    double meilleur = 0;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        double somme = 0;
        lus = 0;
        for (std::size_t i = c->gtIndexInt(); i-- > 0; ++lus) {
            const KELLien* e = gt.at(i);
            const KELDate date = e->date();
            if (date < debut)
                break;
            somme += date + static_cast<double>(e->siOut());
        }
        benchmark::DoNotOptimize(somme);
        const double e = tempsProcesseur() - t0;
        state.SetIterationTime(e);
        meilleur = meilleur == 0 ? e : std::min(meilleur, e);
    }
    state.counters["events"] = static_cast<double>(lus);
    state.counters["ns_per_event"] = meilleur * 1e9 / static_cast<double>(std::max<std::size_t>(lus, 1));
}

// The desk's windows: the global cursor and context, the Now cursor and window and the Search
// cursor and window, each with the icon relation woken and listed, over the base where a third of
// the icon links are open. Near the present most links are then shown in all six, and every
// crossing of the Search window asks a link for its representation among six.
struct SixFenetres {
    KELICurseur* search = nullptr;
    std::size_t fenetres = 0;
    double octetsParLien = 0;
};

SixFenetres reveillerLesFenetres(Session& s, std::size_t n)
{
    SixFenetres f;
    f.search = s.search(n, true);
    KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
    auto* now = dynamic_cast<KELICurseur*>(KELServeurDeLiens::LienForInt(kCurseurNow, g));
    if (!now || !now->contexte() || !g->contexte()) {
        std::fprintf(stderr, "engine_bench: no Now cursor or no global context\n");
        std::exit(1);
    }
    malloc_trim(0);
    const long avant = residentOctets();
    for (KELICc* w : {static_cast<KELICc*>(g), static_cast<KELICc*>(g->contexte()), static_cast<KELICc*>(now),
                      static_cast<KELICc*>(now->contexte()), static_cast<KELICc*>(f.search),
                      static_cast<KELICc*>(f.search->contexte())}) {
        if (auto* rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kRelIcone, w))) {
            rel->liens(w);
            w->ajouterLeDelegueDeMaj(&s.compteur, kRelIcone);
            ++f.fenetres;
        }
    }
    malloc_trim(0);
    f.octetsParLien = static_cast<double>(residentOctets() - avant) / static_cast<double>(n);
    return f;
}

void BM_ScrubFrameSixWindows(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Session& s = session();
    const SixFenetres f = reveillerLesFenetres(s, n);
    state.counters["events_per_frame"] = static_cast<double>(imagesDeScrub(state, base(n, true), f.search));
    state.counters["windows"] = static_cast<double>(f.fenetres);
    state.counters["active"] = static_cast<double>(s.actifsSearch());
    state.counters["bytes_per_link_six_windows"] = f.octetsParLien;
    // The other benchmarks measure the plain base with the Search window alone.
    s.charge = false;
}

void BM_JumpSixWindows(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Session& s = session();
    const SixFenetres f = reveillerLesFenetres(s, n);
    std::size_t parSaut = 0;
    const double ns = mesures[n].sautFenetres = sauts(state, base(n, true), f.search, parSaut);
    state.counters["events"] = static_cast<double>(parSaut);
    state.counters["ns_per_event"] = ns;
    state.counters["windows"] = static_cast<double>(f.fenetres);
    state.counters["print"] = static_cast<double>(s.compteur.empreinte);
    s.charge = false;
}

// The start's load as the desk makes it: the icon relation woken in the six windows first, then
// its links read once for all of them, each link given to every window that includes it, with a
// delegate of the relation in each; over the base where a third of the links are open. The print
// of the messages tells two builds that tell the same apart from two that do not.
void BM_LoadSixWindows(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Session& s = session();
    std::size_t messages = 0;
    for (auto _ : state) {
        s.ouvrir(n, true);
        KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
        auto* now = dynamic_cast<KELICurseur*>(KELServeurDeLiens::LienForInt(kCurseurNow, g));
        auto* search = dynamic_cast<KELICurseur*>(KELServeurDeLiens::LienForInt(kCurseurSearch, g));
        if (!now || !now->contexte() || !search || !search->contexte() || !g->contexte()) {
            state.SkipWithError("a cursor or a context is missing");
            return;
        }
        const KELICc* fenetres[] = {g, g->contexte(), now, now->contexte(), search, search->contexte()};
        KELIElemRelation* rel = nullptr;
        for (const KELICc* f : fenetres) {
            auto* w = const_cast<KELICc*>(f);
            rel = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kRelIcone, w));
            w->ajouterLeDelegueDeMaj(&s.compteur, kRelIcone);
        }
        if (!rel) {
            state.SkipWithError("the icon relation is missing");
            return;
        }
        s.compteur.messages = 0;
        const double t0 = tempsProcesseur();
        rel->liens(g);
        KELServeurDeLiens::GrandTableau();
        state.SetIterationTime(tempsProcesseur() - t0);
        messages = s.compteur.messages;
        for (const KELICc* f : fenetres)
            const_cast<KELICc*>(f)->enleverLeDelegueDeMaj(&s.compteur, kRelIcone);
    }
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["print"] = static_cast<double>(s.compteur.empreinte);
    // The other benchmarks measure the plain base with the Search window alone.
    s.charge = false;
}

void BM_WriteThroughServer(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    Session& s = session();
    s.assurer(n);
    KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
    KELI* channel = KELServeurDeLiens::LienForInt(kChannel, g);
    std::vector<KELI*> objets;
    for (std::size_t i = 0; i < 16 && i < b.objets.size(); ++i)
        objets.push_back(KELServeurDeLiens::LienForInt(b.objets[i * (b.objets.size() / 16 + 1) % b.objets.size()], g));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        KELI* l = KELServeurDeLiens::CreerLienRelInt(kRelIcone, channel, objets[i % objets.size()],
                                                     kMaintenant - 3600.0 + static_cast<double>(i), KELDateOuverte, g);
        const double t = secondes(t0, Clock::now());
        state.SetIterationTime(t);
        if (!l) {
            state.SkipWithError("a link could not be created");
            break;
        }
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // The server is left with links the start-up did not load.
    s.charge = false;
}

// A link made on the Channel and closed a moment later, among the open links of a loaded base (an
// icon moved on the desk closes one link and makes another): dated now, or from "always" like a
// value element. The table's open ends and "always" starts stand between where it is made and
// where it ends; neither is crossed by a window. Processor time of this thread.
void BM_MakeAndClose(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const bool toujours = state.range(1) != 0;
    const Base& b = base(n);
    Session& s = session();
    s.assurer(n);
    KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
    KELI* channel = KELServeurDeLiens::LienForInt(kChannel, g);
    KELI* objet = KELServeurDeLiens::LienForInt(b.objets.front(), g);
    const KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    std::size_t ouverts = 0;
    for (std::size_t i = gt.count(); i-- > 0 && gt.at(i)->date() >= KELDateOuverte;)
        ouverts += gt.at(i)->date() == KELDateOuverte;
    double i = 0;
    for (auto _ : state) {
        const double t0 = tempsProcesseur();
        const KELDate debut = toujours ? KELDateToujours : kMaintenant - 3600.0 + i;
        KELI* l = KELServeurDeLiens::CreerLienRelInt(kRelIcone, channel, objet, debut, KELDateOuverte, g);
        if (!l) {
            state.SkipWithError("a link could not be created");
            break;
        }
        l->placeOutDate(kMaintenant - 1800.0 + i, g);
        state.SetIterationTime(tempsProcesseur() - t0);
        ++i;
    }
    state.counters["open_links"] = static_cast<double>(ouverts);
    state.counters["events"] = static_cast<double>(gt.count());
    s.charge = false;
}

void BM_PlainReplace(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Base& b = base(n);
    sqlite3* db = nullptr;
    verifier(sqlite3_open(b.fichier.c_str(), &db), db, "open");
    verifier(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr), db,
             "pragma");
    sqlite3_stmt* st = nullptr;
    verifier(sqlite3_prepare_v2(db, "REPLACE INTO ZEVLETS VALUES (?, 0, 'KELI', ?, ?, ?, ?, ?);", -1, &st, nullptr), db,
             "prepare");
    KELId id = 990000000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(id++));
        sqlite3_bind_double(st, 2, kMaintenant);
        sqlite3_bind_double(st, 3, KELDateOuverte);
        sqlite3_bind_int64(st, 4, static_cast<sqlite3_int64>(b.objets.front()));
        sqlite3_bind_int64(st, 5, static_cast<sqlite3_int64>(kChannel));
        sqlite3_bind_int64(st, 6, static_cast<sqlite3_int64>(kRelIcone));
        verifier(sqlite3_step(st), db, "replace");
        sqlite3_reset(st);
        state.SetIterationTime(secondes(t0, Clock::now()));
    }
    sqlite3_finalize(st);
    // Leave the file as the base was made.
    sqlite3_exec(db, "DELETE FROM ZEVLETS WHERE ZEVLET_ID >= 990000000;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Google Benchmark keeps per-run results in its reporter; this one also keeps the means the summary
// needs.
class Rapporteur final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const std::string nom = r.benchmark_name();
            const auto barre = nom.find('/');
            if (barre == std::string::npos)
                continue;
            const std::size_t n = std::stoul(nom.substr(barre + 1));
            const double par = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (nom.rfind("scrub_frame/", 0) == 0)
                mesures[n].image = par;
            else if (nom.rfind("scrub_frame_selection/", 0) == 0)
                mesures[n].imageSelection = par;
            else if (nom.rfind("scrub_frame_six_windows/", 0) == 0)
                mesures[n].imageFenetres = par;
            else if (nom.rfind("write_server", 0) == 0)
                mesures[n].ecritureServeur = par;
            else if (nom.rfind("write_plain", 0) == 0)
                mesures[n].ecritureSimple = par;
            else if (nom.rfind("stabbing_query", 0) == 0)
                mesures[n].stabbing = par;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

constexpr double kCibleImageMs = 0.1;
constexpr double kCibleSautNs = 300.0;

void resume()
{
    if (mesures.empty())
        return;
    std::printf("\nSummary (targets in brackets)\n");
    std::printf("%10s %12s %10s %12s %12s %14s %10s %12s %12s %12s %12s\n", "links", "load/scan", "[<=2]", "bytes/link",
                "frame ms", "query/frame", "jump ns/ev", "write ratio", "sel/frame", "6w frame ms", "6w jump ns");
    std::printf("%10s %12s %10s %12s %12s %14s %10s %12s %12s %12s %12s\n", "", "", "", "[<=160]", "[<=0.1]", "[>=100]",
                "[<=300]", "[<=2]", "[<=2]", "", "");
    for (const auto& [n, m] : mesures) {
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        std::printf("%10zu %12.2f %10s %12.1f %12.4f %14.1f %10.1f %12.2f %12.2f %12.4f %12.1f\n", n, m.chargementSurScan,
                    "", m.octetsParLien, m.image * 1e3, ratio(m.stabbing, m.image), m.saut,
                    ratio(m.ecritureServeur, m.ecritureSimple), ratio(m.imageSelection, m.image), m.imageFenetres * 1e3,
                    m.sautFenetres);
    }
    // The Search cursor's targets are set at the largest base.
    if (const auto it = mesures.find(1000000); it != mesures.end()) {
        const Mesures& m = it->second;
        if (m.image > 0)
            std::printf("scrub frame at 10^6 links: %.4f ms, target %.1f ms: %s\n", m.image * 1e3, kCibleImageMs,
                        m.image * 1e3 <= kCibleImageMs ? "met" : "MISSED");
        if (m.saut > 0)
            std::printf("jump at 10^6 links: %.1f ns per event, target %.0f ns: %s\n", m.saut, kCibleSautNs,
                        m.saut <= kCibleSautNs ? "met" : "MISSED");
    }
}

void enregistrer()
{
    for (long n : {10000L, 100000L, 1000000L}) {
        // The fastest of several: on a shared machine the others measure the neighbours too.
        const int fois = n >= 1000000 ? 3 : 10;
        benchmark::RegisterBenchmark("scan", BM_Scan)->Arg(n)->UseManualTime()->Iterations(fois)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("load", BM_Load)->Arg(n)->UseManualTime()
            ->Iterations(std::getenv("TALLOMER_BENCH_LOADS") ? std::atoi(std::getenv("TALLOMER_BENCH_LOADS")) : fois)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("scrub_frame", BM_ScrubFrame)->Arg(n)->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("stabbing_query", BM_StabbingQuery)->Arg(n)->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        // The whole span at every size: only a jump through a base far larger than the cache
        // shows what waiting for memory costs. At 10^6 one jump takes more than a second.
        const char* sauts = std::getenv("TALLOMER_BENCH_JUMPS");
        benchmark::RegisterBenchmark("jump", BM_JumpAcrossTheSpan)->Arg(n)->UseManualTime()
            ->Iterations(sauts ? std::atoi(sauts) : n >= 1000000 ? 4 : 8)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("jump_floor", BM_JumpFloor)->Arg(n)->UseManualTime()->Iterations(8)
            ->Unit(benchmark::kMillisecond);
        // After the jump: the selection leaves its controllers on the Search window's
        // representations, which the plain frames and jumps are measured without.
        benchmark::RegisterBenchmark("scrub_frame_selection", BM_ScrubFrameSelection)->Arg(n)->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        // Six windows over the base with a third of its links open; each leaves the plain base to
        // be opened again.
        benchmark::RegisterBenchmark("scrub_frame_six_windows", BM_ScrubFrameSixWindows)->Arg(n)->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("jump_six_windows", BM_JumpSixWindows)->Arg(n)->UseManualTime()
            ->Iterations(sauts ? std::atoi(sauts) : n >= 1000000 ? 4 : 8)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("load_six_windows", BM_LoadSixWindows)
            ->Arg(n)
            ->UseManualTime()
            ->Iterations(std::getenv("TALLOMER_BENCH_LOADS") ? std::atoi(std::getenv("TALLOMER_BENCH_LOADS")) : fois)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("write_server", BM_WriteThroughServer)->Arg(n)->UseManualTime()
            ->Iterations(n >= 1000000 ? 200 : 2000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("write_plain", BM_PlainReplace)->Arg(n)->UseManualTime()
            ->Iterations(2000)->Unit(benchmark::kMicrosecond);
        for (long toujours : {0L, 1L})
            benchmark::RegisterBenchmark(toujours ? "make_close_always" : "make_close", BM_MakeAndClose)
                ->Args({n, toujours})->UseManualTime()->Iterations(n >= 1000000 ? 200 : 1000)
                ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    enregistrer();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    resume();
    KELServeurDeLiens::reset();
    supprimerLesBases();
    return 0;
}
