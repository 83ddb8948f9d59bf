// The built Bedrove.so, loaded from the program folder the way the frame and
// the plug-ins load it.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpRenderProperty.h"

#include <gtest/gtest.h>

#include <QPen>

namespace {

TEST(BedroveLoadTest, CreatesARenderPropertyFromTheBuiltModule) {
    IKpRenderProperty* raw = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                     QStringLiteral("Bedrove.KpRenderProperty"), &raw),
              S_OK);
    ASSERT_NE(raw, nullptr);
    auto prop = kp::ComPtr<IKpRenderProperty>::adopt(raw);

    // The transparency goes in before the colour, and the colour's own alpha byte is dropped: 64
    // is 0x40, so 0xFF0000FF comes out of the pen as 0x400000FF and not as opaque blue.
    ASSERT_EQ(prop->SetDrawColorTransparency(64), S_OK);
    ASSERT_EQ(prop->SetDrawColor(0xFF0000FF), S_OK);
    ASSERT_EQ(prop->SetWidth(12.5f), S_OK);
    QPen* pen = nullptr;
    ASSERT_EQ(prop->GetDrawPen(&pen), S_OK);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->color().rgba(), 0x400000FFu);
    EXPECT_DOUBLE_EQ(pen->widthF(), 12.5);

    QString text;
    ASSERT_EQ(prop->RenderPropertyToString(saveBaseInformation, &text), S_OK);
    // The colour is written as alpha, red, green and blue in decimal with a comma after each
    // number, so 0x400000FF becomes 64,0,0,255, and the last comma is kept.
    EXPECT_TRUE(text.contains(QStringLiteral("DrawColor=\"64,0,0,255,\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Width=\"12.5\""))) << text.toStdString();

    // A second object from the module reads the first one's text.
    IKpRenderProperty* rawCopy = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                     QStringLiteral("Bedrove.KpRenderProperty"), &rawCopy),
              S_OK);
    auto copy = kp::ComPtr<IKpRenderProperty>::adopt(rawCopy);
    ASSERT_EQ(copy->RenderPropertyFromString(text, loadBaseInformation), S_OK);
    // Zero differs from the expected colour, so the comparison also proves that the getter wrote a
    // value.
    ULONG color = 0;
    copy->GetDrawColor(&color);
    EXPECT_EQ(color, 0x400000FFu);

    // The marker is not null and is never dereferenced. It shows that a failed creation leaves the
    // caller's pointer as it was, neither filled nor cleared.
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                     QStringLiteral("Bedrove.KpRenderPropertyX"), &none),
              E_FAIL);
    EXPECT_EQ(none, reinterpret_cast<void*>(0x1));
}

} // namespace
