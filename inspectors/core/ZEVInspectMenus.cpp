/*
 * Builds an inspector's row menu and lego menu once, lazily, then re-titles, enables and checks
 * their items for each right-click by finding them by tag. rowItems turns a ZEVRowMenuState into
 * tagged items titled with the kind's nouns, and rowMenu applies that list to the built menu.
 * rowMenuFor and legoMenu record in table_ which table the actions act on; table_ is a QPointer,
 * so a table destroyed before a click is simply not told. The lego menu's delete reaches
 * onDeleteLego with the lego id stored by legoMenu.
 */
#include "inspectors/core/ZEVInspectMenus.h"

#include "look/KELSharedResources.h"
#include "engine/KELLien.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/MenuText.h"
#include "platform/NameText.h"
#include "services/ZEVFrontMode.h"
#include "space/ZEVSpaceController.h"

#include <QAction>
#include <QMenu>

namespace tallomer {

namespace {
// Leads the words of the front modes other than the current one, so the current mode's word stands
// out to the left.
const QString kIndent = QStringLiteral("     ");
} // namespace

ZEVInspectMenus::ZEVInspectMenus(ZEVInspectNouns nouns, ZEVRowMenuShape shape)
    : nouns_(std::move(nouns)), shape_(shape)
{
}

ZEVInspectMenus::~ZEVInspectMenus() = default;

// For example, a 30-character title keeps 24 of its characters, wrapped in straight quotes.
QString ZEVInspectMenus::headerTitle(const QString& title)
{
    // Counted as a person counts characters: a cut never parts a letter from its accent. A title
    // written right to left keeps the quotes and the ellipsis where they belong.
    return QStringLiteral("\"%1\"").arg(isolatedName(firstCharacters(title, 24)));
}

std::vector<ZEVRowMenuItem> ZEVInspectMenus::rowItems(const ZEVRowMenuState& s) const
{
    const QString& n = nouns_.one;
    const bool p = s.present;
    std::vector<ZEVRowMenuItem> out;
    out.push_back({ZEVRowTagHeader, headerTitle(s.title)});
    // Recall Now is offered only where it would add something: away from Now, absent at Now.
    out.push_back({ZEVRowTagRecallNow, QStringLiteral("Recall %1 Now%2").arg(n, s.gotoSuffix), true,
                   !s.nowActif && !s.presentNow});
    // Recall and Retain are enabled only for an absent Object, Release and Forget only for a
    // present one; the enabled item carries the noun, while the disabled one shows the bare verb.
    out.push_back(
        {ZEVRowTagRecall, p ? QStringLiteral("Recall") : QStringLiteral("Recall %1%2").arg(n, s.gotoSuffix), !p});
    out.push_back({ZEVRowTagRetain, p ? QStringLiteral("Retain") : QStringLiteral("Retain %1").arg(n), !p});
    out.push_back({ZEVRowTagRelease, p ? QStringLiteral("Release %1").arg(n) : QStringLiteral("Release"), p});
    out.push_back({ZEVRowTagForget, p ? QStringLiteral("Forget %1").arg(n) : QStringLiteral("Forget"), p});
    // A null title leaves the built text; the flag fills the enabled field.
    out.push_back({ZEVRowTagMoveTo, {}, s.moveTo});
    out.push_back({ZEVRowTagMoveToSpace, {}, s.moveToSpace});
    out.push_back({ZEVRowTagCopyTo, {}, s.copyTo});
    out.push_back({ZEVRowTagCopyToSpace, {}, s.copyToSpace});
    // A kind that does not duplicate leaves the items there, off.
    out.push_back({ZEVRowTagDuplicateTo, {}, s.duplicateTo});
    out.push_back({ZEVRowTagDuplicateToSpace, {}, s.duplicateToSpace});
    out.push_back({ZEVRowTagShowOriginal, {}, s.showOriginal});
    // One front-mode item: its tag, the mode value it stands for, its word and whether that part
    // of the Object is selected.
    struct Mode {
        long tag;
        int mode;
        const char* word;
        bool checked;
    };
    const Mode modes[] = {{ZEVRowTagIcon, ZEVFrontModeIcons, "Icon", s.iconSelected},
                          {ZEVRowTagTitle, ZEVFrontModeTitles, "Title", s.titleSelected},
                          {ZEVRowTagLink, ZEVFrontModeLinks, "Link", s.linkSelected},
                          {ZEVRowTagFilter, ZEVFrontModeFilters, "Filter", s.filterSelected}};
    // enMode holds when frontMode lies between the Icons and Links values, inclusive.
    const bool enMode = s.frontMode >= ZEVFrontModeIcons && s.frontMode <= ZEVFrontModeLinks;
    for (const Mode& m : modes) {
        const QString word = QString::fromLatin1(m.word);
        // Outside the four modes the titles are left as they are.
        ZEVRowMenuItem item{m.tag,     enMode ? (m.mode == s.frontMode ? word : kIndent + word) : QString(),
                            true,      true,
                            m.checked, enMode && m.mode == s.frontMode};
        out.push_back(item);
    }
    // rowMenu sets this item's text even when null and leaves its enabled state alone, so it stays
    // disabled as built.
    out.push_back({ZEVRowTagDuration, s.duration, false});
    return out;
}

QString ZEVInspectMenus::legoDeleteTitle(int liveLegos) const
{
    // Exactly one live lego means deleting it removes the Object, so the noun "File" gives "Remove
    // File"; any other count gives "Delete Interval".
    return liveLegos == 1 ? QStringLiteral("Remove %1").arg(nouns_.object) : QStringLiteral("Delete Interval");
}

void ZEVInspectMenus::buildRowMenu()
{
    rowMenu_ = std::make_unique<QMenu>();
    rowMenu_->setObjectName(QStringLiteral("InspectRowMenu"));
    QMenu* m = rowMenu_.get();
    using A = ZEVTableMenuAction;
    // Tag 0 leaves an item with no tag, so it cannot be found by tag; A::Count connects no table
    // action.
    auto add = [this](QMenu* into, long tag, const QString& title, A action) {
        QAction* a = into->addAction(title);
        if (tag)
            a->setProperty("tag", qlonglong(tag));
        if (action != A::Count)
            connect(a, &QAction::triggered, this, [this, action] {
                if (table_)
                    table_->menuAction(action);
            });
        return a;
    };
    ZEVAddMenuHeader(m, ZEVRowTagHeader);
    m->addSeparator();
    add(m, 0, QStringLiteral("Open"), A::Open);
    QMenu* openWith = m->addMenu(QStringLiteral("Open With"));
    // Submenus are tagged on their menuAction so they too can be found by tag.
    openWith->menuAction()->setProperty("tag", qlonglong(ZEVRowTagOpenWith));
    if (shape_.findInChannels)
        add(m, 0, QStringLiteral("Find in Channels"), A::FindInChannels);
    if (shape_.addItem)
        connect(add(m, ZEVRowTagAdd, QStringLiteral("Add Documents\u2026"), A::Count), &QAction::triggered, this, [this] {
            if (onAdd)
                onAdd();
        });
    QMenu* handle = m->addMenu(QStringLiteral("Handle"));
    handle->menuAction()->setProperty("tag", qlonglong(ZEVRowTagHandle));
    add(handle, ZEVRowTagMoveTo, QStringLiteral("Move to\u2026"), A::MoveTo);
    add(handle, ZEVRowTagMoveToSpace, QStringLiteral("Move to Space"), A::MoveToSpace);
    add(handle, ZEVRowTagCopyTo, QStringLiteral("Copy to\u2026"), A::CopyTo);
    add(handle, ZEVRowTagCopyToSpace, QStringLiteral("Copy to Space"), A::CopyToSpace);
    add(handle, ZEVRowTagDuplicateTo, QStringLiteral("Duplicate to\u2026"), A::DuplicateTo);
    add(handle, ZEVRowTagDuplicateToSpace, QStringLiteral("Duplicate to Space"), A::DuplicateToSpace);
    handle->addSeparator();
    add(handle, ZEVRowTagShowOriginal, QStringLiteral("Show Original"), A::ShowOriginal);
    m->addSeparator();
    add(m, ZEVRowTagRecallNow, QStringLiteral("Recall Now"), A::RecallNow);
    add(m, ZEVRowTagRecall, QStringLiteral("Recall"), A::Recall);
    add(m, ZEVRowTagRetain, QStringLiteral("Retain"), A::Retain);
    add(m, ZEVRowTagRelease, QStringLiteral("Release"), A::Release);
    add(m, ZEVRowTagForget, QStringLiteral("Forget"), A::Forget);
    if (shape_.linkItems) {
        m->addSeparator();
        add(m, ZEVRowTagLinkWith, QStringLiteral("Link"), A::Link);
        add(m, ZEVRowTagUnlinkWith, QStringLiteral("Unlink"), A::Unlink);
    }
    m->addSeparator();
    // The four mode items are made checkable so rowMenu's setChecked takes effect on them; it
    // skips non-checkable items.
    for (QAction* a : {add(m, ZEVRowTagIcon, QStringLiteral("Icon"), A::SelectIcon),
                       add(m, ZEVRowTagTitle, QStringLiteral("Title"), A::SelectTitle),
                       add(m, ZEVRowTagLink, QStringLiteral("Link"), A::SelectNode),
                       add(m, ZEVRowTagFilter, QStringLiteral("Filter"), A::SelectFilter)})
        a->setCheckable(true);
    m->addSeparator();
    // A disabled item for the duration text only, titled per row by rowMenu.
    add(m, ZEVRowTagDuration, QString(), A::Count)->setEnabled(false);
    if (shape_.copyDurations)
        add(m, 0, QStringLiteral("Copy Durations"), A::CopyDurations)->setObjectName(QStringLiteral("copyDurations"));
    // Closing the menu tells the table to let go of its right-clicked row.
    connect(m, &QMenu::aboutToHide, this, [this] {
        if (table_)
            table_->disableRightSelectedRow();
    });
}

void ZEVInspectMenus::buildLegoMenu()
{
    legoMenu_ = std::make_unique<QMenu>();
    legoMenu_->setObjectName(QStringLiteral("InspectLegoMenu"));
    // A starting title only: legoMenu retitles this item for each lego.
    QAction* del = legoMenu_->addAction(QStringLiteral("Delete Interval"));
    del->setProperty("tag", qlonglong(ZEVRowTagDeleteLego));
    connect(del, &QAction::triggered, this, [this] {
        // Checked at click time: the table may be gone, and a legoId_ of 0 means no lego was ever
        // given.
        if (table_ && legoId_ && onDeleteLego)
            onDeleteLego(legoId_, *table_);
    });
    QAction* duration = legoMenu_->addAction(QString());
    duration->setProperty("tag", qlonglong(ZEVRowTagDuration));
    duration->setEnabled(false);
    connect(legoMenu_.get(), &QMenu::aboutToHide, this, [this] {
        if (table_)
            table_->disableRightSelectedRow();
    });
}

QMenu* ZEVInspectMenus::rowMenuFor(ZEVTableView& table)
{
    // The menu is built on first use and reused after.
    if (!rowMenu_)
        buildRowMenu();
    // Every call points the menu's actions at this table.
    table_ = &table;
    return rowMenu_.get();
}

QMenu* ZEVInspectMenus::rowMenu(ZEVTableView& table, const ZEVRowMenuState& s, const KELSharedResources* r)
{
    QMenu* m = rowMenuFor(table);
    for (const ZEVRowMenuItem& i : rowItems(s)) {
        // Items whose tag the menu lacks are skipped.
        QAction* a = ZEVMenuItemWithTag(m, i.tag);
        if (!a)
            continue;
        // A null title keeps the built text, except for the duration, whose text always follows
        // the state.
        if (!i.title.isNull() || i.tag == ZEVRowTagDuration)
            a->setText(menuText(i.title));
        // The header and the duration keep the enabled state they were built with.
        if (i.tag != ZEVRowTagHeader && i.tag != ZEVRowTagDuration)
            a->setEnabled(i.enabled);
        a->setVisible(i.visible);
        if (a->isCheckable())
            a->setChecked(i.checked);
        // With resources, a mode item titled in a mode gets its image only when it is the current
        // mode and is cleared otherwise; outside a mode, icons are left as they were.
        if (r &&
            (i.tag == ZEVRowTagIcon || i.tag == ZEVRowTagTitle || i.tag == ZEVRowTagLink || i.tag == ZEVRowTagFilter) &&
            !i.title.isNull()) {
            const QPixmap& image = i.tag == ZEVRowTagIcon    ? r->iconImage()
                                   : i.tag == ZEVRowTagTitle ? r->titleImage()
                                   : i.tag == ZEVRowTagLink  ? r->linkImage()
                                                             : r->filterImage();
            a->setIcon(i.modeImage ? QIcon(image) : QIcon());
        }
    }
    return m;
}

QMenu* ZEVInspectMenus::legoMenu(ZEVTableView& table, KELI* lego, int liveLegos)
{
    // No lego: no menu, and neither the table nor an id is recorded.
    if (!lego)
        return nullptr;
    if (!legoMenu_)
        buildLegoMenu();
    table_ = &table;
    // Only the id is kept, so the deletion is told by id and the lego itself is not used at click
    // time.
    legoId_ = lego->idInt();
    ZEVMenuItemWithTag(legoMenu_.get(), ZEVRowTagDeleteLego)->setText(legoDeleteTitle(liveLegos));
    ZEVMenuItemWithTag(legoMenu_.get(), ZEVRowTagDuration)
        ->setText(ZEVSpaceController::durationStringForDuration(lego->outDate() - lego->inDate()));
    return legoMenu_.get();
}

} // namespace tallomer
