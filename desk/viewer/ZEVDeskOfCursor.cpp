/*
 * Owns the four parts of one cursor's desk: the Object factory, the desk model, the desk viewer
 * and the item viewer made by the maker. The constructor only makes them. referencerViewerParts
 * and referencerModelParts then introduce them to each other, and initialiser starts the desk
 * model and then the factory. After that, almost every method forwards one call to the desk viewer
 * or the item viewer, so calls that reach the item viewer need a maker that made one.
 */
#include "desk/viewer/ZEVDeskOfCursor.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/view/ZEVDeskView.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "space/ZEVSpaceController.h"

#include <QPainter>

namespace tallomer {

// The factory and desk model come first, because the desk viewer takes the desk model and the
// maker takes all three. An empty maker leaves itemViewer_ null.
ZEVDeskOfCursor::ZEVDeskOfCursor(ZEVSpaceController& space, KELICurseur* curseur, ZEVSpaceForDeskViewers* services,
                                 const ItemViewerMaker& itemViewerMaker)
{
    itemClass_ = std::make_unique<ZEVItemClass>(curseur, services);
    deskClass_ = std::make_unique<ZEVDeskClass>(curseur, services);
    deskViewer_ = std::make_unique<ZEVDeskViewer>(curseur, deskClass_.get(), services, space.deskViewFrame());
    if (itemViewerMaker)
        itemViewer_ = itemViewerMaker(curseur, deskClass_.get(), deskViewer_.get(), itemClass_.get());
}

// After these resets, the desk model and then the factory go in reverse declaration order.
ZEVDeskOfCursor::~ZEVDeskOfCursor()
{
    // The views go before the item viewer that made them.
    deskViewer_.reset();
    itemViewer_.reset();
}

void ZEVDeskOfCursor::referencerViewerParts()
{
    // The desk viewer learns the item viewer and the factory; the model side is introduced
    // separately in referencerModelParts.
    deskViewer_->referencerItemViewer(itemViewer_.get());
    deskViewer_->referencerItemClass(itemClass_.get());
}

void ZEVDeskOfCursor::referencerModelParts()
{
    itemClass_->referencerItemViewer(itemViewer_.get());
    deskClass_->referencerItemViewer(itemViewer_.get());
    deskClass_->referencerDeskViewer(deskViewer_.get());
    deskClass_->referencerItemClass(itemClass_.get());
}

void ZEVDeskOfCursor::initialiser()
{
    deskClass_->initialiser();
    itemClass_->initialiser();
}

// The listener passed in is not forwarded; the answer is the desk viewer's own.
bool ZEVDeskOfCursor::initWallpaperWithChannelViewer(ZEVChannelListener*)
{
    return deskViewer_->initWallpaperWithChannelViewer();
}

void ZEVDeskOfCursor::majBackForFirstTime() { deskViewer_->majBackForFirstTime(); }

// Updates are started in the order desk model, desk viewer, factory.
void ZEVDeskOfCursor::enclencherMaj()
{
    deskClass_->enclencherMaj();
    deskViewer_->enclencherMaj();
    itemClass_->enclencherMaj();
}

void ZEVDeskOfCursor::placerDevant() { deskViewer_->placerDevant(); }
// The desk viewer's view is itself the graphics scene handed out here.
QGraphicsScene* ZEVDeskOfCursor::deskScene() { return deskViewer_->deskView(); }
void ZEVDeskOfCursor::majImages() { deskViewer_->majImages(); }
void ZEVDeskOfCursor::majImagesOfChannel(KELId channelInt) { deskViewer_->majImagesOfChannel(channelInt); }
void ZEVDeskOfCursor::displayDeskView() { deskViewer_->deskView()->update(); }
void ZEVDeskOfCursor::channelDidChangeWithIdentityInt(KELId identityInt)
{
    deskViewer_->channelDidChangeWithIdentityInt(identityInt);
}

void ZEVDeskOfCursor::setSiFiltreANDOperation(bool andOperation)
{
    itemViewer_->setSiFiltreANDOperation(andOperation);
}

// Counts the item viewer's list for that mode by building it whole.
int ZEVDeskOfCursor::visibleItemViewCount(int frontMode)
{
    return static_cast<int>(itemViewer_->visibleItemViewsForMode(frontMode).size());
}

void ZEVDeskOfCursor::addFilenames(const QStringList& paths) { deskViewer_->addFilenames(paths); }

// Each edit command goes to the desk's scene view; a value outside the four cases does nothing.
void ZEVDeskOfCursor::deskEditCommand(ZEVDeskEditCommand command)
{
    ZEVDeskView* view = deskViewer_->deskView();
    switch (command) {
    case ZEVDeskEditCommand::SelectAll:
        view->selectAll();
        break;
    case ZEVDeskEditCommand::Copy:
        view->copy();
        break;
    case ZEVDeskEditCommand::Cut:
        view->cut();
        break;
    case ZEVDeskEditCommand::Paste:
        view->paste();
        break;
    }
}

void ZEVDeskOfCursor::selectionDidChange()
{
    deskViewer_->iconSelectionDidChange();
    // Each Object view reads its selection as it draws: those that would now draw otherwise than
    // they last did are painted again, not the whole desk, which a click or each move of a lasso
    // over thousands of views would paint whole.
    itemViewer_->updateIfDrawChanged(deskViewer_->itemViewSet());
}

void ZEVDeskOfCursor::ajouteFilterForItem(KELI* item) { itemViewer_->ajouteFilterForItem(item); }
void ZEVDeskOfCursor::enleveFilterForItem(KELI* item) { itemViewer_->enleveFilterForItem(item); }
void ZEVDeskOfCursor::enleveFilterForAllItems() { itemViewer_->enleveFilterForAllItems(); }

std::vector<ZEVItemViewForDesks*> ZEVDeskOfCursor::visibleItemViewsForMode(int frontMode)
{
    return itemViewer_->visibleItemViewsForMode(frontMode);
}

void ZEVDeskOfCursor::orderToFront(const std::vector<ZEVItemViewForDesks*>& views) { itemViewer_->orderToFront(views); }

std::vector<ZEVItemConnexion*> ZEVDeskOfCursor::connexionsTouchingItem(KELI* item)
{
    return itemViewer_->connexionsTouchingItem(item);
}

// An empty scene rect gives a null image. Otherwise the scene rect is drawn into a transparent
// image of its size, rounded by toSize, so a 1024.4 by 768 rect gives a 1024 by 768 image.
QImage ZEVDeskOfCursor::deskImage()
{
    ZEVDeskView* scene = deskViewer_->deskView();
    const QSize size = scene->sceneRect().size().toSize();
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene->sceneRect());
    return image;
}

std::string ZEVDeskOfCursor::currentBackImageItemName() { return deskViewer_->currentBackImageItemName(); }

void ZEVDeskOfCursor::displayItemViews() { deskViewer_->displayItemViews(); }
void ZEVDeskOfCursor::majBackImage() { deskViewer_->majBackImage(); }
void ZEVDeskOfCursor::majBackImageSize() { deskViewer_->majBackImageSize(); }
KELI* ZEVDeskOfCursor::currentBackItem() { return deskViewer_->currentBackItem(); }
KELI* ZEVDeskOfCursor::currentBackImageItem() { return deskViewer_->currentBackImageItem(); }
void ZEVDeskOfCursor::delConnexionsForParentInt(KELId parentInt) { itemViewer_->delConnexionsForParentInt(parentInt); }
void ZEVDeskOfCursor::deleteItemViewForItem(KELI* item) { itemViewer_->deleteItemViewForItem(item); }

} // namespace tallomer
