#pragma once
// The device pixels a point holds on what a painter draws on. A full desk asks it for every image
// and title it blits, thousands a paint, and a widget answers it each time through its window and
// screen: the canvas tells it once for the length of its paint instead.

#include <QtGlobal>

class QPaintDevice;
class QPainter;

namespace tallomer {

class ZEVPaintRatio {
public:
    // While it lives, painters on `device` draw at `ratio` pixels a point; the one it covers
    // holds again once it ends. On the thread that paints.
    class Scope {
    public:
        Scope(const QPaintDevice* device, qreal ratio);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const QPaintDevice* device_;
        qreal ratio_;
    };

    // As painter.device()->devicePixelRatioF(), and 1 without a device.
    static qreal of(const QPainter& painter);
};

} // namespace tallomer
