// Recording of a formula as an enhanced metafile (EMF) over libEMF. The
// frame is the rectangle in 0.01 mm at 96 DPI, the description "Formula";
// text is measured with the metrics of PainterCanvas.
#pragma once

#include "plugins/mathematics/formula/model/FormulaCanvas.h"

#include <QByteArray>
#include <functional>

namespace kp::formula {

// The frame of a metafile of the rectangle, in 0.01 mm (MulDiv(size x 100, 254, 960)).
FormulaRect MetafileFrame(const FormulaRect& rect);

// The bytes of the metafile the drawing makes; empty on failure.
QByteArray RecordFormulaMetafile(const FormulaRect& rect, const std::function<void(IFormulaCanvas&)>& draw);

} // namespace kp::formula
