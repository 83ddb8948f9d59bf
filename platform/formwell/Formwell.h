// The formula recognition engine "Formwell.so" and its call protocol: the
// library is loaded once per process by its absolute path in the program
// folder (never from the working or a document folder); its
// DllGetClassObject hands out a class factory for the maths or the chemistry
// class, whose object is driven through IDispatch::Invoke: DISPID 4 starts
// it with an init text, DISPID 3 reads a mathematical formula (eight
// arguments), DISPID 2 a chemical one (six). The engine draws the formula
// into the picture it is given; the picture travels as an interface (a
// pointer in a 32-bit integer would be cut on this platform).
#pragma once

#include "platform/com/KpDispatch.h"
#include "platform/com/KpGuid.h"
#include "platform/com/KpUnknown.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// The picture an engine draws into.
struct IFormwellPicture : IUnknown {
    virtual QImage* Image() = 0;
};
KP_DECLARE_IID(IFormwellPicture, "5C8E174E-05CC-41F6-ACEB-91916D316CE7")

namespace kp::formwell {

inline constexpr CLSID kMathClsid = kp::guid("B3A6DFF8-57DD-4600-94F9-4D6880500D91");
inline constexpr IID kMathIid = kp::guid("365F0E8A-14EF-4F3B-8A30-A6D598027672");
inline constexpr CLSID kChemClsid = kp::guid("33C8EDCD-63BD-43E8-A665-6411AAF4FF87");
inline constexpr IID kChemIid = kp::guid("FE22DDBB-C7F8-4D00-8ED6-A61EF4396934");
inline constexpr DISPID kDispInit = 4;
inline constexpr DISPID kDispMath = 3;
inline constexpr DISPID kDispChem = 2;
inline constexpr int32_t kKeyColour = 0xFF00FF;
inline constexpr int32_t kMode = 4;

using GetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);

// The engine library's path: the program folder and "Formwell.so".
QString LibraryPath();
// The library's DllGetClassObject, the library loaded on first use (once per
// process); null, with a log line, when it is missing or lacks the export.
// Tests may name another library first (an empty path puts back the default).
GetClassObjectFn LibraryEntry();
void SetLibraryPathForTests(const QString& fullPath);

// A new engine object of the maths or chemistry class, or null.
kp::ComPtr<IDispatch> CreateEngine(bool chemistry);
// DISPID 4 with the init text by reference; false when the call fails.
bool Init(IDispatch* engine, const QString& text);
// DISPID 3 (maths: the point array by reference, an out text, true, the
// picture, 0.0, 0.0, 0xFF00FF, 4) or 2 (chemistry: the point array, the
// picture, 0.0, 0.0, 0xFF00FF, 4). False when the call fails.
bool Recognize(IDispatch* engine, bool chemistry, const std::vector<int32_t>& points, QImage* picture);

// The picture object handed to the engine (one reference for the caller).
kp::ComPtr<IFormwellPicture> MakePicture(QImage* image);

} // namespace kp::formwell
