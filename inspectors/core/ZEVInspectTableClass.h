#pragma once
// The model of an inspector listed in the shared table. The Handle items of its row menu (Move
// To…, Copy To…, Duplicate To… and their Space forms) hand one Object to the front list's
// transfer queue, the same for every kind; a kind says only which Object its row menu acts on.

#include "inspectors/base/ZEVInspectClass.h"
#include "inspectors/table/ZEVTableProtocols.h"

class KELI;

namespace tallomer {

class ZEVTableView;

class ZEVInspectTableClass : public ZEVInspectClass, public ZEVTableViewClass {
public:
    using ZEVInspectClass::ZEVInspectClass;

    // The Object of the row whose menu was opened last, while it is still on the desk (not
    // owned). None by default: a kind whose rows are not handed on leaves these items idle.
    virtual KELI* rowMenuObject() const { return nullptr; }

    void moveToInTableView(ZEVTableView& table) override;
    void moveToSpaceInTableView(ZEVTableView& table) override;
    void copyToInTableView(ZEVTableView& table) override;
    void copyToSpaceInTableView(ZEVTableView& table) override;
    // A duplicate is a new file Object on the desk, its file a copy of the row's: the row's own
    // Object stays as it was.
    void duplicateToInTableView(ZEVTableView& table) override;
    void duplicateToSpaceInTableView(ZEVTableView& table) override;
};

} // namespace tallomer
