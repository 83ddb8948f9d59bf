// The two boards' slide order: the dual-board information of a prepared
// document applied to real slides, and the aid board's slide moves, with
// unreadable, contradicting and bad records.
#include "CanvasTestKit.h"

#include "canvas/window/KpDualBoardOrder.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// The shown slides as letters: A for the first slide made, B for the next...
QString lettersOf(CKpSlides* slides, const std::vector<CKpSlide*>& made) {
    QString out;
    for (CKpSlide* s : slides->visible())
        out += QChar(u'A' + int(std::find(made.begin(), made.end(), s) - made.begin()));
    return out;
}

// "<letter>:<index>:<teach>[:<type>]" records; letter '0' is NetID 0 and
// '?' an unknown NetID.
QString information(const std::vector<CKpSlide*>& made, const QStringList& records) {
    QString xml = QStringLiteral("<DualBoardInformation><Records>");
    for (const QString& r : records) {
        const QStringList f = r.split(QLatin1Char(':'));
        const QChar letter = f[0].front();
        const uint64_t id = letter == u'0' ? 0 : letter == u'?' ? 987654321ull : made[size_t(letter.unicode() - u'A')]->netId();
        xml += QStringLiteral("<R slideNetID=\"%1\" slideIndex=\"%2\" teachActivityIndex=\"%3\" slideType=\"%4\"/>")
                   .arg(id).arg(f[1]).arg(f[2]).arg(f.size() > 3 ? f[3] : QStringLiteral("0"));
    }
    return xml + QStringLiteral("</Records></DualBoardInformation>");
}

} // namespace

TEST(DualBoardOrder, InformationOrdersTheShownSlides) {
    const struct {
        const char* name;
        int slides;
        QStringList records;
        HRESULT result;
        const char* order;
    } cases[] = {
        {"two activities over three slides", 3, {"C:2:0", "A:0:1"}, S_OK, "CAB"},
        {"activities in reverse", 4, {"D:3:0", "C:2:1", "B:1:2"}, S_OK, "DCBA"},
        {"slide type breaks no activity order", 3, {"B:1:0:7", "A:0:0:2"}, S_OK, "ABC"},
        {"a NetID at another slide's position is not applied", 3, {"A:1:0"}, E_FAIL, "ABC"},
        {"NetID 0 ignored", 3, {"0:2:0", "B:1:1"}, S_OK, "BAC"},
        {"unknown NetID ignored", 3, {"?:2:0", "C:2:1"}, S_OK, "CAB"},
        {"index outside the slides ignored", 3, {"C:9:0", "C:-1:1", "B:1:2"}, S_OK, "BAC"},
        {"a slide named twice is placed once", 3, {"C:2:0", "C:2:1", "A:0:2"}, S_OK, "CAB"},
        {"no records keep the order", 3, {}, S_OK, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f({100, 100}, c.slides);
        CKpSlides* slides = f.presentation()->slides();
        const std::vector<CKpSlide*> made = slides->visible();
        EXPECT_EQ(kp::dualboard::ApplyToSlides(slides, information(made, c.records)), c.result);
        EXPECT_EQ(lettersOf(slides, made), QString::fromLatin1(c.order));
        EXPECT_EQ(slides->GetSlideAt(slides->activeIndex()), slides->activeSlide());
    }
}

TEST(DualBoardOrder, UnreadableOrEmptyInformationChangesNothing) {
    CanvasFixture f({100, 100}, 3);
    CKpSlides* slides = f.presentation()->slides();
    const std::vector<CKpSlide*> made = slides->visible();
    const struct {
        QString text;
        HRESULT result;
    } cases[] = {
        {QString(), S_FALSE},
        {QString::fromLatin1(kp::dualboard::kEmptyInformation), S_FALSE},
        {QStringLiteral("<DualBoardInformation><Records><R slideNetID="), E_FAIL},
        {QStringLiteral("not xml"), E_FAIL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kp::dualboard::ApplyToSlides(slides, c.text), c.result) << c.text.toStdString();
        EXPECT_EQ(lettersOf(slides, made), QStringLiteral("ABC"));
    }
}

TEST(DualBoardOrder, TheAidBoardMovesOneSlide) {
    const struct {
        long from, to;
        HRESULT result;
        const char* order;
    } cases[] = {
        {0, 2, S_OK, "BCAD"}, {3, 0, S_OK, "DABC"}, {1, 1, S_OK, "ABCD"},
        {0, 4, E_FAIL, "ABCD"}, {4, 0, E_FAIL, "ABCD"}, {-1, 0, E_FAIL, "ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CanvasFixture f({100, 100}, 4);
        CKpSlides* slides = f.presentation()->slides();
        const std::vector<CKpSlide*> made = slides->visible();
        EXPECT_EQ(kp::dualboard::AdjustAidSlideSequence(slides, c.from, c.to), c.result);
        EXPECT_EQ(lettersOf(slides, made), QString::fromLatin1(c.order));
    }
}
