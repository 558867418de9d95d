#pragma once
// The picture every menu that goes back to Now shows beside its Now entry: the Now desk's
// background, with its colour and scale, for the current Channel.

#include <QIcon>

class QAction;

namespace tallomer {

class ZEVSpaceController;

// A null icon while there is no Now desk or nothing to draw. A picture still being made shows its
// colour; `showingIt` (when given) is given the picture when it comes, unless it went meanwhile.
QIcon ZEVNowBackThumbnail(ZEVSpaceController& space, QAction* showingIt = nullptr);

} // namespace tallomer
