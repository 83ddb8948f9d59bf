// The geometric segment's settings dialog (18018, "Geometric segment
// setting"): whether the segment shows its midpoint, a parallel line and a
// perpendicular ("vertical") line, whether their points are marked and
// named, whether its length is shown in which unit and accuracy, and its
// gauge marks. Every control writes through to the segment at once and the
// canvas repaints, so each change shows while the dialog is open. Cancel puts
// back what the segment had when the dialog was bound to it.
#pragma once

#include "plugins/mathematics/shell/KpMathPropertyPages.h"

#include <QDialog>

#include <functional>

class CKpMath2DGeoSegment;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kp::numerion {

// The segment's dialog fields, read from and written to the segment.
GeoSegmentSettings SegmentSettingsOf(const CKpMath2DGeoSegment& segment);
void ApplySegmentSettings(CKpMath2DGeoSegment& segment, const GeoSegmentSettings& values);

class CLineAPane : public QDialog {
public:
    using Repaint = std::function<void()>;

    explicit CLineAPane(QWidget* parent = nullptr);
    ~CLineAPane() override;

    // Binds the dialog to the segment: every field is copied from it and the
    // controls show them. `repaint` is asked after every write (the canvas
    // host's repaint of the slide); the segment is held while bound.
    void Bind(CKpMath2DGeoSegment* segment, Repaint repaint = {});

    // The dialog's fields as the controls last gave them.
    const GeoSegmentSettings& values() const { return m_values; }
    // The values the segment had when bound.
    const GeoSegmentSettings& original() const { return m_original; }

    // Cancel: the segment gets its bound values back, then the dialog ends.
    void reject() override;

private:
    void build();
    void showValues();
    void takeControls();
    void write(bool repaintAfter = true);
    void displayClicked(QCheckBox* display, QCheckBox* mark, bool GeoSegmentSettings::*shown,
                        bool GeoSegmentSettings::*marked);

    CKpMath2DGeoSegment* m_segment = nullptr;  // held through m_hold
    kp::ComPtr<IUnknown> m_hold;
    Repaint m_repaint;
    GeoSegmentSettings m_values;
    GeoSegmentSettings m_original;
    bool m_showing = false;

    QCheckBox* m_midpoint = nullptr;
    QCheckBox* m_midpointMark = nullptr;
    QLineEdit* m_midpointLabel = nullptr;
    QCheckBox* m_parallel = nullptr;
    QCheckBox* m_parallelMarks = nullptr;
    QLineEdit* m_parallelFirst = nullptr;
    QLineEdit* m_parallelSecond = nullptr;
    QCheckBox* m_perpendicular = nullptr;
    QCheckBox* m_perpendicularMarks = nullptr;
    QLineEdit* m_perpendicularFirst = nullptr;
    QLineEdit* m_perpendicularSecond = nullptr;
    QCheckBox* m_length = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_precision = nullptr;
    QCheckBox* m_gauge = nullptr;
    QCheckBox* m_extra = nullptr;
};

} // namespace kp::numerion
