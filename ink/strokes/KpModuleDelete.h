// CKpModuleDelete: the eraser module (module 7). Branch 244 is the stroke
// eraser (the items the trail encloses are deleted in one range delete),
// branch 245 the pixel eraser (the trail's widened outline is cut out of the
// ink strokes it touches, as one pixel-delete command). While the pen moves
// the eraser stroke is a draw item of the module list.
#pragma once

#include "ink/strokes/KpModuleImpl.h"
#include "ink/strokes/KpStrokeDelete.h"

#include <QImage>

namespace kp::ink {
// The pixel eraser's diameter for a cursor shape, the width ratio and the
// pen width: twice ratio x width (at least 10 each side), 45 for "Circle_Unchange".
int EraserDiameter(const QString& shape, float ratio, int penWidth);
// The side of the cursor picture for a diameter: (diameter / 8) x 8 + 8.
int EraserCursorSide(int diameter);
// The cursor picture: the circle or square outline of the diameter, centred
// on a transparent square of EraserCursorSide.
QImage EraserCursorImage(const QString& shape, int diameter, uint32_t outline);
} // namespace kp::ink

class CKpModuleDelete : public CKpInkModuleBase<CKpModuleDelete> {
public:
    static constexpr ULONG kStrokeBranch = 244;
    static constexpr ULONG kPixelBranch = 245;
    static constexpr intptr_t kStrokeCursor = 202;
    static constexpr intptr_t kPixelCursor = 205;

    CKpModuleDelete() {
        m_moduleId = 7;
        m_branchId = kStrokeBranch;
        m_cursor = kStrokeCursor;
    }
    ~CKpModuleDelete() override;

    // "KpStrokeDeletePixel" and the older "KpInkStroke" make a pixel eraser.
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    HRESULT OnProcessCommand(ULONG commandId, const KpVariant& param) override;
    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    const QString& Shape() const { return m_shape; }
    int Diameter() const { return m_diameter; }
    float WidthRatio() const { return m_widthRatio; }
    const QImage& CursorImage() const { return m_cursorImage; }
    // How often the cursor picture was built (a rebuild is visible to callers).
    int CursorBuilds() const { return m_cursorBuilds; }
    IKpPrimitiveItem* Current() const { return m_current.get(); }

private:
    float readRatio() const;
    int readPenWidth();
    void buildCursor(int penWidth);
    void dropCurrent(bool refresh);
    void erase(IKpPrimitiveItem* eraser, bool pixel);

    QString m_shape = QStringLiteral("Circle");
    int m_diameter = 20;
    uint32_t m_outline = 0xFF000000u;
    float m_widthRatio = 0.0f;
    QImage m_cursorImage;
    int m_cursorBuilds = 0;
    kp::ComPtr<IKpPrimitiveItem> m_current;
    bool m_currentIsPixel = false;
};
