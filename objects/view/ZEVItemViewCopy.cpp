/*
 * Builds the faded, untitled icon copy that a long-press drag carries, and turns a list of such
 * copies into the drag's QMimeData. A copy can be tied to an inspector table cell, and
 * previewItemSourceFrame uses sourceFrameInCell to find the icon's rectangle on the screen.
 * mimeDataForCopies reads each Object from the store of its own Channel and adds it as a file URL,
 * a web link, or an archived record plus its title as text.
 */
#include "objects/view/ZEVItemViewCopy.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "engine/KELLien.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/AppId.h"
#include "platform/pasteboard/OutgoingObjects.h"
#include "services/ZEVItemViewForDesks.h"

#include <QAbstractItemView>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <map>

namespace tallomer {

namespace {
constexpr double kCopyAlpha = 0.4;
}

ZEVItemViewCopy::ZEVItemViewCopy(const QRectF& frame, float ratio, ZEVItemViewer* viewer, KELI* item)
    : ZEVItemView(frame, ratio, viewer, item)
{
    itemImageView()->setOpacity(kCopyAlpha);
    titleView()->setVisible(false);
}

void ZEVItemViewCopy::setIconPosition(const ZEVIconPosition& position, double duration) { placer(position, duration); }

void ZEVItemViewCopy::setSourceTableView(QAbstractItemView* table, int column, int row, double inset)
{
    sourceTable_ = table;
    column_ = column;
    row_ = row;
    inset_ = inset;
}

QRectF ZEVItemViewCopy::sourceFrameInCell(const QSizeF& cell, float r, double i)
{
    // A ratio that is zero, negative, NaN or infinite, or a cell with no area, gives the null
    // rectangle.
    if (!(r > 0) || !std::isfinite(r) || cell.isEmpty())
        return QRectF();
    // The icon fits across the width when it is no taller for its width than the cell. In a 100×50
    // cell with inset 5, ratio 0.25 gives 90×22.5 at (5, 13.75). Ratio 2 fails the test and gives
    // 20×40 at (40, 5).
    if (r <= float(cell.height() / cell.width())) {
        const double w = cell.width() - 2 * i;
        const double h = r * w;
        return QRectF(i, (cell.height() - h) / 2, w, h);
    }
    const double h = cell.height() - 2 * i;
    const double w = h / r;
    return QRectF((cell.width() - w) / 2, i, w, h);
}

QRectF ZEVItemViewCopy::previewItemSourceFrame() const
{
    QAbstractItemView* table = sourceTable_.data();
    if (!table || !table->model())
        return QRectF();
    const QPoint origin = table->window()->frameGeometry().topLeft();
    const QRect cell = table->visualRect(table->model()->index(row_, column_));
    const QRectF inCell = sourceFrameInCell(cell.size(), imageSizeRatio(), inset_);
    // A cell scrolled out of the viewport gives a zero-size rectangle at the window frame's
    // top-left, not the null one. So does an icon with no usable ratio.
    if (!cell.intersects(table->viewport()->rect()) || inCell.isEmpty())
        return QRectF(origin, QSizeF(0, 0));
    // y-up inside the cell, turned over into the viewport's rows.
    const QPointF topLeft(cell.x() + inCell.x(), cell.y() + cell.height() - inCell.y() - inCell.height());
    return QRectF(table->viewport()->mapToGlobal(topLeft), inCell.size());
}

void ZEVItemViewCopy::cancelOperation()
{
    // Unlike the base view's cancel, this sets no siCancel_ and puts no view back. It only asks
    // the viewer to cancel the recall, and does nothing without a viewer.
    if (ZEVItemViewer* v = itemViewer())
        v->userCancelRecallSelectedItemViews();
}

std::unique_ptr<QMimeData> ZEVItemViewCopy::mimeDataForCopies(const std::vector<ZEVItemViewCopy*>& copies,
                                                              KELId channelInt)
{
    auto data = std::make_unique<QMimeData>();
    OutgoingObjects out;
    std::vector<ZEVItemPB> records;
    // The stores of the copies' other Channels, each read once.
    std::map<KELId, std::unique_ptr<ZEVItemData>> autres;
    // Channel 0 and the current Channel use the current store, and a registered Channel uses its
    // own. Any other Channel gets a store built once per call and owned by autres, which keeps its
    // pointer valid until the return.
    auto storeOf = [&](KELI* item) -> ZEVItemData* {
        ZEVItemData& current = ZEVItemData::Current();
        const KELId ch = item->channelInt();
        if (ch == 0 || ch == current.channelInt())
            return &current;
        if (ZEVItemData* registered = ZEVItemDataChannels::ItemDataForChannelInt(ch))
            return registered;
        auto it = autres.find(ch);
        if (it == autres.end())
            it = autres.emplace(ch, ZEVItemData::initDicosForChannelInt(ch)).first;
        return it->second.get();
    };
    for (ZEVItemViewCopy* c : copies) {
        KELI* item = c ? c->item() : nullptr;
        if (!item)
            continue;
        const QString type = c->itemType();
        if (type == QLatin1String("file")) {
            // Its own Channel's record names its file; the current Channel's knows nothing of it.
            ZEVItemData* store = storeOf(item);
            const QString path = store ? store->fileUrlForItem(item) : QString();
            // A path starting with '/' is a local path, and anything else is parsed as a URL. Only
            // a local-file result is added, so an empty or remote value adds nothing.
            const QUrl url = path.startsWith('/') ? QUrl::fromLocalFile(path) : QUrl(path);
            if (url.isLocalFile())
                out.addFile(url);
        } else if (type == QLatin1String("http")) {
            ZEVItemData* store = storeOf(item);
            const QString adresse = store ? store->uidForItem(item, type) : QString();
            if (!adresse.isEmpty())
                out.addWebLink(QUrl(adresse), adresse, c->titleForPB());
        } else {
            ZEVItemData* store = storeOf(item);
            // The record carries the caller's channelInt, though its uid comes from the item's own
            // store.
            records.emplace_back(item, store ? store->uidForItem(item, type) : QString(), c->titleForPB(), type,
                                 channelInt);
            out.addText(c->titleForPB());
        }
    }
    out.writeTo(*data);
    // The record archive is written only if some copy reached the record branch. The empty marker
    // is set even when nothing else was added.
    if (!records.empty())
        data->setData(QString::fromLatin1(kItemPasteboardType), ZEVItemPB::archive(records));
    // Tells every desk of the program that the drag comes from an Object view.
    data->setData(QString::fromLatin1(kZEVItemViewMime), QByteArray());
    return data;
}

} // namespace tallomer
