#pragma once
// Files written into the drop folder, waited for until the program has taken them and each
// Object's picture has come: what the kinds' icons are compared on.

#include "tests/e2e/E2EFixture.h"

#include "desk/viewer/ZEVDeskSaveAs.h"
#include "space/ZEVSelections.h"

#include <QStringList>

namespace e2e {

template <class Base = E2E>
class DropFolderTaking : public Base {
protected:
    // What was written into the drop folder taken by the program, each Object's picture come.
    void takeDropFolder(const QStringList& titles)
    {
        ASSERT_TRUE(this->pumpUntil([&] { return this->adapter()->deskSaveAs()->watch().siScanPending(); }))
            << "the folder's change was not heard";
        this->advance(1.1);
        ASSERT_NO_FATAL_FAILURE(picturesCome(titles));
    }
    // The views titled `titles` on the desk, each with its picture come, none of them selected.
    void picturesCome(const QStringList& titles)
    {
        this->advanceUntil(
            [&] {
                for (const QString& t : titles)
                    if (!this->viewTitled(t))
                        return false;
                return true;
            },
            0.2, 5.0);
        for (const QString& t : titles)
            ASSERT_NE(this->viewTitled(t), nullptr) << t.toStdString() << " has no icon on the desk";
        // Every Object asks its picture 0.4 s after it is made; the pictures come from the pool.
        this->advance(2.0);
        this->space()->selections().deselectAllIcons();
        this->pump();
    }
};

} // namespace e2e
