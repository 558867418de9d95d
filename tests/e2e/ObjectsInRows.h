#pragma once

// A desk of Objects laid out in rows, for the tests that compare what a change paints with a full
// paint: far enough apart that each view's own paint can be told from its neighbours'.

#include "tests/e2e/E2EFixture.h"

#include "desk/model/ZEVDeskClass.h"
#include "objects/view/ZEVItemView.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace e2e {

class ObjectsInRowsE2E : public E2E {
protected:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 4;

    // Thirty-two files named `prefix`0.txt and on, in four rows of eight over the Now desk of
    // 1,260 x 788 from (x0, 90), `dx` and `dy` apart, none selected; the views row by row from the
    // bottom (y-up), left to right, or none if one has no view.
    std::vector<ZEVItemView*> rowsOfObjects(const QString& prefix, double x0, double dx, double dy)
    {
        start();
        sizeDesk(1260, 788);
        QStringList names;
        for (int i = 0; i < kColumns * kRows; ++i)
            names << prefix + QString::number(i) + QStringLiteral(".txt");
        addHomeFiles(names);
        std::vector<ZEVItemView*> views;
        for (const QString& name : names)
            views.push_back(viewTitled(name));
        if (std::count(views.begin(), views.end(), nullptr) > 0) {
            ADD_FAILURE() << "an Object has no view on the desk";
            return {};
        }
        for (int i = 0; i < int(views.size()); ++i) {
            const ZEVIconPosition old = views[i]->iconPosition();
            ZEVIconPosition to = old;
            to.x = x0 + (i % kColumns) * dx;
            to.y = 90 + (i / kColumns) * dy;
            nowDesk()->deskClass()->updatePosition(to, old, views[i]->item());
        }
        advance(2.0);
        letGo();
        return views;
    }
    // A click on the bare desk at its bottom left corner: nothing stays selected.
    void letGo()
    {
        click(canvas(), QPoint(6, canvas()->height() - 6));
        advance(1.0);
    }
};

} // namespace e2e
