// Placement of a drawn figure on the page: centre point, rotation centre,
// rotation in whole degrees, offset, horizontal and vertical zoom and two
// mirror flips. Maps points between the figure's own coordinates and the page,
// answers and applies handle drags, and stores the placement as XML attributes
// and in the archive. Every figure of the mathematics items derives from it.
//
// Handles: -4 zoom, -3 rotation, -2 rotation centre, -1 centre point (moves the
// figure), 0 upwards the figure's own shape points.
#pragma once

#include "art/Art2D.h"
#include "art/ArtTypes.h"
#include "art/KpArchive.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpTypes.h"
#include "platform/xml/KpXml.h"

class QPainter;
class QPaintDevice;

class KP_EXPORT CArtInnerObj {
public:
    // Handle numbers of the base class.
    enum Handle : int32_t { HandleZoom = -4, HandleRotate = -3, HandleRotateCenter = -2, HandleCenter = -1 };
    // The cache mark while the cached matrix is valid.
    static constexpr int32_t CacheValid = 1024;
    // The side value of a minimum rectangle without extent.
    static constexpr int32_t NoExtent = -99999;

    CArtInnerObj();
    CArtInnerObj(const CArtInnerObj& other);
    CArtInnerObj& operator=(const CArtInnerObj& other);

    virtual ~CArtInnerObj();
    virtual bool initObject();
    virtual void releaseObject();
    virtual int32_t getControlCount();
    virtual int32_t getControlCursor(int32_t handle);
    virtual void setControlEvent(int32_t handle, int32_t x, int32_t y);
    virtual void getControlEvent(int32_t handle, int32_t* x, int32_t* y);
    virtual void serialize(KpArchive& ar);
    virtual bool ptInObject(KpArtPoint point);
    virtual bool drawObject(int32_t a, int32_t b, KpArtRect* rect);
    virtual KpArtRect getMinRect();
    virtual bool keyDown(uint32_t a, uint32_t b, uint32_t c);
    virtual bool keyUp(uint32_t a, uint32_t b, uint32_t c);
    virtual bool keyChar(uint32_t a, uint32_t b, uint32_t c);
    virtual bool mouseMove(KpArtPoint point, uint32_t flags);
    virtual bool mouseDown(KpArtPoint point, uint32_t flags);
    virtual bool mouseUp(KpArtPoint point, uint32_t flags);
    virtual bool canFlipMatrix();
    virtual int32_t getVersion();
    virtual void getOffsetXY(int32_t* x, int32_t* y);

    CArt2D* GetArt() { return &m_art; }
    // The path builder's recorded world transform.
    QTransform GetArtXFORM() const;
    QPainter* GetArtGraphics() const { return m_art.graphics(); }

    int32_t getCenterPointX() const { return m_cx; }
    int32_t getCenterPointY() const { return m_cy; }
    void setCenterPointX(int32_t x);
    void setCenterPointY(int32_t y);
    int32_t getRotateX() const { return m_rx; }
    int32_t getRotateY() const { return m_ry; }
    void setRotateX(int32_t v) { m_rx = v; }
    void setRotateY(int32_t v) { m_ry = v; }
    double getOSX() const { return m_ox; }
    double getOSY() const { return m_oy; }
    void setOSX(double v) { m_ox = v; }
    void setOSY(double v) { m_oy = v; }
    double getXScale() const { return m_zx; }
    double getScale() const { return m_zx; }
    double getYScale() const { return m_zy; }
    double getXYScale() const { return m_zx; }
    void setXScale(double v) { m_zx = v; }
    void setYScale(double v) { m_zy = v; }
    void setXYScale(double v) { m_zx = v; m_zy = v; }
    bool isVisible() const { return m_visible; }
    bool isObjectVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    void setObjectVisible(bool v) { m_visible = v; }
    bool isHorzFlip() const { return m_hflip; }
    bool isVertFlip() const { return m_vflip; }
    int32_t getStoredAngle() const { return m_angle; }
    int32_t getExtraValue() const { return m_extra; }
    void setExtraValue(int32_t v) { m_extra = v; }

    // The angle that users see: the stored angle, negated under exactly one flip.
    int32_t getRotateV() const;
    void setRotateV(int32_t angle);
    // Both zooms, when the value lies within 0.1 to 10.
    void setScale(double zoom);
    void FilpMatrix(int32_t horizontal);

    // Own coordinates to page coordinates relative to the centre point, in place.
    void Transform(KpArtPoint* points, int32_t count) const;
    void AntiTransform(KpArtPoint* points, int32_t count) const;
    void getMatrix(double m[6]) const;
    void getAntiMatrix(double m[6]) const;
    bool isMatrix(const double m[6]);
    KpArtRect GetObjectRECT();

    void getControlEvent_A(int32_t handle, int32_t* x, int32_t* y);
    void setControlEvent_A(int32_t handle, int32_t x, int32_t y);
    bool ptInObject_A(KpArtPoint point);
    static bool ptInCenterPoint(KpArtPoint point, int32_t x, int32_t y);

    // A painter that draws with the figure's transform: the bound graphics
    // (its state saved), or a new painter on the given device; null when
    // neither is there. Give it back with EndArtPainter.
    QPainter* BeginArtPainter(QPaintDevice* window);
    void EndArtPainter(QPainter* painter);
    // The maths items' plug-in links this class and calls it by these names.
    QPainter* GetArtHDC(QPaintDevice* window) { return BeginArtPainter(window); }
    void ReleaseArtHDC(QPainter* dc) { EndArtPainter(dc); }
    // The active painter with its state saved and its own world transform
    // kept, or null for an inactive one; EndGraphicsPainter restores the state.
    static QPainter* BeginGraphicsPainter(QPainter* graphics);
    static void EndGraphicsPainter(QPainter* graphics, QPainter* painter);

    HRESULT ToXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, SaveFileOption option);
    HRESULT FromXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, LoadFileOption option);
    // The 60-byte placement record. A short archive leaves the placement
    // unchanged and the archive in its end-of-file error.
    void serializeClass(KpArchive& ar);

private:
    void turnOffset(int32_t oldAngle, int32_t newAngle);
    bool oneFlip() const { return m_hflip != m_vflip; }

    CArt2D m_art;
    QPaintDevice* m_window = nullptr;
    QPainter* m_ownPainter = nullptr;
    int32_t m_cx = 0, m_cy = 0;
    bool m_visible = true;
    int32_t m_version = 1;
    int32_t m_rx = 0, m_ry = 0;
    double m_ox = 0, m_oy = 0;
    int32_t m_angle = 0;
    double m_zx = 1.0, m_zy = 1.0;
    double m_cache[6] = {0, 0, 0, 0, 0, 0};
    int32_t m_cacheMark = 0;
    bool m_hflip = false, m_vflip = false;
    int32_t m_extra = 0;
};
