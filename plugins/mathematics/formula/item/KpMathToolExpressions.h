// The formula item: an edited mathematical formula on a slide. It owns a
// formula tree and draws it directly through the formula canvas, keeping a
// picture of it that is drawn again until the tree or the zoom changes. The
// item's own coordinates start at its top-left corner (the art part's centre)
// and the formula occupies (0, 0)-(width, height); the size follows the
// formula at every paint with one, and the two edge handles while it is
// empty. Stored with the tree archive as Base64 in "ArtObj_BTree".
#pragma once

#include "plugins/mathematics/formula/model/BinTree.h"
#include "plugins/mathematics/framework/KpDisciplineObject.h"

#include <QImage>

struct IKpMathToolExpressions : IKpItemProperties {
    virtual HRESULT get_w(LONG* value) = 0;
    virtual HRESULT put_w(LONG value) = 0;
    virtual HRESULT get_h(LONG* value) = 0;
    virtual HRESULT put_h(LONG value) = 0;
    virtual HRESULT get_z(QString* value) = 0;
    virtual HRESULT put_z(QString value) = 0;
};
KP_MATH_IID(IKpMathToolExpressions, u"KpMathToolExpressions");

namespace kp::numerion {

inline constexpr DISPID kDispidFormulaWidth = 5201;
inline constexpr DISPID kDispidFormulaHeight = 5202;
inline constexpr DISPID kDispidFormulaContent = 5203;
// The module and branch that edit a formula item.
inline constexpr ULONG kFormulaEditModule = 17;
inline constexpr ULONG kFormulaEditBranch = 65;
// Texts: the item's name (40121) and the empty formula's caption (209).
QString FormulaItemText(int id);
// The longest "ArtObj_BTree" text read; a longer one gives an empty formula.
inline constexpr qsizetype kMaxFormulaArchiveText = 8 * 1024 * 1024;

class CKpMathToolExpressions : public CArtObject<CKpMathToolExpressions, IKpMathToolExpressions> {
public:
    using Base = CArtObject<CKpMathToolExpressions, IKpMathToolExpressions>;
    KP_MATH_KIND(u"KpMathToolExpressions");

    CKpMathToolExpressions();
    ~CKpMathToolExpressions() override;

    static const kp::DispatchTable<CKpMathToolExpressions>& dispatchTable();

    // --- own properties -----------------------------------------------------------------
    HRESULT get_w(LONG* value) override;
    HRESULT put_w(LONG value) override;
    HRESULT get_h(LONG* value) override;
    HRESULT put_h(LONG value) override;
    HRESULT get_z(QString* value) override;
    HRESULT put_z(QString value) override;

    // --- art part -----------------------------------------------------------------------
    bool initObject() override;
    int32_t getControlCount() override { return 2; }
    int32_t getControlCursor(int32_t handle) override;
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;
    void serialize(KpArchive& ar) override;
    bool ptInObject(KpArtPoint point) override;
    bool drawObject(int32_t dx, int32_t dy, KpArtRect* rect) override;
    KpArtRect getMinRect() override;
    bool mouseDown(KpArtPoint, uint32_t) override { return true; }
    bool canFlipMatrix() override { return false; }

    // --- item ---------------------------------------------------------------------------
    HRESULT get_Name(QString* name) override;
    HRESULT GetEditModuleInfo(ULONG* editModuleId, ULONG* branchId, KpVariant* param) override;
    HRESULT ItemUpdateContent(IKpPrimitiveItem* other) override;
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float x, float y, IKpPrimitiveItem** copy) override;
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override;
    // Captions: 5201 "Width" (168), 5202 "Height" (176), 5203 "Formula"
    // (209); E_FAIL for every other id.
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flags) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // --- the formula ----------------------------------------------------------------------
    const kp::formula::CBinTree& tree() const { return m_tree; }
    // Replaces the formula by a copy of the edited one: the size becomes the
    // formula's, shown at the zoom that fills the area drawn for a new
    // formula (at the zoom it had for a later edit), and the item tells it
    // changed.
    void ApplyEditedFormula(const kp::formula::CBinTree& edited);
    // Replaces the formula without any notification (loading, tests).
    void SetFormula(const kp::formula::CBinTree& formula);
    // The tree archive as stored in "ArtObj_BTree", and its reader (false
    // and an empty formula for a text that holds no formula).
    QString EncodedTree();
    bool DecodeTree(const QString& text);

    int32_t m_width = 100;
    int32_t m_height = 50;
    KpArtRect m_rect{0, 0, 100, 50};
    // The picture file older readers look for; never written by this item.
    QString m_pictureFile;

private:
    void formulaChanged();
    void drawFormula(QPainter& painter);
    HRESULT copyByXml(IKpPrimitiveItem** copy, kp::ComPtr<IKpPrimitiveItem>& made);

    kp::formula::CBinTree m_tree;
    // The formula's picture at the device scale it was made for.
    QImage m_picture;
    double m_pictureScale = 0.0;
    QSize m_formulaSize;
    bool m_sizeKnown = false;
};

} // namespace kp::numerion
