#pragma once
// What the desk's Select All can take, asked by the command itself and by the menu that offers it.

namespace tallomer {

class ZEVSpaceController;

// The active cursor's desk shows at least one Object (hidden ones, filtered out or of another
// Channel, do not count).
bool ZEVSiDeskObjectShown(ZEVSpaceController& space);

} // namespace tallomer
