/*
 * Each row-menu transfer handler below takes the Object from rowMenuObject and passes it to the
 * matching call on the shared front object, but only when there is an Object and a shared front;
 * the table argument is not used.
 */
#include "inspectors/core/ZEVInspectTableClass.h"

#include "inspectors/ZEVFrontClass.h"

namespace tallomer {

// A kind that keeps the default rowMenuObject (nullptr) makes this handler and every one after it
// do nothing.
void ZEVInspectTableClass::moveToInTableView(ZEVTableView&)
{
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->moveToForItem(item);
}

void ZEVInspectTableClass::moveToSpaceInTableView(ZEVTableView&)
{
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->moveToSpaceForItem(item);
}

void ZEVInspectTableClass::copyToInTableView(ZEVTableView&)
{
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->copyToForItem(item);
}

void ZEVInspectTableClass::copyToSpaceInTableView(ZEVTableView&)
{
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->copyToSpaceForItem(item);
}

void ZEVInspectTableClass::duplicateToInTableView(ZEVTableView&)
{
    // The front's duplicate calls take a list of Objects, so the single row's Object goes in as a
    // list of one.
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->duplicateToForItems({item});
}

void ZEVInspectTableClass::duplicateToSpaceInTableView(ZEVTableView&)
{
    if (KELI* item = rowMenuObject(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->duplicateToSpaceForItems({item});
}

} // namespace tallomer
