/*
 * Runs the rows inspector panel. After the nib loads, it names the table's six columns and hands
 * the table to the rows model. After that, it passes channel, selection, front-mode and cursor
 * changes on to that model, its inspect field and its buttons. Showing the panel builds the view,
 * reloads the rows once and replays the front-mode change before the base class shows it.
 */
#include "inspectors/core/ZEVRowsViewer.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/core/ZEVRowCommands.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

namespace tallomer {

void ZEVRowsViewer::awakeFromNib()
{
    ZEVInspectViewer::awakeFromNib();
    ZEVInspectTableView* table = inspectViewIfBuilt()->inspectTableView();
    table->setColumnIdentifiers({QStringLiteral("imageIcon"), QStringLiteral("imageTitle"), QStringLiteral("imageNode"),
                                 QStringLiteral("imageFilter"), QStringLiteral("itemIcon"), QStringLiteral("item")});
    table->setModeColumnsFromMarks();
    // The rows model gets the table only after the column identifiers and their modes are set.
    rows().referencerInspectTableView(table);
}

void ZEVRowsViewer::buttonInspectCancel() { fermerEtDecocher(); }

void ZEVRowsViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    ZEVInspectViewer::channelDidChangeWithIdentityInt(identityInt);
    rows().channelDidChangeWithIdentityInt(identityInt);
}

void ZEVRowsViewer::itemSelectionDidChange()
{
    majActionButtons();
    rows().majIndexOfSelectedRows();
    // A row chosen while the preview shows and the panel has the keys is what it previews.
    previewFollowsSelection();
}

void ZEVRowsViewer::frontModeDidChange()
{
    montrerLeFrontMode();
    rows().majIndexOfSelectedRows();
    rows().tvFrontModeDidChange();
}

void ZEVRowsViewer::actifCurseurDidChange()
{
    ZEVInspectViewer::actifCurseurDidChange();
    majInspectField();
}

void ZEVRowsViewer::showInspectView(bool show)
{
    if (show) {
        // Builds the view if needed, so the reload below has a table to fill.
        inspectView();
        // Changes that came while hidden were not refreshed: one refresh now.
        majInspectView();
        // Replayed so the mode display and the selected-row indexes match the freshly reloaded
        // rows.
        frontModeDidChange();
    }
    // The base class shows the panel only after the refresh, so stale rows are never shown.
    ZEVInspectViewer::showInspectView(show);
}

void ZEVRowsViewer::majInspectView()
{
    rows().reloadItems();
    majInspectField();
}

bool ZEVRowsViewer::userFilter() { return ZEVRowsFilter(*this, rows()); }
void ZEVRowsViewer::userSwap() { ZEVRowsSwap(*this, rows()); }
void ZEVRowsViewer::buttonDeselectItems() { ZEVRowsDeselect(*this, rows()); }

} // namespace tallomer
