#pragma once

#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "widgets/FileTypeIcon.h"

#include <QCoreApplication>
#include <QIcon>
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

// The theme's icon of that name drawn as `pictureShownOnWhite` draws a view's picture.
inline QImage themeIconOnWhite(const char* name)
{
    tallomer::installIconThemeFallback();
    QImage out(48, 48, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, 48, 48), tallomer::imageOfIcon(QIcon::fromTheme(QString::fromLatin1(name)), 128));
    return out;
}

// The grabbed pixels of the icon cell of an inspector's row titled so; null when none lists it.
inline QImage rowIconPixels(tallomer::ZEVTableView* table, const QString& title)
{
    const QStringList ids = table->tableModel()->columnIdentifiers();
    for (int r = 0; r < table->numberOfRows(); ++r) {
        if (table->tableModel()->index(r, int(ids.indexOf("item"))).data().toString() != title)
            continue;
        const QModelIndex icon = table->tableModel()->index(r, int(ids.indexOf("itemIcon")));
        table->scrollTo(icon);
        QCoreApplication::processEvents();
        const QImage rows = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(icon);
        const double ratio = rows.devicePixelRatio();
        return rows.copy(QRect(QPointF(cell.topLeft() * ratio).toPoint(), QSizeF(cell.size() * ratio).toSize()));
    }
    return {};
}

} // namespace e2e
