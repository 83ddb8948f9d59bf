// The plain frame of a solid's art object: the item data the maths item
// framework gives its discipline items (creation point, control-point lists,
// region records, six pick slots) and the operations the solids override,
// under the framework's names. The solids are templates over their frame:
// over this one they stand alone (painting into any QPainter, picking in
// item coordinates); the maths item classes put them over the discipline
// item base, which has the same members.
#pragma once

#include "art/ArtInnerObj.h"
#include "plugins/mathematics/framework/KpFillRegion.h"

#include <QList>
#include <QTransform>

#include <vector>

class QPainter;

class KpSolidFrame : public CArtInnerObj {
public:
    KpSolidFrame() = default;
    KpSolidFrame(const KpSolidFrame&) = delete;
    KpSolidFrame& operator=(const KpSolidFrame&) = delete;
    // Frees the region shapes (the colour objects are the solid's).
    ~KpSolidFrame() override;

    // The discipline operations: rebuild the region shapes, compare the
    // geometry with the copy of the last rebuild, fill the pick slots, a
    // region's fill state and its change.
    virtual void UpdateFillRegions() {}
    virtual bool IsGeometryChanged() { return false; }
    virtual void PreparePickRegions() {
        for (FillPickSlot& slot : m_pickSlots)
            slot = FillPickSlot{};
    }
    virtual int32_t GetRegionFillState(int32_t /*region*/) { return 1; }
    virtual void SetRegionFillState(int32_t /*region*/, int32_t /*state*/) {}
    // Called around the painting of each region; a kind may give one region
    // a matrix of its own (SetRegionMatrix) in place of the item matrix.
    virtual void OnBeginFillRegion(int32_t /*region*/) {}
    virtual void OnEndFillRegion(int32_t /*region*/) {}
    void SetRegionMatrix(const QTransform& m) { m_regionMatrix = m; }

    // Handle -1 gives the creation point, truncated toward zero.
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;

    // Sizes the control-point lists to the control count and gives every
    // record its fresh values. True.
    bool InitFillRegions();
    // Rebuilds the shapes when the geometry changed, then paints every
    // region whose shape is set (conditional ones only while filled) through
    // the item matrix after the painter's transform. False without records.
    bool DrawFillRegions(QPainter* painter);
    // The first pick slot whose shape holds the item point (before the item
    // matrix), or -1.
    int32_t FindPickSlot(float x, float y) const;

    // The item matrix: item coordinates to the canvas.
    QTransform m_matrix;
    float m_originX = 0.0f, m_originY = 0.0f;
    std::vector<FillRegion> m_fillRegions;
    QList<int32_t> m_controlX, m_controlY;
    FillPickSlot m_pickSlots[kFillPickSlots] = {};

private:
    QTransform m_regionMatrix;
};
