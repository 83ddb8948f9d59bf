#include "plugins/mathematics/shell/KpMathItemBuilder.h"

#include "interfaces/IKpDocumentServices.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/framework/KpMathLog.h"

namespace kp::numerion {

namespace {

constexpr MathBranchRow kBranches[] = {
    {39721, u"KpMath2DDot"},
    {39722, u"KpMath2DSegment"},
    {33911, u"KpMath2DSegmentWith1Arrow"},
    {33912, u"KpMath2DSegmentWith2Arrow"},
    {39723, u"KpMath2DGeoSegment"},
    {39724, u"KpMath2DAngle"},
    {39727, u"KpMath2DNewArc"},
    {39728, u"KpMath2DCircle"},
    {39729, u"KpMath2DEllipse"},
    {39730, u"KpMath2DTriangle"},
    {39731, u"KpMath2DGeoTriangle"},
    {39732, u"KpMath2DRectangle"},
    {39733, u"KpMath2DQuadrangle"},
    {39734, u"KpMath2DParallelogram"},
    {33909, u"KpMath2DRhombus"},
    {33910, u"KpMath2DTrapezoid"},
    {39735, u"KpMath2DPentagon"},
    {39736, u"KpMath2DPolygon"},
    {33913, u"KpMath2DNormalTrilateral"},
    {33914, u"KpMath2DNormalQuadrilateral"},
    {33915, u"KpMath2DNormalPentagon"},
    {33916, u"KpMath2DNormalHexagon"},
    {33917, u"KpMath2DNormalHeptagon"},
    {33918, u"KpMath2DNormalOctagon"},
    {33920, u"KpMath2DPlane"},
    {39921, u"KpMath3DSphere"},
    {39922, u"KpMath3DHalfSphere"},
    {39923, u"KpMath3DCone"},
    {39924, u"KpMath3DPyramid"},
    {39925, u"KpMath3DColumn"},
    {39926, u"KpMath3DFrustumofCone"},
    {39927, u"KpMath3DPrism"},
    {39928, u"KpMath3DFrustumofPrism"},
    {39929, u"KpMath3DIntersectantPlane"},
    {39930, u"KpMath3DCube"},
    {33921, u"KpMath3DTetrahedral"},
    {33922, u"KpMath3DMultiSurfaceFrustumofPrism"},
    {33923, u"KpMath3DMultiSurfacePrism"},
    {33924, u"KpMath3DMultiSurfacePyramid"},
    {40121, u"KpMathToolExpressions"},
    {40123, u"KpMathToolCoordinateFunct"},
    {40124, u"KpMathToolCoordinatePolar"},
    {40125, u"KpMathToolCoordinateParam"},
};
static_assert(std::size(kBranches) == 43);

// Tried in this order; several older names make one class, which then
// reports its own type name.
constexpr MathTypeNameRow kTypeNames[] = {
    {u"KpMath2DGeoSegment", u"KpMath2DGeoSegment"},
    {u"KpMath2DAngle", u"KpMath2DAngle"},
    {u"KpCorner", u"KpMath2DAngle"},
    {u"KpMath2DCircle", u"KpMath2DCircle"},
    {u"KpCircle", u"KpMath2DCircle"},
    {u"KpMath2DSegment", u"KpMath2DSegment"},
    {u"KpSegment", u"KpMath2DSegment"},
    {u"KpMath2DDot", u"KpMath2DDot"},
    {u"KpMath2DTriangle", u"KpMath2DTriangle"},
    {u"KpTriangle", u"KpMath2DTriangle"},
    {u"KpMath2DQuadrangle", u"KpMath2DQuadrangle"},
    {u"KpIsosceleStrapezoid", u"KpMath2DQuadrangle"},
    {u"KpRhombus", u"KpMath2DQuadrangle"},
    {u"KpThreeDPlane", u"KpMath2DQuadrangle"},
    {u"KpMath2DPentagon", u"KpMath2DPentagon"},
    {u"KpMath2DPolygon", u"KpMath2DPolygon"},
    {u"KpEquilTriangle", u"KpMath2DPolygon"},
    {u"KpSquare", u"KpMath2DPolygon"},
    {u"KpMath2DEllipse", u"KpMath2DEllipse"},
    {u"KpEllipse", u"KpMath2DEllipse"},
    {u"KpMath2DArcSector", u"KpMath2DArcSector"},
    {u"KpMath2DRectangle", u"KpMath2DRectangle"},
    {u"KpRectangle", u"KpMath2DRectangle"},
    {u"KpMath2DParallelogram", u"KpMath2DParallelogram"},
    {u"KpMath2DGeoTriangle", u"KpMath2DGeoTriangle"},
    {u"KpMath3DColumn", u"KpMath3DColumn"},
    {u"KpThreeDCylinder", u"KpMath3DColumn"},
    {u"KpMath3DCone", u"KpMath3DCone"},
    {u"KpThreeDTaper", u"KpMath3DCone"},
    {u"KpMath3DFrustumofCone", u"KpMath3DFrustumofCone"},
    {u"KpThreeDFrustumTaper", u"KpMath3DFrustumofCone"},
    {u"KpMath3DPyramid", u"KpMath3DPyramid"},
    {u"KpThreeDPyramid", u"KpMath3DPyramid"},
    {u"KpMath3DPrism", u"KpMath3DPrism"},
    {u"KpThreeDCuboid", u"KpMath3DPrism"},
    {u"KpThreeDPrism", u"KpMath3DPrism"},
    {u"KpMath3DCube", u"KpMath3DCube"},
    {u"KpThreeDSquare", u"KpMath3DCube"},
    {u"KpMath3DFrustumofPrism", u"KpMath3DFrustumofPrism"},
    {u"KpThreeDFrustumPyramid", u"KpMath3DFrustumofPrism"},
    {u"KpMath3DSphere", u"KpMath3DSphere"},
    {u"KpThreeDSphere", u"KpMath3DSphere"},
    {u"KpMath3DHalfSphere", u"KpMath3DHalfSphere"},
    {u"KpMath3DIntersectantPlane", u"KpMath3DIntersectantPlane"},
    {u"KpThreeDCrossPlanes", u"KpMath3DIntersectantPlane"},
    {u"KpMathToolExpressions", u"KpMathToolExpressions"},
    {u"KpMathToolCoordinateFunct", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionSin", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionCos", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionTan", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionExponent", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionLn", u"KpMathToolCoordinateFunct"},
    {u"KpSimpleFunctionSquare", u"KpMathToolCoordinateFunct"},
    {u"KpMathToolCoordinatePolar", u"KpMathToolCoordinatePolar"},
    {u"KpMathToolCoordinateParam", u"KpMathToolCoordinateParam"},
    {u"KpMath2DNewArc", u"KpMath2DNewArc"},
    {u"KpArc", u"KpMath2DNewArc"},
    {u"KpArcSingleArrow", u"KpMath2DNewArc"},
    {u"KpArcDualArrow", u"KpMath2DNewArc"},
    {u"KpSector", u"KpMath2DNewArc"},
    {u"KpMath2DIWBPolyline", u"KpMath2DIWBPolyline"},
    {u"KpMath2DIWBPolygon", u"KpMath2DIWBPolygon"},
    {u"KpMath2DIWBSegment", u"KpMath2DIWBSegment"},
    {u"KpMath2DIWBCircle", u"KpMath2DIWBCircle"},
    {u"KpMath2DIWBRectangle", u"KpMath2DIWBRectangle"},
    {u"KpMath2DIWBEllipse", u"KpMath2DIWBEllipse"},
    {u"KpMath3DMultiSurfacePyramid", u"KpMath3DMultiSurfacePyramid"},
    {u"KpMath3DMultiSurfaceFrustumofPrism", u"KpMath3DMultiSurfaceFrustumofPrism"},
    {u"KpMath3DMultiSurfacePrism", u"KpMath3DMultiSurfacePrism"},
    {u"KpMath3DTetrahedral", u"KpMath3DTetrahedral"},
    {u"KpMath2DNormalTrilateral", u"KpMath2DNormalTrilateral"},
    {u"KpMath2DNormalQuadrilateral", u"KpMath2DNormalQuadrilateral"},
    {u"KpMath2DNormalPentagon", u"KpMath2DNormalPentagon"},
    {u"KpMath2DNormalHexagon", u"KpMath2DNormalHexagon"},
    {u"KpMath2DNormalHeptagon", u"KpMath2DNormalHeptagon"},
    {u"KpMath2DNormalOctagon", u"KpMath2DNormalOctagon"},
    {u"KpMath2DSegmentWith1Arrow", u"KpMath2DSegmentWith1Arrow"},
    {u"KpMath2DSegmentWith2Arrow", u"KpMath2DSegmentWith2Arrow"},
    {u"KpMath2DTrapezoid", u"KpMath2DTrapezoid"},
    {u"KpMath2DPlane", u"KpMath2DPlane"},
    {u"KpMath2DRhombus", u"KpMath2DRhombus"},
    {u"KpMath2DPolyline", u"KpMath2DPolyline"},
};
static_assert(std::size(kTypeNames) == 82);

} // namespace

std::span<const MathBranchRow> MathBranchTable() { return kBranches; }
std::span<const MathTypeNameRow> MathTypeNameTable() { return kTypeNames; }

const char16_t* MathTypeOfBranch(uint32_t branch) {
    for (const MathBranchRow& row : kBranches)
        if (row.branch == branch) return row.typeName;
    return nullptr;
}

const char16_t* MathTypeOfName(QStringView name) {
    for (const MathTypeNameRow& row : kTypeNames)
        if (name == QStringView(row.name)) return row.typeName;
    return nullptr;
}

bool IsBranchAvailable(uint32_t branch) {
    const char16_t* type = MathTypeOfBranch(branch);
    return type && IsMathClassRegistered(QString::fromUtf16(type));
}

// An opened lesson's entries lie in the folder beside its file (the file's
// path and ".Directory"); a lesson never saved has its files in the
// presentation's data folder.
QString MathDocumentFolder(IKpPresentation* presentation) {
    if (!presentation) return {};
    QString pathName;
    if (SUCCEEDED(presentation->get_PathName(&pathName)) && !pathName.isEmpty())
        return pathName + QStringLiteral(".Directory/");
    QString folder;
    if (kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation))
        services->GetDataFolder(&folder);
    return folder;
}

HRESULT MakeMathItem(const QString& typeName, IKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    const char16_t* type = MathTypeOfName(typeName);
    if (!type) return E_FAIL;
    MathItemContext context;
    context.documentFolder = MathDocumentFolder(presentation);
    IKpPrimitiveItem* made = nullptr;
    const HRESULT hr =
        CreateMathItem(QString::fromUtf16(type), kp::iidOf<IKpPrimitiveItem>(), reinterpret_cast<void**>(&made), &context);
    if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
    *item = made;
    return S_OK;
}

} // namespace kp::numerion
