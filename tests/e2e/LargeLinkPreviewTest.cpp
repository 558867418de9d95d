// A web link of 100 KB pasted on the desk (a search with a whole page in its query), then looked at
// with Quick Look: the preview says it is a web link and shows the start of its address, within a
// window that stays the size of the screen at the most.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QScreen>

#include <memory>

namespace e2e {
namespace {

class LargeLinkPreview : public E2E {
protected:
    ZEVItemView* viewOfType(const QString& type) const
    {
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->itemType() == type)
                return dynamic_cast<ZEVItemView*>(v);
        return nullptr;
    }
};

TEST_F(LargeLinkPreview, APastedLinkOf100KBIsPreviewedInAWindowThatFitsTheScreen)
{
    start();
    QString query;
    while (query.size() < 100 * 1024)
        query += QStringLiteral("word%2Bof%2Ba%2Bpasted%2Bpage%2B");
    // Nothing listens there: the address is kept whatever the page's fate.
    const QString address = QStringLiteral("http://127.0.0.1:9/search?q=") + query;
    auto link = std::make_unique<QMimeData>();
    link->setText(address);
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(200, 200)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    ZEVItemView* web = viewOfType(QStringLiteral("http"));
    ASSERT_NE(web, nullptr) << "the link was not taken";

    space()->selections().selectIconForItemSet({web->item()}, nullptr);
    pump();
    chooseObjectMenuItem(523, QStringLiteral("Quick Look"));
    pump();
    ASSERT_TRUE(window()->siPreviewPanelVisible());
    ZEVPreviewWindow* w = window()->preview().window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !w->siLoading(); }));
    pump();

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(w->minimumSizeHint().width(), screen.width());
    EXPECT_LE(w->minimumSizeHint().height(), screen.height());
    EXPECT_LE(w->width(), screen.width());
    EXPECT_LE(w->height(), screen.height());
    const QString facts = w->factsText().remove(QChar(0x200B));
    EXPECT_TRUE(facts.contains(QStringLiteral("http://127.0.0.1:9/search?q=word"))) << facts.left(300).toStdString();
    EXPECT_LT(facts.size(), 4000) << "the whole address was laid out";
}

} // namespace
} // namespace e2e
