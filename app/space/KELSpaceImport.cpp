#include "app/space/KELSpaceImport.h"

#include "app/widgets/ZEVFilePanel.h"
#include "app/widgets/ZEVProgressPanel.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/viewer/ZEVDeskImport.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/DiskSyncBatch.h"
#include "runtime/Scheduler.h"
#include "runtime/TurnBudget.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QWidget>

#include <memory>

namespace tallomer {

namespace {

constexpr char kImportNext[] = "importNext";

// One Import under way. A folder of thousands of files would hold the window for minutes: they
// are made a few on each turn, the window answering and the panel counting them meanwhile.
struct ImportRun {
    explicit ImportRun(ZEVSpaceController& s)
        : space(s), curseur(s.actifCurseur()), channel(s.currentChannelInt()), panel(true)
    {
    }
    ZEVSpaceController& space;
    KELICurseur* curseur; // the desk the files go to: the active cursor's when Import was chosen
    // The Channel they go to, the current one when Import was chosen: the user may go to another
    // while the files still come.
    KELId channel;
    QStringList files;
    qsizetype next = 0;
    QStringList refused;
    QStringList gone;
    ZEVProgressPanel panel;
};

std::weak_ptr<ImportRun>& running()
{
    static std::weak_ptr<ImportRun> run;
    return run;
}

// Each kind named all in one alert, and not too many to fit on the screen.
void tellLeftOut(const QStringList& paths, const QString& why)
{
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
}

void showCount(ImportRun& run)
{
    run.panel.setMaxValue(double(run.files.size()));
    run.panel.updateStatus(double(run.next));
    run.panel.setMessage(QStringLiteral("Loading files\u2026 %1 of %2").arg(run.next).arg(run.files.size()));
}

void importNext(const std::shared_ptr<ImportRun>& run)
{
    ZEVDeskViewer* desk = run->space.deskViewerForCurseur(run->curseur);
    if (!desk)
        run->next = run->files.size();
    const TurnBudget turn(kImportTurnMilliseconds / 1000.0);
    {
        // The turn's Objects are one commit, their records brought to the disk together just
        // before it: a commit and two disk waits for each file made an import of a few hundred
        // last seconds. A refused commit takes the turn's Objects back (told by the store's alert).
        const KELServeurDeLiens::Acte acte(0);
        DiskSyncBatch disk;
        for (int taken = 0; run->next < run->files.size() && taken < kImportMostPerTurn && turn.left(); ++taken) {
            const QString& path = run->files.at(run->next++);
            const QRectF place = deskimport::randomRect(desk->deskViewFrame().size(),
                                                        [] { return QRandomGenerator::global()->generate(); });
            if (!deskimport::createNewItemWithFileURL(*desk, path, place, run->channel) && !QFileInfo::exists(path) &&
                !QFileInfo(path).isSymLink())
                run->gone << path;
        }
        if (const FileResult synced = disk.finish(); !synced)
            ZEVItemDataChannels::ReportStoreError(synced);
    }
    if (run->next < run->files.size()) {
        showCount(*run);
        Scheduler::shared().perform(&run->space, kImportNext, 0, [run] { importNext(run); });
        return;
    }
    run->panel.close();
    running().reset();
    tellLeftOut(run->refused,
                QStringLiteral("Pipes, sockets and devices are neither files nor folders: they stay where they are."));
    tellLeftOut(run->gone, run->gone.size() == 1
                               ? QStringLiteral("It was moved, renamed or deleted after it was chosen; import it "
                                                "again from where it is now.")
                               : QStringLiteral("They were moved, renamed or deleted after they were chosen; import "
                                                "them again from where they are now."));
}

} // namespace

bool siImportRunning() { return !running().expired(); }

void menuActionImport(ZEVSpaceController& space)
{
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::FilesAndFolders;
    request.title = QStringLiteral("Import");
    request.directory = QDir::homePath();
    const QStringList chosen = ZEVFilePanel::runMany(request);
    if (chosen.isEmpty())
        return;
    if (!space.deskViewerForCurseur(space.actifCurseur()))
        return;
    // A second Import while one is under way joins it: its files come after the first one's.
    std::shared_ptr<ImportRun> run = running().lock();
    const bool joined = run != nullptr;
    if (!run) {
        run = std::make_shared<ImportRun>(space);
        running() = run;
    }
    run->files << deskimport::filesOfChoice(chosen, &run->refused, &run->gone);
    if (joined)
        return;
    showCount(*run);
    run->panel.showWindow();
    importNext(run);
}

} // namespace tallomer
