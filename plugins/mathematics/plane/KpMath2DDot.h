// The dot: a filled disc at the item origin with a name beside it. It has
// no shape handles; it moves, turns and zooms as a whole through the item
// matrix.
#pragma once

#include "plugins/mathematics/plane/KpPlaneItem.h"

class CKpMath2DDot : public CDisciplineObject<CKpMath2DDot, kp::numerion::KindInterface<u"KpMath2DDot">> {
public:
    enum : DISPID { DispColor = 5201, DispText, DispPSize };
    // The name's pixel size.
    static constexpr int kNameSize = 15;

    CKpMath2DDot();
    ~CKpMath2DDot() override;
    static const kp::DispatchTable<CKpMath2DDot>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 0; }
    // The dot has no handles: nothing moves it but the item matrix.
    void setControlEvent(int32_t, int32_t, int32_t) override {}
    void getControlEvent(int32_t, int32_t*, int32_t*) override {}
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_color, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_color, v); }
    HRESULT get_text(QString* v) {
        if (!v) return E_POINTER;
        *v = m_text;
        return S_OK;
    }
    HRESULT put_text(const QString& v);
    HRESULT get_psize(int32_t* v) {
        if (!v) return E_POINTER;
        *v = m_size;
        return S_OK;
    }
    HRESULT put_psize(int32_t v) { return PutSharedInt(DispPSize, m_size, v); }

    // Where the name's box starts, centre-relative: left of the disc by half
    // the size and 4, below it by the size.
    QPoint NameOffset() const;
    // The disc's radius as drawn: a size below 1 draws a disc of radius 1.
    int32_t DiscRadius() const { return std::max(m_size, 1); }

    IColor* m_color = nullptr;
    int32_t m_size = 6;
    QString m_text = QStringLiteral("A");

private:
    int32_t m_builtSize = -1;
    bool m_built = false;
};
