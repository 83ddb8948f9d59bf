// What a new item holds and what reading its element leaves in it: the pen
// and fill of its render property (shared defaults, kept when the stored
// values are the same), its first trigger list (made when first needed), and
// the "Bound" text read as the slow reader reads it.
#include "ItemTestSupport.h"
#include "ProbeItem.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <random>

namespace {

IKpRenderProperty* renderOf(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpRenderProperty*>(item.get()); }
IKpActionSettings* settingsOf(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpActionSettings*>(item.get()); }

QPen penOf(IKpRenderProperty* r) {
    QPen* pen = nullptr;
    r->GetDrawPen(&pen);
    return pen ? *pen : QPen(Qt::NoPen);
}

// A property changed through a random run of its setters.
void scramble(IKpRenderProperty* r, std::mt19937& random, bool textures) {
    const int32_t caps[] = {kp::kLineCapFlat, kp::kLineCapSquare, kp::kLineCapRound, kp::kLineCapTriangle,
                            kp::kLineCapArrowAnchor};
    const int steps = int(random() % 6);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 9) {
        case 0: r->SetDrawColor(ULONG(random())); break;
        case 1: r->SetDrawColorTransparency(int32_t(random() % 256)); break;
        case 2: r->SetWidth(float(random() % 400) / 16.0f); break;
        case 3: r->SetDashStyle(int32_t(random() % 6)); break;
        case 4: r->SetStartCap(caps[random() % 5]); break;
        case 5: r->SetEndCap(caps[random() % 5]); break;
        case 6: r->SetFillColor(ULONG(random())); break;
        case 7: r->SetHatchStyle(int32_t(random() % 6)); break;
        case 8:
            if (textures) {
                QImage picture(4, 4, QImage::Format_ARGB32);
                picture.fill(QColor::fromRgba(QRgb(random())));
                r->SetDrawTextureBitmap(&picture);
            }
            break;
        }
    }
}

} // namespace

TEST(ItemReadState, NewItemsHoldTheDefaultPenAndFillEachOnItsOwn) {
    QPen expected;
    expected.setColor(kp::argbColor(0xFFFF0000u));
    expected.setWidthF(5.0);
    expected.setJoinStyle(Qt::RoundJoin);
    kp::applyDashStyle(expected, kp::kDashStyleSolid);
    kp::applyCaps(expected, kp::kLineCapRound, kp::kLineCapRound);
    auto first = CKpProbeItem::create();
    auto second = CKpProbeItem::create();
    for (const auto& item : {first, second}) {
        EXPECT_EQ(penOf(renderOf(item)), expected);
        QBrush* fill = nullptr;
        renderOf(item)->GetFillBrush(&fill);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(*fill, QBrush(kp::argbColor(0xFFFF0000u)));
    }
    // A change of one item's pen or fill is its own.
    renderOf(first)->SetWidth(9.0f);
    renderOf(first)->SetDrawColor(0xFF00FF00u);
    renderOf(first)->SetFillColor(0xFF0000FFu);
    QPen* pen = nullptr;
    renderOf(first)->GetDrawPen(&pen);
    pen->setCosmetic(true);
    EXPECT_EQ(penOf(renderOf(second)), expected);
    QBrush* fill = nullptr;
    renderOf(second)->GetFillBrush(&fill);
    EXPECT_EQ(*fill, QBrush(kp::argbColor(0xFFFF0000u)));
    EXPECT_EQ(penOf(renderOf(first)).widthF(), 9.0);
    EXPECT_TRUE(penOf(renderOf(first)).isCosmetic());
    EXPECT_EQ(penOf(renderOf(CKpProbeItem::create())), expected);
}

// Reading a "RenderProperty" element leaves the pen as the pen it had, given
// the stored shape and then the stored colour, and the fill as a new brush
// of the stored kind would be: over random earlier states and stored values.
TEST(ItemReadState, ReadPenAndFillAreThoseTheStoredValuesBuild) {
    std::mt19937 random(1515);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        auto writer = CKpProbeItem::create();
        scramble(renderOf(writer), random, false);
        if (random() % 3 == 0) renderOf(writer)->SetFillColor(0xFFFF0000u);  // the default fill again
        kp::xml::Document document;
        kp::xml::Element element = document.createElement("RenderProperty");
        renderOf(writer)->RenderPropertyToXmlElement(
            document, element, random() % 2 ? saveBaseInformation : SaveFileOption(saveBaseInformation | saveDefaultInformation));

        auto reader = CKpProbeItem::create();
        IKpRenderProperty* r = renderOf(reader);
        scramble(r, random, true);
        if (random() % 4 == 0) {
            QPen* pen = nullptr;
            r->GetDrawPen(&pen);
            pen->setMiterLimit(7.5);  // a caller's own change of the pen stays
        }
        QPen expected = penOf(r);
        ASSERT_EQ(r->RenderPropertyFromXmlElement(document, element, loadBaseInformation), S_OK);

        int32_t dash = 0, startCap = 0, endCap = 0, brushType = 0, hatch = 0;
        float width = 0;
        ULONG draw = 0, fillColor = 0, back = 0, fore = 0;
        r->GetDashStyle(&dash);
        r->GetStartCap(&startCap);
        r->GetEndCap(&endCap);
        r->GetWidth(&width);
        r->GetDrawColor(&draw);
        r->GetBrushType(&brushType);
        r->GetFillColor(&fillColor);
        r->GetHatchStyle(&hatch);
        r->GetHatchBackColor(&back);
        r->GetHatchForeColor(&fore);
        kp::applyDashStyle(expected, dash);
        kp::applyCaps(expected, startCap, endCap);
        expected.setJoinStyle(Qt::RoundJoin);
        expected.setWidthF(width);
        expected.setColor(kp::argbColor(draw));
        EXPECT_EQ(penOf(r), expected);

        QBrush* fill = nullptr;
        r->GetFillBrush(&fill);
        switch (brushType) {
        case kp::kBrushTypeSolidColor:
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(*fill, QBrush(kp::argbColor(fillColor)));
            break;
        case kp::kBrushTypeHatchFill: {
            ASSERT_NE(fill, nullptr);
            const QBrush tile = kp::makeHatchBrush(hatch, fore, back);  // a picture: compared by its pixels
            EXPECT_EQ(fill->style(), tile.style());
            EXPECT_EQ(fill->textureImage(), tile.textureImage());
            EXPECT_EQ(fill->transform(), tile.transform());
            break;
        }
        default: EXPECT_EQ(fill, nullptr); break;
        }
    }
}

TEST(ItemReadState, FirstTriggerListIsThereWhenAskedFor) {
    auto item = CKpProbeItem::create();
    IKpActionSettings* s = settingsOf(item);
    int32_t count = -1;
    EXPECT_EQ(s->GetActionCount(0, &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s->GetActionCount(1, &count), E_FAIL);
    EXPECT_EQ(CKpProbeItem::create()->AddTrigger(QStringLiteral("MouseRightDown")), 1);

    kp::xml::Document out;
    kp::xml::Element element = out.createElement("ActionSettings");
    ASSERT_EQ(settingsOf(CKpProbeItem::create())->ToXmlElement(out, element, saveBaseInformation), S_OK);
    EXPECT_EQ(element.xml(), QStringLiteral("<ActionSettings><MouseLeftDown/></ActionSettings>"));
}

// A bare stored trigger changes nothing in a new item; in one whose lists
// were changed it brings back the defaults, as every stored trigger does.
TEST(ItemReadState, StoredTriggersReadTheSameIntoNewAndChangedItems) {
    kptest::CallLog log;
    auto pool = kptest::RecordingPool::create();
    pool->Add2ActionPool(kptest::RecordingAction::make("actionGotoSlide", "", &log).detach());
    struct Case {
        const char* xml;
        bool changedFirst;  // the item's list was changed before the read
        VARIANT_BOOL loop;
        int32_t actions;
        const char* written;
    };
    const Case cases[] = {
        {"<ActionSettings><MouseLeftDown/></ActionSettings>", false, VARIANT_TRUE, 0,
         "<ActionSettings><MouseLeftDown/></ActionSettings>"},
        {"<ActionSettings><MouseLeftDown/></ActionSettings>", true, VARIANT_TRUE, 0,
         "<ActionSettings><MouseLeftDown/></ActionSettings>"},
        {"<ActionSettings><MouseLeftDown ExecuteOneAction=\"1\"/></ActionSettings>", true, VARIANT_TRUE, 0,
         "<ActionSettings><MouseLeftDown ExecuteOneAction=\"1\"/></ActionSettings>"},
        {"<ActionSettings><MouseLeftDown LoopExecute=\"0\"/></ActionSettings>", false, VARIANT_FALSE, 0,
         "<ActionSettings><MouseLeftDown LoopExecute=\"0\"/></ActionSettings>"},
        {"<ActionSettings><MouseLeftDown/><MouseLeftDown LoopExecute=\"0\"/></ActionSettings>", false, VARIANT_FALSE,
         0, "<ActionSettings><MouseLeftDown LoopExecute=\"0\"/></ActionSettings>"},
        {"<ActionSettings><MouseLeftDown><actionGotoSlide Param=\"2\"/></MouseLeftDown></ActionSettings>", false,
         VARIANT_TRUE, 1, "<ActionSettings><MouseLeftDown><actionGotoSlide Param=\"2\"/></MouseLeftDown></ActionSettings>"},
        {"<ActionSettings><MouseRightDown/><MouseLeftDown/></ActionSettings>", false, VARIANT_TRUE, 0,
         "<ActionSettings><MouseLeftDown/></ActionSettings>"},
        {"<ActionSettings/>", false, VARIANT_TRUE, 0, "<ActionSettings><MouseLeftDown/></ActionSettings>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + (c.changedFirst ? " changed" : " new"));
        auto item = CKpProbeItem::create();
        IKpActionSettings* s = settingsOf(item);
        s->SetActionPool(pool.get());
        if (c.changedFirst) {
            s->PutLoopExecute(0, VARIANT_FALSE);
            // ExecuteOneAction has no getter that tells: it is seen in the text written.
            s->PutExecuteOneAction(0, VARIANT_TRUE);
        }
        kp::xml::Document input;
        ASSERT_TRUE(input.loadXml(QString::fromUtf8(c.xml)).ok());
        ASSERT_EQ(s->FromXmlElement(input, input.documentElement(), loadBaseInformation), S_OK);
        VARIANT_BOOL loop = VARIANT_FALSE;
        EXPECT_EQ(s->GetLoopExecute(0, &loop), S_OK);
        EXPECT_EQ(loop, c.loop);
        int32_t count = -1;
        s->GetActionCount(0, &count);
        EXPECT_EQ(count, c.actions);
        kp::xml::Document out;
        kp::xml::Element element = out.createElement("ActionSettings");
        s->ToXmlElement(out, element, saveBaseInformation);
        EXPECT_EQ(element.xml(), QString::fromUtf8(c.written));
    }
}

// The "Bound" reader over UTF-8 answers as the reader over a QString, for
// texts of numbers, signs, points, exponents, spaces and stray commas.
TEST(ItemReadState, BoundTextReadsAsTheStringReaderReadsIt) {
    using Base = CKpComItemBase<CKpProbeItem>;
    std::vector<std::string> texts = {"",
                                      ",",
                                      ",,,",
                                      "1",
                                      "1,",
                                      ",1,2,",
                                      "1,,2,,3",
                                      "0.00,0.00,20.00,0.00,20.00,10.00,0.00,10.00,",
                                      "1,50,2,30,3,00,4,00,5,00,6,00,7,00,8,00,",
                                      ",1,50,2,30,3,00,4,00,5,00,6,00,7,00,8,00",
                                      "1e3,-2.5e-1, 7 ,+4,",
                                      "x,y,",
                                      "1e400,-1e400,nan,inf,",
                                      "\xd9\xa1,2,",
                                      "-.5,5.,.,-,-0.00,0.00,",
                                      "123456789012345,1234567890123456,1.23456789012345,12345678.90123456,",
                                      "20.00,10.00,20.00,0.00,0.00,0.00,0.00,10.00",
                                      "20.00,10.00,20.00,0.00,0.00,0.00,0.00,1e1,"};
    std::mt19937 random(77);
    const char alphabet[] = "0123456789.,-+e ";
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const int length = int(random() % 48);
        for (int k = 0; k < length; ++k) t += alphabet[random() % (sizeof(alphabet) - 1)];
        texts.push_back(t);
    }
    // Longer lists of stored numbers (up to 150 of them), an odd count and
    // stray commas or exponents among them now and then.
    const char* const pieces[] = {"12.50", "-3.25", "0.00", "1e2", "", "7", "123456.789", "-0", " 4"};
    for (int i = 0; i < 600; ++i) {
        std::string t;
        const int numbers = int(random() % 151);
        for (int k = 0; k < numbers; ++k) {
            t += random() % 3 ? std::to_string(int(random() % 20000) - 10000) + "." + std::to_string(random() % 100)
                              : std::string(pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]);
            t += ',';
        }
        if (random() % 2 && !t.empty()) t.pop_back();
        texts.push_back(t);
    }
    // Boxes of a few distinct numbers, in every corner order, and near
    // repeats (one more digit, a sign), as items store them.
    const char* const coordinates[] = {"0.00", "10.00", "100.00", "10.0", "-10.00", "1234.50", "12345.50", "7"};
    for (int i = 0; i < 600; ++i) {
        std::string t;
        const char* x[2] = {coordinates[random() % 8], coordinates[random() % 8]};
        const char* y[2] = {coordinates[random() % 8], coordinates[random() % 8]};
        const int start = int(random() % 4);
        for (int corner = 0; corner < 4; ++corner) {
            const int c = (start + corner) % 4;
            t += std::string(x[c == 1 || c == 2]) + "," + y[c >= 2] + ",";
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const QList<QPointF> slow = Base::parseBound(QString::fromUtf8(t.c_str()));
        // As a parsed document holds the text: bytes behind its terminator
        // may be read, here a copy of the text itself.
        std::string held = t;
        held += '\0';
        held += t.substr(0, 16);
        held.resize(t.size() + 17, ',');
        for (const bool readsAhead : {false, true}) {
            const QList<QPointF> fast = Base::parseBound(held.c_str(), readsAhead);
            ASSERT_EQ(fast.size(), slow.size());
            for (qsizetype k = 0; k < fast.size(); ++k) {
                // Compared bit for bit through their float values, NaN included.
                const float fx = float(fast[k].x()), fy = float(fast[k].y()), sx = float(slow[k].x()),
                            sy = float(slow[k].y());
                EXPECT_EQ(std::memcmp(&fx, &sx, sizeof(float)), 0) << k;
                EXPECT_EQ(std::memcmp(&fy, &sy, sizeof(float)), 0) << k;
            }
        }
    }
    EXPECT_TRUE(Base::parseBound(static_cast<const char*>(nullptr)).isEmpty());
}

// A stored kind of fill that has no brush leaves none; a fill set after it
// gives one again, and the property's own brush follows later changes.
TEST(ItemReadState, FillWithoutBrushAndBack) {
    auto item = CKpProbeItem::create();
    IKpRenderProperty* r = renderOf(item);
    kp::xml::Document document;
    ASSERT_TRUE(document.loadXml(QStringLiteral("<RenderProperty BrushType=\"3\" FillColor=\"1,2,3,4,\"/>")).ok());
    ASSERT_EQ(r->RenderPropertyFromXmlElement(document, document.documentElement(), loadBaseInformation), S_OK);
    QBrush* fill = reinterpret_cast<QBrush*>(1);
    r->GetFillBrush(&fill);
    EXPECT_EQ(fill, nullptr);
    r->SetFillColor(0xFF102030u);
    r->GetFillBrush(&fill);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(*fill, QBrush(kp::argbColor(0xFF102030u)));
    r->SetHatchStyle(2);
    QBrush* hatch = nullptr;
    r->GetFillBrush(&hatch);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->style(), Qt::TexturePattern);
    r->SetFillColor(0xFF405060u);
    r->GetFillBrush(&fill);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(*fill, QBrush(kp::argbColor(0xFF405060u)));
}
