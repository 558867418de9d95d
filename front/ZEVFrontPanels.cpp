/*
 * Builds the front layer's file panels and follows what they choose. ZEVFrontFilePanel is a
 * non-native, application-modal QFileDialog that deletes itself on close; it adds a message line,
 * accessory rows and a wheel that scrolls the time ruler. The Add panel adds go-to and duration
 * popups, and the New Folder panel adds a name field. ZEVFrontPanels deletes any earlier panel of
 * the same sort before making a new one. Each change of choice is gathered into selections_ and
 * acted on after kFollowUpDelay: the Search cursor moves to the chosen file's date and the
 * matching desk items flick. On OK the chosen paths go to the collect viewer, and a new folder is
 * made before the panel may close.
 */
#include "front/ZEVFrontPanels.h"
#include "platform/NameText.h"

#include "desk/data/ZEVItemData.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/FileResult.h"
#include "platform/sound/Sound.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "services/ZEVItemViewForDesks.h"
#include "widgets/ZEVPanelWheel.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceParts.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/PanelChoice.h"
#include "widgets/ZEVAlert.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <sys/stat.h>

#include <cerrno>

namespace tallomer {

namespace {

// Scheduler keys for the delayed follow-up of a choice change and for the delayed focusing of the
// new folder's name.
constexpr const char* kFollowUp = "_panelSelectionDidChange:";
constexpr const char* kNameFocus = "newDirTextFieldFocus";

// The go-to kinds and durations the popups offer, by tag (the go-to panel's tags).
const std::vector<std::pair<long, const char*>>& goToKinds()
{
    // The same tags as the go-to panel's buttons; each popup item stores its tag as item data,
    // which itemData and currentData read back.
    static const std::vector<std::pair<long, const char*>> k = {
        {1, "Now"}, {2, "Search"}, {3, "Created"}, {4, "Modified"}, {5, "Last Opened"}};
    return k;
}

const std::vector<std::pair<long, const char*>>& durations()
{
    // Tag 0 is the open end, the same value as the go-to panel's kInfiniteTag.
    static const std::vector<std::pair<long, const char*>> d = {
        {11, "15 Minutes"}, {12, "1 Hour"}, {13, "1 Day"},  {14, "1 Week"},
        {15, "1 Month"},    {16, "6 Months"}, {17, "1 Year"}, {0, "Infinite"}};
    return d;
}

// Returns the controller's collect viewer. When the controller has none, or one of another type, a
// new viewer is made and handed to it.
ZEVCollectViewer& collectViewerFor(ZEVSpaceController& space)
{
    if (auto* made = dynamic_cast<ZEVCollectViewer*>(space.collectViewer()))
        return *made;
    // The reference is taken before the move; the viewer keeps its address once the controller
    // owns the unique_ptr.
    auto viewer = std::make_unique<ZEVCollectViewer>(space);
    ZEVCollectViewer& ref = *viewer;
    space.setCollectViewer(std::move(viewer));
    return ref;
}

// The panel tells of a new current row before the rows chosen change, and a folder chosen leaves
// the typed name alone: only the list's own choice says what is chosen once a click is done.
// The details view shares the list's choice.
void followChoiceOf(QFileDialog* panel, QObject* receiver, const std::function<void()>& follow)
{
    // Only the list view named listView is followed; when it is missing, or has no selection
    // model, nothing is connected.
    if (auto* list = panel->findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel())
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, receiver, follow);
}

} // namespace

// Trims the typed text. Empty text, . or .., and any text holding a slash or a NUL give no name.
std::optional<QString> newFolderNameFrom(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return std::nullopt;
    return name;
}

// Returns the first problem found, checked in this order: empty, a slash, a name newFolderNameFrom
// refuses, more than 255 encoded bytes, a parent that is not a folder, an entry of that name
// already there. An empty string means the folder can be made.
QString newFolderProblem(const QString& parent, const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Type a name for the new folder.");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A folder name cannot contain \"/\".");
    // Only . or .. or a NUL reach this check, since empty names and slashes were told above.
    if (!newFolderNameFrom(typed))
        return QStringLiteral("\"%1\" cannot name a folder.").arg(isolatedName(name));
    // The file system's limit on one name, counted in the bytes it stores.
    if (QFile::encodeName(name).size() > 255)
        return QStringLiteral("The name is too long: a folder name holds at most 255 bytes.");
    const QFileInfo where(parent);
    if (!where.isDir())
        return QStringLiteral("There is no folder \"%1\" to make it in.").arg(isolatedName(where.fileName()));
    // A dangling symbolic link is not found by exists(), which follows the link, yet it still
    // holds the name, so it is checked on its own.
    if (QFileInfo(QDir(parent).filePath(name)).exists() || QFileInfo(QDir(parent).filePath(name)).isSymLink())
        return QStringLiteral("\"%1\" already exists in \"%2\".").arg(isolatedName(name), isolatedName(QDir(parent).dirName()));
    return QString();
}

// Returns Add for zero or fewer, then the singular or plural: 3 gives Add 3 Objects.
QString addPromptForCount(qsizetype n)
{
    if (n <= 0)
        return QStringLiteral("Add");
    if (n == 1)
        return QStringLiteral("Add 1 Object");
    return QStringLiteral("Add %1 Objects").arg(n);
}

// ---- the panels -------------------------------------------------------------------------------

ZEVFrontFilePanel::ZEVFrontFilePanel(QWidget* parent, const QString& title, const QString& directory)
    : QFileDialog(parent, title, directory)
{
    // The same panel on every desktop: its accessory and its wheel are ours only in this form.
    setOption(QFileDialog::DontUseNativeDialog);
    showTypeIconsIn(*this);
    setWindowModality(Qt::ApplicationModal);
    // The panel deletes itself once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Wheel turns over the watched accessories scroll whatever ruler viewer was set; with none set
    // they do nothing.
    wheel_ = new ZEVPanelWheel(this, [this](QWheelEvent* e) {
        if (ruler_)
            ruler_->scrollWheelWithEvent(e);
    });
}

void ZEVFrontFilePanel::setMessage(const QString& message)
{
    // One message line: a second call rewords it.
    if (auto* shown = findChild<QLabel*>(QStringLiteral("panelMessage"))) {
        shown->setText(message);
        return;
    }
    auto* label = new QLabel(this);
    // The message names the user's folders and Objects: shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    label->setObjectName(QStringLiteral("panelMessage"));
    addAccessory(label);
}

// In the stock panel's grid the accessory takes a new row spanning every column; any other layout
// has it appended. Either way the wheel watches it.
void ZEVFrontFilePanel::addAccessory(QWidget* accessory)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(accessory);
    wheel_->watch(accessory);
}

QStringList ZEVFrontFilePanel::choiceNow() const { return panelChoice(*this); }

void ZEVFrontFilePanel::accept()
{
    // Files and folders may both be chosen: OK takes whatever is chosen, a folder included, where
    // the stock panel would open the folder.
    if (!shouldAccept())
        return;
    // A name typed that names nothing is told, and the panel stays up with it for mending: taken,
    // it would close the panel and come to nothing.
    const QStringList choice = choiceNow();
    if (!panelChoiceFound(choice))
        return;
    if (!choosesFolders_) {
        // A folder typed or chosen is opened by the stock panel, which stays up; files only are
        // taken below.
        for (const QString& f : choice)
            if (!QFileInfo(f).isFile()) {
                QFileDialog::accept();
                return;
            }
    }
    // chosen_ keeps absolute paths. QDialog::accept closes with Accepted, skipping the stock
    // panel's own handling.
    chosen_.clear();
    for (const QString& f : choice)
        chosen_ << QFileInfo(f).absoluteFilePath();
    QDialog::accept();
}

// Several existing files may be chosen. The accessory row holds the go-to and duration popups,
// filled by tag from goToKinds and durations.
ZEVFrontAddPanel::ZEVFrontAddPanel(QWidget* parent, const QString& directory)
    : ZEVFrontFilePanel(parent, QString::fromUtf8(kTitle), directory)
{
    setObjectName(QStringLiteral("addDocumentsPanel"));
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, addPromptForCount(0));
    setMessage(QStringLiteral("Select Documents you want to add (as references) in Tallomer"));
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("frontAddView"));
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    goTo_ = new QComboBox(view);
    goTo_->setObjectName(QStringLiteral("goToPopUp"));
    for (const auto& [tag, title] : goToKinds())
        goTo_->addItem(tr(title), qlonglong(tag));
    duration_ = new QComboBox(view);
    duration_->setObjectName(QStringLiteral("durationPopUp"));
    for (const auto& [tag, title] : durations())
        duration_->addItem(tr(title), qlonglong(tag));
    row->addWidget(new QLabel(tr("Go to:"), view));
    row->addWidget(goTo_);
    row->addWidget(new QLabel(tr("Duration:"), view));
    row->addWidget(duration_);
    row->addStretch();
    addAccessory(view);
}

// Only folders are shown and chosen, and the chosen folder is the parent; the name field starts as
// untitled folder.
ZEVFrontNewDirPanel::ZEVFrontNewDirPanel(QWidget* parent, const QString& directory)
    : ZEVFrontFilePanel(parent, QString::fromUtf8(kTitle), directory)
{
    setObjectName(QStringLiteral("newDirPanel"));
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("Add Folder"));
    setMessage(QStringLiteral("Select a parent Folder for the New Folder"));
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("newDirView"));
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    name_ = new QLineEdit(view);
    name_->setObjectName(QStringLiteral("newDirTextField"));
    name_->setText(tr("untitled folder"));
    row->addWidget(new QLabel(tr("New Folder:"), view));
    row->addWidget(name_);
    addAccessory(view);
}

// The trimmed name, or an empty string when the typed text cannot name a folder.
QString ZEVFrontNewDirPanel::folderName() const { return newFolderNameFrom(name_->text()).value_or(QString()); }

// The first selected entry as an absolute path, or the panel's current directory when nothing is
// selected.
QString ZEVFrontNewDirPanel::parentFolder() const
{
    const QStringList chosen = selectedFiles();
    return QFileInfo(chosen.isEmpty() ? directory().absolutePath() : chosen.first()).absoluteFilePath();
}

void ZEVFrontNewDirPanel::focusName()
{
    name_->setFocus(Qt::OtherFocusReason);
    // What the user already typed is kept as it is, not selected for the next key to replace.
    if (!name_->isModified())
        name_->selectAll();
}

// With a maker set through setMaker, the maker's message decides (ZEVFrontPanels' maker also makes
// the folder); without one, newFolderProblem only checks the name.
bool ZEVFrontNewDirPanel::shouldAccept()
{
    // The folder is made before the panel closes: a name that cannot be made is told, and the
    // panel stays up with the name as typed for the user to mend.
    const QString parent = parentFolder();
    const QString problem = make_ ? make_(parent, name_->text()) : newFolderProblem(parent, name_->text());
    if (problem.isEmpty())
        return true;
    Sound::shared().beep();
    ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("The new folder could not be made."), problem);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
    return false;
}

// ---- the front layer's side ---------------------------------------------------------------------

ZEVFrontPanels::ZEVFrontPanels(ZEVSpaceController& space) : space_(space) {}

// Deletes the add and new-folder panels it still holds.
ZEVFrontPanels::~ZEVFrontPanels()
{
    delete openPanel_.data();
    delete newDirPanel_.data();
}

QWidget* ZEVFrontPanels::windowForPanels() const { return space_.spaceWindow(); }

// Selects the popup item whose data is tag, falling back to the item for 0. When neither exists,
// index -1 leaves the popup with no item selected. The signal blocker keeps the popup's change
// signals from firing.
void ZEVFrontPanels::selectTag(QComboBox* popUp, long tag)
{
    int i = popUp->findData(qlonglong(tag));
    if (i < 0)
        i = popUp->findData(qlonglong(0));
    const QSignalBlocker quiet(popUp);
    popUp->setCurrentIndex(i);
}

// Replaces any earlier Add panel and presets both popups from the controller. Popup choices are
// wired to the controller, and every change of choice (current entry, list selection, typed name)
// to panelSelectionDidChange.
ZEVFrontAddPanel* ZEVFrontPanels::makeAddPanel(const QString& folder)
{
    delete openPanel_.data();
    auto* panel = new ZEVFrontAddPanel(windowForPanels(), folder);
    openPanel_ = panel;
    panel->setRulerViewer(space_.rulerViewer());
    selectTag(panel->goToPopUp(), space_.goToTag());
    selectTag(panel->durationPopUp(), space_.durationTag());
    connect(panel->goToPopUp(), &QComboBox::activated, this, [this, panel](int i) {
        popUpGoToChange(long(panel->goToPopUp()->itemData(i).toLongLong()));
    });
    connect(panel->durationPopUp(), &QComboBox::activated, this, [this, panel](int i) {
        popUpDurationChange(long(panel->durationPopUp()->itemData(i).toLongLong()));
    });
    auto follow = [this, panel] { panelSelectionDidChange(panel); };
    connect(panel, &QFileDialog::currentChanged, this, follow);
    followChoiceOf(panel, this, follow);
    if (auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(typed, &QLineEdit::textChanged, this, follow);
    return panel;
}

// On OK the chosen paths are added at the controller's mouse limit point. previousURL_ is cleared
// on every finish, so the next panel moves the cursor again even for the same file.
void ZEVFrontPanels::buttonAddWithUrl(const QString& folder)
{
    ZEVFrontAddPanel* panel = makeAddPanel(folder);
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        if (result == QDialog::Accepted)
            added(panel->chosen(), space_.mouseLimitPointAfterPanel());
        previousURL_.clear();
    });
    panel->open();
}

// When follow is given, every connection makeAddPanel made to this object is cut, the popups'
// included, and the caller's follow takes over. The chosen paths go to done rather than to the
// desk, and go-to mode stays on while the panel is up.
void ZEVFrontPanels::buttonAddFilesWithUrl(const QString& folder, const QString& title, const QString& message,
                                           std::function<void(const QStringList&)> done,
                                           std::function<void(QFileDialog*)> follow)
{
    ZEVFrontAddPanel* panel = makeAddPanel(folder);
    if (follow) {
        // One follow-up only: the desk's would title the button for Objects.
        panel->disconnect(this);
        panel->goToPopUp()->disconnect(this);
        panel->durationPopUp()->disconnect(this);
        if (auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            typed->disconnect(this);
        if (auto* list = panel->findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel())
            list->selectionModel()->disconnect(this);
        follow(panel);
    }
    panel->setWindowTitle(title);
    // Files only: a folder chosen is opened by the stock panel rather than taken.
    panel->setChoosesFolders(false);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    panel->setMessage(message);
    space_.setSiGoToMode(true);
    connect(panel, &QDialog::finished, this, [this, panel, done = std::move(done)](int result) {
        if (result == QDialog::Accepted && done)
            done(panel->chosen());
        previousURL_.clear();
        space_.setSiGoToMode(false);
    });
    panel->open();
}

void ZEVFrontPanels::addNewFolder(const QString& folder)
{
    // With no folder given, the panel starts in the home Documents folder.
    const QString start = folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents/") : folder;
    delete newDirPanel_.data();
    auto* panel = new ZEVFrontNewDirPanel(windowForPanels(), start);
    newDirPanel_ = panel;
    panel->setRulerViewer(space_.rulerViewer());
    panel->setMaker([this](const QString& parent, const QString& name) { return makeNewFolder(parent, name); });
    auto follow = [this, panel] { panelSelectionDidChange(panel); };
    connect(panel, &QFileDialog::currentChanged, this, follow);
    followChoiceOf(panel, this, follow);
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        // Nothing happens on cancel, or when no parent was chosen.
        if (result != QDialog::Accepted || panel->chosen().isEmpty())
            return;
        // The folder was made on OK, in the parent the panel chose.
        const QString parent = panel->chosen().first();
        // The drop folder's watch makes the Objects of what lands there.
        const QString dropFolder = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Tallomer"));
        // The new folder is added as an Object here only when its parent is not the drop folder.
        if (QDir::cleanPath(parent) != dropFolder)
            added({QDir(parent).filePath(panel->folderName())}, space_.mouseLimitPointAfterPanel());
    });
    panel->open();
    // The name is what the user types first, once the panel has settled.
    QPointer<ZEVFrontNewDirPanel> guarded = panel;
    // The focus waits kNameFocusDelay; the guarded pointer drops it if the panel was deleted or
    // hidden in the meantime.
    Scheduler::shared().perform(this, kNameFocus, kNameFocusDelay, [guarded] {
        if (guarded && guarded->isVisible())
            guarded->focusName();
    });
}

// Checks the name, then makes the folder with mode 0777, less the process umask. A failed check or
// a failed mkdir yields a message, which is logged; an empty string means the folder was made.
QString ZEVFrontPanels::makeNewFolder(const QString& parent, const QString& typed)
{
    QString error = newFolderProblem(parent, typed);
    if (error.isEmpty()) {
        const QString path = QDir(parent).filePath(typed.trimmed());
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
            error = QStringLiteral("\"%1\" could not be made in \"%2\". %3")
                        .arg(isolatedName(typed.trimmed()), isolatedName(QDir(parent).dirName()), writeFailureReason(errno));
    }
    if (!error.isEmpty())
        logFormat("New Folder ERROR in %s: %s", qUtf8Printable(parent), qUtf8Printable(error));
    return error;
}

// An empty list adds nothing. Otherwise the collect viewer, made if needed, starts on the paths at
// the given point with the desk's default size ratio.
void ZEVFrontPanels::added(const QStringList& paths, const QPointF& at)
{
    if (paths.isEmpty())
        return;
    collectViewerFor(space_).startWithURLs(paths, space_.deskGeometry().spaceRatioDefaultSize(), at);
}

// Each change restarts the follow-up: selections_ is refilled from the panel's current choice, and
// _panelSelectionDidChange runs once after kFollowUpDelay, so a burst of changes is acted on once.
// A panel this object no longer holds leaves selections_ empty and nothing scheduled.
void ZEVFrontPanels::panelSelectionDidChange(ZEVFrontFilePanel* panel)
{
    selections_.clear();
    Scheduler::shared().cancel(this, kFollowUp);
    if (panel != openPanel_.data() && panel != newDirPanel_.data())
        return;
    for (const QString& f : panel->choiceNow())
        selections_ << QFileInfo(f).absoluteFilePath();
    QPointer<ZEVFrontFilePanel> guarded = panel;
    // The guarded pointer skips the follow-up when the panel was deleted before it ran.
    Scheduler::shared().perform(this, kFollowUp, kFollowUpDelay, [this, guarded] {
        if (guarded)
            _panelSelectionDidChange(guarded.data());
    });
}

// A date already between nowIn and nowOut stays where it is. Otherwise the ruler shifts to centre
// it: with nowIn 0, nowOut 60 and t 90, the shift is 60.
void ZEVFrontPanels::centreTlineOn(KELDate t)
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELIContexte* c = space_.tlContexte();
    if (!r || !c || (t <= c->nowOut() && t >= c->nowIn()))
        return;
    if (r->userInitieDeplacementCurseur()) {
        const double d = t - (c->nowIn() + c->nowOut()) / 2.0;
        r->userPlaceRulerOffsetIn(d, d);
        r->userTermineDeplacementCurseur();
    }
}

// The new-folder panel flicks its first chosen folder. The Add panel retitles OK by count; with a
// date kind (3 or more) it moves the Search cursor to that date of the last chosen file, then
// flicks every chosen item.
void ZEVFrontPanels::_panelSelectionDidChange(ZEVFrontFilePanel* panel)
{
    // A follow-up that outlived its panel has nothing left to act on.
    if (!panel->isVisible())
        return;
    if (panel == newDirPanel_.data()) {
        if (!selections_.isEmpty())
            flick({selections_.first()});
        return;
    }
    if (panel != openPanel_.data())
        return;
    const qsizetype n = selections_.size();
    panel->setLabelText(QFileDialog::Accept, addPromptForCount(n));
    if (n == 0) {
        previousURL_.clear();
        return;
    }
    const QString last = selections_.last();
    const long tag = long(openPanel_->goToPopUp()->currentData().toLongLong());
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    // Now and Search (1 and 2) move no cursor; only the flick below follows.
    if (tag >= 3 && r && search) {
        r->userChangeActifCurseur(search);
        // The same file chosen last again moves nothing and flicks nothing.
        if (last == previousURL_)
            return;
        previousURL_ = last;
        // The Search cursor is first brought into view, then shifted by the difference between the
        // file's date and its own.
        centreTlineOn(search->now());
        if (const std::optional<KELDate> date = fileDateForGoToTag(last, tag)) {
            if (r->userInitieDeplacementCurseur()) {
                r->userPlaceCurseurEtRulerOffset(*date - search->now());
                r->userTermineDeplacementCurseur();
            }
        } else {
            // A file without that date beeps and leaves the cursor where it is.
            Sound::shared().beep();
        }
    }
    flick(selections_);
}

// Looks up, on the desk of the active cursor, the item view for each path through its uid and item
// number. Paths with no item or no view are skipped, and the views found are flicked together; an
// empty list is passed on too.
void ZEVFrontPanels::flick(const QStringList& paths)
{
    KELICurseur* c = space_.actifCurseur();
    ZEVDeskViewer* dv = space_.deskViewerForCurseur(c);
    if (!dv)
        return;
    std::vector<ZEVItemViewForDesks*> views;
    for (const QString& p : paths) {
        const KELId id = ZEVItemData::Current().itemNumberWithUid(ZEVItemData::UidForURL(p));
        KELI* item = id ? KELServeurDeLiens::LienForInt(id, c) : nullptr;
        if (ZEVItemViewForDesks* v = item ? dv->itemViewForItem(item) : nullptr)
            views.push_back(v);
    }
    dv->flickItemViews(views);
}

// Stores the kind and forgets the remembered file so that the next choice moves the cursor again,
// then reloads the duration popup from the controller. Now and Search make their cursor active and
// bring it into view. Date kinds make Search active and move it to the last selected file's date,
// beeping when that file lacks the date.
void ZEVFrontPanels::popUpGoToChange(long t)
{
    previousURL_.clear();
    space_.setGoToTag(t);
    if (openPanel_)
        selectTag(openPanel_->durationPopUp(), space_.durationTag());
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    KELICurseur* now = space_.nowCurseur();
    if (!r || !search || !now)
        return;
    if (t == 1 || t == 2) {
        KELICurseur* c = t == 1 ? now : search;
        r->userChangeActifCurseur(c);
        centreTlineOn(c->now());
        return;
    }
    r->userChangeActifCurseur(search);
    if (!openPanel_ || openPanel_->selectedFiles().isEmpty())
        return;
    const std::optional<KELDate> date = fileDateForGoToTag(openPanel_->selectedFiles().last(), t);
    if (!date) {
        Sound::shared().beep();
        return;
    }
    const KELDate s = search->now();
    centreTlineOn(s);
    if (r->userInitieDeplacementCurseur()) {
        r->userPlaceCurseurEtRulerOffset(*date - s);
        r->userTermineDeplacementCurseur();
    }
}

// Only the controller is told; the popup already shows the choice.
void ZEVFrontPanels::popUpDurationChange(long tag) { space_.setDurationTag(tag); }

} // namespace tallomer
