// The maths item classes as data: type name, family, coclass and dual
// interface of each of the 51 classes, the base of the eight subclasses, and
// how each coclass registers, with the figure command that draws each class
// and the older names lessons store for it. A kind is declared once, by the
// dual interface its base clause names (KindInterface, below: its type name;
// it registers its factory under that name where its code is linked); the
// item builder and the pen module create registered classes only, so the
// kinds can land one at a time.
#pragma once

#include "platform/com/KpGuid.h"
#include "platform/com/KpObject.h"
#include "interfaces/IKpMath2DShapes.h"
#include "interfaces/KpEnumerations.h"
#include "platform/win/KpRegistrar.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>
#include <string_view>

struct IKpPrimitiveItem;

namespace kp::numerion {

enum class MathKind { PlaneFigure, Solid, Plot, Formula, WhiteboardShape, ArcTool };
// The three families that share member bodies.
enum class MathFamily { Discipline, ArtObject, ArcTool };
// How a coclass registers: with the control keys, with the plain keys (the
// whiteboard shapes), or not at all (subclasses, and the coclasses that have
// no settled names).
enum class MathRegistration { Control, Plain, None };

struct MathClassRow {
    const char16_t* className;   // "CKpMath2DCircle"
    const char16_t* typeName;    // "KpMath2DCircle"
    MathKind kind;
    const char16_t* baseName;    // "CDisciplineObject", or the base class of a subclass
    GUID clsid;                  // zero for a subclass (it uses its base class's)
    const char16_t* interfaceName;
    GUID iid;                    // zero for a subclass
    MathRegistration registration;
    uint32_t branch = 0;  // the figure command that draws the class (0: none)
    // The type names older lessons store for the class (at most six; the rest null).
    std::array<const char16_t*, 6> olderNames{};
};

// The 51 rows: the one place a maths class is declared with its type name,
// family, class id and interface id, the command that draws it and the
// names older lessons store for it. The kinds' interface ids, the item
// builder's rows and the registry keys are all read from it.
inline constexpr MathClassRow kMathClassRows[] = {
    {u"CKpMath2DSegment", u"KpMath2DSegment", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C03"), u"IKpMath2DSegment", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA03"), MathRegistration::Control, 39722, {u"KpSegment"}},
    {u"CKpMath2DSegmentWith1Arrow", u"KpMath2DSegmentWith1Arrow", MathKind::PlaneFigure, u"CKpMath2DSegment",
     GUID{}, u"", GUID{}, MathRegistration::None, 33911},
    {u"CKpMath2DSegmentWith2Arrow", u"KpMath2DSegmentWith2Arrow", MathKind::PlaneFigure, u"CKpMath2DSegment",
     GUID{}, u"", GUID{}, MathRegistration::None, 33912},
    {u"CKpMath2DGeoSegment", u"KpMath2DGeoSegment", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0B"), u"IKpMath2DGeoSegment", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0B"), MathRegistration::Control, 39723},
    {u"CKpMath2DPolyline", u"KpMath2DPolyline", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("9B440157-7BAD-4C3A-A9CA-3863D43C4855"), u"IKpMath2DPolyline", kp::guid("1A7C560A-A7B2-4618-A38C-9FBA9F83A59E"), MathRegistration::None},
    {u"CKpMath2DDot", u"KpMath2DDot", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C04"), u"IKpMath2DDot", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA04"), MathRegistration::Control, 39721},
    {u"CKpMath2DAngle", u"KpMath2DAngle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C01"), u"IKpMath2DAngle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA01"), MathRegistration::Control, 39724, {u"KpCorner"}},
    {u"CKpMath2DArcSector", u"KpMath2DArcSector", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0A"), u"IKpMath2DArcSector", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0A"), MathRegistration::Control},
    {u"CKpMath2DCircle", u"KpMath2DCircle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C02"), u"IKpMath2DCircle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA02"), MathRegistration::Control, 39728, {u"KpCircle"}},
    {u"CKpMath2DEllipse", u"KpMath2DEllipse", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C09"), u"IKpMath2DEllipse", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA09"), MathRegistration::Control, 39729, {u"KpEllipse"}},
    {u"CKpMath2DTriangle", u"KpMath2DTriangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C05"), u"IKpMath2DTriangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA05"), MathRegistration::Control, 39730, {u"KpTriangle"}},
    {u"CKpMath2DGeoTriangle", u"KpMath2DGeoTriangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0E"), u"IKpMath2DGeoTriangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0E"), MathRegistration::Control, 39731},
    {u"CKpMath2DQuadrangle", u"KpMath2DQuadrangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C06"), u"IKpMath2DQuadrangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA06"), MathRegistration::Control, 39733, {u"KpIsosceleStrapezoid", u"KpRhombus", u"KpThreeDPlane"}},
    {u"CKpMath2DRectangle", u"KpMath2DRectangle", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0C"), u"IKpMath2DRectangle", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0C"), MathRegistration::Control, 39732, {u"KpRectangle"}},
    {u"CKpMath2DParallelogram", u"KpMath2DParallelogram", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0D"), u"IKpMath2DParallelogram", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0D"), MathRegistration::Control, 39734},
    {u"CKpMath2DRhombus", u"KpMath2DRhombus", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("6286181A-9F86-4140-8005-8934E99F970F"), u"IKpMath2DRhombus", kp::guid("9C7C2FE9-4A3D-4E2F-9540-7B9480568332"), MathRegistration::None, 33909},
    {u"CKpMath2DTrapezoid", u"KpMath2DTrapezoid", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("8051F2E9-D0C0-4D34-ADB8-DCC8A3E1AFD2"), u"IKpMath2DTrapezoid", kp::guid("840EF12C-2AC2-42E6-97CD-E84901B57277"), MathRegistration::None, 33910},
    {u"CKpMath2DPentagon", u"KpMath2DPentagon", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C07"), u"IKpMath2DPentagon", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA07"), MathRegistration::Control, 39735},
    {u"CKpMath2DPolygon", u"KpMath2DPolygon", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C08"), u"IKpMath2DPolygon", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA08"), MathRegistration::Control, 39736, {u"KpEquilTriangle", u"KpSquare"}},
    {u"CKpMath2DNormalTrilateral", u"KpMath2DNormalTrilateral", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33913},
    {u"CKpMath2DNormalQuadrilateral", u"KpMath2DNormalQuadrilateral", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33914},
    {u"CKpMath2DNormalPentagon", u"KpMath2DNormalPentagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33915},
    {u"CKpMath2DNormalHexagon", u"KpMath2DNormalHexagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33916},
    {u"CKpMath2DNormalHeptagon", u"KpMath2DNormalHeptagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33917},
    {u"CKpMath2DNormalOctagon", u"KpMath2DNormalOctagon", MathKind::PlaneFigure, u"CKpMath2DPolygon",
     GUID{}, u"", GUID{}, MathRegistration::None, 33918},
    {u"CKpMath2DPlane", u"KpMath2DPlane", MathKind::PlaneFigure, u"CDisciplineObject",
     kp::guid("3930FB10-61B9-4F31-BAE6-1A78E27E6C08"), u"IKpMath2DPlane", kp::guid("0C0DF885-2467-46D8-AE77-7EBB9471F7C5"), MathRegistration::None, 33920},
    {u"CKpMath2DNewArc", u"KpMath2DNewArc", MathKind::ArcTool, u"CKpComItemControl",
     kp::guid("624DA4D2-5EDB-47FE-814B-C39043B238C3"), u"IKpMath2DNewArc", KP_IID(IKpMath2DNewArc), MathRegistration::Control, 39727, {u"KpArc", u"KpArcSingleArrow", u"KpArcDualArrow", u"KpSector"}},
    {u"CKpMath3DColumn", u"KpMath3DColumn", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C0F"), u"IKpMath3DColumn", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA0F"), MathRegistration::Control, 39925, {u"KpThreeDCylinder"}},
    {u"CKpMath3DCone", u"KpMath3DCone", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C10"), u"IKpMath3DCone", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA10"), MathRegistration::Control, 39923, {u"KpThreeDTaper"}},
    {u"CKpMath3DFrustumofCone", u"KpMath3DFrustumofCone", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C11"), u"IKpMath3DFrustumofCone", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA11"), MathRegistration::Control, 39926, {u"KpThreeDFrustumTaper"}},
    {u"CKpMath3DPyramid", u"KpMath3DPyramid", MathKind::Solid, u"CDisciplineObject",
     kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C12"), u"IKpMath3DPyramid", kp::guid("003FD13C-940C-49F0-AECE-E74D9921EA12"), MathRegistration::Control, 39924, {u"KpThreeDPyramid"}},
    {u"CKpMath3DPrism", u"KpMath3DPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("1B45179C-9A1D-47CC-AC9F-A1308E62A926"), u"IKpMath3DPrism", kp::guid("3F9AC8F4-3CC7-4300-B5A5-32B422405012"), MathRegistration::Control, 39927, {u"KpThreeDCuboid", u"KpThreeDPrism"}},
    {u"CKpMath3DCube", u"KpMath3DCube", MathKind::Solid, u"CDisciplineObject",
     kp::guid("A182877E-295F-4CA2-97BD-B9CFC66DB38C"), u"IKpMath3DCube", kp::guid("86782016-C928-4B42-90C0-DF1DA656DF27"), MathRegistration::Control, 39930, {u"KpThreeDSquare"}},
    {u"CKpMath3DFrustumofPrism", u"KpMath3DFrustumofPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("3C7B74CA-B99A-49BC-9793-606D306DF084"), u"IKpMath3DFrustumofPrism", kp::guid("88F1F20E-861A-4AEC-A7AC-03D459E88F58"), MathRegistration::Control, 39928, {u"KpThreeDFrustumPyramid"}},
    {u"CKpMath3DSphere", u"KpMath3DSphere", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E8771832-ED04-4062-B2A1-669F22EF5A8F"), u"IKpMath3DSphere", kp::guid("1B667E4C-6673-4F9B-9C72-D239B17E0616"), MathRegistration::Control, 39921, {u"KpThreeDSphere"}},
    {u"CKpMath3DHalfSphere", u"KpMath3DHalfSphere", MathKind::Solid, u"CDisciplineObject",
     kp::guid("261D87F7-DFBA-4D6E-94A0-F0D3F3E7AAE1"), u"IKpMath3DHalfSphere", kp::guid("CDFA44A4-0AD7-4972-9B49-1169351B9C18"), MathRegistration::Control, 39922},
    {u"CKpMath3DIntersectantPlane", u"KpMath3DIntersectantPlane", MathKind::Solid, u"CDisciplineObject",
     kp::guid("2CE369F0-B738-488C-B411-40CB117C2FD8"), u"IKpMath3DIntersectantPlane", kp::guid("272E8BE3-1585-488D-9A0F-D14138289D85"), MathRegistration::Control, 39929, {u"KpThreeDCrossPlanes"}},
    {u"CKpMath3DTetrahedral", u"KpMath3DTetrahedral", MathKind::Solid, u"CDisciplineObject",
     kp::guid("0D7C9E04-A395-4371-BA44-FCCC8E906F06"), u"IKpMath3DTetrahedral", kp::guid("2B72D723-815C-42E6-AB23-05FC4C960E38"), MathRegistration::None, 33921},
    {u"CKpMath3DMultiSurfacePyramid", u"KpMath3DMultiSurfacePyramid", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E959E949-D387-4D16-A72D-6099C18C160C"), u"IKpMath3DMultiSurfacePyramid", kp::guid("37C7BB1E-6434-4811-8401-E7EF140E54FC"), MathRegistration::None, 33924},
    {u"CKpMath3DMultiSurfaceFrustumofPrism", u"KpMath3DMultiSurfaceFrustumofPrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("DB7C175F-A53F-4CA9-B282-1B7BB12287B7"), u"IKpMath3DMultiSurfaceFrustumofPrism", kp::guid("ECE6F6AE-7D14-47A1-887B-D605534F5B00"), MathRegistration::None, 33922},
    {u"CKpMath3DMultiSurfacePrism", u"KpMath3DMultiSurfacePrism", MathKind::Solid, u"CDisciplineObject",
     kp::guid("E2A19CBC-480C-4B02-B23B-36539CF30DE8"), u"IKpMath3DMultiSurfacePrism", kp::guid("0A15D452-A0E3-4AFA-96FA-9F3A602CED5D"), MathRegistration::None, 33923},
    {u"CKpMathToolCoordinateFunct", u"KpMathToolCoordinateFunct", MathKind::Plot, u"CDisciplineObject",
     kp::guid("E8DF250A-E330-48F3-946F-4183D4D34D0F"), u"IKpMathToolCoordinateFunct", kp::guid("EA89A657-AAD0-4422-93F6-4F81ABA2443A"), MathRegistration::Control, 40123, {u"KpSimpleFunctionSin", u"KpSimpleFunctionCos", u"KpSimpleFunctionTan", u"KpSimpleFunctionExponent", u"KpSimpleFunctionLn", u"KpSimpleFunctionSquare"}},
    {u"CKpMathToolCoordinatePolar", u"KpMathToolCoordinatePolar", MathKind::Plot, u"CDisciplineObject",
     kp::guid("3E31C466-CDAB-445B-A32F-1A2B01338A7C"), u"IKpMathToolCoordinatePolar", kp::guid("363B8615-5823-4CFE-A397-38E76E44E76E"), MathRegistration::Control, 40124},
    {u"CKpMathToolCoordinateParam", u"KpMathToolCoordinateParam", MathKind::Plot, u"CDisciplineObject",
     kp::guid("9D7FD562-CEE2-4A4E-A4BE-E0D7BD843163"), u"IKpMathToolCoordinateParam", kp::guid("BA84C31B-FA72-4BCE-9282-DBFB959D6909"), MathRegistration::Control, 40125},
    {u"CKpMathToolExpressions", u"KpMathToolExpressions", MathKind::Formula, u"CArtObject",
     kp::guid("627EA975-00F1-4431-9004-1ECEE2133918"), u"IKpMathToolExpressions", kp::guid("B3094681-ACB1-42E4-9DB8-FFD0EE70A44B"), MathRegistration::Control, 40121},
    {u"CKpMath2DIWBSegment", u"KpMath2DIWBSegment", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("BA26E0A4-AF6A-4CEF-8688-E491A1D7F265"), u"IKpMath2DIWBSegment", KP_IID(IKpMath2DIWBSegment), MathRegistration::Plain},
    {u"CKpMath2DIWBPolyline", u"KpMath2DIWBPolyline", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("9B35CD48-9C18-432E-A3BF-D3298811899D"), u"IKpMath2DIWBPolyline", KP_IID(IKpMath2DIWBPolyline), MathRegistration::Plain},
    {u"CKpMath2DIWBRectangle", u"KpMath2DIWBRectangle", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("F1DCD068-BF8F-479B-AB59-E99C15BD45E0"), u"IKpMath2DIWBRectangle", KP_IID(IKpMath2DIWBRectangle), MathRegistration::Plain},
    {u"CKpMath2DIWBCircle", u"KpMath2DIWBCircle", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("BD3989EE-4C79-40CF-A17E-3552F6ED03A4"), u"IKpMath2DIWBCircle", KP_IID(IKpMath2DIWBCircle), MathRegistration::Plain},
    {u"CKpMath2DIWBEllipse", u"KpMath2DIWBEllipse", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("4B364D21-C53F-41A8-B08D-F7AFDE7EB084"), u"IKpMath2DIWBEllipse", KP_IID(IKpMath2DIWBEllipse), MathRegistration::Plain},
    {u"CKpMath2DIWBPolygon", u"KpMath2DIWBPolygon", MathKind::WhiteboardShape, u"CIWBBaseObject",
     kp::guid("59DA5AFE-E03E-4BD8-B2F2-D25259663A2F"), u"IKpMath2DIWBPolygon", KP_IID(IKpMath2DIWBPolygon), MathRegistration::Plain},
};
inline constexpr std::size_t kMathClassCount = 51;
static_assert(std::size(kMathClassRows) == kMathClassCount);
std::span<const MathClassRow> MathClassTable();
// The row of a type name (case-sensitive), or null.
const MathClassRow* FindMathClass(QStringView typeName);
MathFamily FamilyOf(const MathClassRow& row);
// The row whose coclass the class uses: its own, or its base class's.
const MathClassRow& CoclassRowOf(const MathClassRow& row);
// The types that take only a solid colour in fill region 0.
bool IsSolidOnlyType(QStringView typeName);

// The module's object-count lock (what DllCanUnloadNow looks at).
LONG MathModuleLockCount();

// --- the two creation routines ------------------------------------------------------
// A new object with one reference. E_INVALIDARG without an out pointer.
template <class T>
HRESULT CreateMathObject(T** out) {
    if (!out) return E_INVALIDARG;
    return T::createObject(out);
}
// A new object's interface `iid` with one reference. E_INVALIDARG without an
// out pointer; the query's error when the object lacks the interface (the
// object is gone again in both cases).
template <class T>
HRESULT CreateMathInterface(const IID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    T* object = nullptr;
    const HRESULT hr = T::createObject(&object);
    if (FAILED(hr)) return hr;
    const HRESULT query = object->QueryInterface(iid, out);
    object->Release();
    return query;
}

// --- registered classes ----------------------------------------------------------------
using MathItemFactory = HRESULT (*)(const IID& iid, void** out);
// What the item builder tells an item it makes for a presentation.
struct MathItemContext {
    // The only folder the item's texture fills read pictures from (the
    // presentation's document folder; empty: none).
    QString documentFolder;
};
// Gives a new item of class T (the object GetCOMObj answers) the context.
using MathItemPrepare = void (*)(void* object, const MathItemContext& context);
template <class T>
void PrepareMathItem(void* object, const MathItemContext& context) {
    if constexpr (requires(T* item) { item->m_documentFolder = context.documentFolder; })
        static_cast<T*>(object)->m_documentFolder = context.documentFolder;
}
// Adds a factory (and the step that hands a new item its context) under a
// type name. False (a log line) for an empty name, a missing factory or a
// name already registered.
bool RegisterMathClass(const QString& typeName, MathItemFactory factory, MathItemPrepare prepare = nullptr);
bool IsMathClassRegistered(const QString& typeName);
// A new item of a registered type, as interface `iid`, given the context
// when one is passed. E_INVALIDARG without an out pointer; E_FAIL with a log
// line for a type not registered.
HRESULT CreateMathItem(const QString& typeName, const IID& iid, void** out, const MathItemContext* context = nullptr);
// A new item of a registered type for a copy of `source`: it takes the
// source's canvas window and default creating painter. E_FAIL (a log line)
// for a type not registered.
HRESULT CreateMathItemLike(IKpPrimitiveItem* source, const QString& typeName, IKpPrimitiveItem** out,
                           const MathItemContext* context = nullptr);

// The registry keys of the coclasses, each in its form, under the server's
// name ("Numerion.<type name>.1").
QList<kp::win::RegistryKeyScript> MathClassKeys(const QString& server, const GUID& appId, const QString& modulePath,
                                                const GUID& typeLib);

// The interface id of a maths kind's dual interface: its row's, read at
// compile time where it is used (a type name without a row of its own
// interface fails to build).
constexpr IID MathInterfaceIid(std::u16string_view typeName) {
    for (const MathClassRow& row : kMathClassRows) {
        const bool none = row.iid.Data1 == 0 && row.iid.Data2 == 0 && row.iid.Data3 == 0;
        if (typeName == row.typeName && !none) return row.iid;
    }
    throw "the maths class table has no interface for this type name";
}

} // namespace kp::numerion

// The interface id of a maths kind's dual interface, taken from the class table:
//   struct IKpMath2DAngle : IKpMathematicsBase {};
//   KP_MATH_IID(IKpMath2DAngle, u"KpMath2DAngle");
#define KP_MATH_IID(Interface, typeName)                                                                    \
    template <>                                                                                             \
    struct kp::IidTraits<Interface> {                                                                       \
        static constexpr IID iid = ::kp::numerion::MathInterfaceIid(typeName);                             \
    }
// A maths kind's plain dual interface and its id from the class table:
//   KP_MATH_INTERFACE(IKpMath2DCircle, u"KpMath2DCircle");
#define KP_MATH_INTERFACE(Interface, typeName)                                                              \
    struct Interface : IKpItemProperties {};                                                                \
    KP_MATH_IID(Interface, typeName)

// --- the kind's declaration --------------------------------------------------------------
// A maths kind is declared once, in its base clause, by its dual interface
// named after its type name:
//   class CKpMath2DCircle : public CDisciplineObject<CKpMath2DCircle, kp::numerion::KindInterface<u"KpMath2DCircle">> {
// That one name gives the kind its type name (T::kTypeName), its
// registration with the item builder under that name, its interface id
// (its row's in the class table: a name without a row of its own interface
// fails to build), its builder rows (read from the row) and, for a plane
// figure's row, its Clone and Mirror (the discipline base). An interface
// with more than the item properties names its base:
// KindInterface<u"KpMath2DAngle", IKpMathematicsBase>. A kind that has no row
// in the table (one a test builds) gives its interface id itself:
// KindInterface<u"KpTestSquare", IKpItemProperties, kp::guid("...")>.
namespace kp::numerion {

// A type name as a template argument.
template <std::size_t N>
struct KindName {
    char16_t text[N]{};
    consteval KindName(const char16_t (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
};

constexpr bool IsNullId(const GUID& g) {
    if (g.Data1 != 0 || g.Data2 != 0 || g.Data3 != 0) return false;
    for (uint8_t b : g.Data4)
        if (b != 0) return false;
    return true;
}

// The row of a type name at compile time, or null.
constexpr const MathClassRow* MathClassRowOf(std::u16string_view typeName) {
    for (const MathClassRow& row : kMathClassRows)
        if (typeName == row.typeName) return &row;
    return nullptr;
}

// The interface id of a kind: the one it gives, which only a kind without a
// row of its own may do, or its row's.
constexpr IID KindInterfaceIid(std::u16string_view typeName, const GUID& given) {
    if (IsNullId(given)) return MathInterfaceIid(typeName);
    const MathClassRow* row = MathClassRowOf(typeName);
    if (row && !IsNullId(row->iid)) throw "a kind with a row in the maths class table takes the row's interface id";
    return given;
}

template <KindName Name, class Base = IKpItemProperties, GUID Given = GUID{}>
struct KindInterface : Base {
    static constexpr const auto& kTypeName = Name.text;
    static constexpr bool kRegistersByName = true;
};

// Whether kind T copies and mirrors through its stored text (the plane figures).
template <class T>
consteval bool CopiesThroughStoredText() {
    if constexpr (requires { T::kTypeName; }) {
        const MathClassRow* row = MathClassRowOf(T::kTypeName);
        return row && row->kind == MathKind::PlaneFigure;
    } else {
        return false;
    }
}

// Clone and Mirror through the stored text: the source's stored text read
// into a new item of `copyType`, which takes the source's canvas window and
// creating painter; then moved by (dx, dy) and made static (clone), or
// flipped about x = xr (Left, Right) or y = yr (Top, Bottom).
HRESULT CopyThroughStoredText(IKpPrimitiveItem* source, const QString& copyType, bool mirror, DirectionType direction,
                              float a, float b, IKpPrimitiveItem** out);

} // namespace kp::numerion

template <kp::numerion::KindName Name, class Base, GUID Given>
struct kp::IidTraits<kp::numerion::KindInterface<Name, Base, Given>> {
    static constexpr IID iid = ::kp::numerion::KindInterfaceIid(Name.text, Given);
};

// A kind on a base of its own (not the discipline or art-object base) names
// its type name in its class with this.
#define KP_MATH_KIND(typeName)                                                                              \
    static constexpr char16_t kTypeName[] = typeName;                                                       \
    static constexpr bool kRegistersByName = true

namespace kp::numerion {

// The registration of kind T: made once, at load time, in the object file
// that holds the kind's constructor, so a kind is registered wherever its
// code is linked and nowhere else.
template <class T>
struct MathKindRegistration {
    static inline const bool registered = RegisterMathClass(QString::fromUtf16(T::kTypeName),
                                                            &CreateMathInterface<T>, &PrepareMathItem<T>);
};
// Named by the maths bases' constructors: the kinds declared with
// KP_MATH_KIND register; other classes on the bases do not.
template <class T>
void TouchMathKindRegistration() {
    if constexpr (requires { T::kRegistersByName; }) static_cast<void>(&MathKindRegistration<T>::registered);
}

} // namespace kp::numerion
