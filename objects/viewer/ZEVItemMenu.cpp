/*
 * Builds the context menu of an Object view and decides its contents. `itemMenuModel` turns facts
 * about one Object into one entry per menu slot (title, visible, enabled, checked), with the Link
 * and Unlink entries filled beforehand by `linkMenuInfo`. The `ZEVItemMenu` constructor builds the
 * `QMenu` once and keeps one action per slot, indexed by the slot's number. `apply` then copies a
 * model onto those actions and should run before the menu shows, since it also sets the name the
 * Open item shows while the pointer is elsewhere. Choosing an item calls the constructor's
 * callback with that item's slot.
 */
#include "objects/viewer/ZEVItemMenu.h"

#include "desk/model/ZEVItemOptions.h"
#include "platform/MenuText.h"
#include "widgets/FileTypeIcon.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace tallomer {

// Quotes the title, cutting it when it has `length` characters or more: with a length of 20, a
// title of 20 characters becomes its first 19, as `leftWholeCharacters` gives them, plus "…",
// while one of 19 is quoted whole.
QString stringMenuForString(const QString& title, int length)
{
    if (title.size() >= length)
        return QStringLiteral("\"%1…\"").arg(leftWholeCharacters(title, length - 1));
    return QStringLiteral("\"%1\"").arg(title);
}

namespace {

// A picture of the menu drawn on a 19-point square, for a desktop whose theme has none of its own.
template <class Draw>
QIcon drawn(Draw draw)
{
    // The picture is drawn at twice its size on a painter scaled by two, so `draw` works in
    // 19-point coordinates. The pixmap is then marked with a device pixel ratio of 2, so it shows
    // at 19 points and stays sharp on a dense screen.
    constexpr qreal kScale = 2.0;
    QPixmap pm(QSize(19, 19) * kScale);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that its drawing is finished before the pixmap is
        // given its ratio and turned into an icon.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kScale, kScale);
        draw(p);
    }
    pm.setDevicePixelRatio(kScale);
    return QIcon(pm);
}

QIcon themed(const char* name, const QIcon& fallback)
{
    // Called before each theme lookup. `QIcon::fromTheme` gives `fallback` when the theme has no
    // icon of that name.
    installIconThemeFallback();
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

QIcon infoPicture()
{
    return themed("dialog-information", drawn([](QPainter& p) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(QColor(40, 110, 200));
                      p.drawEllipse(QRectF(1.5, 1.5, 16, 16));
                      p.setBrush(Qt::white);
                      p.drawEllipse(QPointF(9.5, 5.5), 1.4, 1.4);
                      p.drawRoundedRect(QRectF(8.3, 8, 2.4, 7), 1, 1);
                  }));
}

QIcon optionsPicture()
{
    return themed("preferences-system", drawn([](QPainter& p) {
                      // A cog: eight teeth around a ring.
                      p.setPen(QPen(QColor(80, 80, 90), 3, Qt::SolidLine, Qt::FlatCap));
                      for (int i = 0; i < 8; ++i) {
                          p.save();
                          p.translate(9.5, 9.5);
                          p.rotate(45.0 * i);
                          p.drawLine(QPointF(0, -8), QPointF(0, -5));
                          p.restore();
                      }
                      p.setPen(QPen(QColor(80, 80, 90), 2.5));
                      p.setBrush(Qt::NoBrush);
                      p.drawEllipse(QPointF(9.5, 9.5), 4.5, 4.5);
                  }));
}

QIcon sendToBackPicture()
{
    return drawn([](QPainter& p) {
        // Two sheets, the one behind lit: the Object goes under the others.
        p.setPen(QPen(QColor(60, 60, 70), 1));
        p.setBrush(QColor(90, 150, 220));
        p.drawRect(QRectF(7.5, 1.5, 10, 10));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(1.5, 7.5, 10, 10));
    });
}

bool siImageExtension(const QString& suffix)
{
    static const QStringList images{"jpeg", "jpg", "tiff", "tif", "png", "pdf", "crw",
                                    "cr2",  "raf", "mrw",  "nef", "srf", "exr", "gif"};
    // The suffix is lowered first, so "JPG" matches as well as "jpg".
    return images.contains(suffix.toLower());
}

} // namespace

bool linkMenuInfo(const ZEVLinkMenuFacts& f, ZEVItemMenuEntry& link, ZEVItemMenuEntry& unlink)
{
    // Returns false for a mode other than 0 to 3, leaving both entries as they were. Otherwise it
    // counts the partners of the chosen selection that are linked and unlinked with the Object,
    // and titles and enables both entries from those counts.
    const std::vector<KELI*>* partners = nullptr;
    QString words;
    switch (f.mode) {
    case 0: partners = &f.icons; words = QStringLiteral("Icons"); break;
    case 1: partners = &f.titles; words = QStringLiteral("Titles"); break;
    case 3: partners = &f.nodes; words = QStringLiteral("Nodes"); break;
    case 2:
        // In mode 2 the filters are the partners only when some are selected and the Object is not
        // one of them. Otherwise the icon selection stands in.
        if (!f.filters.empty() && std::find(f.filters.begin(), f.filters.end(), f.item) == f.filters.end()) {
            partners = &f.filters;
            words = QStringLiteral("Filters");
        } else {
            partners = &f.icons;
            words = QStringLiteral("Icons");
        }
        break;
    default:
        return false;
    }
    int c = 0, u = 0;
    KELI* firstLinked = nullptr;
    KELI* firstUnlinked = nullptr;
    // The Object itself in the selection: it links with nothing from here.
    if (std::find(partners->begin(), partners->end(), f.item) == partners->end()) {
        // Null partners and the Object itself are skipped. Without an `f.linked` test, every
        // partner counts as unlinked.
        for (KELI* p : *partners) {
            if (!p || p == f.item)
                continue;
            if (f.linked && f.linked(p)) {
                if (c++ == 0)
                    firstLinked = p;
            } else if (u++ == 0) {
                firstUnlinked = p;
            }
        }
    }
    // A missing `f.title` gives an empty name, shown as a pair of quotes.
    const auto name = [&f](KELI* p, int length) {
        return stringMenuForString(f.title ? f.title(p) : QString(), length);
    };
    // For example, three unlinked partners in mode 0 give "Create Links to 3 Icons", enabled. With
    // none, the plain "Create Link" shows, disabled.
    link.enabled = u > 0;
    if (u == 0)
        link.title = QStringLiteral("Create Link");
    else if (u == 1)
        link.title = QStringLiteral("Link with %1").arg(name(firstUnlinked, 20));
    else
        link.title = QStringLiteral("Create Links to %1 %2").arg(u).arg(words);
    unlink.enabled = c > 0;
    if (c == 0)
        unlink.title = QStringLiteral("Release Link");
    else if (c == 1)
        unlink.title = QStringLiteral("Unlink from %1").arg(name(firstLinked, 18));
    else
        unlink.title = QStringLiteral("Release Links to %1 %2").arg(c).arg(words);
    return true;
}

ZEVItemMenuModel itemMenuModel(const ZEVItemMenuFacts& f)
{
    // Entries left untouched keep their defaults; an empty title later makes `apply` show the
    // item's fixed title.
    ZEVItemMenuModel m;
    auto at = [&m](ZEVItemMenuSlot s) -> ZEVItemMenuEntry& { return m[std::size_t(s)]; };
    using S = ZEVItemMenuSlot;
    const bool file = f.type == QLatin1String("file");

    at(S::Open).title = stringMenuForString(f.title, 25);
    at(S::OpenOriginal).visible = f.hasOriginalUrl;
    at(S::OpenQL).enabled = f.applicationActive;
    at(S::GetInfo).visible = file;
    // "Show Original" is offered only for a file, and not when the options carry the refusal bit.
    at(S::ShowOriginal).enabled = file && !(f.options & ZEVOPTION_MASK_SHOW_ORIGINAL_REFUSED);
    const bool image = file && siImageExtension(f.fileSuffix);
    for (S s : {S::NewChannel, S::NewSpace}) {
        at(s).visible = image;
        // The channel items show for every image file, but work only when `f.channelsAnswer`
        // holds.
        at(s).enabled = image && f.channelsAnswer;
    }
    const S jobs[] = {S::MoveTo, S::MoveToSpace, S::CopyTo, S::CopyToSpace, S::DuplicateTo, S::DuplicateToSpace};
    // `f.fileJobs` is read by position: its i-th flag enables the i-th slot of `jobs`.
    for (std::size_t i = 0; i < 6; ++i)
        at(jobs[i]).enabled = f.fileJobs[i];

    const QString& d = f.duration;
    // Outside mode 3 the items speak of the one Object, and whether it is `actif` decides them.
    // Recall and Retain work only when it is not, Release and Forget only when it is. In mode 3
    // the titles count the Links instead: `f.r` to recall now, `f.n` to recall or retain, and
    // `f.a` to release or forget.
    if (f.mode != 3) {
        const bool a = f.actif;
        // `d` is appended straight after the words, so it carries any space it needs.
        at(S::RecallNow).title = QStringLiteral("Recall Now Object%1").arg(d);
        at(S::RecallNow).visible = !f.onNowDesk && !f.itemActifNow;
        at(S::Recall).title = a ? QStringLiteral("Recall") : QStringLiteral("Recall Object%1").arg(d);
        at(S::Retain).title = a ? QStringLiteral("Retain") : QStringLiteral("Retain Object");
        at(S::Release).title = a ? QStringLiteral("Release Object") : QStringLiteral("Release");
        at(S::Forget).title = a ? QStringLiteral("Forget Object") : QStringLiteral("Forget");
        at(S::Recall).enabled = at(S::Retain).enabled = !a;
        at(S::Release).enabled = at(S::Forget).enabled = a;
    } else {
        at(S::RecallNow).visible = f.r > 0;
        at(S::RecallNow).title = f.r == 1 ? QStringLiteral("Recall Now 1 Link%1").arg(d)
                                          : QStringLiteral("Recall Now %1 Links%2").arg(f.r).arg(d);
        if (f.n == 0) {
            at(S::Recall).title = QStringLiteral("Recall Link");
            at(S::Retain).title = QStringLiteral("Retain Link");
        } else if (f.n == 1) {
            at(S::Recall).title = QStringLiteral("Recall 1 Link%1").arg(d);
            at(S::Retain).title = QStringLiteral("Retain 1 Link");
        } else {
            at(S::Recall).title = QStringLiteral("Recall %1 Links%2").arg(f.n).arg(d);
            at(S::Retain).title = QStringLiteral("Retain %1 Links").arg(f.n);
        }
        at(S::Recall).enabled = at(S::Retain).enabled = f.n > 0;
        if (f.a == 0) {
            at(S::Release).title = QStringLiteral("Release Link");
            at(S::Forget).title = QStringLiteral("Forget Link");
        } else if (f.a == 1) {
            at(S::Release).title = QStringLiteral("Release 1 Link");
            at(S::Forget).title = QStringLiteral("Forget 1 Link");
        } else {
            at(S::Release).title = QStringLiteral("Release %1 Links").arg(f.a);
            at(S::Forget).title = QStringLiteral("Forget %1 Links").arg(f.a);
        }
        at(S::Release).enabled = at(S::Forget).enabled = f.a > 0;
    }
    // The Link and Unlink entries are copied whole, titles included, from the facts.
    at(S::Link) = f.link;
    at(S::Unlink) = f.unlink;

    at(S::Filter).title = QStringLiteral("Filter");
    at(S::Filter).checked = f.selectedFilter;
    at(S::ShowTitle).checked = f.options & ZEVOPTION_SHOW_TITLE;
    at(S::QLIcon).checked = f.options & ZEVOPTION_QL_ICON;
    at(S::EditTitle).checked = f.titleEditing;
    at(S::Animate).enabled = f.options & ZEVOPTION_GIF;
    at(S::Animate).checked = f.options & ZEVOPTION_ANIMATE;
    at(S::OpenOnClick).checked = f.options & ZEVOPTION_OPEN_ON_CLICK;
    // The position items and the separator before them show only where a position may be restored
    // and the Object is `actif`.
    const bool loc = f.mayRestore && f.actif;
    for (S s : {S::LocSeparator, S::KeepPosition, S::RestorePosition})
        at(s).visible = loc;
    return m;
}

ZEVItemMenu::ZEVItemMenu(std::function<void(ZEVItemMenuSlot)> act) : menu_(std::make_unique<QMenu>())
{
    using S = ZEVItemMenuSlot;
    // Each action keeps its title in the "zevFixedTitle" property, which `apply` falls back to
    // when a model gives no title. The triggered connection is tied to the menu, so it ends with
    // it, and it holds its own copy of `act`.
    auto add = [this, &act](QMenu* into, S s, const QString& title, bool checkable = false) {
        QAction* a = into->addAction(title);
        a->setCheckable(checkable);
        a->setProperty("zevFixedTitle", title);
        QObject::connect(a, &QAction::triggered, menu_.get(), [act, s] { act(s); });
        actions_[std::size_t(s)] = a;
    };
    auto sub = [this](QMenu* into, S s, const QString& title) {
        QMenu* m = into->addMenu(title);
        // A submenu is known by its menu action, so `apply` hides or disables the whole submenu
        // through its slot.
        actions_[std::size_t(s)] = m->menuAction();
        m->menuAction()->setProperty("zevFixedTitle", title);
        return m;
    };
    QMenu* top = menu_.get();
    add(top, S::Open, QStringLiteral("Open"));
    add(top, S::OpenOriginal, QStringLiteral("Open Original"));
    openWith_ = sub(top, S::OpenWith, QStringLiteral("Open With"));
    add(top, S::OpenQL, QStringLiteral("Quick Look"));
    add(top, S::GetInfo, QStringLiteral("Get Info"));
    add(top, S::ShowOriginal, QStringLiteral("Show Original"));
    top->addSeparator();
    handle_ = sub(top, S::HandleObjects, QStringLiteral("Handle Objects"));
    add(handle_, S::MoveTo, QStringLiteral("Move to…"));
    add(handle_, S::MoveToSpace, QStringLiteral("Move to Space"));
    add(handle_, S::CopyTo, QStringLiteral("Copy to…"));
    add(handle_, S::CopyToSpace, QStringLiteral("Copy to Space"));
    add(handle_, S::DuplicateTo, QStringLiteral("Duplicate to…"));
    add(handle_, S::DuplicateToSpace, QStringLiteral("Duplicate to Space"));
    handle_->addSeparator();
    add(handle_, S::NewFolder, QStringLiteral("New Folder…"));
    add(handle_, S::NewChannel, QStringLiteral("New Channel…"));
    add(handle_, S::NewSpace, QStringLiteral("New Space…"));
    top->addSeparator();
    add(top, S::RecallNow, QStringLiteral("Recall Now"));
    add(top, S::Recall, QStringLiteral("Recall"));
    add(top, S::Retain, QStringLiteral("Retain"));
    add(top, S::Release, QStringLiteral("Release"));
    add(top, S::Forget, QStringLiteral("Forget"));
    // The edit items are found by tag when their images are set.
    for (const auto& [slot, tag] : {std::pair{S::Release, 2}, {S::Forget, 3}, {S::Recall, 4}, {S::Retain, 5}, {S::RecallNow, 6}})
        action(slot)->setProperty("tag", tag);
    top->addSeparator();
    add(top, S::Link, QStringLiteral("Create Link"));
    add(top, S::Unlink, QStringLiteral("Release Link"));
    top->addSeparator();
    add(top, S::IconSelection, QStringLiteral("Icon Selection"));
    add(top, S::TitleSelection, QStringLiteral("Title Selection"));
    add(top, S::LinkSelection, QStringLiteral("Link Selection"));
    add(top, S::Filter, QStringLiteral("Filter"), true);
    top->addSeparator();
    add(top, S::Copy, QStringLiteral("Copy"));
    add(top, S::Cut, QStringLiteral("Cut"));
    add(top, S::CopyZevTime, QStringLiteral("Copy Moment"));
    top->addSeparator();
    options_ = sub(top, S::Options, QStringLiteral("Options"));
    add(options_, S::ShowTitle, QStringLiteral("Show Title"), true);
    add(options_, S::QLIcon, QStringLiteral("Quick Look Icon"), true);
    add(options_, S::EditTitle, QStringLiteral("Edit Title"), true);
    add(options_, S::Animate, QStringLiteral("Animate"), true);
    add(options_, S::OpenOnClick, QStringLiteral("Open on Click"), true);
    add(top, S::SendToBack, QStringLiteral("Send to Back"));
    add(top, S::SendToFront, QStringLiteral("Send to Front"));
    // The separator is kept under its own slot so that `apply` can hide it together with the two
    // position items.
    actions_[std::size_t(S::LocSeparator)] = top->addSeparator();
    add(top, S::KeepPosition, QStringLiteral("Keep Position"));
    add(top, S::RestorePosition, QStringLiteral("Restore Position"));

    // Each of these is known by its picture as well as by its words.
    action(S::OpenWith)->setIcon(iconForFileType(QStringLiteral("app")));
    action(S::GetInfo)->setIcon(infoPicture());
    action(S::ShowOriginal)->setIcon(themed("system-file-manager", iconForFileType(QString())));
    action(S::OpenOriginal)->setIcon(iconForFileType(QStringLiteral("webloc")));
    action(S::Options)->setIcon(optionsPicture());
    action(S::SendToBack)->setIcon(sendToBackPicture());

    // The first item names the Object until the pointer rests on it.
    QObject::connect(menu_.get(), &QMenu::hovered, menu_.get(), [this](QAction* a) {
        // Until `apply` has run, `openTitle_` is empty and the first item shows no name.
        QAction* open = action(ZEVItemMenuSlot::Open);
        open->setText(a == open ? QStringLiteral("Open") : openTitle_);
    });
}

ZEVItemMenu::~ZEVItemMenu() = default;

void ZEVItemMenu::apply(const ZEVItemMenuModel& model)
{
    for (std::size_t i = 0; i < kItemMenuSlots; ++i) {
        QAction* a = actions_[i];
        // Slots with no action are skipped; their entries are never read.
        if (!a)
            continue;
        const ZEVItemMenuEntry& e = model[i];
        // The model's titles name the Object and its links: each "&" in them shows.
        a->setText(e.title.isEmpty() ? a->property("zevFixedTitle").toString() : menuText(e.title));
        a->setVisible(e.visible);
        a->setEnabled(e.enabled);
        // The check mark is set only on checkable actions, so the `checked` field of any other
        // entry has no effect.
        if (a->isCheckable())
            a->setChecked(e.checked);
    }
    // Kept so that the hover handler can put the Object's name back once the pointer leaves the
    // Open item.
    openTitle_ = menuText(model[std::size_t(ZEVItemMenuSlot::Open)].title);
}

} // namespace tallomer
