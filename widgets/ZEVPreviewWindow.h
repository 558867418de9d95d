#pragma once
// The preview window: a large look at one file at a time, without opening it in a program. It
// shows a picture (an image file, a PDF's first page), a text, a web link's title and address, or
// the type's icon and the file's facts. The file is read away from the main thread, on the thumbnail layer's pool; until it has
// been read, and whenever it cannot be, the window shows the picture it was given and the name.
//
// The window never takes the keyboard: the keys stay with the window it was opened over, which
// decides what they do with it.
//
// While it shows, the shown file is watched: saved anew, replaced or deleted by another program,
// it is read again a moment later, so that the window never shows what is no longer there.

#include "platform/files/PathLooks.h"
#include "platform/preview/PreviewContent.h"
#include "runtime/Scheduler.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QBoxLayout;
class QFileSystemWatcher;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace tallomer {

class ZEVPreviewPicture;

// One thing to preview.
struct ZEVPreviewEntry {
    QString path;  // the file; empty when the thing has none to show
    QString title; // as the user named it
    QImage image;  // the picture shown until the file has been read (may be null)
    // Without a path: the thing has a file of its own, but it is not where it was left.
    bool fileMissing = false;
    // Where the thing's file is now, when it follows its file as another program renames or moves
    // it; empty when the file is nowhere. Unset: the thing is the file at `path`.
    std::function<QString()> follow{};
    // Without a path: what the thing says of itself (a contact's card), as (label, value) pairs
    // shown under its picture and name.
    QList<std::pair<QString, QString>> facts{};
    // Without a path or facts: what is said of the thing under its name, in place of there being
    // no file (a contact whose card is gone from the address book).
    QString note{};
};

class ZEVPreviewWindow final : public QWidget {
    Q_OBJECT
public:
    // A tool window over `parent` (which may be null), hidden until shown.
    explicit ZEVPreviewWindow(QWidget* parent = nullptr);
    ~ZEVPreviewWindow() override;

    // The things to preview; the first is shown. Nothing is read until reload().
    void setEntries(std::vector<ZEVPreviewEntry> entries);
    const std::vector<ZEVPreviewEntry>& entries() const { return entries_; }
    int currentIndex() const { return current_; }
    // Shows another of the entries and reads it.
    void setCurrentIndex(int index);
    // Reads the shown entry's file again.
    void reload();

    // What shows now, as the user sees it.
    enum class Shown { Facts, Image, Text, Link };
    Shown shown() const { return shown_; }
    bool siLoading() const { return loading_; }
    QImage shownImage() const;
    QString shownText() const;
    // The facts, or a web link's title and address, as rich text.
    QString factsText() const;

    // The longest side a picture is read at, in pixels.
    static constexpr double kPictureSide = 1600;
    // How long after a change heard around the shown file it is looked at again: a program
    // writing it makes many changes in a row.
    static constexpr double kChangeSettle = 0.3;

signals:
    // The window was shown (true) or hidden (false), by the program or through the window manager.
    void visibilityChanged(bool visible);

protected:
    // A window manager that activates the window all the same gets the window underneath back.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Keys that reach the window all the same go to the window it was opened over.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void deliver(std::uint64_t generation, const preview::Content& content);
    void showFacts(const preview::Facts& facts, const QImage& picture, const QString& note);
    // A thing without a file that tells its own facts: its picture, and under it its name and them.
    void showCard(const QString& title, const QImage& picture, const QList<std::pair<QString, QString>>& facts);
    void showLink(const QString& title, const QString& address);
    void majTitle();
    void forwardKey(QKeyEvent* event);

    // The shown file as it was when last read; a change heard around it that leaves it so (another
    // file of its folder) reads nothing again.
    struct Seen {
        QString uid; // empty when there was no file
        qint64 modified = -1;
        qint64 size = -1;
        bool operator==(const Seen&) const = default;
    };
    static Seen seenOf(const QString& path);
    // Watches the file and its folder (empty: nothing).
    void watchShown(const QString& path);
    void shownFileMayHaveChanged();

    std::vector<ZEVPreviewEntry> entries_;
    int current_ = 0;
    std::uint64_t generation_ = 0;
    bool loading_ = false;
    Shown shown_ = Shown::Facts;
    QStackedWidget* pages_;      // owned by this window as its Qt child
    QBoxLayout* factsLayout_;    // idem
    QLabel* factsIcon_;          // idem
    QLabel* factsLabel_;         // idem
    ZEVPreviewPicture* picture_; // idem
    QPlainTextEdit* text_;       // idem
    QWidget* bar_;               // idem
    QToolButton* previous_;      // idem
    QToolButton* next_;          // idem
    QLabel* position_;           // idem
    QFileSystemWatcher* watcher_; // idem
    // What the watcher was refused, looked at instead.
    std::unique_ptr<PathLooks> looks_;
    Seen seen_;
    ScheduledTarget guard_{this};
};

} // namespace tallomer
