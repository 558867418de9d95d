#pragma once
// The keys that move a list's current row start from the selection the user sees.

class QAbstractItemView;

namespace tallomer {

// Makes the selected row nearest the step's side the current one, when the current row is not
// selected. Every reload of the rows forgets the current row, and a selection made elsewhere (a
// menu, a button, the desk, a search) does not move it: a step from there would start from the
// top or from a row the user left long ago.
void startStepAtTheSelection(QAbstractItemView& view, bool down);

// The same for the Up and Down arrows, which on a list with nothing selected land on its top row.
void startArrowStepAtTheSelection(QAbstractItemView& view, bool down);

// For a list that leaves its keys to Qt: every key that moves its current row (the arrows, Page
// Up and Down, Home and End, and the letters of Qt's search by typing) starts from the selection
// as above. The watch lives as long as the view.
void stepFromTheSelection(QAbstractItemView& view);

} // namespace tallomer
