#include "objects/view/ZEVItemPlacement.h"

#include "objects/view/ZEVItemView.h"
#include "runtime/Scheduler.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "widgets/ZEVRepaintExtent.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace tallomer {

namespace {
constexpr char kAnimation[] = "_animationStep";
constexpr char kBlink[] = "retablirItemViewAmation";
// A pass starts hundreds of moves within a few hundred microseconds of one another, and each of
// their frames schedules the next one: frames falling due this close after a group's are run
// with it, by its one perform, rather than each by a perform of its own. A frame may so run this
// much before its own due date, well within the precision of the timer that runs it.
constexpr double kEnsemble = 0.001;
// Only the latest few groups are looked at for a frame to join.
constexpr std::size_t kConvoisExamines = 4;

// The views of every desk whose placement is running, each knowing its own index here: hundreds
// start together at a Search step, and each takes its place and leaves it without a hash.
std::vector<ZEVItemPlacement*>& enCours()
{
    static std::vector<ZEVItemPlacement*> list;
    return list;
}

// For each desk with moving views, the tiles covered by where each stood and where its next frame
// took it when it was counted: a view that starts or ends adds or takes back its own places.
struct Couverture {
    explicit Couverture(const QRectF& area) : extent(area) {}
    ZEVRepaintExtent extent;
    std::size_t moves = 0;
};
std::unordered_map<const QGraphicsScene*, Couverture>& couvertures()
{
    static std::unordered_map<const QGraphicsScene*, Couverture> map;
    return map;
}

// The groups frames may still join, the latest last.
std::vector<ZEVPlacementConvoi*>& convoisOuverts()
{
    static std::vector<ZEVPlacementConvoi*> list;
    return list;
}

// Ease in and out: slow at both ends.
double adoucir(double t) { return t * t * (3 - 2 * t); }

QRectF entre(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}
} // namespace

struct ZEVPlacementConvoi {
    ZEVPlacementConvoi(const Scheduler* s, double d) : scheduler(s), due(d) {}
    // The scheduler its perform waits on.
    const Scheduler* scheduler;
    double due;
    bool enCours = false;
    // In the order they joined, which is the order they run in; a move that left is blanked out.
    std::vector<ZEVItemPlacement*> membres;
    std::size_t restants = 0;
};

namespace {
// Frames join it no more: its perform runs, or no frame is left in it.
void fermer(ZEVPlacementConvoi* convoi) { std::erase(convoisOuverts(), convoi); }
} // namespace

// ---- the move ----

void ZEVItemPlacement::moveTo(const ZEVIconPosition& position, double d)
{
    // A new placement replaces a running one from where that one stands. Only a running move has
    // a frame pending: a Search step places thousands of views at rest, which have none to cancel.
    Scheduler* sched = Scheduler::hasShared() ? &Scheduler::shared() : nullptr;
    quitterLeConvoi();
    const QRectF to = view_.viewFrameForIconPosition(position);
    // A view told to go where it stands (a Search step re-places every Object it shows) has no
    // way to go: a second of frames for it would repaint the desk for nothing.
    if (d <= ZEVItemView::kSnapDuration || !sched || to == view_.frame()) {
        setRunning(false);
        view_.setFrame(to);
        view_.iconPosition_ = position;
        return;
    }
    setRunning(true);
    from_ = view_.frame();
    to_ = to;
    target_ = position;
    steps_ = std::max(1, static_cast<int>(std::ceil(d / ZEVItemView::kAnimationStep - 1e-9)));
    step_ = 0;
    delay_ = d / steps_;
    start_ = sched->time();
    view_.iconPosition_ = position;
    recount();
    attendreLaFrame();
}

void ZEVItemPlacement::attendreLaFrame()
{
    Scheduler& sched = Scheduler::shared();
    const double due = sched.time() + delay_;
    std::vector<ZEVPlacementConvoi*>& ouverts = convoisOuverts();
    ZEVPlacementConvoi* convoi = nullptr;
    for (std::size_t k = ouverts.size(), vus = 0; k-- > 0 && vus < kConvoisExamines; ++vus) {
        ZEVPlacementConvoi* c = ouverts[k];
        if (c->scheduler != &sched || due < c->due || due - c->due > kEnsemble)
            continue;
        // A scheduler that went (a test's) took the group's perform with it, and another may
        // stand where it stood: only a group still pending on this one is joined.
        if (!sched.isPending(c, kAnimation)) {
            fermer(c);
            continue;
        }
        convoi = c;
        break;
    }
    if (!convoi) {
        convoi = new ZEVPlacementConvoi(&sched, due);
        ouverts.push_back(convoi);
        sched.perform(
            convoi, kAnimation, delay_, [convoi] { lancer(convoi); }, true);
    }
    convoi_ = convoi;
    rang_ = convoi->membres.size();
    convoi->membres.push_back(this);
    ++convoi->restants;
}

void ZEVItemPlacement::quitterLeConvoi()
{
    ZEVPlacementConvoi* c = convoi_;
    if (!c)
        return;
    convoi_ = nullptr;
    c->membres[rang_] = nullptr;
    if (--c->restants > 0 || c->enCours)
        return;
    fermer(c);
    // Its perform is taken back, as a move's own frame was, from the scheduler running now.
    if (Scheduler::hasShared())
        Scheduler::shared().cancel(c, kAnimation);
    delete c;
}

void ZEVItemPlacement::lancer(ZEVPlacementConvoi* convoi)
{
    // Each frame asks its move's next one, due later: those go to another group.
    fermer(convoi);
    convoi->enCours = true;
    for (std::size_t k = 0; k < convoi->membres.size(); ++k)
        if (ZEVItemPlacement* p = convoi->membres[k]) {
            convoi->membres[k] = nullptr;
            --convoi->restants;
            p->convoi_ = nullptr;
            p->step();
        }
    delete convoi;
}

std::size_t ZEVItemPlacement::runningCount() { return enCours().size(); }

void ZEVItemPlacement::setRunning(bool running)
{
    if (running != running_) {
        std::vector<ZEVItemPlacement*>& list = enCours();
        if (running) {
            index_ = list.size();
            list.push_back(this);
        } else {
            // The last one takes its place.
            ZEVItemPlacement* last = list.back();
            list[index_] = last;
            last->index_ = index_;
            list.pop_back();
        }
    }
    running_ = running;
    if (!running) {
        quitterLeConvoi();
        uncount();
    }
}

void ZEVItemPlacement::uncount()
{
    if (!countedOn_)
        return;
    // The desk may be gone: it is only a key here.
    auto at = couvertures().find(countedOn_);
    countedOn_ = nullptr;
    if (at == couvertures().end())
        return;
    at->second.extent.remove(countedHere_);
    at->second.extent.remove(countedNext_);
    if (--at->second.moves == 0)
        couvertures().erase(at);
}

void ZEVItemPlacement::recount()
{
    uncount();
    const QGraphicsScene* scene = view_.scene();
    if (!running_ || !scene)
        return;
    // Until a frame asks about its desk, there is nothing to keep.
    auto c = couvertures().find(scene);
    if (c == couvertures().end())
        return;
    // Where it stands and, near enough for a share, where the frame takes it (y-up).
    const QRectF here = view_.sceneBoundingRect();
    const QRectF at = view_.frame();
    const QRectF next = entre(from_, to_, adoucir(double(step_ + 1) / steps_));
    countedOn_ = scene;
    countedHere_ = here;
    countedNext_ = here.translated(next.x() - at.x(), at.y() - next.y());
    c->second.extent.add(countedHere_);
    c->second.extent.add(countedNext_);
    ++c->second.moves;
}

bool ZEVItemPlacement::frameCoversMostOf(const QGraphicsScene& scene)
{
    // Each frame of many moving views paints the region of their places, as Qt gathers it from
    // each view's move; only when those cover most of the desk is the whole desk painted at once,
    // which spares building and clipping by that region. Frame after frame, each view moves a
    // little: the places counted at the first frame that asks answer for the frames after it,
    // and a view that starts or ends its move adds or takes back its own places, so that
    // hundreds of views starting and ending at their own moments never count all the others.
    auto c = couvertures().find(&scene);
    if (c != couvertures().end() && c->second.extent.area() == scene.sceneRect())
        return c->second.extent.mostOfTheArea();
    // The first frame to ask, or the desk changed size: its moving views are counted once.
    std::vector<ZEVItemPlacement*> counted;
    for (ZEVItemPlacement* p : enCours())
        if (p->countedOn_ == &scene || p->view_.scene() == &scene) {
            p->uncount();
            counted.push_back(p);
        }
    couvertures().erase(&scene);
    couvertures().try_emplace(&scene, scene.sceneRect());
    for (ZEVItemPlacement* p : counted)
        p->recount();
    c = couvertures().find(&scene);
    if (c->second.moves == 0) {
        couvertures().erase(c);
        return false;
    }
    return c->second.extent.mostOfTheArea();
}

void ZEVItemPlacement::step()
{
    if (enCours().size() > kZEVVuesDeMasse)
        if (QGraphicsScene* s = view_.scene(); s && frameCoversMostOf(*s))
            s->update();
    // At least the next step, or the step the move has reached by now: frames held back by a busy
    // window are skipped rather than each taking the move one step further, which stretched a
    // second's glide over as many late frames and left the desk behind the cursor.
    const double reached = std::floor((Scheduler::shared().time() - start_) / delay_ + 1e-6);
    step_ = std::max(step_ + 1, static_cast<int>(std::min<double>(reached, steps_)));
    if (step_ >= steps_) {
        setRunning(false);
        view_.setFrame(to_);
        view_.iconPosition_ = target_;
        view_.redisplayLinksToThisView();
        return;
    }
    view_.setFrame(entre(from_, to_, adoucir(double(step_) / steps_)));
    view_.redisplayLinksToThisView();
    // The view's place is where it goes: a recall or a copy taken while it moves takes that place,
    // not a point on the way.
    view_.iconPosition_ = target_;
    attendreLaFrame();
}

// ---- the restore blink ----

void ZEVItemRestoreBlink::start()
{
    if (on_)
        return;
    on_ = true;
    lit_ = false;
    toggle();
}

void ZEVItemRestoreBlink::toggle()
{
    lit_ = !lit_;
    view_.update();
    // On for 0.5 s, off for 0.25 s.
    Scheduler::shared().perform(
        view_.cible(), kBlink, lit_ ? 0.5 : 0.25, [this] { toggle(); }, true);
}

void ZEVItemRestoreBlink::cancel()
{
    if (on_)
        off();
}

void ZEVItemRestoreBlink::stop() { off(); }

void ZEVItemRestoreBlink::off()
{
    Scheduler::shared().cancel(view_.cible(), kBlink);
    on_ = false;
    lit_ = false;
    view_.update();
}

void ZEVItemRestoreBlink::set(bool on, bool lit)
{
    on_ = on;
    lit_ = lit;
    view_.update();
}

} // namespace tallomer
