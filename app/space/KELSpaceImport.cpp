#include "app/space/KELSpaceImport.h"

#include "app/widgets/ZEVFilePanel.h"
#include "app/widgets/ZEVProgressPanel.h"
#include "desk/viewer/ZEVDeskImport.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QRandomGenerator>
#include <QWidget>

namespace tallomer {

void menuActionImport(ZEVSpaceController& space)
{
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::FilesAndFolders;
    request.title = QStringLiteral("Import");
    request.directory = QDir::homePath();
    const QStringList chosen = ZEVFilePanel::runMany(request);
    if (chosen.isEmpty())
        return;
    ZEVDeskViewer* desk = space.deskViewerForCurseur(space.actifCurseur());
    if (!desk)
        return;
    ZEVProgressPanel panel(false);
    panel.setMessage(QStringLiteral("Loading files\u2026"));
    panel.showWindow();
    QStringList refused;
    QStringList gone;
    deskimport::importChoice(*desk, chosen, [] { return QRandomGenerator::global()->generate(); }, &refused, &gone);
    panel.close();
    // Each kind named all in one alert, and not too many to fit on the screen.
    const auto tell = [](const QStringList& paths, const QString& why) {
        if (paths.isEmpty())
            return;
        constexpr qsizetype kLines = 12;
        QStringList lines;
        for (qsizetype i = 0; i < paths.size() && i < kLines; ++i)
            lines << QStringLiteral("\u201c%1\u201d").arg(paths[i]);
        if (paths.size() > kLines)
            lines << QStringLiteral("And %1 more.").arg(paths.size() - kLines);
        ZEVAlert::ShowSimpleAlertWithMessage(
            paths.size() == 1 ? QStringLiteral("One of the things chosen was not imported.")
                              : QStringLiteral("%1 of the things chosen were not imported.").arg(paths.size()),
            why + u'\n' + lines.join(u'\n'));
    };
    tell(refused, QStringLiteral("Pipes, sockets and devices are neither files nor folders: they stay where they are."));
    tell(gone, gone.size() == 1 ? QStringLiteral("It was moved, renamed or deleted after it was chosen; import it "
                                                 "again from where it is now.")
                                : QStringLiteral("They were moved, renamed or deleted after they were chosen; import "
                                                 "them again from where they are now."));
}

} // namespace tallomer
