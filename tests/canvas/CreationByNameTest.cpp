// Creation by name against the built Slatewell.so, loaded the way every caller
// of the suite loads a server: from the program folder by full path.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IATLCanvasWindow.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"

#include <gtest/gtest.h>

namespace {

// The class id is used only for the direct class-object call; creation by name never sees it.
const CLSID kCanvasClsid = kp::guid("0B58B73A-718E-4942-A8D6-627FA63827C7");

// A failed load only records a failure here, and the null handle still goes back to the caller, so
// each test asserts the entry point it gets before calling it.
HMODULE slatewell() {
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + "/Slatewell.dll");
    EXPECT_NE(m, nullptr) << "Slatewell.so must lie beside the test program";
    return m;
}

// Nothing checks Fn against the real export. The alias a test passes in must match its signature
// exactly, or the call itself is undefined.
template <class Fn>
Fn entry(const char* name) {
    return reinterpret_cast<Fn>(kp::win::getProcAddress(slatewell(), name));
}

// A marker that is neither null nor a real object, so a test can tell "left alone" from "set to
// null". It is compared and never dereferenced.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);

} // namespace

TEST(CreationByName, NamesTheCanvasServerAcceptsAndRefuses) {
    // The rows fit one rule: empty parts between full stops are dropped, and exactly two parts
    // must remain, both matching with case. "..Slatewell...ATLCanvasWindow.." leaves two and
    // passes; "Slatewell.ATLCanvasWindow.1" leaves three and fails.
    const struct { const char* name; bool accepted; } cases[] = {
        {"Slatewell.ATLCanvasWindow", true},
        {".Slatewell.ATLCanvasWindow", true},   // leading full stop
        {"Slatewell.ATLCanvasWindow.", true},   // trailing full stop
        {"Slatewell..ATLCanvasWindow", true},   // doubled full stop
        {"..Slatewell...ATLCanvasWindow..", true},
        {"Slatewell.atlcanvaswindow", false},   // class part in lower case
        {"Slatewell.ATLCanvasWindow.1", false}, // three parts
        {"Slatewell.ATLCanvasWindow.Extra", false},
        {"ATLCanvasWindow", false},             // class part alone
        {"slatewell.ATLCanvasWindow", false},   // module part compared with case
        {"Bedrove.ATLCanvasWindow", false},
        {"Slatewell.KpPresentation", false},    // a class not served by name
        {"Slatewell", false},
        {"", false},
        {".", false},
        {"....", false},
        {"Slatewell. ATLCanvasWindow", false},
    };
    for (const auto& c : cases) {
        // Reset for each row, so a pointer from an earlier row cannot satisfy the checks.
        void* out = kUntouched;
        const HRESULT hr = KpHelperSystem::CreateObjectFromModule("Slatewell.dll", QString::fromUtf8(c.name), &out);
        if (c.accepted) {
            ASSERT_EQ(hr, S_OK) << c.name;
            ASSERT_NE(out, nullptr) << c.name;
            ASSERT_NE(out, kUntouched) << c.name;
            // A void pointer carries no type, so this cast is valid only if the server handed out
            // exactly its IATLCanvasWindow pointer.
            auto* canvas = static_cast<IATLCanvasWindow*>(out);
            kp::ComPtr<IUnknown> unknown = kp::query<IUnknown>(canvas);
            EXPECT_TRUE(unknown) << c.name;
            kp::ComPtr<IATLCanvasWindow> again = kp::query<IATLCanvasWindow>(unknown.get());
            // Going through IUnknown and back must give the same pointer.
            EXPECT_EQ(again.get(), canvas) << c.name;
            void* none = kUntouched;
            EXPECT_EQ(canvas->QueryInterface(kp::iidOf<IClassFactory>(), &none), E_NOINTERFACE);
            // Gives back the reference that creation handed over. The raw pointer does not do so
            // by itself, and the later lock count test needs a module with no objects left.
            canvas->Release();
        } else {
            EXPECT_EQ(hr, E_FAIL) << c.name;
            EXPECT_EQ(out, kUntouched) << c.name;
        }
    }
}

TEST(CreationByName, TheCallerAnswersOneForAMissingLibraryOrExport) {
    const struct { const char* library; } cases[] = {
        {"NoSuchServer.dll"}, // absent from the program folder
        {"KpTestProbe.dll"},  // a library without DllGetClassObject2
        {"Plugin"},           // a folder, not a library
        {""},
    };
    for (const auto& c : cases) {
        void* out = kUntouched;
        // S_FALSE is a success code, so SUCCEEDED() would take it for a created object. Callers
        // have to compare with S_OK.
        EXPECT_EQ(KpHelperSystem::CreateObjectFromModule(QString::fromUtf8(c.library), "Slatewell.ATLCanvasWindow", &out),
                  S_FALSE) << c.library;
        EXPECT_EQ(out, kUntouched) << c.library;
    }
}

TEST(CreationByName, ExportsTakeBadArgumentsWithoutCrashing) {
    using Create2 = HRESULT (*)(const char16_t*, void**);
    auto create2 = entry<Create2>("DllGetClassObject2");
    ASSERT_NE(create2, nullptr);
    void* out = kUntouched;
    EXPECT_EQ(create2(nullptr, &out), E_FAIL);
    EXPECT_EQ(out, kUntouched);
    // With no place for the result, only failure is required, not a particular code.
    EXPECT_TRUE(FAILED(create2(u"Slatewell.ATLCanvasWindow", nullptr)));
}

TEST(CreationByName, ClassObjectsAndTheModuleLockCount) {
    using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
    using CanUnloadNow = HRESULT (*)();
    auto getClassObject = entry<GetClassObject>("DllGetClassObject");
    auto canUnloadNow = entry<CanUnloadNow>("DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    // The count must start at zero; an object leaked earlier in the same process would fail here.
    ASSERT_EQ(canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kCanvasClsid, kp::iidOf<IClassFactory>(), reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IATLCanvasWindow* canvas = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IATLCanvasWindow>(), reinterpret_cast<void**>(&canvas)), S_OK);
    // The factory goes first, so the next S_FALSE is owed to the canvas alone.
    factory->Release();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    canvas->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);

    void* out = kUntouched;
    const CLSID other = kp::guid("B5D23A9E-B0F8-4983-BD48-825DF697E5C0"); // creating painter: not in the map
    EXPECT_EQ(getClassObject(other, kp::iidOf<IClassFactory>(), &out), CLASS_E_CLASSNOTAVAILABLE);
    // Unlike creation by name, which leaves the pointer as it was, a refused class object sets it
    // to null.
    EXPECT_EQ(out, nullptr);

    void* made = kUntouched;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Slatewell.dll", "Slatewell.ATLCanvasWindow", &made), S_OK);
    // An object made through the helper counts in the same module as one made by the factory.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    static_cast<IUnknown*>(made)->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
}
