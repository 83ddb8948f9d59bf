// IKpCommonTubiao: the chart item's own interface ("KpCommonTubiao"), as
// the item list's chart factory uses it.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

struct IKpCommonTubiao : IKpItemProperties {
    // Loads the chart's data; S_OK when the data was taken, S_FALSE (or a
    // failure) when the file gives no chart.
    virtual HRESULT LoadDataFile(const QString& dataFile) = 0;
};
KP_DECLARE_IID(IKpCommonTubiao, "0D3F9C45-BF2C-45F0-B335-EE621A4D939C")
