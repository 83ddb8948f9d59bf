// The two property pages the maths items name for the properties edited
// outside the property grid (the geometric segment's details, 5212, and the
// formula's content, 5203): empty pages whose editing is the maths pen's
// EditPrimitiveItem. Also the starting values the geometric segment
// settings dialog takes from its segment.
#pragma once

#include "platform/com/KpObject.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

// The page's host, as the property grid gives it.
struct IPropertyPageSite : IUnknown {
    virtual HRESULT OnStatusChange(uint32_t flags) = 0;
};
KP_DECLARE_IID(IPropertyPageSite, "B196B28C-BAB4-101A-B69C-00AA00341D07")

struct KpPropPageInfo {
    uint32_t cb = 0;
    QString title;
    QSize size;
    QString docString;
    QString helpFile;
    uint32_t helpContext = 0;
};

// A property page: a site, a page widget shown in a parent's rectangle,
// and the information the grid shows for it. The parent is the host
// widget's address.
struct IPropertyPage : IUnknown {
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    virtual HRESULT Activate(intptr_t parent, const QRect* rect, bool modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(KpPropPageInfo* info) = 0;
    virtual HRESULT SetObjects(uint32_t count, IUnknown** objects) = 0;
    virtual HRESULT Show(uint32_t command) = 0;
    virtual HRESULT Move(const QRect* rect) = 0;
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(const QString& helpDir) = 0;
};
KP_DECLARE_IID(IPropertyPage, "B196B28D-BAB4-101A-B69C-00AA00341D07")

namespace kp::numerion {

inline constexpr CLSID kGeoSegPropPageClsid = kp::guid("290FAC86-3D6E-4E5D-AC09-43AA20F80272");
inline constexpr CLSID kExpressionsPropPageClsid = kp::guid("21C5A9A6-B8D9-4CB8-ABEC-1B81F4704253");

// Dialog units to pixels with the font's base units (the average width of
// the Latin letters and the line height).
QSize DialogUnitsToPixels(QSize dialogUnits, const QFont& font);

// The pages' shared behaviour; T gives its dialog's size in dialog units.
template <class T>
class CKpMathPropPageBase : public kp::ComObject<T, IPropertyPage> {
public:
    ~CKpMathPropPageBase() override { delete m_page; }
    HRESULT SetPageSite(IPropertyPageSite* site) override {
        if (!site) {
            m_site.reset();
            return S_OK;
        }
        if (m_site) return E_UNEXPECTED;
        m_site = kp::ComPtr<IPropertyPageSite>(site);
        return S_OK;
    }
    HRESULT Activate(intptr_t parent, const QRect* rect, bool) override {
        if (!rect) return E_POINTER;
        delete m_page;
        m_page = new QWidget(reinterpret_cast<QWidget*>(parent));
        m_page->setObjectName(QStringLiteral("KpMathPropPage%1").arg(T::kDialog));
        m_page->setGeometry(*rect);
        m_size = rect->size();
        return S_OK;
    }
    HRESULT Deactivate() override {
        delete m_page;
        return S_OK;
    }
    HRESULT GetPageInfo(KpPropPageInfo* info) override;
    HRESULT SetObjects(uint32_t, IUnknown**) override { return S_OK; }
    HRESULT Show(uint32_t command) override {
        if (m_page) m_page->setVisible(command != 0);
        return S_OK;
    }
    HRESULT Move(const QRect* rect) override {
        if (!rect) return E_POINTER;
        if (m_page) m_page->setGeometry(*rect);
        return S_OK;
    }
    // The pages hold no values of their own: nothing is ever to apply.
    HRESULT IsPageDirty() override { return S_FALSE; }
    HRESULT Apply() override { return S_OK; }
    HRESULT Help(const QString&) override { return E_NOTIMPL; }

    IPropertyPageSite* site() const { return m_site.get(); }
    QWidget* page() const { return m_page; }
    QSize activeSize() const { return m_size; }

private:
    kp::ComPtr<IPropertyPageSite> m_site;
    QPointer<QWidget> m_page;
    QSize m_size;
};

// The page of the geometric segment's details (dialog 150, 271 x 105).
class CKpMath2DGeoSegPropPage : public CKpMathPropPageBase<CKpMath2DGeoSegPropPage> {
public:
    using MainInterface = IPropertyPage;
    static constexpr int kDialog = 150;
    static constexpr QSize kDialogUnits{271, 105};
};
// The page of the formula's content (dialog 105, 228 x 107). Its start
// runs the formula editor on the item it was given: the objects are the
// item and, optionally, the presentation that records the edit as an undo
// step.
class CKpMathToolExpressionsPropPage : public CKpMathPropPageBase<CKpMathToolExpressionsPropPage> {
public:
    using MainInterface = IPropertyPage;
    static constexpr int kDialog = 105;
    static constexpr QSize kDialogUnits{228, 107};

    // The first object that is an item and the first that is a
    // presentation; neither is referenced beyond the page's life.
    HRESULT SetObjects(uint32_t count, IUnknown** objects) override;
    // Shows the page, then starts it (InitDialog).
    HRESULT Activate(intptr_t parent, const QRect* rect, bool modal) override;
    // With no item nothing happens and the answer is 0; otherwise the editor
    // runs modally over the item's window, OK gives the item the edited
    // formula, Cancel changes nothing, and the answer is 1 in both cases.
    int InitDialog();

private:
    kp::ComPtr<IUnknown> m_item;
    kp::ComPtr<IUnknown> m_presentation;
};

// The pages' texts: title 151, help file 152, documentation 153.
QString MathPageText(int id);

template <class T>
HRESULT CKpMathPropPageBase<T>::GetPageInfo(KpPropPageInfo* info) {
    if (!info) return E_POINTER;
    info->cb = sizeof(KpPropPageInfo);
    info->title = MathPageText(151);
    info->helpFile = MathPageText(152);
    info->docString = MathPageText(153);
    info->helpContext = 0;
    info->size = DialogUnitsToPixels(T::kDialogUnits, QFont());
    return S_OK;
}

// --- the geometric segment settings dialog's start ------------------------------------

// The sixteen values the dialog (18018) takes from its segment.
struct GeoSegmentSettings {
    bool gaugeMarks = false;        // 18027 "Show gauge mark"
    bool midpoint = false;          // 18001 "Display midpoint"
    bool midpointMark = false;      // 18015 "Mark of midpoint"
    QString midpointLabel;          // 2001
    bool parallel = false;          // 18002 "Display parallel line"
    bool parallelEndMarks = false;  // 18017 "Mark of end points"
    QString parallelFirstLabel;     // 2003
    QString parallelSecondLabel;    // 18021
    bool perpendicular = false;     // 18007 "Display vertical line"
    bool perpendicularEndMarks = false; // 18019 "Mark of end points"
    QString perpendicularFirstLabel;    // 2016
    QString perpendicularSecondLabel;   // 18023
    bool length = false;            // 18020 "Show length"
    int unit = 0;                   // 1004: 0 m, 1 dm, 2 cm
    int precision = 0;              // 1001: 0 Unit, 1 Deci, 2 Percent, 3 Milli
    bool extraSwitch = false;       // 18025 (hidden, disabled)
    bool operator==(const GeoSegmentSettings&) const = default;
};

// The unit and precision combo boxes' texts (strings 335-337; 183, 218-220).
QStringList GeoSegmentUnitTexts();
QStringList GeoSegmentPrecisionTexts();

// The dialog's start: it keeps the segment's values, shows the unit and
// precision indexes (an index outside the list shows the first entry), and
// writes the state of check box 18025 into the segment at once.
class GeoSegmentDialogStart {
public:
    using WriteSwitch = std::function<void(bool)>;
    GeoSegmentDialogStart(const GeoSegmentSettings& segment, WriteSwitch write);
    const GeoSegmentSettings& values() const { return m_values; }
    int unitIndex() const;
    int precisionIndex() const;
    void ClickExtraSwitch(bool checked);

private:
    GeoSegmentSettings m_values;
    WriteSwitch m_write;
};

} // namespace kp::numerion
