#pragma once

#include "objects/view/ZEVItemView.h"
#include <QImage>
#include <QPainter>

namespace e2e {

// What a view draws for its Object, on white at one size: the desk's ground and the view's badges
// are not the Object's kind, so two views of one kind compare equal and two kinds apart.
inline QImage pictureShownOnWhite(ZEVItemView* v)
{
    QImage out(48, 48, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, 48, 48), v->itemImageView()->image());
    return out;
}

} // namespace e2e
