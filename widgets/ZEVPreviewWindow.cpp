/*
 * A tool window that previews a list of entries, one at a time, stepping with a previous and next
 * bar. A stack holds three pages: facts (an icon beside rich text), a picture, and plain text.
 * reload shows the name at once, reads the file on a thread pool and hands the result back to the
 * main thread, where a generation number drops any load overtaken by a newer one. While visible, a
 * file watcher on the shown file and its folder schedules one check after a settling delay, which
 * reloads when the file's identity, time or size differ from what was read. The window never takes
 * focus: keys go to the focused widget of the parent's window, and activation passes back to that
 * window.
 */
#include "widgets/ZEVPreviewWindow.h"

#include "platform/MenuText.h"
#include "platform/files/FileIdentity.h"
#include "platform/thumbs/Thumbnails.h"
#include "widgets/BreakableText.h"
#include "widgets/FileTypeIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace tallomer {

// A picture fitted into the page, never enlarged beyond twice its pixels, centred.
class ZEVPreviewPicture final : public QWidget {
public:
    explicit ZEVPreviewPicture(QWidget* parent) : QWidget(parent) {}
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A dark ground, also painted while there is no image.
        p.fillRect(rect(), QColor(40, 40, 40));
        if (image_.isNull())
            return;
        // An 8-point margin; a page too small for it shows only the ground.
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        if (area.width() <= 0 || area.height() <= 0)
            return;
        QSizeF size = image_.deviceIndependentSize();
        // Fitted to the area but never past twice its size: a 100 × 50 image in a 600 × 400 area
        // shows at 200 × 100; in a 150 × 150 area, at 150 × 75.
        size = size.scaled(area.size().boundedTo(size * 2), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), image_);
    }

private:
    QImage image_;
};

namespace {

QString cacheHome()
{
    // The freedesktop cache folder, ~/.cache when XDG_CACHE_HOME is unset or empty.
    QString home = qEnvironmentVariable("XDG_CACHE_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.cache");
    return home;
}

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

// A name or an address as the facts show it. A link's address may be 100 KB and its title as long:
// the start of it is shown, wrapped within the window, which would otherwise grow past the screen.
QString shownName(const QString& s)
{
    constexpr qsizetype kLongestShown = 500;
    // Over 500 characters, leftWholeCharacters keeps 499 and an ellipsis is added; escaped last,
    // since the label shows rich text.
    const QString start = s.size() > kLongestShown ? leftWholeCharacters(s, kLongestShown - 1) + QChar(0x2026) : s;
    return escaped(breakableText(start));
}

// The scheduler key of the pending check, so that a second change does not schedule a second one.
constexpr char kShownFileChanged[] = "shownFileMayHaveChanged";

} // namespace

// picture_, factsIcon_, factsLabel_ and text_ start without a parent; the stack and layouts adopt
// them below.
ZEVPreviewWindow::ZEVPreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), pages_(new QStackedWidget(this)), factsLayout_(nullptr), factsIcon_(new QLabel),
      factsLabel_(new QLabel), picture_(new ZEVPreviewPicture(nullptr)), text_(new QPlainTextEdit),
      bar_(new QWidget(this)), previous_(new QToolButton(bar_)), next_(new QToolButton(bar_)),
      position_(new QLabel(bar_)), watcher_(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("previewWindow"));
    // The keys stay with the window underneath.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    resize(720, 540);

    auto* facts = new QWidget;
    factsLayout_ = new QHBoxLayout(facts);
    factsIcon_->setAlignment(Qt::AlignCenter);
    // Larger than the 128-point icons, so the label's text does not jump as icons change.
    factsIcon_->setMinimumSize(140, 140);
    factsLabel_->setTextFormat(Qt::RichText);
    factsLabel_->setWordWrap(true);
    factsLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    factsLayout_->addStretch();
    factsLayout_->addWidget(factsIcon_);
    factsLayout_->addWidget(factsLabel_, 1);
    factsLayout_->addStretch();

    text_->setReadOnly(true);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setFont(QFont(QStringLiteral("monospace")));

    // The facts page must stay at index 0: showFacts, showCard and showLink switch to it by index.
    pages_->addWidget(facts);
    pages_->addWidget(picture_);
    pages_->addWidget(text_);

    previous_->setText(QStringLiteral("\u25c0"));
    next_->setText(QStringLiteral("\u25b6"));
    previous_->setToolTip(tr("Previous"));
    next_->setToolTip(tr("Next"));
    for (QToolButton* b : {previous_, next_})
        b->setFocusPolicy(Qt::NoFocus);
    // Out-of-range indices are refused by setCurrentIndex; majTitle also disables a button at
    // either end.
    connect(previous_, &QToolButton::clicked, this, [this] { setCurrentIndex(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { setCurrentIndex(current_ + 1); });
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(6, 2, 6, 2);
    barLayout->addStretch();
    barLayout->addWidget(previous_);
    barLayout->addWidget(position_);
    barLayout->addWidget(next_);
    barLayout->addStretch();
    // Shown by setEntries only for more than one entry.
    bar_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages_, 1);
    layout->addWidget(bar_);

    // Events while hidden, or while a check is already pending, are dropped: a burst of writes
    // gives one check, kChangeSettle after the first.
    const auto heard = [this] {
        if (!isVisible() || Scheduler::shared().isPending(this, kShownFileChanged))
            return;
        Scheduler::shared().perform(this, kShownFileChanged, kChangeSettle, [this] { shownFileMayHaveChanged(); });
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, heard);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, heard);
    // PathLooks is handed the same callback, so what it hears joins the same single pending check.
    looks_ = std::make_unique<PathLooks>(QStringLiteral("Preview"), heard);
}

ZEVPreviewWindow::~ZEVPreviewWindow() = default;

void ZEVPreviewWindow::setEntries(std::vector<ZEVPreviewEntry> entries)
{
    // setEntries reads nothing: the pages keep showing what they did until reload runs.
    entries_ = std::move(entries);
    current_ = 0;
    // What was being read is no longer asked for.
    ++generation_;
    loading_ = false;
    bar_->setVisible(entries_.size() > 1);
    majTitle();
}

void ZEVPreviewWindow::setCurrentIndex(int index)
{
    // An index out of range is ignored; the current index again reloads it.
    if (entries_.empty() || index < 0 || index >= int(entries_.size()))
        return;
    current_ = index;
    majTitle();
    reload();
}

void ZEVPreviewWindow::majTitle()
{
    const bool several = entries_.size() > 1;
    // One-based: the third of five entries reads "3 of 5".
    position_->setText(several ? tr("%1 of %2").arg(current_ + 1).arg(entries_.size()) : QString());
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < int(entries_.size()));
    setWindowTitle(entries_.empty() ? tr("Preview") : entries_[current_].title);
}

void ZEVPreviewWindow::reload()
{
    // Counted before any early return, so a load in flight is discarded even when the new entry
    // needs none.
    const std::uint64_t generation = ++generation_;
    if (entries_.empty()) {
        loading_ = false;
        showFacts(preview::Facts(), QImage(), tr("Nothing to preview."));
        return;
    }
    const ZEVPreviewEntry& e = entries_[current_];
    // Until the file has been read: the picture in hand and the name.
    preview::Facts name;
    name.name = e.title;
    // An entry with no file shows its card, when it has facts, or else a note; nothing is watched.
    if (e.path.isEmpty()) {
        watchShown(QString());
        loading_ = false;
        if (!e.facts.isEmpty()) {
            showCard(e.title, e.image, e.facts);
            return;
        }
        // The entry's own note comes first, then a missing file, then none at all.
        const QString note = !e.note.isEmpty() ? e.note
                             : e.fileMissing   ? tr("The file cannot be found.")
                                               : tr("There is no file to preview.");
        showFacts(name, e.image, note);
        return;
    }
    watchShown(e.path);
    // The snapshot is taken before reading, so any later change compares as different.
    seen_ = seenOf(e.path);
    loading_ = true;
    showFacts(name, e.image, QString());
    thumbs::ThumbnailPool* shared = thumbs::ThumbnailPool::shared();
    // The thumbnail pool when there is one, otherwise Qt's global pool.
    QThreadPool* pool = shared ? shared->pool() : QThreadPool::globalInstance();
    // In device pixels: on a screen of two pixels a point, twice kPictureSide.
    const double side = kPictureSide * devicePixelRatioF();
    QPointer<ZEVPreviewWindow> self(this);
    // The path and cache folder are copied into the task; the window is reached only through the
    // QPointer.
    pool->start([self, generation, path = e.path, side, cache = cacheHome()] {
        preview::Content content = preview::loadPreview(path, side, cache);
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application there is no main thread to deliver to, so the result is dropped.
        if (!app)
            return;
        // Only the main thread looks at the window, and only while it lives.
        QMetaObject::invokeMethod(
            app, [self, generation, content = std::move(content)] {
                // deliver still compares the generation, since the user may have moved on.
                if (self)
                    self->deliver(generation, content);
            },
            Qt::QueuedConnection);
    });
}

ZEVPreviewWindow::Seen ZEVPreviewWindow::seenOf(const QString& path)
{
    Seen seen;
    const QFileInfo info(path);
    // A missing file answers the default Seen, so its reappearance compares as a change.
    if (!info.exists())
        return seen;
    seen.uid = fileUid(path);
    seen.modified = info.lastModified().toMSecsSinceEpoch();
    // A folder's size counts as -1, so only its identity and time are compared.
    seen.size = info.isDir() ? -1 : info.size();
    return seen;
}

void ZEVPreviewWindow::watchShown(const QString& path)
{
    // Every earlier watch is removed first; the lists are checked because removePaths warns on an
    // empty list.
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    // Without the shared scheduler no watch is set, since the watcher's callback schedules through
    // it.
    if (path.isEmpty() || !Scheduler::hasShared()) {
        looks_->lookAt({});
        return;
    }
    // The folder hears the file replaced, renamed or deleted; the file, a write in place.
    QStringList paths{QFileInfo(path).absolutePath()};
    if (QFileInfo::exists(path))
        paths << path;
    // Without a watch the picture would never follow its file while the window is open.
    looks_->lookAt(watcher_->addPaths(paths));
}

void ZEVPreviewWindow::shownFileMayHaveChanged()
{
    if (!isVisible() || entries_.empty())
        return;
    ZEVPreviewEntry& e = entries_[current_];
    // A folder event about some other file leaves the snapshot unchanged and reloads nothing.
    if (e.path.isEmpty() || seenOf(e.path) == seen_)
        return;
    // Renamed or moved away by another program: the thing shown follows its file, and so does
    // what shows it, rather than saying the file cannot be found.
    if (e.follow && !QFileInfo::exists(e.path))
        if (const QString now = e.follow(); !now.isEmpty())
            e.path = now;
    // reload takes a new snapshot, so the same change is not handled twice.
    reload();
}

void ZEVPreviewWindow::deliver(std::uint64_t generation, const preview::Content& content)
{
    // An older load, overtaken by setEntries, another entry or a reload.
    if (generation != generation_)
        return;
    loading_ = false;
    // Null only when the entries were emptied, in which case the content's own name is used.
    const ZEVPreviewEntry* e = entries_.empty() ? nullptr : &entries_[current_];
    switch (content.kind) {
    case preview::Content::Kind::Image:
        picture_->setImage(content.image);
        pages_->setCurrentWidget(picture_);
        shown_ = Shown::Image;
        return;
    case preview::Content::Kind::Text: {
        QString text = content.text;
        // A text read only in part ends with a line holding an ellipsis.
        if (content.textCut)
            text += QStringLiteral("\n\u2026");
        text_->setPlainText(text);
        pages_->setCurrentWidget(text_);
        shown_ = Shown::Text;
        return;
    }
    case preview::Content::Kind::Link:
        // The entry's title wins over the name the load found.
        showLink(e && !e->title.isEmpty() ? e->title : content.facts.name, content.address);
        return;
    case preview::Content::Kind::Facts:
        break;
    }
    QString note;
    // One note at most: a missing file before an empty one, an empty one before an unreadable one.
    if (!content.facts.exists)
        note = tr("The file cannot be found.");
    else if (content.empty)
        note = tr("The file is empty.");
    else if (content.unreadable)
        note = tr("The file cannot be shown.");
    preview::Facts facts = content.facts;
    if (e && !e->title.isEmpty())
        facts.name = e->title;
    // A folder's own icon, as the desk shows it; a theme's is drawn here, where the theme is read.
    QImage own = content.ownIcon;
    // A theme icon is only named by the load and drawn here, at 128 points in the label's pixels.
    if (own.isNull() && !content.ownIconName.isEmpty()) {
        installIconThemeFallback();
        if (QIcon::hasThemeIcon(content.ownIconName))
            own = imageOfIcon(QIcon::fromTheme(content.ownIconName),
                              int(std::lround(128 * factsIcon_->devicePixelRatioF())));
    }
    showFacts(facts, own, note);
}

void ZEVPreviewWindow::showCard(const QString& title, const QImage& picture,
                                const QList<std::pair<QString, QString>>& facts)
{
    shown_ = Shown::Facts;
    // A card stacks the picture above centred text, unlike the facts page's side-by-side layout.
    factsLayout_->setDirection(QBoxLayout::TopToBottom);
    factsLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const int side = 128;
    const double ratio = factsIcon_->devicePixelRatioF();
    const int pixels = int(std::lround(side * ratio));
    // A card without a picture shows the icon of the vcf file type.
    QPixmap icon = QPixmap::fromImage(
        picture.isNull() ? imageOfIcon(iconForFileType(QStringLiteral("vcf")), pixels)
                         : picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon.setDevicePixelRatio(ratio);
    factsIcon_->setPixmap(icon);
    QStringList lines;
    lines << QStringLiteral("<b>%1</b>").arg(shownName(title));
    // A card may hold any number of lines: the window shows the first ones whole rather than grow
    // past the screen.
    constexpr qsizetype kShownFacts = 24;
    // At most 24 facts, then an ellipsis line.
    for (qsizetype i = 0; i < facts.size() && i < kShownFacts; ++i) {
        QString value = shownName(facts[i].second);
        // Done after shownName has escaped the value, so the inserted breaks stay markup.
        value.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        lines << QStringLiteral("<span style=\"color:gray\">%1</span><br>%2").arg(escaped(facts[i].first), value);
    }
    if (facts.size() > kShownFacts)
        lines << QStringLiteral("\u2026");
    factsLabel_->setText(lines.join(QStringLiteral("<br>")));
    // Index 0 is the facts page.
    pages_->setCurrentIndex(0);
}

void ZEVPreviewWindow::showFacts(const preview::Facts& facts, const QImage& picture, const QString& note)
{
    shown_ = Shown::Facts;
    factsLayout_->setDirection(QBoxLayout::LeftToRight);
    factsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int side = 128;
    // Made with the screen's pixels a point: a picture of 128 pixels is stretched, blurred, on a
    // dense screen.
    const double ratio = factsIcon_->devicePixelRatioF();
    QPixmap icon;
    if (!picture.isNull()) {
        const int pixels = int(std::lround(side * ratio));
        icon = QPixmap::fromImage(picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        icon.setDevicePixelRatio(ratio);
    } else {
        // A folder asks for the empty type; a file asks for its MIME name, else its suffix, and
        // the octet-stream type when both are empty: "report.pdf" with no MIME name asks for
        // "pdf".
        const QString type = facts.folder ? QString() : (facts.mimeName.isEmpty() ? QFileInfo(facts.path).suffix() : facts.mimeName);
        icon = iconForFileType(type.isEmpty() && !facts.folder ? QStringLiteral("application/octet-stream") : type)
                   .pixmap(QSize(side, side), ratio);
    }
    factsIcon_->setPixmap(icon);
    QStringList lines;
    lines << QStringLiteral("<b>%1</b>").arg(shownName(facts.name));
    if (!facts.kind.isEmpty())
        lines << escaped(facts.kind);
    // A negative size, as a folder's, shows no size line.
    if (facts.size >= 0)
        lines << tr("Size: %1").arg(escaped(preview::sizeText(facts.size)));
    if (facts.modified.isValid())
        lines << tr("Modified: %1").arg(escaped(QLocale().toString(facts.modified, QLocale::LongFormat)));
    if (!note.isEmpty())
        lines << QStringLiteral("<i>%1</i>").arg(escaped(note));
    factsLabel_->setText(lines.join(QStringLiteral("<br>")));
    pages_->setCurrentIndex(0);
}

void ZEVPreviewWindow::showLink(const QString& title, const QString& address)
{
    const int side = 128;
    // Filled to the side asked: a theme may have the link's icon only small.
    const double ratio = factsIcon_->devicePixelRatioF();
    // Asked at the full pixel size so the icon fills 128 points.
    QPixmap icon = QPixmap::fromImage(imageOfIcon(iconForFileType(QStringLiteral("webloc")), int(std::lround(side * ratio))));
    icon.setDevicePixelRatio(ratio);
    factsLayout_->setDirection(QBoxLayout::LeftToRight);
    factsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    factsIcon_->setPixmap(icon);
    // As people read addresses: no percent signs where the address has letters of its own.
    const QUrl url(address);
    // An invalid address is shown as given.
    const QString shown = url.isValid() ? url.toDisplayString() : address;
    QStringList lines;
    lines << QStringLiteral("<b>%1</b>").arg(shownName(title)) << escaped(tr("Web link")) << shownName(shown);
    factsLabel_->setText(lines.join(QStringLiteral("<br>")));
    pages_->setCurrentIndex(0);
    shown_ = Shown::Link;
}

// Empty whenever another page is current, even if the picture still holds an image.
QImage ZEVPreviewWindow::shownImage() const { return shown_ == Shown::Image ? picture_->image() : QImage(); }

QString ZEVPreviewWindow::shownText() const { return shown_ == Shown::Text ? text_->toPlainText() : QString(); }

QString ZEVPreviewWindow::factsText() const { return factsLabel_->text(); }

void ZEVPreviewWindow::forwardKey(QKeyEvent* event)
{
    // Without a parent window the key is ignored and goes on as Qt sends it.
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over) {
        event->ignore();
        return;
    }
    // The parent window's focused widget, or the window itself when nothing has focus.
    QWidget* target = over->focusWidget() ? over->focusWidget() : over;
    // A new event carrying the same key, modifiers, native codes, text, repeat and count is sent
    // synchronously to the target.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   quint16(event->count()));
    QCoreApplication::sendEvent(target, &copy);
    event->accept();
}

bool ZEVPreviewWindow::event(QEvent* event)
{
    // When this window becomes active, activation goes back to the visible parent window, where
    // the keys belong.
    if (event->type() == QEvent::WindowActivate)
        if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr)
            if (over->isVisible())
                over->activateWindow();
    return QWidget::event(event);
}

void ZEVPreviewWindow::keyPressEvent(QKeyEvent* event) { forwardKey(event); }

void ZEVPreviewWindow::keyReleaseEvent(QKeyEvent* event) { forwardKey(event); }

void ZEVPreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An empty folder watch means hideEvent cleared the watches; they are set again for the
    // current entry.
    if (!entries_.empty() && watcher_->directories().isEmpty())
        watchShown(entries_[current_].path);
    emit visibilityChanged(true);
}

void ZEVPreviewWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing is read again for a window nobody sees; showing it reads its entry anew.
    watchShown(QString());
    // A check still pending would otherwise reload a window nobody sees.
    if (Scheduler::hasShared())
        Scheduler::shared().cancel(this, kShownFileChanged);
    emit visibilityChanged(false);
}

} // namespace tallomer
