#pragma once
// An Object's title edited in place: a line editor laid over the title, on the canvas that shows
// the view. Return keeps a changed text (through the item viewer), as Tab and leaving the editor
// do; Escape puts the title back, and a blank text is refused with a beep. What is typed belongs to the moment the desk
// stood at when the edit began: an edit that outlives the view's place on the desk (the view hidden) writes it there.
// A text the store refused (a full disk) is not lost: the editor opens again once on that Object
// with it, and every later edit of that title offers it until it is kept or given up (Escape).
// Only a key writes it again: an editor that loses the keys with it unchanged leaves it offered,
// so that an alert taking the keys never brings another alert.

#include "engine/KELTypes.h"
#include "runtime/Date.h"

#include <QString>

#include <cstddef>
#include <limits>
#include <unordered_map>

class QLineEdit;

namespace tallomer {

class ZEVItemView;

class ZEVItemTitleEditor {
public:
    explicit ZEVItemTitleEditor(ZEVItemView& view) : view_(view) {}
    ZEVItemTitleEditor(const ZEVItemTitleEditor&) = delete;
    ZEVItemTitleEditor& operator=(const ZEVItemTitleEditor&) = delete;

    // False when it cannot start: the title is hidden or no canvas shows the view.
    bool start();
    // `keep` sends a changed text to the item viewer.
    void end(bool keep);
    // The line editor while an edit runs; nullptr otherwise.
    QLineEdit* editor() const { return editor_; }
    // How many edits run, on every desk: a cursor move ends them all, and with none running it
    // need not look at each of thousands of views for one.
    static std::size_t running() { return running_; }

private:
    // Opens the editor on `view` once no alert is up.
    static void reopenAfterAlert(ZEVItemView& view, double delay);

    ZEVItemView& view_;
    QLineEdit* editor_ = nullptr; // owned by the canvas' viewport while an edit runs
    // The desk's moment when the edit began; not a number without a desk cursor.
    KELDate typedAt_ = std::numeric_limits<KELDate>::quiet_NaN();
    static inline std::size_t running_ = 0;
    // The titles typed and refused by the store, by Object id, until kept or given up.
    static inline std::unordered_map<KELId, QString> refused_;
};

} // namespace tallomer
