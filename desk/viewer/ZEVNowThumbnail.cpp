/*
 * Builds the Now entry's menu icon from the Now cursor's desk background: its picture item, colour
 * and scale are handed to the Space class, which answers with an image ready now and may later
 * call back with the finished picture to set on the action.
 */
#include "desk/viewer/ZEVNowThumbnail.h"

#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELLien.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QPointer>

namespace tallomer {

QIcon ZEVNowBackThumbnail(ZEVSpaceController& space, QAction* showingIt)
{
    ZEVDeskViewer* nowDesk = space.deskViewerForCurseur(space.nowCurseur());
    ZEVSpaceClass* spaceClass = space.spaceClass();
    if (!nowDesk || !spaceClass)
        return {};
    // The Channel the Channels list has chosen, else the Space's own.
    ZEVChannelClassServices* channels = space.channelClass();
    // The Channel id falls back to the Space's current Channel when the Channels list has chosen
    // none.
    KELI* channel = channels ? channels->currentChannel() : nullptr;
    const QImage image = spaceClass->imageForImageItem(nowDesk->currentBackImageItem(),
                                                       channel ? channel->idInt() : space.currentChannelInt(),
                                                       nowDesk->currentBackColorItem(), nowDesk->currentBackScaleMot(),
                                                       [garde = QPointer<QAction>(showingIt)](const QImage& made) {
                                                           if (garde && !made.isNull())
                                                               garde->setIcon(QIcon(QPixmap::fromImage(made)));
                                                       });
    // A null image gives a null icon, not an empty one.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace tallomer
