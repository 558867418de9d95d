#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace e2e {

// One run of text a widget drew, and where its baseline started in the widget.
struct TextDrawn {
    QString text;
    QPointF at;
};

// Every run of text a widget draws when it paints itself, as its painter hands it over: the words
// laid out on screen, after any cutting, without reading pixels.
inline std::vector<TextDrawn> textsDrawnBy(QWidget* widget)
{
    // Every feature claimed, so that the painter hands text over as text, never as outlines.
    class Engine final : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        std::vector<TextDrawn> texts;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            texts.push_back({item.text(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }
    };
    class Device final : public QPaintDevice {
    public:
        explicit Device(QSize size) : size_(size) {}
        QPaintEngine* paintEngine() const override { return &engine; }
        mutable Engine engine;

    protected:
        int metric(PaintDeviceMetric m) const override
        {
            switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            case PdmDepth: return 32;
            case PdmNumColors: return 0;
            default: return QPaintDevice::metric(m);
            }
        }

    private:
        QSize size_;
    };
    Device device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return std::move(device.engine.texts);
}

// The runs whose baseline starts within `area` (a cell, a title's frame), joined left to right.
inline QString textDrawnIn(const std::vector<TextDrawn>& texts, const QRectF& area)
{
    std::vector<TextDrawn> in;
    for (const TextDrawn& t : texts)
        if (t.at.x() >= area.left() - 1 && t.at.x() < area.right() && t.at.y() >= area.top() && t.at.y() <= area.bottom())
            in.push_back(t);
    std::stable_sort(in.begin(), in.end(), [](const TextDrawn& a, const TextDrawn& b) { return a.at.x() < b.at.x(); });
    QString out;
    for (const TextDrawn& t : in)
        out += t.text;
    return out;
}

// A name drawn cut in the middle: some of its start, the ellipsis, then some of its end, the last
// `keep` characters (an extension) among them. A name cut at its end, or drawn whole though it
// did not fit, fails.
inline ::testing::AssertionResult cutInTheMiddle(const QString& shown, const QString& name, qsizetype keep)
{
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    if (cut < 0)
        return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" is not cut";
    const QString head = shown.left(cut), tail = shown.mid(cut + 1);
    if (head.isEmpty() || !name.startsWith(head))
        return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" does not show the name's start";
    if (tail.size() < keep || !name.endsWith(tail))
        return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" does not show the name's end";
    return ::testing::AssertionSuccess();
}

} // namespace e2e
