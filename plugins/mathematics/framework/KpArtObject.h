// The art-object bases: CArtObject<T, I>, the base of the formula item and,
// through CIWBBaseObject<T, I>, of the whiteboard shapes. Included by
// KpDisciplineObject.h, whose helpers and includes it uses.
#pragma once

// The base of the formula item and the whiteboard shapes: an art part without
// fill regions.
template <class T, class I, class... Own>
class CArtObject : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>, Own...>, public CArtInnerObj {
public:
    using Item = CKpComItemBase<T>;
    using Item::m_visible;

    CArtObject() { kp::numerion::TouchMathKindRegistration<T>(); }
    // The call is virtual, so a whiteboard shape first clears its text and shape value and then
    // runs the art part's own set-up.
    virtual void InitArt() { initObject(); }
    // The art part's screen rectangle.
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        const KpArtRect r = GetObjectRECT();
        *result = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
        return S_OK;
    }
    // Handle -1 is the item's position on screen. Hit tests, control points and the rotation
    // centre are all expressed relative to it, so moving this one point moves the whole item.
    QPoint MoveHandle() {
        int32_t x = 0, y = 0;
        getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
        return QPoint(x, y);
    }
    void SetMoveHandle(double x, double y) {
        setControlEvent(CArtInnerObj::HandleCenter, kp::art::truncToInt(x), kp::art::truncToInt(y));
    }

    // --- transforms (IKpTransform): handle -1 places, the zoom sizes, the art angle turns
    HRESULT BeginTransform(TransformType flags, LONG) override {
        if (this->m_lockIn) return S_FALSE;
        if (flags & 1) {
            // The zoom memory restarts from the zoom the art part has now, so factors left over
            // from earlier steps do not enter the new gesture.
            m_zoomX = m_zoomY = getScale();
            m_zoomAtBegin = float(getScale());
            // The first flag says that a gesture is open, the second that its anchor is still to
            // be taken. The first accepted Scale step takes the anchor and clears the second flag.
            m_beginTransformA = m_beginTransformB = true;
        }
        return S_OK;
    }
    HRESULT EndTransform(TransformType flags, LONG) override {
        if (this->m_lockIn) return S_FALSE;
        if (flags & 1) {
            // Both flags are cleared because a gesture without any Scale step still has its anchor
            // pending. The content change is reported once here, not at each step.
            m_beginTransformA = m_beginTransformB = false;
            this->FireItemContentChanged();
        }
        return S_OK;
    }
    HRESULT Translate(float dx, float dy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
        // The rectangle has to be read before the handle moves, since repaint is given the area
        // the item occupied until now.
        const QRectF before = boundRect();
        const QPoint h = MoveHandle();
        SetMoveHandle(h.x() + double(dx), h.y() + double(dy));
        this->repaint(before, update);
        return S_OK;
    }
    // Uniform scaling by the smaller factor. A zoom outside 0.1 to 10 is
    // refused (S_FALSE) before the zoom memory takes it, so that later steps
    // start from the zoom the item has.
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(cx) || !std::isfinite(cy))
            return E_INVALIDARG;
        // Each axis keeps its own product although only the smaller one is applied, so the lagging
        // axis can catch up later. From zoom 1, factors 2 and 1.5 give products 2 and 1.5 and zoom
        // 1.5; a next step of 1 and 2 gives 2 and 3 and zoom 2.
        const double zx = m_zoomX * sx, zy = m_zoomY * sy;
        const double z = std::min(zx, zy);
        // The range is tested in negated form so that a NaN, which fails every comparison, is
        // refused as well.
        if (!(z >= 0.1 && z <= 10.0)) return S_FALSE;
        m_zoomX = zx;
        m_zoomY = zy;
        const QRectF b = boundRect();
        if (m_beginTransformA) {
            if (m_beginTransformB) {
                // The anchor is the distance from the fixed point to the right and bottom edges at
                // the gesture's starting zoom. It is taken once, so later steps are computed from
                // the start and whole-pixel rounding does not build up.
                m_anchorX = float(b.x() + b.width() - cx);
                m_anchorY = float(b.y() + b.height() - cy);
                m_beginTransformB = false;
            }
            setScale(z);
            // The ratio runs from the zoom at the start of the gesture, matching the anchor. With
            // the fixed point at x 100 and the right edge at 180 the anchor is 80; going from zoom
            // 1 to 1.5 puts the edge at 100 + 80 * 1.5 = 220.
            const double u = m_zoomAtBegin > 0 ? z / m_zoomAtBegin : 1.0;
            // This must be measured after setScale: the handle is moved by the gap between where
            // the right and bottom edges now lie and where the anchor wants them.
            const QRectF n = boundRect();
            const QPoint h = MoveHandle();
            SetMoveHandle(h.x() + kp::art::truncToInt(cx + m_anchorX * u - (n.x() + n.width())),
                          h.y() + kp::art::truncToInt(cy + m_anchorY * u - (n.y() + n.height())));
        } else {
            // Without an open gesture there is no anchor, so the handle itself slides along its
            // line from the fixed point. A handle 30 right of and 40 below that point is 50 away;
            // doubling the zoom makes it 100 and leaves the handle 60 right and 80 below.
            const QPoint h = MoveHandle();
            const double d = std::hypot(double(cx) - h.x(), double(cy) - h.y());
            // The old zoom is needed for the ratio, so this has to be computed before setScale
            // replaces it.
            const double s = (getScale() > 0 ? z / getScale() : z) * d;
            double nx = h.x(), ny = h.y();
            // A handle lying on the fixed point has no direction to move in, and the division by
            // its distance would fail, so it stays where it is.
            if (d > 0.001) {
                nx = cx + s * (h.x() - cx) / d;
                ny = cy + s * (h.y() - cy) / d;
            }
            setScale(z);
            SetMoveHandle(nx, ny);
        }
        this->repaint(b, update);
        return S_OK;
    }
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy)) return E_INVALIDARG;
        const QRectF before = boundRect();
        // The exact angle accumulates in radians and the art part gets whole degrees derived from
        // it, so small turns are not lost. Ten steps of 0.01 add up to 0.1, about -5.7 degrees,
        // while one step alone is only about -0.57.
        m_rotation += angle;
        const QPoint h = MoveHandle();
        // The art part takes the centre of rotation as an offset from handle -1, not as a screen
        // point.
        setControlEvent(CArtInnerObj::HandleRotateCenter, kp::art::truncToInt(cx - h.x()),
                        kp::art::truncToInt(cy - h.y()));
        setRotateV(kp::art::truncToInt(double(m_rotation) * (-180.0 / kp::kPi)));
        this->repaint(before, update);
        return S_OK;
    }
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL, float xr, float yr, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(xr) || !std::isfinite(yr)) return E_INVALIDARG;
        const QRectF b = boundRect();
        FilpMatrix(horizontal ? 1 : 0);
        // Mirroring reverses the sense of a turn, so the remembered angle changes its sign.
        m_rotation = -m_rotation;
        // The rectangle is measured again after mirroring, and each branch below moves the handle
        // by the difference between this rectangle and the wanted one.
        const QRectF n = boundRect();
        const QPoint h = MoveHandle();
        // A zero coordinate selects the mirror line. With xr zero the item is reflected across the
        // horizontal line yr: a box from 10 to 30 with yr 50 gets its top at 2 * 50 - 30 = 70.
        // This branch also takes the case where both are zero.
        if (xr == 0.0f) {
            SetMoveHandle(h.x(), h.y() - kp::art::truncToInt(n.y() - (2.0 * yr - (b.y() + b.height()))));
        } else if (yr != 0.0f) {
            // With both coordinates given the item is mirrored in place: its top left corner
            // returns to where it was.
            SetMoveHandle(h.x() - kp::art::truncToInt(n.x() - b.x()), h.y() - kp::art::truncToInt(n.y() - b.y()));
        } else {
            // Only xr is given here, so the item is reflected across the vertical line xr and its
            // height on the page is left alone.
            SetMoveHandle(h.x() - kp::art::truncToInt(n.x() - (2.0 * xr - (b.x() + b.width()))), h.y());
        }
        this->repaint(b, update);
        return S_OK;
    }
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override {
        if (!flag) return E_POINTER;
        *flag = VARIANT_TRUE;
        return S_OK;
    }

    // --- picking ---------------------------------------------------------------------------------
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        // Region picking works on the bounding rectangle, while HitTest asks the art part about
        // the point itself.
        return kp::numerion::PickBoundsByRegion(boundRect(), region, picked);
    }
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = VARIANT_FALSE;
        if (!std::isfinite(x) || !std::isfinite(y)) return S_OK;
        const QPoint h = MoveHandle();
        // The art part tests points relative to handle -1, so the screen point is shifted first.
        if (ptInObject_A(KpArtPoint{kp::art::truncToInt(x - h.x()), kp::art::truncToInt(y - h.y())}))
            *result = VARIANT_TRUE;
        return S_OK;
    }

    // --- adjusters (IKpAdjustments, through Adjustments() and QueryInterface) -----------------------
    IKpAdjustments* Adjustments() { return &m_adjustments; }
    HRESULT queryInterfaceFallback(const IID& iid, void** out) { return m_adjustments.Answer(iid, out); }
    HRESULT GetAdjusterCount(int32_t* count) {
        if (!count) return E_POINTER;
        *count = getControlCount();
        return S_OK;
    }
    HRESULT FindAdjuster(float x, float y, int32_t* index) {
        if (!index) return E_POINTER;
        *index = -1;
        // The index is already -1 at this point, so a caller that ignores the error, as
        // StartAdjust does, still sees that no handle was found.
        if (this->m_lockIn) return E_FAIL;
        if (!std::isfinite(x) || !std::isfinite(y)) return S_OK;
        const QPoint h = MoveHandle();
        const KpArtPoint p{kp::art::truncToInt(x), kp::art::truncToInt(y)};
        for (int32_t i = 0; i < getControlCount(); ++i) {
            int32_t px = 0, py = 0;
            getControlEvent_A(i, &px, &py);
            // The first match wins, so where handles overlap the one with the lowest index is
            // grabbed.
            if (ptInCenterPoint(p, h.x() + px, h.y() + py)) {
                *index = i;
                return S_OK;
            }
        }
        return S_OK;
    }
    HRESULT StartAdjust(int32_t, float x, float y, int32_t) {
        int32_t index = -1;
        FindAdjuster(x, y, &index);
        // The index comes from the point, not from the caller, and is -1 when the point meets no
        // handle; the answer is S_OK even then.
        m_pickedControl = index;
        m_firstMove = true;
        m_adjustPoint = QPointF(x, y);
        return S_OK;
    }
    HRESULT Adjust(int32_t index, float dx, float dy, int32_t update) {
        if (index < 0 || index >= getControlCount()) return E_INVALIDARG;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
        const QRectF before = boundRect();
        const QPoint h = MoveHandle();
        // The first step starts from the control point's own position instead of the pointer's, so
        // a handle grabbed off its centre does not jump.
        if (m_firstMove) {
            int32_t px = 0, py = 0;
            getControlEvent_A(index, &px, &py);
            m_adjustPoint = QPointF(h.x() + px, h.y() + py);
            m_firstMove = false;
        }
        // The sum keeps its fractions and only the value handed on is whole. Three steps of 0.4
        // from 10 give 10.4, 10.8 and 11.2, so the point moves at the third step.
        m_adjustPoint += QPointF(dx, dy);
        setControlEvent_A(index, kp::art::truncToInt(m_adjustPoint.x() - h.x()),
                          kp::art::truncToInt(m_adjustPoint.y() - h.y()));
        this->repaint(before, update);
        return S_OK;
    }
    HRESULT EndAdjust(int32_t, float, float, int32_t) {
        m_firstMove = true;
        return S_OK;
    }

    // --- creation by pen ------------------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override {
        m_originX = x;
        m_originY = y;
        setScale(0.4);
        const KpArtRect r = getMinRect();
        // The figure's rectangle is scaled and subtracted so that its top left corner falls on the
        // pen. With left at -50 the handle goes 20 to the right of x, and the edge 20 to the left
        // of the handle is x again.
        SetMoveHandle(x - 0.4 * r.left, y - 0.4 * r.top);
        return S_OK;
    }
    // The zoom that fits the figure to the drag (0.4 to 10); a figure without
    // extent along an axis is sized by the other.
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override {
        const KpArtRect r = getMinRect();
        const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
        double z = 0;
        // The smaller ratio keeps the figure within the drag on both axes. A figure of 100 by 50
        // dragged over 200 by 150 gives 2 and 3, so the zoom is 2.
        if (w > 0 && h > 0) z = std::min(std::fabs(y - m_originY) / h, std::fabs(x - m_originX) / w);
        else if (w > 0) z = std::fabs(x - m_originX) / w;
        else if (h > 0) z = std::fabs(y - m_originY) / h;
        // A drag outside the range leaves the figure at its last zoom and place. A figure without
        // any extent keeps z at 0 and ends here too.
        if (!(z >= 0.4 && z <= 10.0)) return S_OK;
        const QRectF before = boundRect();
        // The handle is computed afresh from the press point at each step, so the top left corner
        // stays pinned there while the zoom changes.
        SetMoveHandle(m_originX - z * r.left, m_originY - z * r.top);
        setScale(z);
        if (auto painter = this->m_defaultCreatingPainter) {
            // The old and new rectangles are joined so that a shrinking figure leaves no remains
            // on the screen.
            const QRectF area = before.united(boundRect());
            painter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), this->m_canvasWnd, float(area.x()),
                                 float(area.y()), float(area.width()), float(area.height()));
        }
        return S_OK;
    }
    HRESULT CreateEnd(float, float, uint64_t, float, LONG) override {
        // Scale multiplies this memory even when no gesture was begun, so it must hold the zoom
        // the pen has just given.
        m_zoomX = m_zoomY = getScale();
        m_beingCreated = false;
        return S_OK;
    }

    // --- common properties: the art part's place, angle and zoom -------------------------------
    HRESULT put_RectLeft(float x) override { return putRectSide(kp::DISPID_RectLeft, x); }
    HRESULT put_RectTop(float y) override { return putRectSide(kp::DISPID_RectTop, y); }
    HRESULT put_RotateAngle(float degrees) override {
        if (!std::isfinite(degrees)) return E_INVALIDARG;
        return kp::numerion::NotifiedPut(self(), kp::DISPID_RotateAngle, true, [&] {
            setRotateV(kp::art::truncToInt(degrees));
            // The remembered angle is in radians with the opposite sign of the art angle, as in
            // Rotate: 90 degrees is stored as about -1.57. Both must be set together, or the next
            // Rotate would continue from the old angle.
            m_rotation = float(-double(degrees) * kp::kPi / 180.0);
            return S_OK;
        });
    }
    HRESULT get_RotateAngle(float* v) override {
        if (!v) return E_POINTER;
        *v = float(getRotateV());
        return S_OK;
    }
    // The item scales uniformly: both puts set the zoom, which ignores values
    // outside 0.1 to 10.
    HRESULT put_XScale(float x) override { return putZoom(kp::DISPID_XScale, x); }
    // Both puts change the same zoom and differ only in the property they notify.
    HRESULT put_YScale(float y) override { return putZoom(kp::DISPID_YScale, y); }
    HRESULT get_XScale(float* v) override {
        if (!v) return E_POINTER;
        *v = float(getScale());
        return S_OK;
    }
    HRESULT get_YScale(float* v) override { return get_XScale(v); }
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override {
        return kp::numerion::MapTablePropertyToPage(T::dispatchTable().find(dispid) != nullptr, page);
    }
    HRESULT GetPropertyRange(DISPID, double* minimum, double* maximum, float* step) override {
        // The null answer needs all three pointers to be null; otherwise the call fails because no
        // property states a range.
        if (!minimum && !maximum && !step) return E_POINTER;
        return E_FAIL;
    }

    // --- fill clicks: the six slots stay empty unless a kind fills them -----------------------
    int32_t FindPickSlot(float x, float y) const {
        // Empty slots are skipped and the lowest matching slot wins. The slot paths are relative
        // to the origin members, so the point is shifted by them.
        for (int32_t i = 0; i < kFillPickSlots; ++i)
            if (m_pickSlots[i].m_shape && KpHelperGeometry::ArtPathContains(m_pickSlots[i].m_shape, x - m_originX,
                                                                            y - m_originY))
                return i;
        return -1;
    }
    HRESULT QueryPropertyAt(float x, float y, const QString&, QString* name) override {
        return kp::numerion::FillRegionAtPoint(self(), x, y, name);
    }
    HRESULT ApplyProperty(const QString& name, const QString& brushType, const QString& parameter,
                          const QBrush* brush) override {
        return kp::numerion::ChangeFillRegion(self(), name, brushType, parameter, brush);
    }
    HRESULT CopyProperty(const QString& name, QString* shownName, QString* brushType, QString*,
                         QBrush* brush) override {
        return kp::numerion::FillRegionValue(self(), name, shownName, brushType, brush, QString());
    }

    // --- painting ------------------------------------------------------------------------------------------
    HRESULT PerformItemPaint(QPainter* graphics, float, float, float, float) override {
        // A hidden item is skipped without an error, even before the painter is checked. The
        // thumbnail path has no such test and draws hidden items too.
        if (!this->m_visible) return S_FALSE;
        if (!graphics) return E_POINTER;
        PaintItem(graphics);
        return S_OK;
    }
    HRESULT PaintThumbnailImage(QPainter* graphics, float, float, float, float) override {
        if (!graphics) return E_POINTER;
        PaintItem(graphics);
        return S_OK;
    }
    void PaintItem(QPainter* graphics) {
        // The caller's render hints are remembered and set again after InitArt2D, so that they
        // hold for the drawing whatever the art part's set-up does to them.
        const QPainter::RenderHints hints = graphics->renderHints();
        graphics->save();
        const QTransform world = graphics->worldTransform();
        const float surface[6] = {float(world.m11()), float(world.m12()), float(world.m21()),
                                  float(world.m22()), float(world.dx()),  float(world.dy())};
        GetArt()->InitArt2D(graphics, surface, kp::numerion::kArtSpaceWidth, kp::numerion::kArtSpaceHeight);
        graphics->setRenderHints(hints);
        drawObject(getCenterPointX(), getCenterPointY(), nullptr);
        // An empty first slot means the regions are still to be prepared. A kind that fills it is
        // asked once, until the slot is emptied; the default leaves it empty and so runs at each
        // paint.
        if (!m_pickSlots[0].m_shape) PreparePickRegions();
        if (this->m_state == StateSelect) DrawControlHandles(graphics);
        graphics->restore();
        GetArt()->ReleaseArt2D();
    }
    // The green handle squares of a selected item: handle -1 plus each
    // control point's screen offset.
    virtual void DrawControlHandles(QPainter* graphics) {
        graphics->save();
        graphics->setRenderHint(QPainter::Antialiasing, false);
        const QPoint h = MoveHandle();
        for (int32_t i = 0; i < getControlCount(); ++i) {
            int32_t px = 0, py = 0;
            getControlEvent_A(i, &px, &py);
            // The square is centred on the same point that FindAdjuster tests, so the handle that
            // is seen is the one that is grabbed.
            graphics->fillRect(QRectF(h.x() + px - 6, h.y() + py - 6, 12, 12), QColor::fromRgba(0xFF008000u));
        }
        graphics->restore();
    }

    virtual void PreparePickRegions() {
        for (FillPickSlot& slot : m_pickSlots)
            slot = FillPickSlot{};
    }
    virtual int32_t GetRegionFillState(int32_t /*region*/) { return 1; }
    virtual void SetRegionFillState(int32_t /*region*/, int32_t /*state*/) {}

    // The shared item attributes, then the art part's "ArtInner_" attributes.
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        this->SaveItemAttributes(document, element, option);
        if (!element.isNull()) CArtInnerObj::ToXmlElement(document, element, option);
        return S_OK;
    }
    // S_FALSE when read from the legacy "artobject" archive, else S_OK.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        using namespace kp::numerion;
        // The shared attributes are loaded before the element is tested, so a null element leaves
        // the art part, the angle and the zoom memory as they were.
        this->LoadItemAttributes(document, element, option);
        if (element.isNull()) return S_OK;
        HRESULT answer = S_OK;
        const char* artObject = element.attributeUtf8(kAttrArtObject);
        QByteArray bytes;
        // Both the decoding and the reading must succeed; a missing or damaged archive falls
        // through to the plain attributes.
        if (artObject && *artObject && DecodeArtObject(QString::fromUtf8(artObject), bytes) &&
            ReadArtArchive(*this, bytes)) {
            answer = S_FALSE;
        } else {
            CArtInnerObj::FromXmlElement(document, element, option);
            kp::numerion::ClearMissingFlips(*this, element);
        }
        // The exact angle is not read from the element but derived from the art angle, so it
        // starts again from whole degrees.
        m_rotation = float(-double(getRotateV()) * kp::kPi / 180.0);
        // An element may hold unequal zooms, but the item scales uniformly, so the smaller one is
        // used for both: 2 and 1.5 become 1.5.
        const double zoom = std::min(getXScale(), getYScale());
        setXScale(zoom);
        setYScale(zoom);
        // The memory is read back from the art part instead of taken from the local value, so it
        // matches the zoom actually in force.
        m_zoomX = m_zoomY = getScale();
        m_zoomAtBegin = float(getScale());
        return answer;
    }

    bool m_beingCreated = true;
    // The press point of creation by pen, which is also the origin of the fill slots' paths.
    float m_originX = 0.0f, m_originY = 0.0f;
    // The unclamped zoom products per axis; the zoom in force is the smaller of the two.
    double m_zoomX = 1.0, m_zoomY = 1.0;
    // Radians, with the opposite sign of the art part's angle in degrees.
    float m_rotation = 0.0f;
    float m_anchorX = 0.0f, m_anchorY = 0.0f;
    bool m_beginTransformA = false, m_beginTransformB = false;
    float m_zoomAtBegin = 1.0f;
    FillPickSlot m_pickSlots[kFillPickSlots] = {};
    int32_t m_pickedControl = -1;
    // True means that the next Adjust restarts from the control point's position. StartAdjust has
    // to set it before a drag, since it is false at first.
    bool m_firstMove = false;
    QPointF m_adjustPoint;

protected:
    QRectF boundRect() {
        QRectF r;
        GetBoundRect(&r);
        return r;
    }
    // Moves the item so that its screen rectangle's side takes the value.
    HRESULT putRectSide(DISPID dispid, float value) {
        if (!std::isfinite(value)) return E_INVALIDARG;
        this->refreshPosition();
        float& stored = dispid == kp::DISPID_RectLeft ? this->m_rectLeft : this->m_rectTop;
        // An unchanged value is answered with E_FAIL before NotifiedPut, so no notification is
        // sent for it.
        if (std::fabs(double(value) - double(stored)) <= 1e-6) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            // The handle moves by the distance the side has to travel: with the side at 40, the
            // handle at 100 and a value of 55, the handle goes to 115.
            const QPoint h = MoveHandle();
            const KpArtRect r = GetObjectRECT();
            if (dispid == kp::DISPID_RectLeft) SetMoveHandle(double(value) - r.left + h.x(), h.y());
            else SetMoveHandle(h.x(), double(value) - r.top + h.y());
            stored = value;
            return S_OK;
        });
    }
    // A zoom the art part does not take (outside 0.1 to 10) is refused.
    HRESULT putZoom(DISPID dispid, float value) {
        if (!std::isfinite(value) || !(value >= 0.1f && value <= 10.0f)) return E_INVALIDARG;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            setScale(value);
            return S_OK;
        });
    }
    // The cast holds only if T is the class that derives from this base with itself as the
    // argument.
    T& self() { return *static_cast<T*>(this); }

private:
    kp::numerion::MathAdjustmentsPart<CArtObject> m_adjustments{this};
};

// The whiteboard shapes: an art object with an interface it holds, a text
// and the shape's path.
template <class T, class I, class... Own>
class CIWBBaseObject : public CArtObject<T, I, Own...> {
public:
    bool initObject() override {
        // The shape's own fields are reset before the base set-up; the held interface and the path
        // are left as they are.
        m_text.clear();
        m_shapeValue = 0;
        return CArtInnerObj::initObject();
    }

    // No property of a whiteboard shape has a page.
    HRESULT MapPropertyToPage(DISPID, CLSID* page) override {
        if (!page) return E_POINTER;
        return E_FAIL;
    }

    // The smart pointer owns a reference, which is released when another interface is assigned or
    // the shape is destroyed.
    kp::ComPtr<IUnknown> m_held;
    QString m_text;
    QPainterPath m_shapePath;
    int32_t m_shapeValue = 0;
};
