// The selection towards the property pane: its type information describes
// the properties its items have in common, categories and browsing come
// from the first item, and the items' change notifications reach the pane.
#include "InputTestKit.h"

#include "interfaces/IKpItemProperties.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpTypeInfo.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Keeps requests and changes in two separate lists, so a test can compare each against exact ids
// but not the order between them. Both handlers answer S_OK, so this sink refuses no edit.
class CRecordingSink : public kp::ComObject<CRecordingSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override {
        changed << id;
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        asked << id;
        return S_OK;
    }
    QList<DISPID> changed, asked;
};

// The member ids and types of the selection's type information.
QList<std::pair<MEMBERID, VARTYPE>> described(CKpSelection& selection, QStringList* names = nullptr) {
    QList<std::pair<MEMBERID, VARTYPE>> out;
    kp::ComPtr<ITypeInfo> info;
    // A failed call and a null info both give an empty list, which callers cannot tell from type
    // information that holds no functions.
    if (FAILED(selection.GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put())) || !info) return out;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // attr and each desc are lent by the type information and go back through the matching Release
    // call. attr gives the loop its bound, so it is released only after the loop.
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* desc = nullptr;
        info->GetFuncDesc(i, &desc);
        // One getter per property is expected; a setter entry would fail here and also add a
        // second row with the same id.
        EXPECT_EQ(desc->invkind, INVOKE_PROPERTYGET);
        out.append({desc->memid, desc->elemdescFunc.tdesc.vt});
        if (names) {
            QString name;
            info->GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr);
            *names << name;
        }
        info->ReleaseFuncDesc(desc);
    }
    info->ReleaseTypeAttr(attr);
    return out;
}

} // namespace

TEST(SelectionProperties, TheTypeInformationListsTheShownPropertiesOfTheItems) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    EXPECT_TRUE(described(s).isEmpty()) << "nothing selected";
    auto first = f.addProbe(10, 10), second = f.addProbe(60, 10);
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, first.get(), 1), S_OK);
    QStringList names;
    const QList<std::pair<MEMBERID, VARTYPE>> one = described(s, &names);
    // Position, angle and scales are hidden by the items: never in the table.
    const QList<std::pair<MEMBERID, VARTYPE>> wanted = {{6000, VT_BOOL}, {6001, VT_BOOL}, {6002, VT_BOOL}};
    EXPECT_EQ(one, wanted);
    EXPECT_EQ(names, (QStringList{u"Visible"_qs, u"LockIn"_qs, u"InfiniteClone"_qs}));
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, second.get(), 1), S_OK);
    EXPECT_EQ(described(s), wanted) << "both items have the same properties";
    // Removes the item added first. The second one alone must still give the full table, so the
    // description cannot depend on the item that opened the selection.
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_FALSE, first.get(), 1), S_OK);
    EXPECT_EQ(described(s), wanted);
    kp::ComPtr<ITypeInfo> info;
    ASSERT_EQ(s.GetTypeInfo(0, 0, info.put()), S_OK);
    QString name;
    // 4000 is not in the table above, so looking it up must fail instead of giving a name.
    EXPECT_EQ(info->GetDocumentation(4000, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
    s.ClearItems();
    EXPECT_TRUE(described(s).isEmpty());
}

TEST(SelectionProperties, CategoriesAndBrowsingComeFromTheFirstItem) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    kp::ComPtr<ICategorizeProperties> categories = kp::query<ICategorizeProperties>(static_cast<IKpSelection*>(&s));
    kp::ComPtr<IPerPropertyBrowsing2> browsing = kp::query<IPerPropertyBrowsing2>(static_cast<IKpSelection*>(&s));
    ASSERT_TRUE(categories && browsing);
    // Starts at 0 so that the -6 expected below can only come from the successful call.
    PROPCAT category = 0;
    EXPECT_EQ(categories->MapPropertyToCategory(6000, &category), E_FAIL) << "nothing selected";
    kp::ComPtr<IUnknown> made;
    EXPECT_EQ(browsing->CreatePropertyValue(6000, made.put()), E_FAIL);
    auto item = f.addProbe(10, 10);
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    ASSERT_EQ(categories->MapPropertyToCategory(6000, &category), S_OK);
    EXPECT_EQ(category, -6);
    EXPECT_EQ(browsing->SetLocaleID(0x0409), S_OK);
    double minimum = 0, maximum = 0;
    float step = 0;
    EXPECT_EQ(browsing->GetPropertyRange(6000, &minimum, &maximum, &step), E_FAIL) << "the item's own answer";
}

TEST(SelectionProperties, TheItemsChangeNotificationsReachThePane) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto item = f.addProbe(10, 10);
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    kp::ComPtr<CRecordingSink> sink = CRecordingSink::create();
    DWORD cookie = 0;
    ASSERT_EQ(s.m_propertyNotify.Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie), S_OK);
    kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item.get());
    ASSERT_TRUE(properties);
    // One put produces one request and one change, both with 6001, the id the type information
    // lists as LockIn.
    ASSERT_EQ(properties->put_LockIn(VARIANT_TRUE), S_OK);
    EXPECT_EQ(sink->asked, QList<DISPID>{6001});
    EXPECT_EQ(sink->changed, QList<DISPID>{6001});
    // An item that left the selection tells the pane no more.
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_FALSE, item.get(), 1), S_OK);
    // The value flips back, so there is a real change to report. The sink is still advised at this
    // point, so its silence shows that the link from the item to the selection was cut.
    ASSERT_EQ(properties->put_LockIn(VARIANT_FALSE), S_OK);
    EXPECT_EQ(sink->changed, QList<DISPID>{6001});
    s.m_propertyNotify.Unadvise(cookie);
}
