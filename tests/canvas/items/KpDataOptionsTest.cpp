// The presentation's data options: the four keys offered as text, the keys
// that are not, and the same through dispatch.
#include "canvas/items/KpDataOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(KpDataOptionsTest, OffersFourKeysAsTextAndRefusesTheOthers) {
    auto options = CKpDataOptions::create();
    ASSERT_TRUE(options);
    // The text expected before the put, the text put, and the text read back.
    struct Case {
        DataOptionsType type;
        const char* initial;
        const char* put;
        const char* after;
    } offered[] = {
        {dataOptionsFitError, "2.000000", "1.5", "1.500000"},
        {dataOptionsPixelWidthRatio, "1.000000", "1.5", "1.500000"},
        {dataOptionsFlurescentWidthRatio, "1.000000", " 0.25xyz", "0.250000"},
        {dataOptionsFlurescentInitTrans, "35", "120", "120"},
        {dataOptionsFlurescentInitTrans, "120", "7.9", "7"},
        {dataOptionsFitError, "1.500000", "NaN", "0.000000"},
        {dataOptionsFitError, "0.000000", "", "0.000000"},
    };
    // The rows share one object and run in order, so a later row starts from what an earlier one
    // left: the fit error goes 2, 1.5, 0. Parsing is lenient: " 0.25xyz" gives 0.25, while "NaN"
    // and an empty text give 0. The key that starts at 35 holds whole numbers, so 7.9 becomes 7.
    for (const auto& c : offered) {
        SCOPED_TRACE(int(c.type));
        QString text;
        ASSERT_EQ(options->GetProperty(c.type, &text), S_OK);
        EXPECT_EQ(text, QString::fromUtf8(c.initial));
        ASSERT_EQ(options->PutProperty(c.type, QString::fromUtf8(c.put)), S_OK);
        ASSERT_EQ(options->GetProperty(c.type, &text), S_OK);
        EXPECT_EQ(text, QString::fromUtf8(c.after));
    }
    for (int key : {1, 3, 9, 10, 16, 22, 0, -1, 26, 1000}) {
        SCOPED_TRACE(key);
        // Value answers for refused keys too, which makes it possible to see that the refused put
        // changed nothing.
        const float before = options->Value(DataOptionsType(key));
        // A marker text: a refused read must leave the caller's string alone.
        QString text = QStringLiteral("untouched");
        EXPECT_EQ(options->GetProperty(DataOptionsType(key), &text), S_FALSE);
        EXPECT_EQ(text, QStringLiteral("untouched"));
        EXPECT_EQ(options->PutProperty(DataOptionsType(key), QStringLiteral("99")), S_FALSE);
        EXPECT_EQ(options->Value(DataOptionsType(key)), before);
    }
    // These keys are not in the table above, so they still have their starting values.
    EXPECT_FLOAT_EQ(options->Value(dataOptionsLinearRate), 0.93f);
    EXPECT_FLOAT_EQ(options->Value(dataOptionsHandlerWidth), 26.0f);
    EXPECT_FLOAT_EQ(options->Value(dataOptionsArcMaxTransverseAngle), 6.7319841f);
}

TEST(KpDataOptionsTest, DispatchCallsReachTheSameValues) {
    auto options = CKpDataOptions::create();
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(options.get());
    ASSERT_TRUE(dispatch);
    DISPID ids[1] = {};
    const QString name = QStringLiteral("PutProperty");
    ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 2);

    // Dispatch arguments are stored last first: the text comes before the key, although
    // PutProperty takes the key first.
    KpVariant putArgs[2] = {KpVariant(QStringLiteral("3.25")), KpVariant(int32_t(dataOptionsFitError))};
    DISPPARAMS put{putArgs, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &put, nullptr, nullptr, nullptr), S_OK);

    // Only the key is passed; the text comes back through the result and not as a second argument.
    KpVariant getArgs[1] = {KpVariant(int32_t(dataOptionsFitError))};
    DISPPARAMS get{getArgs, nullptr, 1, 0};
    KpVariant result;
    EXPECT_EQ(dispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &get, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.bstr(), QStringLiteral("3.250000"));

    DISPPARAMS none;
    EXPECT_EQ(dispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // The arguments are the valid ones from the earlier read, so the refusal is about the
    // identifier 7.
    EXPECT_EQ(dispatch->Invoke(7, GUID_NULL, 0, DISPATCH_METHOD, &get, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

} // namespace
