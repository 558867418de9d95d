/*
 * Drives the Images inspector. It joins three parts: the model_ that keeps the back-image rows,
 * the ZEVInspectImporting helper that adds image files as references, and the ZEVBackView panel
 * with its table, preview and buttons. The importing helper filters files through readable,
 * reports rejected ones through tellUnreadable, and sends presence and recall back into model_.
 * Once the panel is built, awakeFromNib wires the table and buttons. After that, selection,
 * front-mode, cursor and show/hide events refresh the rows, the previewed row and the button
 * states. The preview only changes once a row's thumbnail has arrived or failed, and newFromImage
 * hands the selected image to the Channels services.
 */
#include "inspectors/images/ZEVBackViewer.h"
#include "platform/NameText.h"

#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/table/ZEVTableModel.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/desktop/Desktop.h"
#include "platform/sound/Sound.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/background/ZEVBackImageRenderer.h"
#include "widgets/ZEVAlert.h"
#include "widgets/ZEVButton.h"
#include "platform/SystemColours.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

namespace tallomer {

namespace {
// Tag of the entity menu item whose icon awakeFromNib replaces with the image viewer's theme icon.
constexpr long kEntityMenuOpener = 11111;
} // namespace

ZEVBackViewer::ZEVBackViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVInspectViewer(space, entityInt),
      ZEVInspectImporting(
          *this,
          {.relation = KELRELATION_BACK_VIEWER,
           .owner = "ZEVBackViewer",
           .relationName = "KELRELATION_BACK_VIEWER",
           .panelTitle = QStringLiteral("Add Images\u2026"),
           .panelMessage = QStringLiteral("Select the images you want to add (as references) in the \"Images Window\""),
           .extensions = ZEVPasteboard::ImageExtensions(),
           .filterName = QStringLiteral("Images"),
           // A picture cut short still tells its size; listed, it could serve as no background.
           .readable =
               [](const QString& path) {
                   // Both tests must pass: a ratio above zero means a size could be read, and the
                   // cut-short check rejects files whose size is known but whose content is
                   // incomplete.
                   return ZEVBackImageRatio(path) > 0 && !ZEVChannelPanelControls::siCutShortFile(path);
               },
           .tellUnreadable =
               [](const QStringList& names) {
                   // One rejected file is named in the title. Several are counted in the title and
                   // listed in the message, so three names give "3 files cannot be added…".
                   if (names.size() == 1)
                       ZEVAlert::ShowSimpleAlertWithMessage(
                           QStringLiteral("\"%1\" cannot be added to the Images Window.").arg(isolatedName(names.front())),
                           QStringLiteral("It is not a picture Tallomer can read."));
                   else {
                       // Listed bare: each name keeps its own direction marks to itself.
                       QStringList shown;
                       for (const QString& name : names)
                           shown << isolatedName(name);
                       ZEVAlert::ShowSimpleAlertWithMessage(
                           QStringLiteral("%1 files cannot be added to the Images Window.").arg(names.size()),
                           QStringLiteral("They are not pictures Tallomer can read: %1.").arg(shown.join(", ")));
                   }
               },
           .presence = [this](KELI* item, KELDate date) { return model_.creerLienBackViewerForItem(item, date); },
           .recall = [this](const std::vector<KELI*>& items) { model_.recallBacksForItems(items); }}),
      model_(this, space)
{
    // The model is initialised before its updates are switched on.
    model_.initialiser();
    model_.enclencherMaj();
}

ZEVBackViewer::~ZEVBackViewer()
{
    // The test is stopped and the model's scheduled work cancelled first, so nothing scheduled for
    // model_ runs after it is destroyed.
    test_.stop();
    Scheduler::shared().cancelAll(&model_);
    // The panel (and its table) outlives the model by a little: the table asks it nothing more.
    if (ZEVBackTableView* t = backTableView())
        t->setBackDelegate(nullptr);
}

// Null while the panel is not built, or when the built panel is not a ZEVBackView.
ZEVBackView* ZEVBackViewer::backView() const { return dynamic_cast<ZEVBackView*>(inspectViewIfBuilt()); }

ZEVBackTableView* ZEVBackViewer::backTableView() const
{
    ZEVInspectView* v = inspectViewIfBuilt();
    // Null when there is no panel yet or its table is of another class.
    return v ? dynamic_cast<ZEVBackTableView*>(v->inspectTableView()) : nullptr;
}

void ZEVBackViewer::awakeFromNib()
{
    ZEVInspectViewer::awakeFromNib();
    // Without a built panel and its table there is nothing to wire, so the rest is skipped.
    ZEVBackTableView* table = backTableView();
    ZEVBackView* v = backView();
    if (!table || !v)
        return;
    // The four front-mode marks, then the picture with its title and colour.
    table->setColumnIdentifiers({QStringLiteral("imageIcon"), QStringLiteral("imageTitle"), QStringLiteral("imageNode"),
                                 QStringLiteral("imageFilter"), QStringLiteral("itemIcon")});
    table->setModeColumnsFromMarks();
    // Columns 0–3 are the four mode marks listed above, each 22 wide.
    for (int c = 0; c < 4; ++c)
        table->horizontalHeader()->resizeSection(c, 22);
    table->verticalHeader()->setDefaultSectionSize(ZEVBackTableView::kRowHeight);
    // The clicked row is checked against the active items at the time of the click. It is opened
    // in the item viewer of the active cursor, and nothing happens when that viewer is missing.
    QObject::connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const std::vector<KELI*> items = model_.actifItems();
        ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
        if (iv && i.row() >= 0 && std::size_t(i.row()) < items.size())
            iv->userOpenItem(items[std::size_t(i.row())], false);
    });
    model_.referencerBackTableView(table);
    model_.drag().referencerInspectTableView(table);
    // Rows leave by the Images table's own drag, from the picture's side only.
    table->viewport()->removeEventFilter(&model_.drag());
    QObject::connect(v->btnTestImage(), &QPushButton::clicked, this, [this] { testImage(); });
    QObject::connect(v->btnSetAsNewChannel(), &QPushButton::clicked, this, [this] { btnSetAsNewChannel(); });
    QObject::connect(v->btnSetAsDesktopWallpaper(), &QPushButton::clicked, this,
                     [this] { btnSetAsDesktopWallpaperClick(); });
    // The icon is only set when an entity menu exists and holds an item with the opener tag.
    if (QAction* opener = entityMenu() ? ZEVMenuItemWithTag(entityMenu(), kEntityMenuOpener) : nullptr)
        // A theme without an image viewer's picture keeps the file manager's, which opens the
        // folder here.
        opener->setIcon(QIcon::fromTheme(QStringLiteral("image-viewer"), opener->icon()));
    // Order: the rows are reloaded, the mode marks shown, the preview cleared to dark grey, and
    // then the buttons sized to the selection.
    majInspectView();
    frontModeDidChange();
    displayImageFromRow(-1);
    majPreviewButtons();
}

void ZEVBackViewer::buttonInspectCancel()
{
    // The full-screen test is stopped before the inspector closes.
    test_.stop();
    fermerEtDecocher();
}

// The folder is asked of the model with no item.
void ZEVBackViewer::menuEntity() { openInFileManager(model_.openPanelFolderUrlWithItem(nullptr)); }

void ZEVBackViewer::trouver(void (ZEVRowsClass::*select)(int))
{
    (model_.*select)(ZEVRowsClass::operationForModifiers(QGuiApplication::keyboardModifiers()));
    space_.addToHistory();
}

void ZEVBackViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // The base class is updated before the model, which rereads for the new Channel.
    ZEVInspectViewer::channelDidChangeWithIdentityInt(identityInt);
    model_.channelDidChangeWithIdentityInt(identityInt);
}

void ZEVBackViewer::itemSelectionDidChange()
{
    // The action buttons, the model's selected-row indexes and the preview buttons are all
    // refreshed before the preview is made to follow.
    majActionButtons();
    model_.majIndexOfSelectedRows();
    majPreviewButtons();
    // A row chosen while the preview shows and the panel has the keys is what it previews.
    previewFollowsSelection();
}

void ZEVBackViewer::frontModeDidChange()
{
    // The marks are shown and the selected-row indexes rebuilt before the table is told of the
    // mode change.
    montrerLeFrontMode();
    model_.majIndexOfSelectedRows();
    model_.tvFrontModeDidChange();
    // A front mode that selects no image shows none.
    if (itemsPourLeMode().empty())
        displayImageFromRow(-1);
    majPreviewButtons();
}

void ZEVBackViewer::actifCurseurDidChange()
{
    ZEVInspectViewer::actifCurseurDidChange();
    majInspectField();
    // The preview follows the one selected image to the other cursor's moment.
    const auto& s = model_.selectedItemSet();
    // Only when exactly one image is selected and the panel is shown; with two selected the
    // preview is left as it was.
    if (s.size() == 1 && siShowInspectView())
        displayImageFromRow(model_.rowOfItem(*s.begin()));
}

void ZEVBackViewer::showInspectView(bool show)
{
    if (show) {
        // The panel is fetched first so that the refresh below has a table to fill.
        inspectView();
        // Changes that came while hidden were not refreshed: one refresh now.
        majInspectView();
        frontModeDidChange();
    } else {
        test_.stop();
        ZEVBackTableView* table = backTableView();
        // The rows in sight are remembered for hideInspectViewAnimationDone. When there is no
        // table, the range is empty.
        visibleRowsRange_ = table ? table->rowsInVisibleRect() : ZEVRowRange{};
    }
    ZEVInspectViewer::showInspectView(show);
}

void ZEVBackViewer::hideInspectViewAnimationDone()
{
    // Only the rows that were in sight and the selected one keep their renderings.
    const std::size_t n = model_.actifItems().size();
    // Example: with 50 rows, rows 10–19 in sight and row 30 selected, the other 39 rows lose their
    // thumbnail and back image.
    const int selected = testSelectedRow();
    for (std::size_t row = 0; row < n; ++row) {
        if (visibleRowsRange_.contains(row) || int(row) == selected)
            continue;
        // Rows with no existing back object are skipped.
        if (ZEVBackObject* o = model_.existingBackObjectForItem(model_.actifItems()[row])) {
            o->setThumbnailImage(QImage());
            o->setBackImage(QImage());
        }
    }
    ZEVInspectViewer::hideInspectViewAnimationDone();
}

void ZEVBackViewer::openInspectViewAnimationDone()
{
    ZEVInspectViewer::openInspectViewAnimationDone();
    frontModeDidChange();
    ZEVBackTableView* table = backTableView();
    // After opening, the selected row is scrolled into sight; with nothing selected (-1) there is
    // no scroll.
    const int row = testSelectedRow();
    if (table && row >= 0)
        table->scrollTo(table->tableModel()->index(row, 0));
}

void ZEVBackViewer::majInspectView()
{
    model_.reloadItems();
    majInspectField();
}

void ZEVBackViewer::_majAndScroll()
{
    // Reloads first, then rebuilds the selected indexes, so that the row scrolled to is read from
    // the new rows.
    majInspectView();
    model_.majIndexOfSelectedRows();
    ZEVBackTableView* table = backTableView();
    const int row = testSelectedRow();
    if (table && row >= 0)
        table->scrollTo(table->tableModel()->index(row, 0));
}

void ZEVBackViewer::appliquer(Commande commande, const std::vector<KELI*>& items)
{
    // An image of another Channel is copied into the current one before it is recalled.
    if (commande == Commande::Recall && !model_.presence().siDuCanal(items))
        model_.recallBacksForItems(items);
    else
        appliquerPresence(model_.presence(), commande, items);
}

void ZEVBackViewer::userOpen() { ouvrirLesItemsDuMode(); }

void ZEVBackViewer::userDelete() { model_.deleteBacks(itemsPourLeMode()); }

// ---------------------------------------------------------------------------------------------
// The preview and its buttons

void ZEVBackViewer::displayImageFromRow(int row)
{
    const std::vector<KELI*> items = model_.actifItems();
    ZEVBackView* v = backView();
    // A negative or out-of-range row clears the preview: no row, the system dark grey and no
    // picture.
    if (row < 0 || std::size_t(row) >= items.size()) {
        previewRow_ = -1;
        previewColor_ = systemDarkGrey();
        if (v)
            v->setPreview(QImage(), previewColor_);
        return;
    }
    ZEVBackObject* o = model_.backObjectForRow(row);
    KELI* item = items[std::size_t(row)];
    // Not come yet: its arrival calls again. One that cannot come shows its colour alone, not
    // the picture of the row shown before.
    if (!o || (o->thumbnailImage().isNull() && !model_.siThumbnailFailed(item)))
        return;
    // previewRow_ and previewColor_ only change here, once the row can really be shown.
    previewRow_ = row;
    previewColor_ = model_.colorForImageItem(item);
    if (v)
        v->setPreview(o->thumbnailImage(), previewColor_);
}

void ZEVBackViewer::userChangeFillColor(const QColor& color)
{
    // Only the colour changes; the picture and previewRow_ stay as they are.
    previewColor_ = color;
    if (ZEVBackView* v = backView())
        v->backColorView()->setBackgroundColor(color);
}

void ZEVBackViewer::majPreviewButtons()
{
    ZEVBackView* v = backView();
    ZEVBackTableView* table = backTableView();
    if (!v || !table || !table->selectionModel())
        return;
    // Example: with two rows selected, Test is enabled while New Channel, New Space and the size
    // menu are hidden. With one row, all four show; with none, Test is disabled.
    const qsizetype n = table->selectionModel()->selectedRows().size();
    v->btnTestImage()->setEnabled(n > 0);
    for (QWidget* w : std::initializer_list<QWidget*>{v->btnSetAsNewChannel(), v->btnSetAsDesktopWallpaper(),
                                                      v->btnImageSize()}) {
        w->setEnabled(true);
        w->setVisible(n == 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The full-screen test

void ZEVBackViewer::testImage()
{
    // start refuses with the current modifier keys, and a refusal is heard as a beep.
    if (!test_.start(QGuiApplication::keyboardModifiers()))
        beep();
}

int ZEVBackViewer::testSelectedRow()
{
    ZEVBackTableView* table = backTableView();
    if (!table || !table->selectionModel())
        return -1;
    // The current row counts when it is itself selected. Otherwise the last entry of selectedRows
    // is used, or -1 when nothing is selected.
    const QModelIndex current = table->selectionModel()->currentIndex();
    if (current.isValid() && table->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
}

QColor ZEVBackViewer::testColorForRow(int row)
{
    const std::vector<KELI*> items = model_.actifItems();
    // Out-of-range rows get the same dark grey as the cleared preview.
    return row >= 0 && std::size_t(row) < items.size() ? model_.colorForImageItem(items[std::size_t(row)])
                                                        : systemDarkGrey();
}

void ZEVBackViewer::testRenderBackObject(ZEVBackObject& object, const QSize& size)
{
    ZEVBackView* v = backView();
    // Without a panel the scale falls back to fitting inside. The tag is then resolved as a link
    // in the active cursor and given to the object.
    const long tag = v ? v->imageSizeTag() : long(KELOBJECT_SCALE_IN);
    object.setScaleMot(KELServeurDeLiens::LienForInt(KELId(tag), space_.actifCurseur()));
    object.setWindowRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // The window rect starts at the origin with the given size, and the image is loaded
    // synchronously, so it is ready when this returns.
    object.loadBackImageSync();
}

void ZEVBackViewer::testPointerHidden(bool hidden) { space_.setSiNSCursorHidden(hidden); }

// ---------------------------------------------------------------------------------------------
// A new Channel or Space from the selected image

void ZEVBackViewer::btnSetAsNewChannel() { newFromImage(true); }

void ZEVBackViewer::btnSetAsDesktopWallpaperClick() { newFromImage(false); }

void ZEVBackViewer::newFromImage(bool channel)
{
    // Nothing happens without a selected item, its back object, the Channels services and the
    // panel.
    KELI* item = model_.selectedItem();
    ZEVChannelViewerServices* channels = space_.channelViewerServices();
    ZEVBackObject* o = item ? model_.backObjectForItem(item) : nullptr;
    ZEVBackView* v = backView();
    if (!o || !channels || !v)
        return;
    const std::optional<std::string> title = model_.itemTitleForItem(item);
    // A missing or empty title gives "New Space", for a new Channel as well.
    const QString name =
        title && !title->empty() ? QString::fromStdString(*title) : QStringLiteral("New Space");
    KELI* color = model_.colorItemForImageItem(item);
    const long scale = v->imageSizeTag();
    if (o->fileURL().isEmpty()) {
        // The store found the file no more: without a path the Channels' panel could only name it
        // "" and call it no picture. The image's own title says which one is meant.
        ZEVChannelPanelControls::tellPictureGone(title ? QString::fromStdString(*title) : QString());
        return;
    }
    // The picture's path, name, colour item and the chosen scale tag go to the Channels services.
    // The Channel call passes no value for its second argument.
    const bool made = channel ? channels->userChannelAddWihImageURL(o->fileURL(), std::nullopt, name, color, scale)
                              : channels->userSpaceAddWihImageURL(o->fileURL(), name, color, scale);
    // Only a successful creation closes the inspector, after kFermerDelay, under the key
    // "_fermerEntity".
    if (made)
        Scheduler::shared().perform(this, "_fermerEntity", kFermerDelay, [this] { fermerParLaBarre(); });
}

// ---------------------------------------------------------------------------------------------
// The strip and Quick Look

double ZEVBackViewer::largeurRegardee() const
{
    ZEVBackTableView* table = backTableView();
    // The table's width when it exists, else the base class's measure.
    return table ? double(table->width()) : ZEVInspectViewer::largeurRegardee();
}

std::unique_ptr<ZEVItemViewCopy> ZEVBackViewer::copiePourLePreview(KELI* item)
{
    const ZEVBackObject* o = model_.existingBackObjectForItem(item);
    const QImage thumbnail = o ? o->thumbnailImage() : QImage();
    // No thumbnail yet has no size to divide by.
    const bool picture = !thumbnail.isNull() && thumbnail.width() > 0;
    // Height over width: a 300×200 thumbnail gives 0.667. Without a picture the ratio is 1.
    const float ratio = picture ? float(thumbnail.height()) / float(thumbnail.width()) : 1.0f;
    auto copy = std::make_unique<ZEVItemViewCopy>(QRectF(), ratio, nullptr, item);
    if (picture) {
        // Typed first: a type given later would put its icon in place of the picture.
        copy->setItemType(QStringLiteral("file"));
        copy->setItemImage(thumbnail);
    }
    if (ZEVBackTableView* table = backTableView())
        copy->setSourceTableView(table, ZEVBackClass::kImageColumn, model_.rowOfItem(item),
                                 picture ? ZEVBackCellGeometry::kImageInset : 0.0);
    return copy;
}

} // namespace tallomer
