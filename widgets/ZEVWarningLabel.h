#pragma once
// Words that warn, in red, on a dialog whose ground is the desktop's own: a fixed dark red is lost
// on a dark theme's ground, so the red is the one of two that stands out more from the ground the
// label lies on, taken again when the desktop's colours change.

#include <QColor>
#include <QLabel>

namespace tallomer {

// How far apart two colours stand for the eye, from 1 (the same) to 21 (black and white).
double ZEVContrastRatio(const QColor& a, const QColor& b);
// The warning red that reads on `ground`: a dark red on a light ground, a light one on a dark one.
QColor ZEVWarningTextColor(const QColor& ground);

class ZEVWarningLabel final : public QLabel {
public:
    explicit ZEVWarningLabel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void takeWarningColor();
};

} // namespace tallomer
