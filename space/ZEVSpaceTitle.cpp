/*
 * Builds the Space window's title from the current Channel's name (or "Tallomer"), the active
 * desk's back image name or a dash, and a title state gathered from the controller, which
 * ZEVWindowTitleFor turns into the title set on the window.
 */
#include "space/ZEVSpaceTitle.h"

#include "engine/KELICurseur.h"
#include "platform/OneLineText.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceGoto.h"
#include "space/ZEVSpaceWindow.h"

namespace tallomer {

void ZEVSpaceTitle::majWindowTitle()
{
    // Without a window nothing is titled, and siTallomer_ keeps its last value.
    if (!space_.spaceWindow())
        return;
    ZEVChannelClassServices* channels = space_.channelClass();
    const std::optional<std::string> nom = channels ? channels->nameOfCurrentChannel() : std::nullopt;
    QString n = nom ? QString::fromStdString(*nom) : QStringLiteral("Tallomer");
    std::optional<std::string> fond;
    KELI* canal = channels ? channels->currentChannel() : nullptr;
    // The back image's name is added only when the current Channel is active for the active
    // cursor; a desk without a name leaves the title bare.
    if (canal && space_.actifCurseur() && channels->siChannelActif(canal, space_.actifCurseur())) {
        if (ZEVCursorDesk* d = space_.deskForCurseur(space_.actifCurseur()))
            fond = d->currentBackImageItemName();
    } else {
        // No Channel, no active cursor, or a Channel not active there: the title shows a dash
        // after the name.
        fond = "\u2013";
    }
    if (fond)
        n = QStringLiteral("%1 | %2").arg(n, QString::fromStdString(*fond));
    // Reset before the title is worked out, so a state that yields no title leaves it false.
    siTallomer_ = false;
    ZEVWindowTitleState etat;
    etat.n = n;
    etat.mode = space_.frontMode();
    etat.pointerInZone = !space_.siMouseLimitOUT();
    // True when the active cursor is not the Search cursor, or when there is no Search cursor.
    etat.nowActive = space_.actifCurseur() != space_.searchCurseur() || !space_.searchCurseur();
    etat.headerViewsClosed = space_.frontViewer() ? space_.frontViewer()->siHeaderViewsClosed() : true;
    etat.atHome = space_.frontViewer() && space_.frontViewer()->siCurseurAtHome();
    etat.cursorHidden = space_.siNSCursorHidden();
    // How far the Now cursor's date lies past the Search cursor's; 0 when either is missing.
    etat.d = space_.nowCurseur() && space_.searchCurseur() ? space_.nowCurseur()->now() - space_.searchCurseur()->now()
                                                           : 0.0;
    const std::optional<ZEVWindowTitle> titre = ZEVWindowTitleFor(etat);
    // No title for this state: the window keeps the one it has.
    if (!titre)
        return;
    siTallomer_ = titre->siTallomer;
    // While "Stay in front…" shows, the title waits for its own turn.
    if (!Scheduler::shared().isPending(&space_, kMajWindowTitle))
        space_.spaceWindow()->setWindowTitle(oneLineText(titre->title));
}

} // namespace tallomer
