/*
 * Lets a paint announce a device's pixel ratio for the current thread. A Scope saves the thread's
 * previous device and ratio and restores them on destruction, so scopes nest; of answers the
 * announced ratio for that device and otherwise asks the device.
 */
#include "widgets/ZEVPaintRatio.h"

#include <QPaintDevice>
#include <QPainter>

namespace tallomer {

namespace {

// Each thread paints on devices of its own.
thread_local const QPaintDevice* told = nullptr;
thread_local qreal toldRatio = 1.0;

} // namespace

ZEVPaintRatio::Scope::Scope(const QPaintDevice* device, qreal ratio) : device_(told), ratio_(toldRatio)
{
    told = device;
    toldRatio = ratio;
}

ZEVPaintRatio::Scope::~Scope()
{
    told = device_;
    toldRatio = ratio_;
}

qreal ZEVPaintRatio::of(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return 1.0;
    if (device == told)
        return toldRatio;
    return device->devicePixelRatioF();
}

} // namespace tallomer
