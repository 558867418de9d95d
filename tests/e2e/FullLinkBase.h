#pragma once
// While one lives, the running program's link base finds no room for a link of one relation, new
// or written again (its dates changed), as a disk that fills up in the middle of an act: the
// act's writes before that one are made, then undone with the rest of the act.

#include "engine/KELTypes.h"
#include "engine/store/KELChercheurDe.h"
#include "engine/store/Sqlite.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace e2e {

class FullLinkBase {
public:
    explicit FullLinkBase(KELId relation) : FullLinkBase("NEW.RELATION = " + std::to_string(relation)) {}
    // No room for the link rows that meet an SQL condition on NEW.
    explicit FullLinkBase(const std::string& condition)
    {
        EXPECT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery(
            "CREATE TEMP TRIGGER plein BEFORE INSERT ON ZEVLETS WHEN " + condition +
            " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    }
    ~FullLinkBase() { EXPECT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery("DROP TRIGGER temp.plein;")); }
    FullLinkBase(const FullLinkBase&) = delete;
    FullLinkBase& operator=(const FullLinkBase&) = delete;
};

// The condition of FullLinkBase for a link of the relation whose child is the Object of that
// title alone: whichever lot takes it, the refusal comes there, however many the lot took before it.
inline std::string noRoomForTheLinkOf(KELId relation, const QString& title)
{
    return "NEW.RELATION = " + std::to_string(relation) +
           " AND EXISTS (SELECT 1 FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET WHERE n.PARENT_ZEVLET = "
           "NEW.CHILD_ZEVLET AND n.RELATION = 1000217 AND w.WORD = '" +
           title.toStdString() + "')";
}

// The same for the Object's icon.
inline std::string noRoomForTheIconOf(const QString& title) { return noRoomForTheLinkOf(1000152, title); }

} // namespace e2e
