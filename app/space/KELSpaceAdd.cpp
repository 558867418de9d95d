/*
 * Carries out the Add, Add Documents and New Folder commands with plain file panels, for when the
 * front layer has no toolbar to take them. The paths chosen go to the Space's collect viewer,
 * which places them using the desk's default space-ratio size and the pointer's limit point past
 * the panel. The collect viewer is made on first use and handed to the space controller, so later
 * adds find it there.
 */
#include "app/space/KELSpaceAdd.h"

#include "app/widgets/ZEVFilePanel.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tallomer {

ZEVCollectViewer& collectViewerOf(ZEVSpaceController& space)
{
    // The space's viewer is reused only when it is a ZEVCollectViewer. Otherwise a new one is
    // made, and the reference is taken before the unique_ptr is moved into the space.
    if (auto* made = dynamic_cast<ZEVCollectViewer*>(space.collectViewer()))
        return *made;
    auto viewer = std::make_unique<ZEVCollectViewer>(space);
    ZEVCollectViewer& ref = *viewer;
    space.setCollectViewer(std::move(viewer));
    return ref;
}

bool isAddCommand(std::string_view c)
{
    return c == "userAdd" || c == "userAddDocuments" || c == "userAddNewFolderWithItem";
}

namespace {

void toGrid(ZEVSpaceController& space, const QStringList& paths)
{
    // An empty list starts nothing on the grid.
    if (paths.isEmpty())
        return;
    collectViewerOf(space).startWithURLs(paths, space.deskGeometry().spaceRatioDefaultSize(),
                                         space.mouseLimitPointAfterPanel());
}

} // namespace

void userAdd(ZEVSpaceController& space, bool documents)
{
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::FilesAndFolders;
    request.title = QStringLiteral("Add");
    request.prompt = QStringLiteral("Add");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Add Documents opens in the Documents folder only when that path is a directory. Plain Add,
    // or a missing Documents folder, opens in the home folder.
    request.directory = documents && QFileInfo(docs).isDir() ? docs : QDir::homePath();
    toGrid(space, ZEVFilePanel::runMany(request));
}

void userAddNewFolderWithItem(ZEVSpaceController& space)
{
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::Save;
    request.title = QStringLiteral("New Folder");
    request.prompt = QStringLiteral("Create");
    request.directory = QDir::homePath();
    const QString chosen = ZEVFilePanel::run(request);
    // An empty path means no name was chosen, so nothing is made.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    QString error;
    // A name already taken is refused rather than reused. Otherwise the folder is made inside the
    // chosen parent. Either failure logs, beeps and adds nothing.
    if (info.exists())
        error = QStringLiteral("%1 already exists").arg(chosen);
    else if (!QDir(info.absolutePath()).mkdir(info.fileName()))
        error = QStringLiteral("%1 could not be made").arg(chosen);
    if (!error.isEmpty()) {
        logFormat("New Folder ERROR: %s", qUtf8Printable(error));
        QApplication::beep();
        return;
    }
    // The drop folder's watch makes the Objects of what lands there.
    const QString dropFolder = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Tallomer"));
    // Only the direct parent is compared, so a folder made deeper inside the drop folder still
    // goes to the grid here.
    if (QDir::cleanPath(info.absolutePath()) == dropFolder)
        return;
    toGrid(space, {info.absoluteFilePath()});
}

} // namespace tallomer
