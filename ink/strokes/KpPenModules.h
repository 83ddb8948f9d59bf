// The pen modules of the strokes server that draw their own strokes:
// the laser pen (a pulsing trail that never reaches the slide) and the
// texture pen (one texture stroke per pen-down, put on the active slide at
// pen-up).
#pragma once

#include "ink/strokes/KpLaserStroke.h"
#include "ink/strokes/KpModuleImpl.h"
#include "ink/strokes/KpStrokeTexture.h"

class CKpModuleLaser : public CKpInkModuleBase<CKpModuleLaser> {
public:
    CKpModuleLaser() { m_moduleId = 3; }
    ~CKpModuleLaser() override;
    // The trail is never stored: nothing by type name, and no error.
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;
    HRESULT Startup(VARIANT_BOOL start) override;
    HRESULT Clearup() override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    CKpLaserStroke* Trail() const { return m_trail.get(); }
    kp::ink::KpLaserPulse& Pulse() { return m_pulse; }

private:
    void clearTrail();
    kp::ComPtr<CKpLaserStroke> m_trail;
    kp::ink::KpLaserPulse m_pulse;
};

class CKpModuleTexture : public CKpInkModuleBase<CKpModuleTexture> {
public:
    CKpModuleTexture() { m_moduleId = 25; m_cursor = 201; }
    ~CKpModuleTexture() override;
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    CKpStrokeTexture* Current() const { return m_current.get(); }
    // The texture a fresh module draws with: "Image/Texture/TE01.bmp" below
    // the strokes server's folder.
    static QString DefaultTexture();

private:
    kp::ComPtr<CKpStrokeTexture> m_current;
};
