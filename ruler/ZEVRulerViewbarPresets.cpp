// The ruler bar's preset buttons: a press calls its preset, a hold saves into it, a right click
// opens the preset menu, pointing shows the preset's name, and the name field renames a preset
// in place.

#include "ruler/ZEVRulerViewbar.h"

#include "engine/KELICurseur.h"
#include "platform/MenuText.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerStandIns.h"
#include "ruler/ZEVRulerViewer.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/LongestName.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace tallomer {

namespace {

// Wraps a preset's name, shortened by shortMenuName, in double quotes for use inside a menu item's
// title.
QString nomMenu(const std::string& nom) { return QStringLiteral("\"%1\"").arg(shortMenuName(QString::fromStdString(nom))); }

} // namespace

// The menu is built once, and its actions are kept in fields so that presetMenuWillOpen can
// retitle, hide or disable each one before every showing. "New Preset" and "Save Preset" both
// reach menuPresetSave, which passes false or true on to the store as its search flag. Opening the
// menu first ends any rename in progress.
void ZEVRulerViewbar::construireLePresetMenu()
{
    presetMenu_ = new QMenu(this);
    presetMenu_->setObjectName(QStringLiteral("PresetMenu"));
    presetMenuName_ = presetMenu_->addAction(QStringLiteral("Rename Preset"));
    presetMenuClear_ = presetMenu_->addAction(QStringLiteral("Clear Preset"));
    presetMenuGoto_ = presetMenu_->addAction(QStringLiteral("Go to Preset"));
    presetMenuNew_ = presetMenu_->addAction(QStringLiteral("New Preset"));
    presetMenuSeparator_ = presetMenu_->addSeparator();
    presetMenuSave_ = presetMenu_->addAction(QStringLiteral("Save Preset"));
    connect(presetMenuName_, &QAction::triggered, this, [this] { menuPresetRename(); });
    connect(presetMenuClear_, &QAction::triggered, this, [this] { menuPresetClear(); });
    connect(presetMenuGoto_, &QAction::triggered, this, [this] { menuPresetCall(); });
    connect(presetMenuNew_, &QAction::triggered, this, [this] { menuPresetSave(false); });
    connect(presetMenuSave_, &QAction::triggered, this, [this] { menuPresetSave(true); });
    connect(presetMenu_, &QMenu::aboutToShow, this, [this] { presetMenuWillOpen(); });
    connect(presetMenu_, &QMenu::hovered, this, [this](QAction* a) { presetMenuWillHighlightItem(a); });
    connect(presetMenu_, &QMenu::aboutToHide, this, [this] { presetMenuDidClose(); });
}

// The Home Time button always gets the home image, and its enabled state is left as it is. Every
// other button takes its image and its enabled state from the store. The name field is then
// emptied.
void ZEVRulerViewbar::presetsAuReveil()
{
    ZEVStampServices& presets = stampClass();
    for (ZEVRulerPresetButton* b : presetButtons_) {
        if (b->tag() == kHomeTime) {
            b->setImageNamed(QStringLiteral("home.tiff"));
            continue;
        }
        b->setImageNamed(presets.imageNameWithStampInt(b->tag()));
        b->setSiEnabled(presets.siPresetWithStampInt(b->tag()));
    }
    presetTextField_->clear();
}

ZEVRulerPresetButton* ZEVRulerViewbar::presetButton() const { return presetButton_; }

// Returns the first button whose tag matches, or nullptr when none does; callers do nothing on
// nullptr.
ZEVRulerPresetButton* ZEVRulerViewbar::presetButtonWithTag(KELId stamp) const
{
    for (ZEVRulerPresetButton* b : presetButtons_)
        if (b->tag() == stamp)
            return b;
    return nullptr;
}

// True only when there is an active cursor and it is the Now cursor. A null active cursor gives
// false even when the Now cursor is null too.
bool ZEVRulerViewbar::siNowActif() const
{
    ZEVSpaceController& space = spaceController();
    return space.actifCurseur() && space.actifCurseur() == space.nowCurseur();
}

// An unknown stamp highlights nothing.
void ZEVRulerViewbar::highlightButtonWithTag(KELId stamp)
{
    if (ZEVRulerPresetButton* b = presetButtonWithTag(stamp))
        b->setState(kZEVStateOn);
}

// ---------------------------------------------------------------------------------------------
// Press, hold and release

void ZEVRulerViewbar::restaurerImage(ZEVRulerPresetButton* b)
{
    // The store's states are tested in the order Now, Search, Ruler, and the first nonzero one
    // picks the image. A Home Time button holding a Now preset shows the home image, not the Now
    // image.
    const KELId tag = b->tag();
    ZEVStampServices& presets = stampClass();
    if (presets.stateOfNowPresetWithStampInt(tag) != 0)
        b->setImageNamed(tag == kHomeTime ? QStringLiteral("home.tiff") : QStringLiteral("now.tiff"));
    else if (presets.stateOfSearchPresetWithStampInt(tag) != 0)
        b->setImageNamed(QStringLiteral("search.tiff"));
    else if (presets.stateOfRulerPresetWithStampInt(tag) != 0)
        b->setImageNamed(QStringLiteral("ruler.pdf"));
    else
        b->setImageNamed(QStringLiteral("preset_empty.tiff"));
}

// When the viewer refuses moves, presetButton_ is cleared, so the later release and drag-out
// handlers return at once. The press time is kept so the release can tell a click from a hold.
void ZEVRulerViewbar::mouseDownOnPresetButton(ZEVRulerPresetButton* b)
{
    if (!viewer_.siAccepteDeplacement()) {
        presetButton_ = nullptr;
        return;
    }
    presetButton_ = b;
    presetButtonTime_ = Scheduler::steadyNow();
    siSavePreset_ = false;
    // Home Time holds no save while another cursor than Now is shown.
    if (b->tag() == kHomeTime && actifCurseur_ != spaceController().nowCurseur())
        return;
    // Thirteen frames are shown: preset_00 at once, then preset_01 to preset_12, frame i after i
    // frame periods. For example, i = 3 gives "preset_03.pdf" at 3 × kFramePeriod. The QPointer
    // drops frames for a button that has been deleted.
    b->setImageNamed(QStringLiteral("preset_00.pdf"));
    QPointer<ZEVRulerPresetButton> bouton = b;
    for (int i = 1; i <= 12; ++i) {
        const QString nom = QStringLiteral("preset_%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
        Scheduler::shared().perform(b, "setImage", kFramePeriod * i, [bouton, nom] {
            if (bouton)
                bouton->setImageNamed(nom);
        });
    }
    // Cancelling first leaves a single arming pending. After kArmDelay the sound plays and
    // siSavePreset_ is set, so the release saves instead of calling. For Home Time, when the
    // context's in-edge is not already at zero and Now is active, the arming also puts the in-edge
    // at zero inside its own move.
    Scheduler::shared().cancel(this, "_presetButtonDelay");
    Scheduler::shared().perform(this, "_presetButtonDelay", kArmDelay, [this, bouton] {
        Sound::shared().play(QStringLiteral("Bottle"));
        if (bouton && bouton->tag() == kHomeTime && !siToEqualsZero_ && siNowActif() &&
            viewer_.userInitieDeplacementCurseur()) {
            viewer_.userPlaceContexteInToZero();
            viewer_.userTermineDeplacementCurseur();
        }
        siSavePreset_ = true;
    });
}

void ZEVRulerViewbar::mouseUpOnPresetButton(ZEVRulerPresetButton* b, bool siSearch)
{
    // A press that was refused, or that was dragged out, leaves presetButton_ null, and its
    // release does nothing.
    if (!presetButton_)
        return;
    // Both the arming and the remaining frames are cancelled so that neither fires after the
    // release.
    Scheduler::shared().cancel(this, "_presetButtonDelay");
    Scheduler::shared().cancel(b, "setImage");
    if (siSavePreset_) {
        siSavePreset_ = false;
        appliquerSauvegarde(b, siSearch);
        return;
    }
    restaurerImage(b);
    // Only a release within kCallWithin of the press calls the preset. A slower release that never
    // armed just restores the image.
    const bool vite = Scheduler::steadyNow() - presetButtonTime_ < kCallWithin;
    ZEVStampServices& presets = stampClass();
    const KELId tag = b->tag();
    // An empty preset only beeps, whatever the press length.
    if (presets.stateOfNowPresetWithStampInt(tag) == 0 && presets.stateOfSearchPresetWithStampInt(tag) == 0 &&
        presets.stateOfRulerPresetWithStampInt(tag) == 0) {
        Sound::shared().beep();
        return;
    }
    if (vite)
        appelerParClic(b);
}

// The branch order matches restaurerImage. The caller has already ruled out an empty preset, so
// the last branch handles a Ruler preset: the strip gets click position 4, the bar gets 9, and the
// button is turned on. Every branch then calls the preset with kCallDuration.
void ZEVRulerViewbar::appelerParClic(ZEVRulerPresetButton* b)
{
    ZEVStampServices& presets = stampClass();
    const KELId tag = b->tag();
    ZEVSpaceController& space = spaceController();
    if (presets.stateOfNowPresetWithStampInt(tag) != 0) {
        menuNowCurseur(nullptr);
        viewer_.setClickPositionForDisplay(space.nowCurseur(), 4);
        setClickPositionForDisplay(4);
    } else if (presets.stateOfSearchPresetWithStampInt(tag) != 0) {
        menuSearchCurseur(nullptr);
        viewer_.setClickPositionForDisplay(space.searchCurseur(), 4);
        setClickPositionForDisplay(4);
    } else {
        if (ZEVTlineViewServices* strip = viewer_.tlineView())
            strip->setClickPositionForDisplay(4);
        setClickPositionForDisplay(9);
        b->setState(kZEVStateOn);
    }
    presets.callPresetWithStampInt(tag, kCallDuration);
}

// On a saved result the button is enabled and takes its image and state from the store. A refused
// save (an empty optional) redraws the button from its current state. The return value lets
// menuPresetSave decide whether to play the sound.
bool ZEVRulerViewbar::appliquerSauvegarde(ZEVRulerPresetButton* b, bool siSearch)
{
    const std::optional<ZEVStampServices::Saved> saved = stampClass().savePresetWithStampInt(b->tag(), siSearch);
    if (saved) {
        b->setSiEnabled(true);
        b->setImageNamed(saved->imageName);
        b->setState(saved->state);
    } else {
        restaurerImage(b);
    }
    return saved.has_value();
}

// Leaving the button ends the hold entirely. With presetButton_ cleared, the release that follows
// neither saves nor calls.
void ZEVRulerViewbar::mouseDragOutOfPresetButton(ZEVRulerPresetButton* b)
{
    if (!presetButton_)
        return;
    Scheduler::shared().cancel(this, "_presetButtonDelay");
    Scheduler::shared().cancel(b, "setImage");
    restaurerImage(b);
    presetButton_ = nullptr;
    siSavePreset_ = false;
}

// Sets the button the preset menu's items act on. It records no press time and arms nothing.
void ZEVRulerViewbar::mouseRightOnPresetButton(ZEVRulerPresetButton* b)
{
    presetButton_ = b;
    b->setState(kZEVStateOn);
}

// ---------------------------------------------------------------------------------------------
// Names

void ZEVRulerViewbar::mouseEnteredWithTag(KELId stamp)
{
    // While a rename is in progress, pointing does not overwrite the field. presetTag_ remembers
    // which button was entered last, so only that button's exit clears the name.
    if (siEditPreset_)
        return;
    presetTag_ = stamp;
    presetTitleShown_ = stamp;
    presetTextField_->setText(QString::fromStdString(stampClass().nameWithStampInt(stamp)));
    // Cancelling the pending clear keeps the name shown while the pointer moves from one button to
    // the next.
    Scheduler::shared().cancel(this, "_stopPreset");
}

void ZEVRulerViewbar::mouseExitedWithTag(KELId stamp)
{
    // The exit of any button other than the last one entered is ignored.
    if (siEditPreset_ || stamp != presetTag_)
        return;
    planifierStopPreset(kStopPresetDelay);
}

void ZEVRulerViewbar::planifierStopPreset(double delay)
{
    // Cancelling first leaves only one clear pending, so the latest delay wins.
    Scheduler::shared().cancel(this, "_stopPreset");
    Scheduler::shared().perform(this, "_stopPreset", delay, [this] { stopPreset(); });
}

void ZEVRulerViewbar::stopPreset()
{
    // The field is left alone during a rename; the rename's end schedules its own clear.
    if (siEditPreset_)
        return;
    presetTextField_->clear();
    presetTitleShown_ = 0;
}

void ZEVRulerViewbar::showPresetTitleWithTag(KELId stamp, float duration)
{
    // The shown tag is recorded even while a rename hides the new name, so that menuPresetClear
    // can still match it.
    presetTitleShown_ = stamp;
    if (!siEditPreset_)
        presetTextField_->setText(QString::fromStdString(stampClass().nameWithStampInt(stamp)));
    planifierStopPreset(duration);
}

// ---------------------------------------------------------------------------------------------
// The preset menu

void ZEVRulerViewbar::popUpPresetMenu(ZEVRulerPresetButton*, const QPoint& global) { presetMenu_->popup(global); }

void ZEVRulerViewbar::presetMenuWillOpen()
{
    // Any rename in progress is ended and kept before the menu shows. Without a button, the items
    // keep whatever titles they had last.
    menuPresetDidRename();
    ZEVRulerPresetButton* b = presetButton_;
    if (!b)
        return;
    const KELId tag = b->tag();
    ZEVStampServices& presets = stampClass();
    // These three lines reset visibility to the defaults that the branches below then change.
    presetMenuClear_->setVisible(true);
    presetMenuSeparator_->setVisible(false);
    presetMenuSave_->setVisible(false);
    if (tag == kHomeTime) {
        presetMenuName_->setEnabled(false);
        presetMenuName_->setText(QStringLiteral("Home Time"));
        presetMenuName_->setIcon(ZEVRulerPresetButton::imageNamed(QStringLiteral("home.tiff")));
        presetMenuClear_->setVisible(false);
        presetMenuClear_->setEnabled(false);
        presetMenuGoto_->setEnabled(true);
        presetMenuGoto_->setText(QStringLiteral("Go to Home Time"));
        presetMenuNew_->setText(QStringLiteral("Set as Home Time"));
        presetMenuNew_->setIcon(ZEVRulerPresetButton::imageNamed(QStringLiteral("home.tiff")));
        // "Set as Home Time" is enabled only under the same conditions under which a hold moves
        // the in-edge to zero.
        presetMenuNew_->setEnabled(!siToEqualsZero_ && siNowActif());
        return;
    }
    const std::string nom = presets.nameWithStampInt(tag);
    const bool saved = presets.siPresetWithStampInt(tag);
    presetMenuName_->setIcon(ZEVRulerPresetButton::imageNamed(presets.imageNameWithStampInt(tag)));
    presetMenuName_->setText(menuText(QStringLiteral("Rename %1").arg(nomMenu(nom))));
    // Rename, Clear and Go to need a saved preset; New is always enabled.
    presetMenuName_->setEnabled(saved);
    presetMenuClear_->setEnabled(saved);
    presetMenuGoto_->setEnabled(saved);
    presetMenuNew_->setEnabled(true);
    const QString verbe = saved ? QStringLiteral("Save as") : QStringLiteral("New");
    auto mode = [&](const QString& genre, const QString& image) {
        presetMenuSeparator_->setVisible(true);
        presetMenuGoto_->setText(menuText(QStringLiteral("Go to %1").arg(nomMenu(nom))));
        presetMenuNew_->setText(QStringLiteral("%1 \"%2\" Preset").arg(verbe, genre));
        presetMenuNew_->setIcon(ZEVRulerPresetButton::imageNamed(image));
    };
    // The bar buttons are tested in the order Ruler, Search, Now. In Now mode a second item
    // appears that saves a Search preset. For example, a saved preset with Now on shows "Save as
    // "Now" Preset" and "Save as "Search" Preset".
    if (stateOfRulerButton()) {
        mode(QStringLiteral("Ruler"), QStringLiteral("ruler.pdf"));
    } else if (stateOfSearchButton()) {
        mode(QStringLiteral("Search"), QStringLiteral("search.tiff"));
    } else if (stateOfNowButton()) {
        mode(QStringLiteral("Now"), QStringLiteral("now.tiff"));
        presetMenuSave_->setVisible(true);
        presetMenuSave_->setText(QStringLiteral("%1 \"Search\" Preset").arg(verbe));
        presetMenuSave_->setIcon(ZEVRulerPresetButton::imageNamed(QStringLiteral("search.tiff")));
    }
}

// When the rename item is highlighted it reads plain "Rename Preset"; any other highlight restores
// the title carrying the name. Home Time is skipped so its fixed title stays.
void ZEVRulerViewbar::presetMenuWillHighlightItem(QAction* item)
{
    ZEVRulerPresetButton* b = presetButton_;
    // Without a button, or on Home Time, the titles are left as presetMenuWillOpen set them.
    if (!b || b->tag() == kHomeTime)
        return;
    if (item == presetMenuName_)
        presetMenuName_->setText(QStringLiteral("Rename Preset"));
    else
        presetMenuName_->setText(menuText(QStringLiteral("Rename %1").arg(nomMenu(stampClass().nameWithStampInt(b->tag())))));
}

// Runs both when the menu closes and when a rename ends.
void ZEVRulerViewbar::presetMenuDidClose() { majPresetsForSelectedCurseur(); }

// The branch order matches restaurerImage. Now and Search presets are called with a duration of 0,
// and Ruler presets with kCallDuration after the ruler is selected. An empty preset does nothing,
// and unlike a click, this path changes neither the strip nor the button's state.
void ZEVRulerViewbar::menuPresetCall()
{
    ZEVRulerPresetButton* b = presetButton_;
    if (!b)
        return;
    ZEVStampServices& presets = stampClass();
    ZEVSpaceController& space = spaceController();
    const KELId tag = b->tag();
    if (presets.stateOfNowPresetWithStampInt(tag) != 0) {
        menuNowCurseur(nullptr);
        viewer_.setClickPositionForDisplay(space.nowCurseur(), 4);
        setClickPositionForDisplay(4);
        presets.callPresetWithStampInt(tag, 0.0f);
    } else if (presets.stateOfSearchPresetWithStampInt(tag) != 0) {
        menuSearchCurseur(nullptr);
        viewer_.setClickPositionForDisplay(space.searchCurseur(), 4);
        setClickPositionForDisplay(4);
        presets.callPresetWithStampInt(tag, 0.0f);
    } else if (presets.stateOfRulerPresetWithStampInt(tag) != 0) {
        setClickPositionForDisplay(9);
        menuRuler(nullptr);
        presets.callPresetWithStampInt(tag, kCallDuration);
    }
}

void ZEVRulerViewbar::menuPresetSave(bool siSecond)
{
    ZEVRulerPresetButton* b = presetButton_;
    if (!b)
        return;
    // Only the first item of the menu ("New" or "Set as Home Time") on Home Time moves the in-edge
    // to zero, under the same conditions as a hold.
    if (!siSecond && b->tag() == kHomeTime && !siToEqualsZero_ && siNowActif() &&
        viewer_.userInitieDeplacementCurseur()) {
        viewer_.userPlaceContexteInToZero();
        viewer_.userTermineDeplacementCurseur();
    }
    // "Bottle" says the preset was saved: a save the store refused is told by its alert alone.
    if (appliquerSauvegarde(b, siSecond))
        Sound::shared().play(QStringLiteral("Bottle"));
}

// The first button in presetButtons_ is taken as the Home Time button, so the list must not be
// empty.
void ZEVRulerViewbar::userPresetSaveHome()
{
    presetButton_ = presetButtons_[0];
    menuPresetSave(false);
}

void ZEVRulerViewbar::menuPresetClear()
{
    ZEVRulerPresetButton* b = presetButton_;
    // Home Time cannot be cleared, and without a button there is nothing to clear.
    if (!b || b->tag() == kHomeTime)
        return;
    stampClass().clearPresetWithStampInt(b->tag());
    // A clear the store refused (a full disk) leaves the preset there: its button stays as it is.
    if (stampClass().siPresetWithStampInt(b->tag())) {
        restaurerImage(b);
        return;
    }
    b->setImageNamed(QStringLiteral("preset_empty.tiff"));
    b->setState(kZEVStateOff);
    b->setSiEnabled(false);
    // The name field showed the name the preset just gave up: it shows its place's name, then
    // clears as after a rename.
    if (presetTitleShown_ == b->tag() && !siEditPreset_)
        showPresetTitleWithTag(b->tag(), float(kStopPresetAfterRename));
}

// ---------------------------------------------------------------------------------------------
// Renaming in place

void ZEVRulerViewbar::menuPresetRename()
{
    ZEVRulerPresetButton* b = presetButton_;
    if (!b)
        return;
    // In the narrow layout the name field takes the context view's place while the rename lasts.
    if (siWidth05Min_) {
        presetTextField_->show();
        contextView_->hide();
    }
    b->setState(kZEVStateOn);
    // The field names the preset being renamed, whichever button was pointed at last.
    presetTag_ = b->tag();
    presetTextField_->setText(QString::fromStdString(stampClass().nameWithStampInt(presetTag_)));
    siEditPreset_ = true;
    presetTextField_->setReadOnly(false);
    presetTextField_->setFrame(true);
    presetTextField_->setStyleSheet(QStringLiteral("background: white; color: black"));
    presetTextField_->setFocusPolicy(Qt::StrongFocus);
    // Selecting all the text makes the first keystroke replace the old name.
    presetTextField_->selectAll();
    presetTextField_->setFocus(Qt::OtherFocusReason);
}

// Keeps the typed text, subject to the checks in finirRenommage.
void ZEVRulerViewbar::menuPresetDidRename() { finirRenommage(true); }

// Discards the typed text and restores the stored name.
void ZEVRulerViewbar::cancelOperation() { finirRenommage(false); }

void ZEVRulerViewbar::finirRenommage(bool siGarder)
{
    // Returns at once outside a rename, so that opening the menu can call it at any time.
    if (!siEditPreset_)
        return;
    // The text is read before the field is reset below. For example, "   " kept gives a beep and
    // the old name is restored.
    const std::string texte = presetTextField_->text().toStdString();
    // A blank name would leave the preset's button and its menu items nameless: the old name stays,
    // and the beep says the text was refused.
    const bool vide = presetTextField_->text().trimmed().isEmpty();
    // One cut short would be stored without a word: it is refused and said.
    const bool tropLong = siTooLongName(presetTextField_->text());
    if (siGarder && (vide || tropLong))
        Sound::shared().beep();
    if (siGarder && tropLong)
        tellTooLongLater(QStringLiteral("The preset was not renamed."), QStringLiteral("preset name"));
    if (!siGarder || vide || tropLong)
        presetTextField_->setText(QString::fromStdString(stampClass().nameWithStampInt(presetTag_)));
    else if (texte != stampClass().nameWithStampInt(presetTag_)) {
        stampClass().setPresetName(texte, presetTag_);
        // The field shows the name kept: the old one when the store refused the new (a full disk).
        presetTextField_->setText(QString::fromStdString(stampClass().nameWithStampInt(presetTag_)));
    }
    // The flag is cleared before the clear is scheduled, because stopPreset checks it when it
    // runs. The time recorded here feeds siPresetJustEdited.
    siEditPreset_ = false;
    editedPresetTime_ = Scheduler::steadyNow();
    planifierStopPreset(kStopPresetAfterRename);
    presetTextField_->setReadOnly(true);
    presetTextField_->setFrame(false);
    presetTextField_->setStyleSheet(QStringLiteral("background: transparent"));
    presetTextField_->setFocusPolicy(Qt::NoFocus);
    if (siWidth05Min_) {
        presetTextField_->hide();
        contextView_->show();
    }
    presetMenuDidClose();
    // The keys go back to the desk, its Tab walk included.
    if (ZEVSpaceWindow* w = spaceController().spaceWindow())
        w->spaceView()->deskCanvas()->setFocus(Qt::OtherFocusReason);
}

// True for kJustEdited seconds after any rename ends, whether it was kept or cancelled.
bool ZEVRulerViewbar::siPresetJustEdited() const { return Scheduler::steadyNow() - editedPresetTime_ < kJustEdited; }

bool ZEVRulerViewbar::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the field during a rename cancels it and is consumed so it reaches nothing else.
    if (watched == presetTextField_ && event->type() == QEvent::KeyPress && siEditPreset_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelOperation();
        return true;
    }
    // The window's move and show events are acted on but not consumed; they still go on to the
    // base filter below.
    if (watched == window() && event->type() == QEvent::Move && rulerPickerPanel_->isVisible())
        suivreLePanel();
    if (watched == window() && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show))
        reprendreApresVeille();
    return QWidget::eventFilter(watched, event);
}

} // namespace tallomer
