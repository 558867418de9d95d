#pragma once
// The main menu's Import (of files, not of a whole store): a dialog in which several files and
// folders are chosen, then every file the current Channel does not know becomes an Object on
// the active cursor's desk, a few on each turn of the event loop, under a "Loading files…" panel
// that counts them.

namespace tallomer {

class ZEVSpaceController;

// At most this many files, or this long, on one turn.
inline constexpr int kImportMostPerTurn = 50;
inline constexpr int kImportTurnMilliseconds = 50;

void menuActionImport(ZEVSpaceController& space);
// Files an Import listed are still waiting to become Objects.
bool siImportRunning();

} // namespace tallomer
