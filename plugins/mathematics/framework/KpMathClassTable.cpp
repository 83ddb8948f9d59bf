// The maths item classes' table, their registry of factories and their
// registry keys.
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpModule.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <QHash>
#include <QMutex>

namespace kp::numerion {

namespace {

const MathClassRow kRows[] = {
    {u"CKpMath2DSegment", u"KpMath2DSegment", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C03"), u"IKpMath2DSegment", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA03"), MathRegistration::Control},
    {u"CKpMath2DSegmentWith1Arrow", u"KpMath2DSegmentWith1Arrow", MathKind::PlaneFigure, u"CKpMath2DSegment",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DSegmentWith2Arrow", u"KpMath2DSegmentWith2Arrow", MathKind::PlaneFigure, u"CKpMath2DSegment",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DGeoSegment", u"KpMath2DGeoSegment", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0B"), u"IKpMath2DGeoSegment", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0B"), MathRegistration::Control},
    {u"CKpMath2DPolyline", u"KpMath2DPolyline", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("9B440157-7BAD-4C3A-A9CA-3863D43C4855"), u"IKpMath2DPolyline", kp::guid("1A7C560A-A7B2-4618-A38C-9FBA9F83A59E"), MathRegistration::None},
    {u"CKpMath2DDot", u"KpMath2DDot", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C04"), u"IKpMath2DDot", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA04"), MathRegistration::Control},
    {u"CKpMath2DAngle", u"KpMath2DAngle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C01"), u"IKpMath2DAngle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA01"), MathRegistration::Control},
    {u"CKpMath2DArcSector", u"KpMath2DArcSector", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0A"), u"IKpMath2DArcSector", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0A"), MathRegistration::Control},
    {u"CKpMath2DCircle", u"KpMath2DCircle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C02"), u"IKpMath2DCircle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA02"), MathRegistration::Control},
    {u"CKpMath2DEllipse", u"KpMath2DEllipse", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C09"), u"IKpMath2DEllipse", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA09"), MathRegistration::Control},
    {u"CKpMath2DTriangle", u"KpMath2DTriangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C05"), u"IKpMath2DTriangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA05"), MathRegistration::Control},
    {u"CKpMath2DGeoTriangle", u"KpMath2DGeoTriangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0E"), u"IKpMath2DGeoTriangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0E"), MathRegistration::Control},
    {u"CKpMath2DQuadrangle", u"KpMath2DQuadrangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C06"), u"IKpMath2DQuadrangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA06"), MathRegistration::Control},
    {u"CKpMath2DRectangle", u"KpMath2DRectangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0C"), u"IKpMath2DRectangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0C"), MathRegistration::Control},
    {u"CKpMath2DParallelogram", u"KpMath2DParallelogram", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0D"), u"IKpMath2DParallelogram", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0D"), MathRegistration::Control},
    {u"CKpMath2DRhombus", u"KpMath2DRhombus", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("6286181A-9F86-4140-8005-8934E99F970F"), u"IKpMath2DRhombus", kp::guid("9C7C2FE9-4A3D-4E2F-9540-7B9480568332"), MathRegistration::None},
    {u"CKpMath2DTrapezoid", u"KpMath2DTrapezoid", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("8051F2E9-D0C0-4D34-ADB8-DCC8A3E1AFD2"), u"IKpMath2DTrapezoid", kp::guid("840EF12C-2AC2-42E6-97CD-E84901B57277"), MathRegistration::None},
    {u"CKpMath2DPentagon", u"KpMath2DPentagon", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C07"), u"IKpMath2DPentagon", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA07"), MathRegistration::Control},
    {u"CKpMath2DPolygon", u"KpMath2DPolygon", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C08"), u"IKpMath2DPolygon", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA08"), MathRegistration::Control},
    {u"CKpMath2DNormalTrilateral", u"KpMath2DNormalTrilateral", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DNormalQuadrilateral", u"KpMath2DNormalQuadrilateral", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DNormalPentagon", u"KpMath2DNormalPentagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DNormalHexagon", u"KpMath2DNormalHexagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DNormalHeptagon", u"KpMath2DNormalHeptagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DNormalOctagon", u"KpMath2DNormalOctagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None},
    {u"CKpMath2DPlane", u"KpMath2DPlane", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("3930FB10-61B9-4F31-BAE6-1A78E27E6C08"), u"IKpMath2DPlane", kp::guid("0C0DF885-2467-46D8-AE77-7EBB9471F7C5"), MathRegistration::None},
    {u"CKpMath2DNewArc", u"KpMath2DNewArc", MathKind::ArcTool, u"CKpComItemControl",
     kp::guid("624DA4D2-5EDB-47FE-814B-C39043B238C3"), u"IKpMath2DNewArc", kp::guid("7834373B-7D7B-4630-A7A9-EE1DD5C1901A"), MathRegistration::Control},
    {u"CKpMath3DColumn", u"KpMath3DColumn", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0F"), u"IKpMath3DColumn", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0F"), MathRegistration::Control},
    {u"CKpMath3DCone", u"KpMath3DCone", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C10"), u"IKpMath3DCone", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA10"), MathRegistration::Control},
    {u"CKpMath3DFrustumofCone", u"KpMath3DFrustumofCone", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C11"), u"IKpMath3DFrustumofCone", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA11"), MathRegistration::Control},
    {u"CKpMath3DPyramid", u"KpMath3DPyramid", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C12"), u"IKpMath3DPyramid", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA12"), MathRegistration::Control},
    {u"CKpMath3DPrism", u"KpMath3DPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("1B45179C-9A1D-47CC-AC9F-A1308E62A926"), u"IKpMath3DPrism", kp::guid("3F9AC8F4-3CC7-4300-B5A5-32B422405012"), MathRegistration::Control},
    {u"CKpMath3DCube", u"KpMath3DCube", MathKind::Solid, u"CDisciplineObject",
     kp::guid("A182877E-295F-4CA2-97BD-B9CFC66DB38C"), u"IKpMath3DCube", kp::guid("86782016-C928-4B42-90C0-DF1DA656DF27"), MathRegistration::Control},
    {u"CKpMath3DFrustumofPrism", u"KpMath3DFrustumofPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("3C7B74CA-B99A-49BC-9793-606D306DF084"), u"IKpMath3DFrustumofPrism", kp::guid("88F1F20E-861A-4AEC-A7AC-03D459E88F58"), MathRegistration::Control},
    {u"CKpMath3DSphere", u"KpMath3DSphere", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E8771832-ED04-4062-B2A1-669F22EF5A8F"), u"IKpMath3DSphere", kp::guid("1B667E4C-6673-4F9B-9C72-D239B17E0616"), MathRegistration::Control},
    {u"CKpMath3DHalfSphere", u"KpMath3DHalfSphere", MathKind::Solid, u"CDisciplineObject",
     kp::guid("261D87F7-DFBA-4D6E-94A0-F0D3F3E7AAE1"), u"IKpMath3DHalfSphere", kp::guid("CDFA44A4-0AD7-4972-9B49-1169351B9C18"), MathRegistration::Control},
    {u"CKpMath3DIntersectantPlane", u"KpMath3DIntersectantPlane", MathKind::Solid, u"CDisciplineObject",
     kp::guid("2CE369F0-B738-488C-B411-40CB117C2FD8"), u"IKpMath3DIntersectantPlane", kp::guid("272E8BE3-1585-488D-9A0F-D14138289D85"), MathRegistration::Control},
    {u"CKpMath3DTetrahedral", u"KpMath3DTetrahedral", MathKind::Solid, u"CDisciplineObject",
     kp::guid("0D7C9E04-A395-4371-BA44-FCCC8E906F06"), u"IKpMath3DTetrahedral", kp::guid("2B72D723-815C-42E6-AB23-05FC4C960E38"), MathRegistration::None},
    {u"CKpMath3DMultiSurfacePyramid", u"KpMath3DMultiSurfacePyramid", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E959E949-D387-4D16-A72D-6099C18C160C"), u"IKpMath3DMultiSurfacePyramid", kp::guid("37C7BB1E-6434-4811-8401-E7EF140E54FC"), MathRegistration::None},
    {u"CKpMath3DMultiSurfaceFrustumofPrism", u"KpMath3DMultiSurfaceFrustumofPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("DB7C175F-A53F-4CA9-B282-1B7BB12287B7"), u"IKpMath3DMultiSurfaceFrustumofPrism", kp::guid("ECE6F6AE-7D14-47A1-887B-D605534F5B00"), MathRegistration::None},
    {u"CKpMath3DMultiSurfacePrism", u"KpMath3DMultiSurfacePrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E2A19CBC-480C-4B02-B23B-36539CF30DE8"), u"IKpMath3DMultiSurfacePrism", kp::guid("0A15D452-A0E3-4AFA-96FA-9F3A602CED5D"), MathRegistration::None},
    {u"CKpMathToolCoordinateFunct", u"KpMathToolCoordinateFunct", MathKind::Plot, u"CDisciplineObject",
     kp::guid("E8DF250A-E330-48F3-946F-4183D4D34D0F"), u"IKpMathToolCoordinateFunct", kp::guid("EA89A657-AAD0-4422-93F6-4F81ABA2443A"), MathRegistration::Control},
    {u"CKpMathToolCoordinatePolar", u"KpMathToolCoordinatePolar", MathKind::Plot, u"CDisciplineObject",
     kp::guid("3E31C466-CDAB-445B-A32F-1A2B01338A7C"), u"IKpMathToolCoordinatePolar", kp::guid("363B8615-5823-4CFE-A397-38E76E44E76E"), MathRegistration::Control},
    {u"CKpMathToolCoordinateParam", u"KpMathToolCoordinateParam", MathKind::Plot, u"CDisciplineObject",
     kp::guid("9D7FD562-CEE2-4A4E-A4BE-E0D7BD843163"), u"IKpMathToolCoordinateParam", kp::guid("BA84C31B-FA72-4BCE-9282-DBFB959D6909"), MathRegistration::Control},
    {u"CKpMathToolExpressions", u"KpMathToolExpressions", MathKind::Formula, u"CArtObject",
     kp::guid("627EA975-00F1-4431-9004-1ECEE2133918"), u"IKpMathToolExpressions", kp::guid("B3094681-ACB1-42E4-9DB8-FFD0EE70A44B"), MathRegistration::Control},
    {u"CKpMath2DIWBSegment", u"KpMath2DIWBSegment", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("BA26E0A4-AF6A-4CEF-8688-E491A1D7F265"), u"IKpMath2DIWBSegment", kp::guid("2557C443-EFBC-4562-9BC2-1CE8009B52C2"), MathRegistration::Plain},
    {u"CKpMath2DIWBPolyline", u"KpMath2DIWBPolyline", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("9B35CD48-9C18-432E-A3BF-D3298811899D"), u"IKpMath2DIWBPolyline", kp::guid("E6519741-68ED-4703-8D8D-DCAB88DB143E"), MathRegistration::Plain},
    {u"CKpMath2DIWBRectangle", u"KpMath2DIWBRectangle", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("F1DCD068-BF8F-479B-AB59-E99C15BD45E0"), u"IKpMath2DIWBRectangle", kp::guid("722C67E0-1B51-4C5A-917C-1670FB545316"), MathRegistration::Plain},
    {u"CKpMath2DIWBCircle", u"KpMath2DIWBCircle", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("BD3989EE-4C79-40CF-A17E-3552F6ED03A4"), u"IKpMath2DIWBCircle", kp::guid("B2FD03A9-7F6C-4A1B-8AE6-E457201D3F5C"), MathRegistration::Plain},
    {u"CKpMath2DIWBEllipse", u"KpMath2DIWBEllipse", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("4B364D21-C53F-41A8-B08D-F7AFDE7EB084"), u"IKpMath2DIWBEllipse", kp::guid("F40308D8-F32C-477A-8925-934558711345"), MathRegistration::Plain},
    {u"CKpMath2DIWBPolygon", u"KpMath2DIWBPolygon", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("59DA5AFE-E03E-4BD8-B2F2-D25259663A2F"), u"IKpMath2DIWBPolygon", kp::guid("70ACFF52-0A6C-43EA-B33B-21303FE65372"), MathRegistration::Plain},
};
static_assert(std::size(kRows) == kMathClassCount);

struct Factories {
    QMutex lock;
    struct Entry {
        MathItemFactory make = nullptr;
        MathItemPrepare prepare = nullptr;
    };
    QHash<QString, Entry> byType;
};
Factories& factories() {
    static Factories f;
    return f;
}

// The extra keys of the control form of a class key: the application id,
// "Control", "Insertable", the toolbox bitmap, the miscellaneous status and
// the version.
void addControlKeys(kp::win::RegistryKeyScript& classKey, const GUID& appId, const QString& modulePath) {
    using kp::win::registryKey;
    using kp::win::registryText;
    classKey.values << registryText(QStringLiteral("AppID"), kp::formatGuid(appId));
    classKey.keys << registryKey(QStringLiteral("Control")) << registryKey(QStringLiteral("Insertable"))
                  << registryKey(QStringLiteral("ToolboxBitmap32"), {registryText({}, modulePath + QStringLiteral(", 104"))})
                  << registryKey(QStringLiteral("MiscStatus"), {registryText({}, QStringLiteral("0"))},
                                 {registryKey(QStringLiteral("1"), {registryText({}, QStringLiteral("131473"))})})
                  << registryKey(QStringLiteral("Version"), {registryText({}, QStringLiteral("1.0"))});
}

} // namespace

std::span<const MathClassRow> MathClassTable() { return kRows; }

const MathClassRow* FindMathClass(QStringView typeName) {
    for (const MathClassRow& row : kRows)
        if (typeName == QStringView(row.typeName)) return &row;
    return nullptr;
}

MathFamily FamilyOf(const MathClassRow& row) {
    if (row.kind == MathKind::ArcTool) return MathFamily::ArcTool;
    if (row.kind == MathKind::Formula || row.kind == MathKind::WhiteboardShape) return MathFamily::ArtObject;
    return MathFamily::Discipline;
}

const MathClassRow& CoclassRowOf(const MathClassRow& row) {
    if (row.clsid != GUID{}) return row;
    for (const MathClassRow& base : kRows)
        if (QStringView(base.className) == QStringView(row.baseName)) return base;
    return row;
}

bool IsSolidOnlyType(QStringView typeName) {
    static constexpr const char16_t* kSolidOnly[] = {u"KpMath2DCircle",   u"KpMath2DAngle",      u"KpMath2DRectangle",
                                                      u"KpMath2DEllipse",  u"KpMath2DSegment",    u"KpMath2DGeoSegment",
                                                      u"KpMath2DTriangle", u"KpShapeZhixianjiantou"};
    for (const char16_t* name : kSolidOnly)
        if (typeName == QStringView(name)) return true;
    return false;
}

LONG MathModuleLockCount() { return kp::comModule().lockCount(); }

bool RegisterMathClass(const QString& typeName, MathItemFactory factory, MathItemPrepare prepare) {
    if (typeName.isEmpty() || !factory) {
        qCWarning(mathLog) << "a maths class without type name or factory is not registered";
        return false;
    }
    Factories& f = factories();
    QMutexLocker locker(&f.lock);
    if (f.byType.contains(typeName)) {
        qCWarning(mathLog) << "maths class" << typeName << "is registered already";
        return false;
    }
    f.byType.insert(typeName, {factory, prepare});
    return true;
}

bool IsMathClassRegistered(const QString& typeName) {
    Factories& f = factories();
    QMutexLocker locker(&f.lock);
    return f.byType.contains(typeName);
}

HRESULT CreateMathItem(const QString& typeName, const IID& iid, void** out, const MathItemContext* context) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    Factories::Entry entry;
    {
        Factories& f = factories();
        QMutexLocker locker(&f.lock);
        entry = f.byType.value(typeName);
    }
    if (!entry.make) {
        qCWarning(mathLog) << "no maths item class is built for type" << typeName;
        return E_FAIL;
    }
    const HRESULT hr = entry.make(iid, out);
    if (FAILED(hr) || !*out || !context || !entry.prepare) return hr;
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(static_cast<IUnknown*>(*out));
    void* object = nullptr;
    if (item && SUCCEEDED(item->GetCOMObj(&object)) && object) entry.prepare(object, *context);
    return hr;
}

HRESULT CreateMathItemLike(IKpPrimitiveItem* source, const QString& typeName, IKpPrimitiveItem** out,
                           const MathItemContext* context) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    kp::ComPtr<IKpPrimitiveItem> copy;
    if (FAILED(CreateMathItem(typeName, kp::iidOf<IKpPrimitiveItem>(), copy.putVoid(), context)) || !copy)
        return E_FAIL;
    if (source) {
        LONG wnd = 0;
        source->get_CanvasWnd(&wnd);
        copy->put_CanvasWnd(wnd);
        kp::ComPtr<IKpCreatingPainter> painter;
        source->get_DefaultCreatingPainter(painter.put());
        copy->put_DefaultCreatingPainter(painter.get());
    }
    *out = copy.detach();
    return S_OK;
}

QList<kp::win::RegistryKeyScript> MathClassKeys(const QString& server, const GUID& appId, const QString& modulePath,
                                                const GUID& typeLib) {
    using kp::win::registryKey;
    QList<kp::win::RegistryKeyScript> keys;
    for (const MathClassRow& row : kRows) {
        if (row.registration == MathRegistration::None) continue;
        const QString type = QString::fromUtf16(row.typeName);
        QList<kp::win::RegistryKeyScript> classKeys = kp::win::inprocClassKeys(
            server, type, row.clsid, type + QStringLiteral(" Class"), modulePath, typeLib, true);
        // ProgID, version-independent ProgID, CLSID\{id}.
        if (row.registration == MathRegistration::Control && classKeys.size() == 3) {
            classKeys[0].keys << registryKey(QStringLiteral("Insertable"));
            if (!classKeys[2].keys.isEmpty()) addControlKeys(classKeys[2].keys[0], appId, modulePath);
        }
        keys += classKeys;
    }
    return keys;
}

} // namespace kp::numerion
