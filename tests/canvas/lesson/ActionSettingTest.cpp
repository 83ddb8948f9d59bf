// Action settings: the parameter text of each kind, the stored attributes
// and their reading (broken values refused), the attached file, Clone,
// descriptions, and the pool that hands out the prototypes.
#include "LessonTestKit.h"

#include "helpers/KpHelperXml.h"
#include "interfaces/IKpActionSettingsImpl.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// Makes a setting without an owner. Tests that need a presentation, for example to turn a slide
// position into a NetID, use the fixture's setting() instead.
kp::ComPtr<CKpActionSetting> make(const QString& kind) { return CKpActionSetting::Make(kind, nullptr); }

QString param(CKpActionSetting& s) {
    QString text;
    s.get_Param(&text);
    return text;
}

// The attributes the setting writes, as "name=value;" in order.
QString stored(CKpActionSetting& s) {
    kp::xml::Document document;
    // An element needs a name, so a setting without a kind is written into one called "x".
    kp::xml::Element e = document.createElement(s.kind().isEmpty() ? QStringLiteral("x") : s.kind());
    e = document.setDocumentElement(e);
    s.ActionSettingToXmlElement(document, e, saveBaseInformation);
    QString out;
    // The output follows the order of this list and not that of the XML. A missing attribute
    // leaves no trace, while one written empty would appear as "name=;". An attribute not listed
    // here goes unnoticed.
    for (const char* name : {"ActionType", "HyperLink", "GotoSlideNetID", "ItemNetIDShow", "ItemNetIDHide",
                             "EffectsNetID", "IncludeOpendFile", "OpenFileName", "MultiMediaFile"})
        if (auto v = e.attribute(name)) out += QStringLiteral("%1=%2;").arg(QLatin1String(name), *v);
    return out;
}

// The result of the reading is not passed on, so callers judge it by the setting's fields. The
// assertion leaves only this helper.
void read(CKpActionSetting& s, const QString& xml) {
    kp::xml::Document document;
    ASSERT_TRUE(document.loadBytes(xml.toUtf8()));
    s.ActionSettingFromXmlElement(document, document.documentElement(), loadBaseInformation);
}
} // namespace

TEST(ActionSetting, ParamTextPerKind) {
    // An open text is a path and a flag, where "yes" reads back as 1. A go-to text is a keyword in
    // any case and a number: "SlideIndex|3" sets the index to 3 and leaves the NetID at 0, so the
    // text reads "0|". A position that is no number counts as 0, but a NetID that does not fit 64
    // bits fails. Kinds without parameters accept anything and keep nothing.
    struct Case {
        const char* kind;
        const char* put;
        HRESULT result;
        const char* get;  // the parameter text afterwards
        int index;        // go-to slide index afterwards
    } cases[] = {
        {"actionOpen", "C:\\l\\a.ppt|0|", S_OK, "C:\\l\\a.ppt|0|", -1},
        {"actionOpen", "x|yes", S_OK, "x|1|", -1},
        {"actionOpen", "C:\\l\\a.ppt|", E_FAIL, "|0|", -1},
        {"actionOpen", "", E_FAIL, "|0|", -1},
        {"actionOpen", "|", E_FAIL, "|0|", -1},
        {"actionOpen", "||", E_FAIL, "|0|", -1},
        {"actionOpen", "a|b|c", E_FAIL, "|0|", -1},
        {"actionHyperlink", "www.x.org/A|", S_OK, "www.x.org/A|", -1},
        {"actionHyperlink", "a|b", E_FAIL, "|", -1},
        {"actionGotoSlide", "SlideIndex|3", S_OK, "0|", 3},
        {"actionGotoSlide", "slidenetid|77", S_OK, "77|", -1},
        {"actionGotoSlide", "page|3", E_FAIL, "0|", -1},
        {"actionGotoSlide", "slideindex|x", S_OK, "0|", 0},
        {"actionGotoSlide", "slidenetid|99999999999999999999", E_FAIL, "0|", -1},
        {"actionGotoSlide", "a|b|c", E_FAIL, "0|", -1},
        {"actionGotoSlide", "||", E_FAIL, "0|", -1},
        {"actionEffect", "5|6", S_OK, "5|6|", -1},
        {"actionEffect", "", E_FAIL, "", -1},
        {"actionEffect", "5|x", E_FAIL, "", -1},
        {"actionNone", "a|b", S_OK, "", -1},
        {"actionVisiable", "a", S_OK, "", -1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh setting, so the values after a failure are the empty ones and not
        // left over from the case before.
        auto s = make(QString::fromLatin1(c.kind));
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(c.kind), QLatin1String(c.put));
        EXPECT_EQ(s->put_Param(QString::fromUtf8(c.put)), c.result) << what.toStdString();
        EXPECT_EQ(param(*s), QString::fromUtf8(c.get)) << what.toStdString();
        EXPECT_EQ(s->m_gotoSlideIndex, c.index) << what.toStdString();
    }
    auto open = make(CKpActionSetting::kOpen);
    ASSERT_EQ(open->put_Param("C:\\l\\a.ppt|0|"), S_OK);
    EXPECT_EQ(open->put_Param("C:\\l\\b.ppt|"), E_FAIL);
    EXPECT_EQ(param(*open), "C:\\l\\a.ppt|0|") << "a refused put changes nothing";
    auto effect = make(CKpActionSetting::kEffect);
    effect->put_Param("5|6");
    // A second put adds to the list even when the NetIDs are already in it, so replacing the
    // effects means clearing the list first.
    effect->put_Param("5|6");
    EXPECT_EQ(param(*effect), "5|6|5|6|") << "puts append";
    auto slide = make(CKpActionSetting::kGotoSlide);
    slide->put_Param("slidenetid|9");
    // Here a refused put does change the setting, unlike the open kind above: the NetID 9 is
    // dropped and both fields go back to 0 and -1.
    EXPECT_EQ(slide->put_Param("page|3"), E_FAIL);
    EXPECT_EQ(slide->m_gotoSlideNetId, 0u);
    EXPECT_EQ(slide->m_gotoSlideIndex, -1);
}

TEST(ActionSetting, AFreshSettingIsEmptyAndWritesNothing) {
    auto s = CKpActionSetting::create();
    QString kind, description;
    s->get_Action(&kind);
    s->get_Description(1033, &description);
    EXPECT_EQ(kind, "actionNone");
    EXPECT_EQ(description, "");
    EXPECT_EQ(param(*s), "");
    // Not even ActionType is written, which the settings made for a kind always show in these
    // tests.
    EXPECT_EQ(stored(*s), "");
}

TEST(ActionSetting, DescriptionsComeFromTheStringTable) {
    // The language numbers are Windows locale identifiers: 1033 is US English, 2052 Simplified
    // Chinese and 1042 Korean.
    const struct { const char* kind; const char* text; const char16_t* chinese; } cases[] = {
        {"actionOpen", "Open file ...", u"打开文件 ..."},       {"actionHyperlink", "Hyper link ...", u"超链接 ..."},
        {"actionGotoSlide", "Turn to Slide", u"转到幻灯片"},    {"actionEffect", "Special effects ...", u"特效 ..."},
        {"actionVisiable", "", u""},
    };
    for (const auto& c : cases) {
        QString description;
        auto s = make(QString::fromLatin1(c.kind));
        s->get_Description(1033, &description);
        EXPECT_EQ(description, QString::fromLatin1(c.text)) << c.kind;
        s->get_Description(2052, &description);
        EXPECT_EQ(description, QString::fromUtf16(c.chinese)) << "the interface language's own table";
        s->get_Description(1042, &description);
        EXPECT_EQ(description, QString::fromLatin1(c.text)) << "a language without its own table reads English";
        // get_Description keeps the language it was asked for, not the English one whose text it
        // returned.
        EXPECT_EQ(s->language(), 1042);
    }
}

TEST(ActionSetting, StoredAttributesRoundTrip) {
    auto s = make(CKpActionSetting::kOpen);
    s->put_Param("/l/a.ppt|1|");
    s->m_showList = {1, 2};
    s->m_hideList = {3};
    // As an unsigned number this is 18446744073709551611; the attribute has to read -5.
    s->m_effectList = {uint64_t(-5)};  // NetIDs are stored signed
    s->m_hyperlink = "www.x.org";
    s->m_gotoSlideNetId = 42;
    // The attributes do not depend on the kind: an open setting also writes its link, slide and
    // lists when they are filled. Lists end in a comma, and the path appears twice because the
    // include flag is set and there is a file.
    const QString text = stored(*s);
    EXPECT_EQ(text, "ActionType=actionOpen;HyperLink=www.x.org;GotoSlideNetID=42;ItemNetIDShow=1,2,;"
                    "ItemNetIDHide=3,;EffectsNetID=-5,;IncludeOpendFile=1;OpenFileName=/l/a.ppt;"
                    "MultiMediaFile=/l/a.ppt;");
    auto back = make(CKpActionSetting::kOpen);
    // ActionType names another kind and the two file attributes differ on purpose, so the checks
    // below show which value wins.
    read(*back, QStringLiteral("<actionOpen ActionType=\"actionGotoSlide\" HyperLink=\"www.x.org\" GotoSlideNetID=\"42\" "
                               "ItemNetIDShow=\"1,2,\" ItemNetIDHide=\"3,\" EffectsNetID=\"-5,\" IncludeOpendFile=\"1\" "
                               "OpenFileName=\"C:\\old\\a.ppt\" MultiMediaFile=\"/lesson/a.ppt\"/>"));
    EXPECT_EQ(back->kind(), "actionOpen") << "the kind is the prototype's";
    EXPECT_EQ(back->m_openFileName, "/lesson/a.ppt") << "the copy the lesson carries";
    // The path taken from MultiMediaFile replaces the one from OpenFileName, so writing the
    // setting again puts the new path in both attributes.
    EXPECT_EQ(stored(*back), QString(text).replace("/l/a.ppt", "/lesson/a.ppt"));
    EXPECT_TRUE(back->m_fromLesson);

    // Include without a file: no attached file, no "MultiMediaFile".
    auto empty = make(CKpActionSetting::kOpen);
    empty->m_includeOpenedFile = true;
    // Starts at 9 so that the 0 must come from the call.
    int32_t count = 9;
    empty->GetAttachFileCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stored(*empty), "ActionType=actionOpen;IncludeOpendFile=1;");
}

TEST(ActionSetting, BrokenStoredValuesAreRefused) {
    auto s = make(CKpActionSetting::kGotoSlide);
    // Set beforehand so that a value kept can be told from one reset to 0.
    s->m_gotoSlideNetId = 7;
    // One broken entry refuses the whole list: of "1,x," not even the 1 is taken.
    read(*s, "<actionGotoSlide GotoSlideNetID=\"abc\" EffectsNetID=\"1,x,\"/>");
    EXPECT_EQ(s->m_gotoSlideNetId, 7u) << "no NetID read from text that is none";
    EXPECT_TRUE(s->m_effectList.isEmpty());
    // A carried file is taken only from an absolute path that does not climb. The third text
    // starts with the same folder as the accepted path in the test above but leaves it through
    // "..", so comparing the beginning would not be enough. In each case the plain OpenFileName
    // stays.
    for (const char* outside : {"../../etc/passwd", "a.ppt", "/lesson/../../etc/passwd"}) {
        auto open = make(CKpActionSetting::kOpen);
        read(*open, QStringLiteral("<actionOpen IncludeOpendFile=\"1\" OpenFileName=\"/l/a.ppt\" MultiMediaFile=\"%1\"/>")
                        .arg(QLatin1String(outside)));
        EXPECT_EQ(open->m_openFileName, "/l/a.ppt") << outside;
    }
}

TEST(ActionSetting, CloneStartsEmptyWithTheSameKindAndOwner) {
    LessonFixture f;
    auto s = f.setting(CKpActionSetting::kOpen);
    ASSERT_TRUE(s);
    s->put_Param("/l/a.ppt|1|");
    s->m_hyperlink = "x";
    s->m_gotoSlideIndex = 4;
    kp::ComPtr<IKpActionSetting> copy;
    // Clone passes on the kind and the owner only. The path, the link and the index 4 set above
    // are back at their empty values in the copy, so a caller that wants them must carry them over
    // itself.
    ASSERT_EQ(s->Clone(copy.put()), S_OK);
    auto* c = static_cast<CKpActionSetting*>(copy.get());
    EXPECT_EQ(c->kind(), "actionOpen");
    EXPECT_EQ(c->owner(), f.ip());
    EXPECT_EQ(param(*c), "|0|");
    EXPECT_EQ(c->m_hyperlink, "");
    EXPECT_EQ(c->m_gotoSlideIndex, -1);
}

TEST(ActionSetting, ASlideGivenByPositionIsStoredByItsNetID) {
    LessonFixture f(3);
    auto s = f.setting(CKpActionSetting::kGotoSlide);
    // Positions count from 0, so this is the second slide. Writing the setting looks up its NetID
    // through the owner.
    ASSERT_EQ(s->put_Param("SlideIndex|1"), S_OK);
    EXPECT_EQ(stored(*s), QStringLiteral("ActionType=actionGotoSlide;GotoSlideNetID=%1;").arg(qlonglong(f.slideNetId(1))));
    auto beyond = f.setting(CKpActionSetting::kGotoSlide);
    // The put itself accepts a position without checking it against the slides. Only writing finds
    // that there is no slide 7, or -3 below, and then leaves the attribute out.
    beyond->put_Param("slideindex|7");
    EXPECT_EQ(stored(*beyond), "ActionType=actionGotoSlide;") << "no such slide";
    beyond->put_Param("slideindex|-3");
    EXPECT_EQ(stored(*beyond), "ActionType=actionGotoSlide;");
}

TEST(ActionPool, HandsOutTheFourPrototypesInOrder) {
    LessonFixture f;
    kp::ComPtr<IKpActionPool> pool = f.pool();
    ASSERT_TRUE(pool);
    LONG count = 0;
    pool->get_Count(&count);
    ASSERT_EQ(count, 4);
    // The order matters, because callers can ask for a prototype by its number.
    const char* order[] = {"actionOpen", "actionGotoSlide", "actionHyperlink", "actionEffect"};
    for (int i = 0; i < 4; ++i) {
        kp::ComPtr<IKpActionSetting> s;
        ASSERT_EQ(pool->GetActionFromPoolByIndex(KpVariant::fromInt(i), s.put()), S_OK);
        QString kind;
        s->get_Action(&kind);
        EXPECT_EQ(kind, QLatin1String(order[i]));
    }
    // The index must come as the variant's int type: fromI4(0) is refused although 0 is a valid
    // position. Numbers outside 0 to 3 are refused too, each with S_FALSE and an empty pointer.
    const struct {
        KpVariant index;
        HRESULT result;
    } byIndex[] = {{KpVariant::fromI4(0), S_FALSE}, {KpVariant::fromInt(4), S_FALSE}, {KpVariant::fromInt(-1), S_FALSE}};
    for (const auto& c : byIndex) {
        kp::ComPtr<IKpActionSetting> s;
        EXPECT_EQ(pool->GetActionFromPoolByIndex(c.index, s.put()), c.result);
        EXPECT_FALSE(s);
    }
    // The names are compared with their case, unlike the keywords of put_Param. "actionVisiable"
    // can be made by CKpActionSetting::Make but is not in the pool.
    const std::pair<const char*, HRESULT> byType[] = {
        {"actionGotoSlide", S_OK}, {"ActionGotoSlide", S_FALSE}, {"actionNone", S_FALSE}, {"", S_FALSE},
        {"actionVisiable", S_FALSE}};
    for (auto [type, result] : byType) {
        kp::ComPtr<IKpActionSetting> s;
        EXPECT_EQ(pool->GetActionFromPoolByType(QString::fromLatin1(type), s.put()), result) << type;
        EXPECT_EQ(bool(s), result == S_OK) << type;
    }
    kp::ComPtr<IKpActionSetting> second;
    pool->GetActionFromPoolByIndex(KpVariant::fromInt(1), second.put());
    kp::ComPtr<IKpActionSetting> named;
    pool->GetActionFromPoolByType("actionGotoSlide", named.put());
    // Both ways hand out the same object and not a copy, so changing it would change the prototype
    // for the next caller as well.
    EXPECT_EQ(second.get(), named.get());
}

TEST(ActionPool, StoredActionsOfUnknownKindsAreSkipped) {
    LessonFixture f;
    auto item = f.addProbe(10, 10);
    auto settings = kp::query<IKpActionSettings>(item.get());
    ASSERT_TRUE(settings);
    kp::xml::Document document;
    // The first child is a kind that Make knows but the pool does not offer, and the last is known
    // to neither. Skipping them is no error: the call below still returns S_OK and the action
    // between them is kept.
    ASSERT_TRUE(document.loadBytes("<ActionSettings><MouseLeftDown><actionVisiable/><actionGotoSlide "
                                   "GotoSlideNetID=\"5\"/><Bogus/></MouseLeftDown></ActionSettings>"));
    ASSERT_EQ(settings->FromXmlElement(document, document.documentElement(), loadBaseInformation), S_OK);
    int32_t count = 0;
    // Trigger 0 is the one stored as MouseLeftDown.
    settings->GetActionCount(0, &count);
    EXPECT_EQ(count, 1) << "only the kind the pool offers is made again";
}
