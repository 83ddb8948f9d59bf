// IGridlowTable: the table item's interface, served by the outside table
// module. The frame calls only its six row, column and cell operations, at
// vtable positions 29 to 34 (QueryInterface being 0): after the item's
// sixteen property operations come six the frame never calls.
#pragma once

#include "interfaces/IKpItemProperties.h"

struct IGridlowTable : IKpItemProperties {
    virtual HRESULT Reserved23() = 0;
    virtual HRESULT Reserved24() = 0;
    virtual HRESULT Reserved25() = 0;
    virtual HRESULT Reserved26() = 0;
    virtual HRESULT Reserved27() = 0;
    virtual HRESULT Reserved28() = 0;
    virtual HRESULT AddRow() = 0;
    virtual HRESULT AddColumn() = 0;
    virtual HRESULT DeleteRow() = 0;
    virtual HRESULT DeleteColumn() = 0;
    virtual HRESULT MergeCells() = 0;
    virtual HRESULT SplitCell() = 0;
};

KP_DECLARE_IID(IGridlowTable, "BB9F4BCF-E9D0-42DD-826E-EE15F637F155")
