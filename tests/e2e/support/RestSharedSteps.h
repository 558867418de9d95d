#pragma once
// Steps several end-to-end tests take alike: what a start refused by another program's lock tells,
// the modal panel answered once it comes up, the picture the New Space panel reads, how sharp a
// drawn edge is, and small look-ups in the store and the Space.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/SqliteSleeps.h"

#include "engine/store/KELChercheurDe.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/ZEVTransferQueue.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A start while another program keeps the store locked: it waits a bounded while, then stops with
// one alert that names the other program and what to do. False, with a failure, when the start
// went on or the alerts are not the one expected (the caller then stops reading them).
inline bool expectTheStartWaitsThenTellsOfTheLock(const std::function<bool()>& launchStoppingWithOne,
                                                  const std::vector<ZEVAlertRequest>& alerts, const QString& database,
                                                  const char* whyItMustStop)
{
    long long waited = 0;
    {
        tallomer::test::SqliteSleeps sleeps;
        EXPECT_TRUE(sleeps.counting());
        EXPECT_TRUE(launchStoppingWithOne()) << whyItMustStop;
        waited = sleeps.milliseconds();
    }
    EXPECT_GE(waited, KELChercheurDe::kLockWaitMilliseconds / 2) << "no wait for the lock to go";
    EXPECT_LT(waited, 5 * KELChercheurDe::kLockWaitMilliseconds) << "the wait was not bounded";
    EXPECT_EQ(alerts.size(), 1u);
    if (alerts.size() != 1u)
        return false;
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer cannot open its store."));
    EXPECT_TRUE(alerts[0].informative.contains(
        QStringLiteral("Another program is writing to the link base %1 and keeps it locked").arg(database)))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("Close that program or let it finish")))
        << alerts[0].informative.toStdString();
    return true;
}

// `answer` runs once a modal panel of type Panel (one without a meta-object of its own, which
// qobject_cast cannot tell from another dialog) is the active modal widget.
template <class Panel, class Answer>
void whenModalPanelRuns(QObject* owner, Answer answer)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer]() mutable {
        auto* panel = dynamic_cast<Panel*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        timer->stop();
        timer->deleteLater();
        answer(panel);
    });
    timer->start();
}

// The New Space panel opened on the picture `file` typed into its file dialog: `answer` runs once
// the panel has read the picture (its preview shown); `opened` is set as the panel comes up. A
// picture never read is a failure, and the panel is cancelled.
template <class Answer>
void whenNewSpacePanelHasReadThePicture(QWidget* window, const QString& file, bool& opened, Answer answer)
{
    tallomer::test::whenModalRuns<QFileDialog>(window, [window, file, &opened, answer](QFileDialog* dialog) {
        tallomer::test::whenModalRuns<tallomer::ZEVChannelAddPanel>(
            window, [&opened, answer](tallomer::ZEVChannelAddPanel* p) mutable {
                opened = true;
                tallomer::ZEVChannelPanelControls* c = p->controls();
                if (!QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000)) {
                    ADD_FAILURE() << "the picture was never read";
                    p->reject();
                    return;
                }
                answer(p, c);
            });
        EXPECT_TRUE(tallomer::test::typeIntoFileDialog(dialog, file));
    });
}

// Black and white stripes 23 to 41 pixels wide, so that their edges fall at every place between
// two pixels once the picture is shrunk.
inline QImage stripesOfManyWidths(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    bool black = true;
    for (int x = 0, k = 0; x < width; ++k) {
        const int w = 23 + (k * 7) % 19;
        if (black)
            p.fillRect(x, 0, w, height, Qt::black);
        black = !black;
        x += w;
    }
    return image;
}

// Every file job of the queue done and its result taken on the main thread (`turn` runs the event
// loop and the program's clock), with the delayed writes after it.
inline void settleTransferJobs(const std::function<void()>& turn)
{
    for (int i = 0; i < 3; ++i) {
        tallomer::ZEVTransferQueue::shared().waitForDone();
        turn();
    }
}

// Along row y, the grey pixels between each black and white neighbour: one at most where a picture
// shrunk to the screen's pixels changes, two or more where one made for the points is stretched.
inline std::vector<int> greyRunsAtEdges(const QImage& image, int y)
{
    std::vector<int> runs;
    int from = -1; // the last black or white pixel
    for (int x = 0; x < image.width(); ++x) {
        const int g = qGray(image.pixel(x, y));
        if (g > 48 && g < 207)
            continue;
        if (from >= 0 && (qGray(image.pixel(from, y)) < 128) != (g < 128) && x - from - 1 <= 4)
            runs.push_back(x - from - 1);
        from = x;
    }
    return runs;
}

// The options an Object's row holds in the store; -1 for no such row.
inline std::int64_t storedBase(const QString& database, KELId id)
{
    const Rows r = sql(database, "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + std::to_string(id));
    return r.empty() ? -1 : std::stoll(r.at(0, 0));
}

// The Space's front class, null while it has no front viewer of that kind.
inline tallomer::ZEVFrontClass* frontClassOf(tallomer::ZEVSpaceController* space)
{
    auto* f = space ? dynamic_cast<tallomer::ZEVFrontViewer*>(space->frontViewer()) : nullptr;
    return f ? f->frontClass() : nullptr;
}

// Objects in address order, for comparing sets.
inline std::vector<KELI*> sortedItems(std::vector<KELI*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace e2e
