// The value-object factory, and the built Numerion.so loaded by its full path
// as the plug-in manager loads it.
#include "art/ArtInnerObj.h"
#include "art/KpValueObjects.h"
#include "platform/win/KpRegistry.h"
#include "pluginmanager/KpPluginMgr.h"
#include "pluginmanager/KpPlugins.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpStorage.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/framework/KpValueManager.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

namespace {

using PlainFn = HRESULT (*)();
using InstallFn = HRESULT (*)(int32_t, const char16_t*);
using GetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using GetClassObject2Fn = HRESULT (*)(const char16_t*, void**);

// Each pass checks the reported type, the owner link and the reference count, then gives the value
// back before the next type is made. A value created with an owner is held by that owner, so the
// test never drops the container's last reference itself.
TEST(ValueManager, MakesTheFiveValueTypesBoundToTheirOwner) {
    CArtInnerObj owner;
    // The two numbers differ in one row: 204 is asked for and 201 is reported, so the type id
    // alone cannot tell an RGB colour from a plain colour.
    struct Case {
        int32_t type;
        int32_t reported;
    };
    // The RGB colour is a colour value and reports the colour's type id.
    const Case cases[] = {{200, 200}, {201, 201}, {202, 202}, {203, 203}, {204, 201}};
    for (const Case& c : cases) {
        // The factory signals failure with a null pointer, so the assert must come before the
        // calls through it.
        IInnerObject* value = ValueManager().CreateValue(&owner, c.type);
        ASSERT_NE(value, nullptr) << c.type;
        EXPECT_EQ(value->getType(), c.reported);
        EXPECT_EQ(value->boundArtObject(), &owner);
        IUnknown* container = kp::numerion::ValueContainer(value);
        ASSERT_NE(container, nullptr);
        // The owner holds the one reference: one more and back gives 1.
        container->AddRef();
        EXPECT_EQ(container->Release(), 1u);
        // Goes back through the manager, not through Release on the container, because the
        // reference counted above belongs to the owner.
        ValueManager().ReleaseValue(value);
    }
    // Since 201 and 204 report the same id, the class is checked by a cast. A null owner is
    // accepted here, and a failed creation would also fail the cast.
    EXPECT_TRUE(dynamic_cast<CKpRGBColor*>(ValueManager().CreateValue(nullptr, 204)));
    for (int32_t type : {199, 205, 0, -1})
        EXPECT_EQ(ValueManager().CreateValue(&owner, type), nullptr) << type;
    // Null must be ignored; the check is simply that the call returns.
    ValueManager().ReleaseValue(nullptr);
    // This object lives on the stack, so a manager that tried to delete it would corrupt memory
    // instead of ignoring it.
    IPoint plain; // not one of the factory's objects: ignored
    ValueManager().ReleaseValue(&plain);
    EXPECT_FALSE(ValueManager().IsLocked());
}

// Here the caller, not an owner object, holds the reference. That is why the last Release must
// report 0, where the owned values in the test before stay at 1.
TEST(ValueManager, HandsOutInterfacesWithTheOnlyReference) {
    struct Case {
        int32_t type;
        IID iid;
    };
    // The ids of 200 to 203 differ in a single digit of the third group (45BC, 42BC, 44BC, 41BC),
    // so swapped rows are easy to overlook. 204 has an unrelated id of its own although it reports
    // type 201.
    const Case cases[] = {{200, kp::guid("1DA14AD6-DB3B-45BC-93A3-A6CD4A575E8D")},
                          {201, kp::guid("1DA14AD6-DB3B-42BC-93A3-A6CD4A575E8D")},
                          {202, kp::guid("1DA14AD6-DB3B-44BC-93A3-A6CD4A575E8D")},
                          {203, kp::guid("1DA14AD6-DB3B-41BC-93A3-A6CD4A575E8D")},
                          {204, kp::guid("65996636-4EF3-4AA4-9020-7C17D4D91364")}};
    for (const Case& c : cases) {
        IUnknown* out = nullptr;
        ASSERT_EQ(ValueManager().CreateValueInterface(reinterpret_cast<void**>(&out), c.type), S_OK);
        ASSERT_NE(out, nullptr);
        void* again = nullptr;
        EXPECT_EQ(out->QueryInterface(c.iid, &again), S_OK);
        // QueryInterface added a reference. It has to be given back first, or the Release below
        // would return 1 and not 0.
        static_cast<IUnknown*>(again)->Release();
        EXPECT_EQ(out->Release(), 0u) << c.type;
    }
    // Starts as null and must still be null after both refusals, so a failed creation never hands
    // out a pointer.
    void* out = nullptr;
    EXPECT_EQ(ValueManager().CreateValueInterface(&out, 199), E_FAIL);
    EXPECT_EQ(ValueManager().CreateValueInterface(&out, 205), E_FAIL);
    EXPECT_EQ(out, nullptr);
    // 200 is a valid type, so the missing out pointer is the sole reason for this refusal, and it
    // has its own error code.
    EXPECT_EQ(ValueManager().CreateValueInterface(nullptr, 200), E_POINTER);
}

// Loads the module for each test and closes it afterwards. Objects made by the module run code
// inside it, so their pointers must be gone before TearDown; locals of a test body are, because
// the body ends first.
class NumerionModule : public ::testing::Test {
protected:
    // RTLD_NOW resolves the symbols at load time, so an unresolved one fails here with dlerror's
    // text and not in the middle of a test. RTLD_LOCAL keeps the module's symbols out of the
    // global scope, which leaves dlsym on this handle as the way to reach them.
    void SetUp() override {
        handle = dlopen(KP_NUMERION_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    // Runs even when the assert in SetUp failed, and the handle is null then.
    void TearDown() override {
        if (handle) dlclose(handle);
    }
    // Gives null for a name that is not exported. The cast cannot check the signature, so F has to
    // match the exported function exactly, and callers assert the pointer before they use it.
    template <class F>
    F entry(const char* name) {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle = nullptr;
};

TEST_F(NumerionModule, StandardEntries) {
    EXPECT_TRUE(QString::fromUtf8(KP_NUMERION_PATH).endsWith(QStringLiteral("/Plugin/Numerion.so")));
    auto getClassObject = entry<GetClassObjectFn>("DllGetClassObject");
    auto canUnload = entry<PlainFn>("DllCanUnloadNow");
    ASSERT_TRUE(getClassObject && canUnload);
    // Nothing has been created yet, so the module must be ready to unload. The same question is
    // asked again at the end, after objects have come and gone.
    EXPECT_EQ(canUnload(), S_OK);
    void* out = reinterpret_cast<void*>(1);
    // The interface asked for is a valid one, so the refusal can come from the unknown class id
    // alone.
    EXPECT_EQ(getClassObject(kp::guid("00000000-1111-2222-3333-444444444444"), kp::iidOf<IClassFactory>(), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_NE(dlsym(handle, "GetPlugin"), nullptr);
    // The plug-in object is created again by its class id.
    {
        // Both pointers live in this inner block so that they are released before DllCanUnloadNow
        // is asked again. By COM's rules a module with live objects must not answer S_OK.
        kp::ComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(kp::guid("46997F36-7DD5-47AB-B4EA-6F331072CEAD"), kp::iidOf<IClassFactory>(),
                                 factory.putVoid()),
                  S_OK);
        kp::ComPtr<IKpPlugin> plugin;
        ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpPlugin>(), plugin.putVoid()), S_OK);
        QString guid;
        // The plug-in must report the same id it was created by, written with braces.
        EXPECT_EQ(plugin->get_GUID(&guid), S_OK);
        EXPECT_EQ(guid, QStringLiteral("{46997F36-7DD5-47AB-B4EA-6F331072CEAD}"));
    }
    // Shows that the factory and the plug-in gave back whatever count they held on the module.
    EXPECT_EQ(canUnload(), S_OK);
}

// The stored form of an item, and its type name.
QString storedForm(IKpPrimitiveItem* item) {
    QString text;
    // An item that offers no IKpStorage leaves the text empty.
    if (kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item)) storage->ToString(saveBaseInformation, &text);
    return text;
}
// A null item gives an empty name, so a comparison with the expected type fails without a crash.
QString typeOf(IKpPrimitiveItem* item) {
    QString type;
    if (item) item->get_Type(&type);
    return type;
}

// Every class the registration names with the module as its server is
// served by DllGetClassObject, and every maths type name by creation by
// name: the items are those the item builder makes (the same type, the same
// stored form as an item made by the class table's creation).
TEST_F(NumerionModule, ServesEveryClassItRegistersByIdAndByTypeName) {
    kptest::TempRoot root;
    auto reg = entry<PlainFn>("DllRegisterServer");
    auto getClassObject = entry<GetClassObjectFn>("DllGetClassObject");
    auto byName = entry<GetClassObject2Fn>("DllGetClassObject2");
    ASSERT_TRUE(reg && getClassObject && byName);
    ASSERT_EQ(reg(), S_OK);
    // Read after DllRegisterServer has run, because the keys checked in the loop are the ones it
    // writes.
    const kp::win::RegistryHive hive = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    int registered = 0;
    for (const kp::numerion::MathClassRow& row : kp::numerion::MathClassTable()) {
        const QString type = QString::fromUtf16(row.typeName);
        SCOPED_TRACE(type.toStdString());
        // Rows marked None have no registry entry to compare and skip the class-id route, but they
        // must still be created by type name further down.
        if (row.registration != kp::numerion::MathRegistration::None) {
            const QString key = QStringLiteral("CLSID\\") + kp::formatGuid(row.clsid) + QStringLiteral("\\InprocServer32");
            // Asserted first because the next line looks into the value, which is absent when the
            // key was not written.
            ASSERT_TRUE(hive.string(key, QString()));
            EXPECT_TRUE(hive.string(key, QString())->endsWith(QStringLiteral("Numerion.so")));
            ++registered;
            kp::ComPtr<IClassFactory> factory;
            ASSERT_EQ(getClassObject(row.clsid, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
            kp::ComPtr<IKpPrimitiveItem> item;
            ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpPrimitiveItem>(), item.putVoid()), S_OK);
            EXPECT_EQ(typeOf(item.get()), type);
            kp::ComPtr<IUnknown> dual;
            // row.iid is the interface the table lists for this class, so this ties the table's
            // two ids together: the object made by the one must answer to the other.
            EXPECT_EQ(factory->CreateInstance(nullptr, row.iid, dual.putVoid()), S_OK) << "its dual interface";
            // A real object serves as the outer one, and IUnknown is the interface COM requires
            // for aggregation. The call is therefore well formed, and the refusal is about
            // aggregation itself.
            kp::ComPtr<IUnknown> outer;
            ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IUnknown>(), outer.putVoid()), S_OK);
            void* aggregated = nullptr;
            EXPECT_EQ(factory->CreateInstance(outer.get(), kp::iidOf<IUnknown>(), &aggregated), CLASS_E_NOAGGREGATION);
        }
        // The name is the module prefix and the type without a version, such as
        // Numerion.KpMath2DCircle.
        const QString name = QStringLiteral("Numerion.") + type;
        kp::ComPtr<IUnknown> made;
        // The local string must outlive the call, because utf16() points into its buffer. The cast
        // is needed as Qt returns the units as unsigned short.
        ASSERT_EQ(byName(reinterpret_cast<const char16_t*>(name.utf16()), made.putVoid()), S_OK);
        kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(made.get());
        ASSERT_TRUE(item);
        EXPECT_EQ(typeOf(item.get()), type);
        // Where the item builder knows the type as well, both routes must give the same stored
        // text, which shows differences in defaults that the type name would hide.
        if (kp::numerion::IsMathClassRegistered(type)) {
            kp::ComPtr<IKpPrimitiveItem> built;
            ASSERT_EQ(kp::numerion::CreateMathItem(type, kp::iidOf<IKpPrimitiveItem>(), built.putVoid()), S_OK);
            EXPECT_EQ(storedForm(item.get()), storedForm(built.get()));
        }
    }
    // Keeps the loop from passing on a table that lost its registrations. The number has to change
    // together with the rows that register.
    EXPECT_EQ(registered, 35) << "the control and the plain coclasses";
    // Names the module does not serve.
    for (const char16_t* other : {u"Numerion.KpNoSuchFigure", u"Numerion.KpMathematicsManager", u"Inkrill.KpMath2DCircle",
                                  u"Numerion.KpMath2DCircle.1"}) {
        void* out = reinterpret_cast<void*>(1);
        // The names fail for different reasons: an unknown type, a foreign prefix before a real
        // type, and a real type with a version suffix.
        EXPECT_EQ(byName(other, &out), E_FAIL) << QString::fromUtf16(other).toStdString();
    }
    // The kinds that share their class's id: the id makes the class itself.
    kp::ComPtr<IClassFactory> polygons;
    ASSERT_EQ(getClassObject(kp::guid("B0BDCC0A-E2CB-4839-8838-5DDB2E846C08"), kp::iidOf<IClassFactory>(),
                             polygons.putVoid()),
              S_OK);
    kp::ComPtr<IKpPrimitiveItem> polygon;
    ASSERT_EQ(polygons->CreateInstance(nullptr, kp::iidOf<IKpPrimitiveItem>(), polygon.putVoid()), S_OK);
    // A lookup by this id alone could end at any kind that shares it, so the reported type is what
    // shows that the general polygon was chosen.
    EXPECT_EQ(typeOf(polygon.get()), QStringLiteral("KpMath2DPolygon"));
}

// The result code is not looked at; a call that writes nothing leaves an empty box at the origin.
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// Every discipline kind (plane figures, solids, plots) from an older
// multi-subject lesson, where the art part's centre carried the item's
// place: it opens at that place, and saved and opened again it stays there
// with the same stored text.
TEST_F(NumerionModule, MultiSubjectItemsOpenWhereTheirCentrePlacedThem) {
    auto byName = entry<GetClassObject2Fn>("DllGetClassObject2");
    ASSERT_TRUE(byName);
    // The result code is dropped here, so a kind that cannot be made shows up as a null pointer in
    // the assert inside the loop.
    auto make = [&](const QString& type) {
        const QString name = QStringLiteral("Numerion.") + type;
        kp::ComPtr<IUnknown> made;
        byName(reinterpret_cast<const char16_t*>(name.utf16()), made.putVoid());
        return kp::query<IKpPrimitiveItem>(made.get());
    };
    // Expects an item with storage, since the queried pointer is used without a check.
    auto readInto = [](IKpPrimitiveItem* item, const QString& xml, int32_t option) {
        return kp::query<IKpStorage>(item)->FromString(xml, LoadFileOption(option));
    };
    // The two flags travel together: the first marks the text as coming from an older lesson, the
    // second has the base data read. The reference item is read with the second flag alone.
    const int32_t older = loadMultiSubjectVersion | loadBaseInformation;
    int kinds = 0;
    for (const kp::numerion::MathClassRow& row : kp::numerion::MathClassTable()) {
        // Rows of other families are neither tested nor counted.
        if (kp::numerion::FamilyOf(row) != kp::numerion::MathFamily::Discipline) continue;
        const QString type = QString::fromUtf16(row.typeName);
        SCOPED_TRACE(type.toStdString());
        // One item supplies the text, one is read without a centre as the reference, and one is
        // read with the centre and should end up shifted.
        kp::ComPtr<IKpPrimitiveItem> fresh = make(type), plain = make(type), placed = make(type);
        ASSERT_TRUE(fresh && plain && placed);
        ++kinds;
        // The kind's stored form as an older lesson holds it: no item origin,
        // the place in the art part's centre, no flips.
        QString current = storedForm(fresh.get());
        // Both patterns begin with the space before the attribute, so cutting one out leaves the
        // rest of the tag well formed.
        current.remove(QRegularExpression(QStringLiteral(" Discipline_[xy]Create=\"[^\"]*\"")));
        // All attributes with this prefix have to go, or the centre and flips inserted below would
        // appear twice in one tag, which XML forbids.
        current.remove(QRegularExpression(QStringLiteral(" ArtInner_[A-Za-z_]*=\"[^\"]*\"")));
        QString centred = current;
        // The first space follows the tag name. The inserted text starts with a space of its own
        // and the old one stays behind it, so the attributes remain separated.
        centred.insert(centred.indexOf(QLatin1Char(' ')),
                       QStringLiteral(" ArtInner_CenterPointX=\"120\" ArtInner_CenterPointY=\"80\" "
                                      "ArtInner_HorzFlip=\"0\" ArtInner_VertFlip=\"0\""));
        readInto(plain.get(), current, loadBaseInformation);
        readInto(placed.get(), centred, older);
        const QRectF at = boxOf(plain.get()), moved = boxOf(placed.get());
        // The two boxes are subtracted, so the kind's own size and offset cancel and just the
        // shift by the stored centre (120, 80) remains. The tolerance lets rounding move an edge
        // by one pixel.
        EXPECT_NEAR(moved.x() - at.x(), 120, 1.01);
        EXPECT_NEAR(moved.y() - at.y(), 80, 1.01);
        EXPECT_NEAR(moved.width(), at.width(), 1.01);
        const QString saved = storedForm(placed.get());
        kp::ComPtr<IKpPrimitiveItem> reopened = make(type);
        // Read without the older-lesson flag, so the saved text must carry the place by itself. A
        // centre applied a second time would show as another shift of 120 and 80.
        readInto(reopened.get(), saved, loadBaseInformation);
        EXPECT_EQ(storedForm(reopened.get()), saved);
        EXPECT_EQ(boxOf(reopened.get()), moved);
    }
    // Guards against a family filter that matches nothing, which would let the loop pass without
    // testing.
    EXPECT_GT(kinds, 30);
}

// DllInstall registers with 1 and removes with 0, and the word decides where. After each step both
// places are read, so an entry written to the wrong one is noticed.
TEST_F(NumerionModule, InstallPerUserOnlyForTheWordUser) {
    kptest::TempRoot root;
    auto install = entry<InstallFn>("DllInstall");
    auto reg = entry<PlainFn>("DllRegisterServer");
    auto unreg = entry<PlainFn>("DllUnregisterServer");
    ASSERT_TRUE(install && reg && unreg);
    const QString appId = QStringLiteral("AppID\\{65D8B8C7-A52F-4CE2-AE8B-34CAF3475817}");
    const QString perUser = QStringLiteral("Software\\Classes\\") + appId;
    using kp::win::Hive;
    // Both helpers read the registry anew on each call and so see the latest step. They give an
    // empty result when the key is absent.
    auto machine = [&] { return kp::win::readRegistry(Hive::ClassesRoot).string(appId, QString()); };
    auto user = [&] { return kp::win::readRegistry(Hive::CurrentUser).string(perUser, QString()); };

    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(machine(), QStringLiteral("Numerion"));
    EXPECT_EQ(unreg(), S_OK);
    EXPECT_FALSE(machine());

    // The two spellings show that upper and lower case do not matter.
    for (const char16_t* word : {u"User", u"uSER"}) {
        EXPECT_EQ(install(1, word), S_OK);
        EXPECT_EQ(user(), QStringLiteral("Numerion"));
        EXPECT_FALSE(machine());
        EXPECT_EQ(install(0, word), S_OK);
        EXPECT_FALSE(user());
    }
    // Any word that is not exactly "user" means machine-wide registration and still succeeds.
    // "users" shows that a matching beginning is not enough.
    for (const char16_t* word : {u"users", u"", u"machine"}) {
        EXPECT_EQ(install(1, word), S_OK);
        EXPECT_EQ(machine(), QStringLiteral("Numerion"));
        EXPECT_FALSE(user());
        EXPECT_EQ(install(0, word), S_OK);
        EXPECT_FALSE(machine());
    }
}

// Every coclass with settled names registers in its form: the control keys
// for the figures, solids, plots, formula item and arc tool, the plain keys
// for the whiteboard shapes; per user under Software\Classes.
TEST_F(NumerionModule, RegistersTheCoclassesInTheirTwoForms) {
    kptest::TempRoot root;
    auto reg = entry<PlainFn>("DllRegisterServer");
    auto unreg = entry<PlainFn>("DllUnregisterServer");
    auto install = entry<InstallFn>("DllInstall");
    ASSERT_TRUE(reg && unreg && install);
    using kp::win::Hive;
    const QString circle = QStringLiteral("CLSID\\{B0BDCC0A-E2CB-4839-8838-5DDB2E846C02}");
    const QString shape = QStringLiteral("CLSID\\{BD3989EE-4C79-40CF-A17E-3552F6ED03A4}");
    // The same expectations serve both places: the prefix is empty for the machine-wide classes
    // and ends in a backslash for the per-user ones, since key names are appended to it directly.
    // The circle stands for the control form, the whiteboard circle for the plain form.
    auto check = [&](Hive hive, const QString& prefix) {
        const kp::win::RegistryHive h = kp::win::readRegistry(hive);
        EXPECT_EQ(h.string(prefix + QStringLiteral("Numerion.KpMath2DCircle.1"), QString()),
                  QStringLiteral("KpMath2DCircle Class"));
        EXPECT_EQ(h.string(prefix + QStringLiteral("Numerion.KpMath2DCircle.1\\CLSID"), QString()),
                  QStringLiteral("{B0BDCC0A-E2CB-4839-8838-5DDB2E846C02}"));
        EXPECT_TRUE(h.keyExists(prefix + QStringLiteral("Numerion.KpMath2DCircle.1\\Insertable")));
        // The name without a version leads to the versioned one through CurVer, so both names end
        // at the same class.
        EXPECT_EQ(h.string(prefix + QStringLiteral("Numerion.KpMath2DCircle\\CurVer"), QString()),
                  QStringLiteral("Numerion.KpMath2DCircle.1"));
        EXPECT_TRUE(h.keyExists(prefix + circle + QStringLiteral("\\Control")));
        EXPECT_EQ(h.string(prefix + circle + QStringLiteral("\\MiscStatus\\1"), QString()), QStringLiteral("131473"));
        // The value is a file path followed by a resource number. The path depends on where the
        // module lies, so the end alone is compared.
        EXPECT_TRUE(h.string(prefix + circle + QStringLiteral("\\ToolboxBitmap32"), QString())->endsWith(", 104"));
        EXPECT_EQ(h.string(prefix + circle, QStringLiteral("AppID")),
                  QStringLiteral("{65D8B8C7-A52F-4CE2-AE8B-34CAF3475817}"));
        EXPECT_EQ(h.string(prefix + QStringLiteral("Numerion.KpMath2DIWBCircle.1"), QString()),
                  QStringLiteral("KpMath2DIWBCircle Class"));
        EXPECT_FALSE(h.keyExists(prefix + QStringLiteral("Numerion.KpMath2DIWBCircle.1\\Insertable")));
        // The plain form is recognised by what it lacks as much as by this key: no Insertable, no
        // Control and no AppID.
        EXPECT_TRUE(h.keyExists(prefix + shape + QStringLiteral("\\Programmable")));
        EXPECT_FALSE(h.keyExists(prefix + shape + QStringLiteral("\\Control")));
        EXPECT_FALSE(h.value(prefix + shape, QStringLiteral("AppID")));
        // Subclasses and the coclasses without settled names are not registered.
        EXPECT_FALSE(h.keyExists(prefix + QStringLiteral("Numerion.KpMath2DNormalHexagon.1")));
        EXPECT_FALSE(h.keyExists(prefix + QStringLiteral("Numerion.KpMath2DRhombus.1")));
    };
    ASSERT_EQ(reg(), S_OK);
    check(Hive::ClassesRoot, QString());
    ASSERT_EQ(unreg(), S_OK);
    // Registration writes one tree by name and one by class id, so removal is checked in both.
    EXPECT_FALSE(kp::win::readRegistry(Hive::ClassesRoot).keyExists(QStringLiteral("Numerion.KpMath2DCircle.1")));
    EXPECT_FALSE(kp::win::readRegistry(Hive::ClassesRoot).keyExists(circle));

    ASSERT_EQ(install(1, u"user"), S_OK);
    check(Hive::CurrentUser, QStringLiteral("Software\\Classes\\"));
    EXPECT_EQ(install(0, u"user"), S_OK);
    EXPECT_FALSE(kp::win::readRegistry(Hive::CurrentUser)
                     .keyExists(QStringLiteral("Software\\Classes\\Numerion.KpMath2DCircle.1")));
}

} // namespace

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a capture.
QStringList g_messages;
// Keeps warnings and worse, and drops debug and info texts. It does not pass anything on to the
// earlier handler, so nothing is printed while it is installed.
void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) g_messages << text;
}

// The plug-in manager's scan of the folder the plug-in is built into loads
// and connects it once, without a warning.
TEST(NumerionPluginScan, TheManagerConnectsThePluginQuietly) {
    const QString folder = QFileInfo(QStringLiteral(KP_NUMERION_PATH)).absolutePath();
    auto manager = CKpPluginMgr::create();
    ASSERT_TRUE(manager);
    // The list outlives a single test, so leftovers are removed before recording starts.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    // An expectation and not an assert: an assert would leave the function here and the recording
    // handler would stay installed for later tests.
    EXPECT_EQ(manager->Init(6, nullptr, pluginMsgRegisterAll, folder), S_OK);
    qInstallMessageHandler(previous);
    // The scan may warn about other things; messages that name this module are the ones that
    // count.
    for (const QString& m : g_messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Numerion"))) << m.toStdString();
    kp::ComPtr<IKpPlugins> plugins;
    ASSERT_EQ(manager->get_Plugins(plugins.put()), S_OK);
    // The file name of an entry is read through the concrete list class, hence the cast from the
    // interface pointer.
    auto* list = static_cast<CKpPlugins*>(plugins.get());
    LONG count = 0;
    plugins->get_Count(&count);
    int listed = 0;
    for (int i = 0; i < count; ++i)
        if (list->fileNameAt(i).endsWith(QStringLiteral("Numerion.so"))) ++listed;
    // One exactly: 0 would mean the scan missed the module, 2 that it connected it twice.
    EXPECT_EQ(listed, 1);
    manager->Uninit(KpVariant(int32_t(0)));
}

} // namespace
