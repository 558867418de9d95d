/*
 * Free helpers shared by row menus. Items carry their tag in a "tag" property that
 * ZEVMenuItemWithTag looks up. ZEVAddMenuHeader builds a widget header whose labels follow the
 * action's text and icon through its changed signal, so callers only set those on the action.
 * Header pictures are sized to kRowMenuHeaderImageSize points times the screen's device pixel
 * ratio. They come from an image, from a callback that draws at the given pixels, or later from
 * the thumbnail pool.
 */
#include "inspectors/core/ZEVRowMenuParts.h"

#include "look/KELSharedResources.h"
#include "desk/model/ZEVItemOptions.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "platform/MenuText.h"
#include "platform/thumbs/Thumbnails.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

#include <cmath>

namespace tallomer {

// A null menu gives nullptr, and separators are never matched. The recursion passes each action's
// submenu, which is null for a plain item, so that call returns at once. Submenus are searched in
// their order in the menu.
QAction* ZEVMenuItemWithTag(QMenu* menu, long tag)
{
    if (!menu)
        return nullptr;
    // The menu's own items before its submenus': a tag on both levels finds the outer item.
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions)
        if (!a->isSeparator() && a->property("tag").toLongLong() == tag)
            return a;
    for (QAction* a : actions)
        if (QAction* found = ZEVMenuItemWithTag(a->menu(), tag))
            return found;
    return nullptr;
}

QAction* ZEVAddMenuHeader(QMenu* m, long tag)
{
    // The action keeps the text and icon, which the widget shows.
    auto* header = new QWidgetAction(m);
    // Stored as qlonglong so that ZEVMenuItemWithTag's toLongLong reads the same value back.
    header->setProperty("tag", qlonglong(tag));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* image = new QLabel(row);
    image->setObjectName(QStringLiteral("headerImage"));
    image->setFixedSize(kRowMenuHeaderImageSize, kRowMenuHeaderImageSize);
    image->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(row);
    title->setObjectName(QStringLiteral("headerTitle"));
    // The row's title as the user typed it, one that looks like markup included.
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(image);
    layout->addWidget(title, 1);
    header->setDefaultWidget(row);
    // Connected with `row` as context, so the update stops when the row widget is destroyed. The
    // labels change only when the action's text or icon is set, not when the header is built.
    QObject::connect(header, &QAction::changed, row, [header, image, title] {
        title->setText(shownMenuText(header->text()));
        image->setPixmap(header->icon().pixmap(QSize(kRowMenuHeaderImageSize, kRowMenuHeaderImageSize)));
    });
    m->addAction(header);
    return header;
}

// The option bits are tested in the order written, and the first one set wins. Example: options
// with both the ZEV bit and the external bit give the ZEV image. With none of the three set, the
// image is the system one.
const QPixmap& ZEVHolderImage(std::uint64_t o, const KELSharedResources& r)
{
    return o & ZEVOPTION_HOLD_BY_ZEV          ? r.holdByZevImage()
           : o & ZEVOPTION_HOLD_BY_ZEV_FOLDER ? r.holdByZevFolderImage()
           : o & ZEVOPTION_HOLD_BY_EXTERN     ? r.holdByExternImage()
                                              : r.holdByMacImage();
}

namespace {
// Uses the application-wide ratio, not any particular screen's. It falls back to 1.0 when there is
// no QGuiApplication or when the ratio is not positive or not finite.
double screenPixelsPerPoint()
{
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const double ratio = gui ? gui->devicePixelRatio() : 1.0;
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
}
} // namespace

QIcon ZEVMenuHeaderIcon(const QImage& picture)
{
    // Fitted to the 48 points whatever its size, with as many pixels as the screen has there.
    const double ratio = screenPixelsPerPoint();
    // Example: with a ratio of 2 the picture is fitted within 96 pixels, and setting the ratio to
    // 2 below makes it draw at 48 points.
    const QSizeF pixels = thumbs::fittedSize(picture.size(), kRowMenuHeaderImageSize * ratio);
    // A null picture, or a fit with no area, gives a null QIcon, and callers check isNull before
    // using it.
    if (picture.isNull() || pixels.isEmpty())
        return {};
    // expandedTo keeps each side at least one pixel after the size is rounded. IgnoreAspectRatio
    // uses the fitted size exactly as fittedSize gave it.
    QImage fitted = picture.scaled(pixels.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(fitted));
}

QIcon ZEVMenuHeaderIconMadeAt(const std::function<QImage(const QSize& pixels)>& make)
{
    // The square side in pixels, rounded: a ratio of 1.5 gives 72, and 1.25 gives 60.
    const int side = int(std::lround(kRowMenuHeaderImageSize * screenPixelsPerPoint()));
    return ZEVMenuHeaderIcon(make(QSize(side, side)));
}

void ZEVRequestHeaderThumbnail(QAction* header, const QString& path, std::function<bool()> stillFor)
{
    thumbs::ThumbnailPool* pool = thumbs::ThumbnailPool::shared();
    if (!pool || !header || path.isEmpty())
        return;
    // The QPointer turns null if the action is deleted before the thumbnail arrives, and the
    // result is then dropped.
    QPointer<QAction> target = header;
    pool->request({thumbs::Request::Kind::File, path, kRowMenuHeaderImageSize * screenPixelsPerPoint(), {}},
                  [target, stillFor = std::move(stillFor)](thumbs::Result r) {
                      // An empty stillFor puts the picture on the header whenever it arrives. A
                      // null image or a null fitted icon leaves the header as it was.
                      if (!target || r.image.isNull() || (stillFor && !stillFor()))
                          return;
                      const QIcon picture = ZEVMenuHeaderIcon(r.image);
                      if (!picture.isNull())
                          target->setIcon(picture);
                  });
}

// The submenu is cleared each time, so a previous Object's programs never stay. With no viewer
// host or no item it stays empty and the Open With item is disabled.
void ZEVFillRowOpenWith(QMenu* rowMenu, KELI* item)
{
    QAction* ow = rowMenu ? ZEVMenuItemWithTag(rowMenu, ZEVRowTagOpenWith) : nullptr;
    if (!ow || !ow->menu())
        return;
    ow->menu()->clear();
    if (ZEVItemViewerHost* host = ZEVItemViewer::Host(); host && item)
        host->fillOpenWithForItems(ow->menu(), {item});
    ow->setEnabled(!ow->menu()->isEmpty());
}

} // namespace tallomer
