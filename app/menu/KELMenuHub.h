#pragma once
// What the main menu sends its commands to and reads its state from.
//
// Every command of the menu goes to one receiver (the front layer, the Channels inspector, the
// time ruler and its bar, the inspector toggle bar, the Space window, the space controller, or
// the application itself). A receiver says which commands it carries out: a receiver that is not
// built yet, or that does not carry a command out, answers no, and the item is disabled rather
// than enabled and idle. The Space window's hub (KELSpaceMenuHub) answers in the program; tests
// answer with recording receivers.

#include "desk/model/ZEVItemOptions.h"
#include "engine/KELTypes.h"

#include <QIcon>
#include <QString>

#include <string_view>
#include <vector>

class KELI;
class KELICurseur;
class QAction;
class QMenu;

namespace tallomer {

class ZEVMenuPreviewTarget;

enum class KELMenuReceiverKind { Front, Channel, RulerViewer, RulerBar, Context, Window, Space, Application };

// What a forwarded command carries.
struct KELMenuArgument {
    enum class Kind {
        None,        // a command without argument
        Application, // the application object itself
        Nil,         // nothing
        Sender,      // the menu item
        Value,       // an id or a tag
        Curseur,     // the cursor a zoom acts on
        Items,       // Objects, with a flag (copyZevpUrlForItems: siSpace)
    };
    Kind kind = Kind::None;
    QAction* sender = nullptr;
    qint64 value = 0;
    KELICurseur* curseur = nullptr;
    std::vector<KELI*> items;
    bool flag = false;
};

class KELMenuReceiver {
public:
    virtual ~KELMenuReceiver() = default;
    // By the command's own name ("userCopy", "menuNowCurseur", "userZoomThisDayWithCurseur").
    virtual bool handlesCommand(std::string_view command) = 0;
    virtual void performCommand(std::string_view command, const KELMenuArgument& argument) = 0;
};

// The inspector toggle bar, which also says which inspectors show and which has the focus.
class KELMenuContextReceiver : public KELMenuReceiver {
public:
    virtual bool isShowedEntityWithInt(KELId entityInt) = 0;
    virtual bool isFocusedEntityWithInt(KELId entityInt) = 0;
};

class KELMenuHub {
public:
    virtual ~KELMenuHub() = default;

    // nullptr while that receiver is not built. Not owned.
    virtual KELMenuReceiver* receiver(KELMenuReceiverKind kind) = 0;
    virtual KELMenuContextReceiver* contextViewer() = 0;
    // The Spaces, Channels and History previews.
    virtual ZEVMenuPreviewTarget& previewTarget() = 0;

    // ---- what the commands pick ----
    virtual KELICurseur* actifCurseur() = 0;
    virtual KELICurseur* nowCurseur() = 0;
    virtual KELICurseur* searchCurseur() = 0;
    virtual KELICurseur* tlCurseur() = 0;
    // 0 icons, 1 titles, 2 filters, 3 links, 4 none.
    virtual int frontMode() = 0;
    // A menu of the bar takes the keyboard: a mode lent by a held modifier ends, as when the
    // program loses the keys. The Alt of Alt+letter would otherwise fill the menu for Filters.
    virtual void menuBarWillTakeKeys() = 0;
    virtual QString nameForFrontMode(int mode) = 0;
    virtual KELId homeChannelInt() = 0;
    // The Channel the drop folder is bound to.
    virtual KELId zevFolderChannelInt() = 0;
    virtual std::vector<KELI*> selectedItemsForCurrentChannel() = 0;
    // The selection of a front mode (for links: every Object of the selected nodes).
    virtual std::vector<KELI*> selectionForFrontMode(int mode) = 0;

    // ---- the menus' state ----
    // The option bits of the Objects whose views the active desk shows for the front mode.
    virtual std::vector<ZEVItemOption> visibleItemOptions() = 0;
    virtual bool isTitleEditing() = 0;
    virtual bool siNowItemExiste() = 0;
    // A selection of the front mode on the Now desk or, failing that, the Search desk.
    virtual bool siSelectionExiste() = 0;
    // Whether Select All would take something: the focused text or table, or an Object the
    // active desk shows.
    virtual bool siSelectAllOffered() = 0;
    // Whether Paste has something to take: the focused text takes it, else the clipboard holds
    // some data.
    virtual bool siPasteOffered() = 0;
    // Whether Select Next and Select Previous have an Object of the active desk to walk to.
    virtual bool siSelectNextOffered() = 0;
    virtual QString nowBackImageName() = 0;
    // The picture of the Now desk's background for the current Channel; null for none. While it
    // is still being made its colour stands in and `showingIt` is given the picture when it comes.
    virtual QIcon nowBackThumbnail(QAction* showingIt) = 0;
    virtual bool siRulerButton() = 0;
    virtual bool siShowCalandar() = 0;
    // The go-to panel shows.
    virtual bool siShowGoTo() = 0;
    virtual bool siTimebarClosed() = 0;
    virtual bool siTlineClosed() = 0;
    virtual bool siTracksClosed() = 0;
    virtual bool siToolbarClosed() = 0;
    virtual bool siFullScreen() = 0;
    virtual bool siFullWindow() = 0;
    virtual bool siFrontSpace() = 0;
    virtual bool siShowDesktop() = 0;
    // Presets 2000009 to 2000017: stored, its name, the image of its kind, and its state for the
    // active cursor (or the ruler while the ruler button is set): 1 on, -1 mixed, 0 off.
    virtual bool siPresetWithStampInt(KELId stamp) = 0;
    virtual QString presetNameWithStampInt(KELId stamp) = 0;
    virtual QIcon presetImageWithStampInt(KELId stamp) = 0;
    virtual int presetStateWithStampInt(KELId stamp) = 0;
    // Fills the Open With submenu for the Objects the Object menu acts on; each item carries the
    // application it opens.
    virtual void fillOpenWith(QMenu* menu) = 0;
    // The Edit menu's Recall, Retain, Release and Forget items take the images of the active
    // cursor (the front layer colours them).
    virtual void majImageForEditionMenu(QMenu* menu) = 0;
    // The Object menu opens: the focused inspector, else the front layer, sets its items.
    virtual void updateMenuObject(QMenu* menu) = 0;
    // Whether the Object menu's Remove (the Edit menu's Delete) would act: worked out where that
    // item is set, for the focused inspector's selection, else the front layer's.
    virtual bool siRemoveOffered() = 0;
    // Whether Send to Back and Send to Front would move a view (the one under the pointer, or
    // the mode's shown ones; Show Titles takes the same), and whether Show Animation has a GIF
    // among them.
    virtual bool siStackOffered() = 0;
    virtual bool siAnimateOffered() = 0;
    // Whether a step to the previous or next change would move a cursor: within the current
    // Space (`sameSpace`, Previous and Next in the List) or through the Channel (Previous and
    // Next Space, which a focused panel takes for its own).
    virtual bool siStepOffered(bool previous, bool sameSpace) = 0;
    // Whether a step to a later Space (Next Distinct Space, Next Space in the List) would go
    // somewhere.
    virtual bool siNextSpaceOffered() = 0;
    // Whether a step to an earlier Space (Previous Space in the List, Previous Distinct Space)
    // would land somewhere; at the Channel's first Space there is none.
    virtual bool siPreviousSpaceOffered() = 0;
    // Whether the History menu's Back (`back`) or Forward would step through the history's places.
    virtual bool siHistoryStepOffered(bool back) = 0;
    // Whether Channel Up (`up`) or Channel Down would reach another Channel of the list.
    virtual bool siChannelStepOffered(bool up) = 0;
    // Whether a swap would change a selection: that mode's, or with -1 the plain Swap's.
    virtual bool siSwapOffered(int mode) = 0;
    // The focused inspector retitles the Edit menu's Recall, Retain, Release and Forget for its
    // Objects; false when no inspector has the focus (the menu keeps the desk's titles).
    virtual bool updateMenuEdit(QMenu* menu) = 0;
    // A menu opens: the front layer sets the items its mode and the focused inspector decide.
    virtual void updateMenuMacForCurrentMode() = 0;
};

} // namespace tallomer
