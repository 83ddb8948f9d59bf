// The maths item classes as data: type name, family, coclass and dual
// interface of each of the 51 classes, the base of the eight subclasses, and
// how each coclass registers. Kinds register their factory by type name with
// KP_REGISTER_MATH_CLASS; the item builder and the pen module create
// registered classes only, so the kinds can land one at a time.
#pragma once

#include "platform/com/KpGuid.h"
#include "platform/com/KpObject.h"
#include "platform/win/KpRegistrar.h"

#include <QString>
#include <QStringView>

#include <span>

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
};

// The 51 rows.
inline constexpr std::size_t kMathClassCount = 51;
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

} // namespace kp::numerion

// Registers class T (whose static `kTypeName` names its type) with the item
// builder, at load time.
#define KP_REGISTER_MATH_CLASS(T)                                                                            \
    [[maybe_unused]] static const bool kpMathClassRegistered_##T =                                          \
        ::kp::numerion::RegisterMathClass(QString::fromUtf16(T::kTypeName), &::kp::numerion::CreateMathInterface<T>, \
                                          &::kp::numerion::PrepareMathItem<T>)
