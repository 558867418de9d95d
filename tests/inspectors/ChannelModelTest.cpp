// The Channel model on a real link base: the rows by listing links and the selected Channel,
// the Qt model told of every change at once, the order of the selection notices, the strip's
// pictures on synthetic background lists, recall up to the next listing, and the find's
// precedence of names over Space titles.

#include "tests/inspectors/InspectorFixture.h"

#include "desk/model/ZEVItemClass.h"
#include "inspectors/channels/ZEVChannelClass.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "space/ZEVBackObject.h"
#include "platform/WorkPool.h"

#include <QThreadPool>

#include <QItemSelectionModel>

namespace inspecttest {
namespace {

// Records the selection notices the model passes to its owner into the same trace the front writes
// to. Each entry is tagged with the Channel that is current in the space at that moment, so a test
// can tell whether a notice came before or after the window switched. Change notices are only
// counted.
class Journal final : public ZEVChannelClassOwner {
public:
    // The trace is the front's selectionMoves vector, so viewer and front notices interleave in
    // call order. Both references must outlive the Journal.
    Journal(std::vector<std::string>& trace, ZEVSpaceController& space) : trace_(trace), space_(space) {}
    // The tests only check that this count rose above zero, not its exact value.
    void moteurChangeChannel() override { ++changes; }
    void selectionDown(KELId c) override { note("viewer down", c); }
    void selectionUp(KELId c) override { note("viewer up", c); }
    void searchingDidFinish() override {}
    void userChannelRename() override {}
    int changes = 0;

private:
    // Writes entries such as "viewer down 12 on 7", where 7 is the space's current Channel when
    // the notice arrives, not the Channel being selected.
    void note(const char* what, KELId c)
    {
        trace_.push_back(std::string(what) + " " + std::to_string(c) + " on " +
                         std::to_string(space_.currentChannelInt()));
    }
    std::vector<std::string>& trace_;
    ZEVSpaceController& space_;
};

class ChannelModel : public Inspectors {
protected:
    // The order matters: the journal exists before the model that reports to it, and the model is
    // initialised and updated before the table takes it. The table and the model are then pointed
    // at each other.
    void SetUp() override
    {
        Inspectors::SetUp();
        // home is the Channel of the space's current identity. It is the only row before any
        // listing link is made.
        home = space->channelForIdentityInt(space->currentChannelInt());
        ASSERT_NE(home, nullptr);
        // Every link date in these tests is an offset from this timeline moment.
        t = space->tlContexte()->now();
        // Passing the front's vector makes the viewer's and the front's notices land in one
        // ordered trace.
        journal = std::make_unique<Journal>(host.front->selectionMoves, *space);
        model = std::make_unique<ZEVChannelClass>(journal.get(), *space);
        model->initialiser();
        model->enclencherMaj();
        table = std::make_unique<ZEVTableView>(nullptr);
        table->referencerSpaceController(*space, host.front);
        table->setColumnIdentifiers({QStringLiteral("identity")});
        table->setZevClass(model.get());
        model->referencerInspectTableView(table.get());
    }
    // The model is cut from the table before the table goes, and the table goes before the model,
    // which is the reverse of the order SetUp wired them.
    void TearDown() override
    {
        model->referencerInspectTableView(nullptr);
        table.reset();
        model.reset();
        Inspectors::TearDown();
    }
    KELI* canal(const std::string& nom)
    {
        KELI* c = space->newIdentityNamed(nom);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // settle() runs after each link change so that the model and the Qt model have seen it before
    // the test asserts.
    KELI* lien(KELId rel, KELI* parent, KELI* enfant, KELDate in, KELDate out)
    {
        KELI* l = KELServeurDeLiens::CreerLienRelInt(rel, parent, enfant, in, out, space->nowCurseur());
        EXPECT_NE(l, nullptr);
        settle();
        return l;
    }
    // A listing link is a Channel-viewer relation whose parent is the Channel viewer root object,
    // so its child Channel becomes a row while the link lasts.
    KELI* listing(KELI* c, KELDate in, KELDate out)
    {
        return lien(KELRELATION_CHANNEL_VIEWER,
                    KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, space->nowCurseur()), c, in, out);
    }
    void oublier(KELI* l)
    {
        KELServeurDeLiens::DegagerLien(l, space->nowCurseur());
        settle();
    }
    std::vector<KELId> ids()
    {
        std::vector<KELId> out;
        for (KELI* c : model->timeLineItems())
            out.push_back(c->idInt());
        return out;
    }
    int qtRows() { return table->tableModel()->rowCount(); }
    // This selects through the selection model, so the table's own selection handling runs.
    // Calling selectChannel directly does not run it.
    void selectRow(int row)
    {
        table->selectionModel()->select(table->tableModel()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The item class is made on first use and reused for every later picture Object.
    KELI* objet(KELI* c, const std::string& titre)
    {
        if (!items)
            items = std::make_unique<ZEVItemClass>(space->nowCurseur(), nullptr);
        return items->creerItemWithChannelInt(c->idInt(), titre, "file", "png", 1);
    }

    KELI* home = nullptr;
    KELDate t = 0;
    std::unique_ptr<Journal> journal;
    std::unique_ptr<ZEVChannelClass> model;
    std::unique_ptr<ZEVTableView> table;
    std::unique_ptr<ZEVItemClass> items;
};

TEST_F(ChannelModel, RowsCountLinksAndTheSelectedChannelInIdOrderAndTheQtModelFollowsAtOnce)
{
    KELI* b = canal("B");
    KELI* c = canal("C");
    ASSERT_EQ(ids(), (std::vector<KELId>{home->idInt()})) << "Channels without a listing link are not rows";
    // c is listed before b, yet b comes before c in the rows: rows follow id order, not the order
    // the links were made.
    KELI* c1 = listing(c, t - 100, t + 100);
    KELI* b1 = listing(b, t - 200, t - 50);
    KELI* b2 = listing(b, t + 10, t + 50);
    ASSERT_TRUE(c1 && b1 && b2);
    EXPECT_EQ(ids(), (std::vector<KELId>{home->idInt(), b->idInt(), c->idInt()}));
    EXPECT_EQ(model->countOf(b), 2) << "two links, one row";
    EXPECT_EQ(qtRows(), 3);
    EXPECT_GT(journal->changes, 0);

    oublier(b1);
    EXPECT_EQ(ids().size(), 3u) << "one link left keeps the row";
    oublier(c1);
    EXPECT_EQ(ids(), (std::vector<KELId>{home->idInt(), b->idInt()}));
    EXPECT_EQ(qtRows(), 2) << "a removal reaches the Qt model at once";
    EXPECT_EQ(table->element(2), nullptr);

    // The selected Channel stays listed after its last link left, until another is selected.
    model->selectChannel(b);
    EXPECT_EQ(space->currentChannelInt(), b->idInt());
    // Once b's last link is gone, b stays a row because it is selected. Selecting home at 651 then
    // drops b.
    oublier(b2);
    EXPECT_EQ(ids(), (std::vector<KELId>{home->idInt(), b->idInt()}));
    EXPECT_EQ(model->countOf(b), 1);
    model->selectChannel(home);
    EXPECT_EQ(ids(), (std::vector<KELId>{home->idInt()}));
    EXPECT_EQ(qtRows(), 1);
    EXPECT_EQ(model->currentChannel(), home);
    // Out-of-range rows give an empty name and a null Channel rather than failing.
    EXPECT_EQ(model->nameOfChannelForRow(5), "") << "a row past the end has no name";
    EXPECT_EQ(model->channelForRow(-1), nullptr);
}

TEST_F(ChannelModel, TheTableTellsTheViewerThenTheFrontOfAMoveBeforeTheWindowSwitchesButSelectChannelTellsNobody)
{
    KELI* b = canal("B");
    KELI* c = canal("C");
    listing(b, t - 100, t + 100);
    listing(c, t - 100, t + 100);
    ASSERT_EQ(ids().size(), 3u);
    std::vector<std::string>& trace = host.front->selectionMoves;
    const std::string h = std::to_string(home->idInt());

    // Row 2 is c. The viewer is told while home is still current, then the front is told, and only
    // then does the current Channel become c.
    selectRow(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"viewer down " + std::to_string(c->idInt()) + " on " + h,
                                               "front down " + std::to_string(c->idInt())}));
    EXPECT_EQ(space->currentChannelInt(), c->idInt());
    trace.clear();
    selectRow(1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"viewer up " + std::to_string(b->idInt()) + " on " + std::to_string(c->idInt()),
                                        "front up " + std::to_string(b->idInt())}));
    EXPECT_EQ(space->currentChannelInt(), b->idInt());
    trace.clear();
    // selectChannel sends no notice, but the table's selection still moves to home's row 0.
    model->selectChannel(home);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(space->currentChannelInt(), home->idInt());
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 0);
}

TEST_F(ChannelModel, PicturesAreFoundOnlyWhileListedFromTheFirstSpaceOnAndAnEarlierDateRestartsTheScans)
{
    KELI* b = canal("B");
    listing(b, t - 1000, t + 1000);
    KELI* rouge = space->createColorItemWithColor(QColor(200, 0, 0), "rouge");
    KELI* vert = space->createColorItemWithColor(QColor(0, 200, 0), "vert");
    ASSERT_TRUE(rouge && vert);
    lien(KELRELATION_IDENTITY_BACK_COLOR, b, rouge, t - 800, t - 400);
    lien(KELRELATION_IDENTITY_BACK_COLOR, b, vert, t - 400, t - 100);
    // Another Channel's colours lie in between in the list.
    lien(KELRELATION_IDENTITY_BACK_COLOR, home, vert, t - 900, t - 600);

    // The caller's colour starts at 77 and the point at (9, 9), so the test can see what
    // imageForDate overwrites and what it carries.
    auto couleur = [&](KELDate d, KELId avant = 77) {
        KELId c = avant;
        QPointF p(9, 9);
        const QImage image = model->imageForDate(d, b->idInt(), &p, &c);
        EXPECT_TRUE(image.isNull()) << "no picture links";
        return c;
    };
    model->willDisplay();
    EXPECT_EQ(couleur(t - 1000), 0u) << "on the listing's in-date: not listed, colour 0";
    EXPECT_EQ(couleur(t - 1100), 0u);
    // b's listing starts at t-1000, but its first colour starts at t-800. A date before that, such
    // as t-950, takes the first colour, rouge. A date of t-50 comes after vert ended at t-100, so
    // the caller's 77 is left unchanged.
    EXPECT_EQ(couleur(t - 950), rouge->idInt()) << "before the first Space the first one";
    EXPECT_EQ(couleur(t - 500), rouge->idInt());
    EXPECT_EQ(couleur(t - 300), vert->idInt());
    EXPECT_EQ(couleur(t - 50), 77u) << "no colour there: the caller's is carried";
    // Asking for t-600 after t-50 moves backwards, so the scan has to restart and find rouge
    // again.
    EXPECT_EQ(couleur(t - 600), rouge->idInt()) << "an earlier date after a later one";
    EXPECT_EQ(couleur(t + 1000), 0u) << "on the out-date: not listed";
    KELId c = 5;
    QPointF p(3, 3);
    // At t+2000 b is no longer listed, so both the point and the colour are reset to zero.
    model->imageForDate(t + 2000, b->idInt(), &p, &c);
    EXPECT_EQ(p, QPointF(0, 0));
    EXPECT_EQ(c, 0u);
    EXPECT_TRUE(std::is_sorted(model->timeLineBackColors().begin(), model->timeLineBackColors().end(),
                               [](const KELI* x, const KELI* y) { return x->inDate() < y->inDate(); }));
}

TEST_F(ChannelModel, ARecallEndsAtTheNextListingAndAPresentChannelBeeps)
{
    KELI* b = canal("B");
    // The later listing runs from t+500 to t+900. A recall at t-100 must end where this listing
    // begins.
    KELI* plusTard = listing(b, t + 500, t + 900);
    ASSERT_NE(plusTard, nullptr);
    ASSERT_TRUE(model->recallChannel(b, t - 100, space->nowCurseur()));
    settle();
    const KELIds liens = KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(b->idInt(), KELRELATION_CHANNEL_VIEWER);
    ASSERT_TRUE(liens && liens->size() == 2);
    KELI* nouveau = nullptr;
    for (KELId id : *liens)
        if (id != plusTard->idInt())
            nouveau = KELServeurDeLiens::LienForInt(id, space->nowCurseur());
    ASSERT_NE(nouveau, nullptr);
    EXPECT_DOUBLE_EQ(nouveau->inDate(), t - 100);
    EXPECT_DOUBLE_EQ(nouveau->outDate(), t + 500) << "presences never overlap";
    EXPECT_TRUE(model->siChannelActif(b, space->nowCurseur()));

    const int beeps = sound.beeps;
    // b is already present, so a second recall only beeps and adds no link. The count stays at 2.
    model->recallChannel(b);
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(b->idInt(), KELRELATION_CHANNEL_VIEWER)->size(), 2u);

    // Releasing b closes its open link at the cursor's now, so b is no longer active.
    model->releaseChannel(b);
    settle();
    EXPECT_FALSE(model->siChannelActif(b, space->nowCurseur()));
    EXPECT_NEAR(nouveau->outDate(), space->nowCurseur()->now(), 1.0);
}

TEST_F(ChannelModel, TheFindTriesNamesBeforeSpaceTitlesAndBeepsForNothing)
{
    KELI* lake = canal("Lake");
    KELI* work = canal("Work");
    listing(lake, t - 100, t + 100);
    listing(work, t - 100, t + 100);
    KELI* image = objet(work, "lake view");
    ASSERT_NE(image, nullptr);
    lien(KELRELATION_IDENTITY_BACK_ITEM, work, image, t - 300, KELDateOuverte);

    // "LAKE" matches the Channel name Lake regardless of case, and it also matches Work's Space
    // title "lake view". The name match wins. "view" matches only that title, so Work is selected.
    model->selectItemsWithString(*table, QStringLiteral("LAKE"), 0);
    EXPECT_EQ(space->currentChannelInt(), lake->idInt()) << "the name wins";
    model->selectItemsWithString(*table, QStringLiteral("view"), 0);
    EXPECT_EQ(space->currentChannelInt(), work->idInt()) << "the Channel of the only matching Space";
    const int beeps = sound.beeps;
    model->selectItemsWithString(*table, QStringLiteral("nothing like it"), 0);
    EXPECT_EQ(sound.beeps, beeps + 1);
}

} // namespace
} // namespace inspecttest

namespace inspecttest {
namespace {

TEST_F(ChannelModel, APictureStillRenderingRedrawsTheListOnceAndIsObservedNoLongerThanTheModel)
{
    KELI* b = canal("B");
    listing(b, t - 1000, t + 1000);
    const QString fichier = store + "/vert.png";
    QImage vert(96, 60, QImage::Format_RGB32);
    vert.fill(Qt::green);
    ASSERT_TRUE(vert.save(fichier));
    // The raw pointer is returned because ownership of the Object passes to the space class. The
    // test keeps only the raw pointer to read the rendered picture later.
    auto rendu = [&](const std::string& titre, KELDate in, KELDate out) {
        KELI* image = objet(b, titre);
        lien(KELRELATION_IDENTITY_BACK_ITEM, b, image, in, out);
        auto o = std::make_shared<ZEVBackObject>(image, b->idInt(), QRectF(0, 0, 800, 500));
        o->setFileURL(fichier);
        ZEVBackObject* brut = o.get();
        space->spaceClass()->ajouteBackObject(std::move(o), image->idInt(), KELOBJECT_SCALE_IN);
        return brut;
    };
    ZEVBackObject* premier = rendu("un", t - 900, t - 500);
    ZEVBackObject* second = rendu("deux", t - 500, KELDateOuverte);

    model->willDisplay();
    KELId c = 0;
    // The first request starts the render, returns an empty image and leaves the model observing
    // one picture. Waiting on both pools and then processing events delivers the result, after
    // which the model observes nothing.
    EXPECT_TRUE(model->imageForDate(t - 800, b->idInt(), nullptr, &c).isNull()) << "nothing until rendered";
    EXPECT_EQ(model->observedCount(), 1u);
    QThreadPool::globalInstance()->waitForDone();
        tallomer::workPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->observedCount(), 0u) << "told once, then no more observed";
    EXPECT_FALSE(premier->channelImage().isNull());

    // A model that goes while its picture renders is never told afterwards.
    model->willDisplay();
    model->imageForDate(t - 100, b->idInt(), nullptr, &c);
    EXPECT_EQ(model->observedCount(), 1u);
    // The table is detached before the model is destroyed while its picture is still observed. The
    // render still finishes on the Object, but no model is told.
    model->referencerInspectTableView(nullptr);
    model.reset();
    QThreadPool::globalInstance()->waitForDone();
        tallomer::workPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->channelImage().isNull());
    // TearDown expects a model.
    model = std::make_unique<ZEVChannelClass>(nullptr, *space);
}

} // namespace
} // namespace inspecttest
