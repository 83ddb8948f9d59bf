// Questions on slides: the question item's labelled text boxes and attached
// media placed from the slide's edit-mode origin, its stored form (written,
// read back and written again alike; bad stored parts refused), and the
// question manager's walk over the slides: count, find, insert on the
// current or a new slide, delete as one undo step, cut and paste, copy.
#include "LessonTestKit.h"

#include "canvas/input/KpClipboard.h"
#include "canvas/lesson/KpQuestion.h"
#include "canvas/lesson/KpQuestionManager.h"
#include "interfaces/IKpActionSettings.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kptest;
using M = CKpModules;
using List = CKpPrimitiveItems::List;

namespace {

// Tests question items and the manager that places, finds, deletes, cuts and copies them, inside a
// lesson whose text boxes and media are fakes. The fixture registers the builder of those fakes,
// so a Put call on a question yields parts whose font, file and stop count can be read back. The
// usual path is append(), which makes a question that lies on no slide yet, then the Put calls,
// which add its parts, then AddQuestion2CurrentSlide or AddQuestion2NewSlide. Parts are placed
// from the active slide's origin, so a slide must be active before a question is filled. The free
// helpers below read a question through its other interfaces.
struct QuestionFixture : LessonFixture {
    explicit QuestionFixture(int slideCount = 1) : LessonFixture(slideCount) {
        kp::ComPtr<QuestionPartBuilder> builder = QuestionPartBuilder::create();
        // The tests cast parts to FakeTextBoard, FakeMedia and FakeFlash with static_cast, which
        // checks nothing at run time. This builder therefore has to be in place before a question
        // gets its first part.
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
    // Asks the slide list on each call and drops the status; a null result means the list gave no
    // manager. Tests that use the manager repeatedly keep the pointer.
    kp::ComPtr<IKpQuestionManager> manager() {
        kp::ComPtr<IKpQuestionManager> m;
        slides()->GetQuestionManager(m.put());
        return m;
    }
    kp::ComPtr<IKpQuestion> append() {
        kp::ComPtr<IKpQuestion> q;
        manager()->AppendQuestion(q.put());
        return q;
    }
    // The active slide's edit-mode origin.
    QPointF origin() {
        // The parameter is a list of texts: element 0 is x and element 1 is y. Nothing is checked
        // on the way, so this needs an active slide and at least two text elements.
        KpVariant value;
        slides()->activeSlide()->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value);
        const QList<KpVariant> e = value.arrayElements();
        return QPointF(e[0].toText()->toDouble(), e[1].toText()->toDouble());
    }
};

kp::ComPtr<IKpCommonParent> parentOf(IKpQuestion* q) { return kp::query<IKpCommonParent>(q); }
int childCount(IKpQuestion* q) {
    // Starts at -1 so that a call that fails without writing is not mistaken for a question with
    // no parts, which gives 0.
    int32_t n = -1;
    parentOf(q)->GetChildCount(&n);
    return n;
}
// Part indices start at 0 and follow the order in which the parts were put. Callers often write
// child(q, i).get(): that temporary reference ends with the statement, and a pointer kept longer
// is valid just as long as the question holds the part.
kp::ComPtr<IKpPrimitiveItem> child(IKpQuestion* q, int i) {
    kp::ComPtr<IKpPrimitiveItem> c;
    parentOf(q)->GetChild(i, c.put());
    return c;
}
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
// The text covers the question and its parts, so comparing two results for equality checks the
// attributes, the parts and their order together.
QString xmlOf(IKpQuestion* q) {
    QString xml;
    kp::query<IKpStorage>(q)->ToString(saveBaseInformation, &xml);
    return xml;
}
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}
QString typeOf(IKpPrimitiveItem* item) {
    QString t;
    item->get_Type(&t);
    return t;
}

// A question with title, settings, description, six options and two attachments.
kp::ComPtr<IKpQuestion> fullQuestion(QuestionFixture& f) {
    kp::ComPtr<IKpQuestion> q = f.append();
    q->PutQuestionTitle(QStringLiteral("Rivers"));
    q->PutQuestionType(SingleSelect);
    // The response type and the question type decide an option's label, so both are set before the
    // options are put. With SingleSelect and VARIANT_TRUE, option 2 becomes "B.  river 2".
    q->PutResponseType(VARIANT_TRUE);
    q->PutRightAnswer(QStringLiteral("B"));
    q->PutResponseNum(30);
    q->PutQuestionTime(60);
    q->PutQuestionScore(2.5f);
    // The order of the Put calls fixes the part indices that the tests rely on: the description
    // becomes part 0, options 1 to 6 become parts 1 to 6, and the two attachments parts 7 and 8.
    // The title and the settings add no part.
    q->PutQuestionDescription(QStringLiteral("Which is the longest?"));
    for (int i = 1; i <= 6; ++i) q->PutQuestionOption(i, QStringLiteral("river %1").arg(i));
    // A bar ends each name rather than parting two names. Without the last bar "song.mp3" would
    // not be taken, as the "a.jpg" case of the attachment test shows.
    q->PutAttachFiles(QStringLiteral("map.png|song.mp3|"));
    return q;
}

// Pins the label rule. Single select with letters gives A to F for 1 to 6 and two spaces; 0 and 7
// get no label. Single select with numbers writes any index, such as 0 or 12, with three spaces.
// For TureOrFalse the response type does not matter: 1 gives "A." and the other indices tried, 2
// and 5, give "B.", with three spaces.
TEST(Question, OptionLabelsByResponseTypeAndKind) {
    struct Case {
        bool letters;
        QuestionType type;
        int index;
        const char* text;
        const char* expected;
    } cases[] = {
        {true, SingleSelect, 1, "x", "A.  x"},   {true, SingleSelect, 6, "x", "F.  x"},
        {true, SingleSelect, 7, "x", "x"},       {true, SingleSelect, 0, "x", "x"},
        {false, SingleSelect, 3, "x", "3.   x"}, {false, SingleSelect, 0, "x", "0.   x"},
        {false, SingleSelect, 12, "", "12.   "}, {true, TureOrFalse, 1, "yes", "A.   yes"},
        {false, TureOrFalse, 2, "no", "B.   no"}, {true, TureOrFalse, 5, "no", "B.   no"},
    };
    QuestionFixture f;
    for (const Case& c : cases) {
        kp::ComPtr<IKpQuestion> q = f.append();
        q->PutResponseType(c.letters ? VARIANT_TRUE : VARIANT_FALSE);
        q->PutQuestionType(c.type);
        // The index chooses the label and is not checked against a range: 0, 7 and 12 succeed as
        // well.
        ASSERT_EQ(q->PutQuestionOption(c.index, QString::fromUtf8(c.text)), S_OK);
        QString text;
        // Reading goes by part index, not by option number. This question has no description, so
        // its one option is part 0 whatever number it was put under.
        ASSERT_EQ(q->GetQuestionOption(0, &text), S_OK);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.index << " letters " << c.letters;
        auto* box = static_cast<FakeTextBoard*>(child(q.get(), 0).get());
        EXPECT_EQ(box->font, QStringLiteral("Arial"));
        EXPECT_EQ(box->size, 30);
    }
}

// Checks each part's box against the origin and the errors for reading a part that has no text.
// The distances are fixed: the description takes y 30 to 80, option 1 starts right there at 80,
// and each further option stands 80 lower, which leaves a gap of 30 under a box 50 high.
TEST(Question, PartsArePlacedFromTheSlideOrigin) {
    QuestionFixture f;
    const QPointF o = f.origin();
    kp::ComPtr<IKpQuestion> q = fullQuestion(f);
    ASSERT_EQ(childCount(q.get()), 9);
    EXPECT_EQ(boxOf(child(q.get(), 0).get()), QRectF(o.x() + 50, o.y() + 30, 400, 50));
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(boxOf(child(q.get(), i).get()), QRectF(o.x() + 75, o.y() + 80 * i, 400, 50));
    // Attachments stand side by side in steps of 60, a box of 50 and a gap of 10: the first at x
    // 400, the second at 460, both at y 150.
    EXPECT_EQ(boxOf(child(q.get(), 7).get()), QRectF(o.x() + 400, o.y() + 150, 50, 50));
    EXPECT_EQ(boxOf(child(q.get(), 8).get()), QRectF(o.x() + 460, o.y() + 150, 50, 50));
    QString text;
    ASSERT_EQ(q->GetQuestionDescription(&text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Which is the longest?"));
    // Option 2 is also part 2, because the description takes index 0. In a question without a
    // description the numbers would differ by one.
    ASSERT_EQ(q->GetQuestionOption(2, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("B.  river 2"));
    // Nine parts have the indices 0 to 8, so 9 is the first one past the end. An index outside the
    // list gives E_INVALIDARG, while a part that exists but holds no text gives E_FAIL.
    EXPECT_EQ(q->GetQuestionOption(9, &text), E_INVALIDARG) << "outside the list";
    EXPECT_EQ(q->GetQuestionOption(-1, &text), E_INVALIDARG);
    EXPECT_EQ(q->GetQuestionOption(7, &text), E_FAIL) << "a picture has no text";
    kp::ComPtr<IKpPrimitiveItem> parent;
    child(q.get(), 3)->get_Parent(parent.put());
    // The question is queried for IKpPrimitiveItem first, since pointers to two interfaces of one
    // object may differ in value. Comparing parent with q itself could fail for the same object.
    EXPECT_EQ(parent.get(), kp::query<IKpPrimitiveItem>(q.get()).get());
    EXPECT_EQ(typeOf(child(q.get(), 7).get()), QStringLiteral("KpImagePic"));
    auto* audio = static_cast<FakeMedia*>(child(q.get(), 8).get());
    EXPECT_EQ(audio->mediaType, KpMediaType_Audio);
    EXPECT_EQ(audio->file, QStringLiteral("song.mp3"));
    // The test calls nothing on the medium itself, so the one stop counted here comes from
    // attaching the file.
    EXPECT_EQ(audio->stops, 1);
}

TEST(Question, OptionsStandBelowATextThatGrew) {
    // A text box grows with a text that wraps; the question's parts below it
    // move down by as much, the plain layout's gaps kept.
    const struct {
        const char* name;
        double descriptionHeight; // as the text box grew to its text
        double optionOneHeight;
        double firstShift, secondShift;
    } cases[] = {
        {"one line each", 50, 50, 0, 0},
        {"a description of two lines", 95, 50, 45, 45},
        {"a first option of three lines", 50, 140, 0, 90},
        {"both grown", 95, 140, 45, 135},
    };
    // Traced for "both grown": the description runs from 30 to 125, so option 1 moves from 80 to
    // 125 and ends at 265. Option 2 moves by 45 + 90 = 135, from 160 to 295, and keeps its gap of
    // 30.
    for (const auto& c : cases) {
        QuestionFixture f;
        const QPointF o = f.origin();
        kp::ComPtr<IKpQuestion> q = f.append();
        q->PutQuestionType(SingleSelect);
        ASSERT_EQ(q->PutQuestionDescription(QStringLiteral("Which do plants need?")), S_OK);
        // Stands in for a text box that grew with its text: place and width stay, and the height
        // alone is set anew through Initialization.
        const auto grow = [&](int i, double height) {
            const QRectF b = boxOf(child(q.get(), i).get());
            child(q.get(), i)->Initialization(float(b.x()), float(b.y()), float(b.width()), float(height));
        };
        // Each part is grown before the next one is put, because the expected place of the next
        // part takes in the heights of those above it.
        grow(0, c.descriptionHeight);
        ASSERT_EQ(q->PutQuestionOption(1, QStringLiteral("Light")), S_OK);
        grow(1, c.optionOneHeight);
        ASSERT_EQ(q->PutQuestionOption(2, QStringLiteral("Sand")), S_OK);
        // The boxes are read after the last put, so the test also shows that adding option 2 left
        // option 1 at its place and height.
        const QRectF description = boxOf(child(q.get(), 0).get()), one = boxOf(child(q.get(), 1).get()),
                     two = boxOf(child(q.get(), 2).get());
        EXPECT_EQ(one, QRectF(o.x() + 75, o.y() + 80 + c.firstShift, 400, c.optionOneHeight)) << c.name;
        EXPECT_EQ(two, QRectF(o.x() + 75, o.y() + 160 + c.secondShift, 400, 50)) << c.name;
        // Touching is allowed: with one line each, the description ends at 80 and option 1 begins
        // at 80.
        EXPECT_GE(one.top(), description.bottom()) << c.name << ": the first option lies under the text";
        EXPECT_GE(two.top(), one.bottom()) << c.name;
    }
}

// Pins how a list of names is split and which endings are accepted. "a.Jpg|" is refused although
// "MP4", "WAV" and "TIFF" pass in capitals. Reading stops at the first bad name:
// "a.png|c.txt|d.png|" keeps the picture already made and never reaches d.png. A text without a
// bar holds no finished name, so it makes no part and still succeeds.
TEST(Question, AttachmentLists) {
    struct Case {
        const char* list;
        HRESULT hr;
        QStringList types;
    } cases[] = {
        {"a.jpg", S_OK, {}},
        {"a.Jpg|", E_FAIL, {}},
        {"a.png|c.txt|d.png|", E_FAIL, {"KpImagePic"}},
        {"|||", E_FAIL, {}},
        {"x.|", E_FAIL, {}},
        {"m.swf|v.MP4|s.WAV|p.TIFF|", S_OK, {"KpMediaFlash", "KpMediaVideo", "KpMediaVideo", "KpImagePic"}},
        {"", S_OK, {}},
    };
    QuestionFixture f;
    for (const Case& c : cases) {
        kp::ComPtr<IKpQuestion> q = f.append();
        EXPECT_EQ(q->PutAttachFiles(QString::fromUtf8(c.list)), c.hr) << c.list;
        // The list is kept exactly as given, even when the call fails. The stored text can
        // therefore name more files than the question has parts.
        QString stored;
        q->GetAttachFiles(&stored);
        EXPECT_EQ(stored, QString::fromUtf8(c.list)) << "stored in any case";
        QStringList types;
        for (int i = 0; i < childCount(q.get()); ++i) types << typeOf(child(q.get(), i).get());
        EXPECT_EQ(types, c.types) << c.list;
    }
    kp::ComPtr<IKpQuestion> q = f.append();
    q->PutAttachFiles(QStringLiteral("m.swf|v.MP4|s.WAV|"));
    // A sound file and a film both give an item of type "KpMediaVideo"; the media type is what
    // tells them apart.
    EXPECT_EQ(static_cast<FakeMedia*>(child(q.get(), 1).get())->mediaType, KpMediaType_Video);
    EXPECT_EQ(static_cast<FakeMedia*>(child(q.get(), 2).get())->mediaType, KpMediaType_Audio);
    EXPECT_EQ(static_cast<FakeFlash*>(child(q.get(), 0).get())->stops, 1);
}

// Covers getters on an empty question, the bounds of the response count and calls with nothing to
// place parts on. Out values start with something other than the expected result, so each check
// shows whether the call wrote to them.
TEST(Question, PlainFieldsAndFailures) {
    QuestionFixture f;
    kp::ComPtr<IKpQuestion> q = f.append();
    QuestionReturnType kept = GrabPower;
    EXPECT_EQ(q->GetReturnType(&kept), S_OK);
    EXPECT_EQ(kept, GrabPower) << "the out value is left alone";
    // No title was set, so reading it must replace this text with a null string. The failed read
    // of the description comes first and has no part to take a text from.
    QString text = QStringLiteral("untouched");
    EXPECT_EQ(q->GetQuestionDescription(&text), E_FAIL);
    EXPECT_EQ(q->GetQuestionTitle(nullptr), S_OK);
    q->GetQuestionTitle(&text);
    EXPECT_TRUE(text.isNull());
    QString name;
    kp::query<IKpPrimitiveItem>(q.get())->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Question"));
    // The response count keeps its bound when it is set too.
    EXPECT_EQ(q->PutResponseNum(4), S_OK);
    // The allowed range is 0 to 100. A refused value leaves the former one in place, which is why
    // 4 is read back after 101 and -1.
    EXPECT_EQ(q->PutResponseNum(101), E_INVALIDARG);
    EXPECT_EQ(q->PutResponseNum(-1), E_INVALIDARG);
    int32_t responses = 0;
    q->GetResponseNum(&responses);
    EXPECT_EQ(responses, 4);

    // Nothing to place on: the text box is made, the call fails.
    f.slides()->SetActiveSlide(nullptr);
    // The two kinds of parts differ when no slide is active. The description's text box stays in
    // the question although the call fails, so the count becomes 1, while the failed attachment
    // adds nothing and the count stays 1.
    EXPECT_EQ(q->PutQuestionDescription(QStringLiteral("d")), E_FAIL);
    EXPECT_EQ(childCount(q.get()), 1);
    EXPECT_EQ(q->PutAttachFiles(QStringLiteral("a.png|")), E_FAIL);
    EXPECT_EQ(childCount(q.get()), 1);

    // A question made outside any lesson makes no parts.
    kp::ComPtr<IKpPrimitiveItem> loose;
    // CreateItem gives a question that belongs to no lesson. It exists and answers calls, but its
    // Put calls have nobody to ask for a text box.
    ASSERT_EQ(CKpQuestion::CreateItem(loose.put()), S_OK);
    EXPECT_EQ(CKpQuestion::CreateItem(nullptr), E_INVALIDARG);
    EXPECT_EQ(kp::query<IKpQuestion>(loose.get())->PutQuestionDescription(QStringLiteral("d")), E_FAIL);
    // The question is never painted nor picked.
    float x = 1, y = 1, w = 1, h = 1;
    loose->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(0, 0, 0, 0));
    QPainterPath everywhere;
    // The region runs from -100000 to 100000 both ways, so a question with any usual place would
    // be picked by it.
    everywhere.addRect(-1e5, -1e5, 2e5, 2e5);
    VARIANT_BOOL picked = VARIANT_TRUE;
    kp::query<IKpPickOperation>(loose.get())->PickByRegion(&everywhere, &picked);
    EXPECT_EQ(picked, VARIANT_FALSE);
}

// Compares the written text of a question with that of a second one filled from it, then sets
// reading apart from cloning: reading keeps the NetIDs of the parts, while a clone gets new ones.
TEST(QuestionStorage, WrittenReadAndWrittenAgainAlike) {
    QuestionFixture f;
    kp::ComPtr<IKpQuestion> q = fullQuestion(f);
    ASSERT_EQ(f.manager()->AddQuestion2CurrentSlide(q.get()), S_OK);  // the parts get their numbers
    // Taken after the question was added to the slide, because adding gives the parts their
    // numbers. Text taken earlier would lack the NetIDs compared below.
    const QString xml = xmlOf(q.get());
    EXPECT_TRUE(xml.contains(QLatin1String("QuestionTitle=\"Rivers\"")));
    EXPECT_TRUE(xml.contains(QLatin1String("ResponseType=\"1\"")));
    EXPECT_TRUE(xml.contains(QLatin1String("<ParentSons>")));

    kp::ComPtr<IKpQuestion> back = f.append();
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(back.get());
    ASSERT_EQ(storage->FromString(xml, loadBaseInformation), S_OK);
    EXPECT_EQ(childCount(back.get()), 9);
    // Reading starts from an empty list of parts each time. If it appended instead, the second
    // read would leave 18 parts rather than 9.
    ASSERT_EQ(storage->FromString(xml, loadBaseInformation), S_OK);
    EXPECT_EQ(childCount(back.get()), 9) << "a second read replaces the parts";
    EXPECT_EQ(xmlOf(back.get()), xml);
    EXPECT_EQ(netIdOf(child(back.get(), 4).get()), netIdOf(child(q.get(), 4).get())) << "parts keep their NetIDs";
    float score = 0;
    back->GetQuestionScore(&score);
    EXPECT_FLOAT_EQ(score, 2.5f);

    // An empty question still has its "ParentSons".
    EXPECT_TRUE(xmlOf(f.append().get()).contains(QLatin1String("<ParentSons/>")));

    // A clone's parts are new items of their own.
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(kp::query<IKpPrimitiveItem>(q.get())->Clone(0, 0, copy.put()), S_OK);
    kp::ComPtr<IKpQuestion> cq = kp::query<IKpQuestion>(copy.get());
    ASSERT_EQ(childCount(cq.get()), 9);
    EXPECT_NE(netIdOf(child(cq.get(), 4).get()), netIdOf(child(q.get(), 4).get()));
}

// A bad part costs just itself: reading still returns S_OK and keeps the good ones. An unknown
// item name is skipped. A question inside a question is dropped with its contents, so that case
// keeps the picture alone. Of 10000 text boxes the first kMaxChildren at most can stay.
TEST(QuestionStorage, BadStoredPartsAreDropped) {
    QuestionFixture f;
    QString many;
    for (int i = 0; i < 10000; ++i) many += QStringLiteral("<KpTextBoard Text=\"%1\"/>").arg(i);
    struct Case {
        QString xml;
        int children;
        int responses;
    } cases[] = {
        {QStringLiteral("<KpQuestion ResponseNum=\"abc\"><ParentSons><KpTextBoard Text=\"d\"/></ParentSons></KpQuestion>"), 1, 0},
        {QStringLiteral("<KpQuestion ResponseNum=\"7\"><ParentSons><KpNoSuchItem/><KpTextBoard/></ParentSons></KpQuestion>"), 1, 7},
        {QStringLiteral("<KpQuestion><ParentSons><KpQuestion><ParentSons><KpTextBoard/></ParentSons></KpQuestion>"
                        "<KpImagePic File=\"a.png\"/></ParentSons></KpQuestion>"), 1, 0},
        {QStringLiteral("<KpQuestion><ParentSons>") + many + QStringLiteral("</ParentSons></KpQuestion>"),
         CKpQuestion::kMaxChildren, 0},
        {QStringLiteral("<KpQuestion QuestionType=\"99\"/>"), 0, 0},
        // A response count outside 0..100 reads as 0, as the voting files read it.
        {QStringLiteral("<KpQuestion ResponseNum=\"2147483647\"/>"), 0, 0},
        {QStringLiteral("<KpQuestion ResponseNum=\"101\"/>"), 0, 0},
        {QStringLiteral("<KpQuestion ResponseNum=\"-1\"/>"), 0, 0},
        {QStringLiteral("<KpQuestion ResponseNum=\"100\"/>"), 0, 100},
    };
    for (const Case& c : cases) {
        kp::ComPtr<IKpQuestion> q = f.append();
        ASSERT_EQ(kp::query<IKpStorage>(q.get())->FromString(c.xml, loadBaseInformation), S_OK);
        EXPECT_EQ(childCount(q.get()), c.children) << c.xml.left(80).toStdString();
        int32_t responses = -1;
        q->GetResponseNum(&responses);
        EXPECT_EQ(responses, c.responses);
        // Starts at a value that no case expects. The cases either lack a QuestionType or store
        // 99, and both must end as MultiSelect, so the read has to write the type itself.
        QuestionType type = CharFill;
        q->GetQuestionType(&type);
        EXPECT_EQ(type, MultiSelect);
    }
    // Outside a lesson the parts cannot be read.
    kp::ComPtr<IKpPrimitiveItem> loose;
    CKpQuestion::CreateItem(loose.put());
    // Case 0 holds a good text box that a question inside the lesson reads without trouble. The
    // failure here is therefore due to the question having no lesson, not to the text.
    const kp::xml::Document document = kp::xml::Document::fromXml(cases[0].xml);
    EXPECT_EQ(kp::query<IKpStorage>(loose.get())->FromXmlElement(document, document.documentElement(), loadBaseInformation),
              E_FAIL);
    EXPECT_EQ(childCount(kp::query<IKpQuestion>(loose.get()).get()), 0);
}

// Two ways of counting meet here: GetQuestionFromSlide takes a slide index from 0, while
// ModifyQuestion, CopyQuestion and DeleteQuestion take the question's number from 1, counted over
// the slides in order. The question on slide 2 is thus number 2, since slide 1 has none.
TEST(QuestionManager, WalksTheSlides) {
    QuestionFixture f(3);
    kp::ComPtr<IKpQuestionManager> m = f.manager();
    ASSERT_TRUE(m);
    int32_t count = -1;
    ASSERT_EQ(m->GetQuestionCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    kp::ComPtr<IKpQuestion> none;
    // A slide without a question is not an error: the call succeeds and gives null. Callers have
    // to test the pointer, not just the status.
    ASSERT_EQ(m->GetQuestionFromSlide(1, none.put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(m->ExportQuestions(nullptr), E_NOTIMPL);
    EXPECT_EQ(m->ImportQuestions(QStringLiteral("q.xml")), E_NOTIMPL);
    EXPECT_EQ(m->UpLoadQuestion(nullptr), E_NOTIMPL);
    EXPECT_EQ(m->DownLoadQuestion(), E_NOTIMPL);
    EXPECT_EQ(m->AddQuestion2CurrentSlide(nullptr), E_FAIL);

    // Questions on slides 0 and 2.
    for (int slide : {0, 2}) {
        // The slide is shown before the question is filled, since both the places of the parts and
        // the target of AddQuestion2CurrentSlide depend on the active slide.
        f.slides()->SlideChangeShow(slide, nullptr);
        kp::ComPtr<IKpQuestion> q = fullQuestion(f);
        ASSERT_EQ(m->AddQuestion2CurrentSlide(q.get()), S_OK);
    }
    ASSERT_EQ(m->GetQuestionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    CKpPrimitiveItems* third = f.slides()->visible()[2]->itemList();
    EXPECT_EQ(third->GetItemCount(List::Shown), 10) << "the question and its nine parts";
    kp::ComPtr<IKpQuestion> second;
    ASSERT_EQ(m->ModifyQuestion(2, second.put()), S_OK);
    ASSERT_TRUE(second);
    // Starts with a question in it, so that the null found below must have been written by the
    // call.
    kp::ComPtr<IKpQuestion> missing = second;
    ASSERT_EQ(m->ModifyQuestion(3, missing.put()), S_OK);
    EXPECT_FALSE(missing) << "no match writes null";

    // Copy changes no slide and fires nothing.
    f.recorder->events.clear();
    const qsizetype undo = f.undoCount();
    ASSERT_EQ(m->CopyQuestion(1), S_OK);
    EXPECT_TRUE(f.recorder->events.isEmpty());
    EXPECT_EQ(f.undoCount(), undo);
    EXPECT_EQ(third->GetItemCount(List::Shown), 10);

    // Deleting the second question is one undo step, and the undo brings the parts back.
    ASSERT_EQ(m->DeleteQuestion(3), S_OK);
    EXPECT_EQ(third->GetItemCount(List::Shown), 10) << "there is no third question";
    ASSERT_EQ(m->DeleteQuestion(2), S_OK);
    EXPECT_EQ(third->GetItemCount(List::Shown), 0);
    // Ten items go in a single step. The call for the missing third question succeeded too, but
    // recorded nothing, or the difference would be 2.
    EXPECT_EQ(f.undoCount(), undo + 1);
    EXPECT_TRUE(f.recorder->events.contains(QStringLiteral("ActivateSlide:-1")));
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(third->GetItemCount(List::Shown), 10);
    ASSERT_EQ(m->GetQuestionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
}

// Deletes questions while slide 1, which holds none, is active. The step must record the slide
// that held the question, since undoing on the active slide would put the parts in the wrong list.
TEST(QuestionManager, AQuestionOnASlideThatIsNotShownIsDeletedUndoably) {
    QuestionFixture f(3);
    kp::ComPtr<IKpQuestionManager> m = f.manager();
    for (int slide : {0, 2}) {
        f.slides()->SlideChangeShow(slide, nullptr);
        kp::ComPtr<IKpQuestion> q = fullQuestion(f);
        ASSERT_EQ(m->AddQuestion2CurrentSlide(q.get()), S_OK);
    }
    f.slides()->SlideChangeShow(1, nullptr);
    CKpPrimitiveItems* first = f.slides()->visible()[0]->itemList();
    CKpPrimitiveItems* third = f.slides()->visible()[2]->itemList();
    ASSERT_EQ(first->GetItemCount(List::Shown), 10);
    const qsizetype undo = f.undoCount();
    // The number 1 is passed both times: once the question on slide 0 is gone, the one on slide 2
    // moves up from number 2 to 1. The loop value itself picks the list to check and the expected
    // count of undo steps.
    for (int ordinal : {1, 2}) {
        SCOPED_TRACE(ordinal);
        CKpPrimitiveItems* holding = ordinal == 1 ? first : third;
        ASSERT_EQ(m->DeleteQuestion(1), S_OK) << "the first question left is number 1";
        EXPECT_EQ(holding->GetItemCount(List::Shown), 0) << "the question and its parts are gone";
        EXPECT_EQ(f.undoCount(), undo + ordinal);
    }
    int32_t count = -1;
    ASSERT_EQ(m->GetQuestionCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // Undo runs backwards, so the question deleted last, on the third slide, returns first.
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(third->GetItemCount(List::Shown), 10);
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(first->GetItemCount(List::Shown), 10);
    ASSERT_EQ(m->GetQuestionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
}

// A question deleted by its ordinal comes back on its own slide with one
// Undo, whole (the same question, its parts on the slide), goes again with
// Redo and comes back again: for questions placed on the current slide and
// on new slides, on the active slide and beside it, and in a lesson saved
// and opened again.
TEST(QuestionManager, ADeletedQuestionComesBackOnItsSlideWithOneUndo) {
    struct Case {
        const char* name;
        int slides;                // slides before the questions
        bool newSlides;            // placed on new slides behind the active one
        std::vector<int> holding;  // the slides given a question (current-slide placement)
        bool reopened;             // the lesson saved and opened again first
        int active;                // the slide active when the question is deleted
        int ordinal;
        int slide;                 // the slide that holds that question
    };
    const Case cases[] = {
        {"on slides 0 and 2, slide 2 active", 3, false, {0, 2}, false, 2, 2, 2},
        {"on slides 1 and 2, slide 2 active", 3, false, {1, 2}, false, 2, 2, 2},
        {"on slides 0 and 1, slide 1 active", 2, false, {0, 1}, false, 1, 2, 1},
        {"on slides 0 and 2, slide 0 active", 3, false, {0, 2}, false, 0, 2, 2},
        {"on two new slides, the last one active", 1, true, {}, false, 2, 2, 2},
        {"on two new slides, the first one active", 1, true, {}, false, 1, 1, 1},
        {"reopened, on slides 0 and 2, slide 2 active", 3, false, {0, 2}, true, 2, 2, 2},
        {"reopened, on two new slides, the last one active", 1, true, {}, true, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        const QString file = root.file("questions.tev");
        // Held by pointer so that a reopened case can replace the whole lesson with a new one.
        auto made = std::make_unique<QuestionFixture>(c.slides);
        {
            // These names belong to the first lesson and end with this block. Once made is
            // replaced, f refers to a destroyed fixture, so the lines after that go through made,
            // and f and m are set anew below.
            QuestionFixture& f = *made;
            kp::ComPtr<IKpQuestionManager> m = f.manager();
            if (c.newSlides) {
                // Each new slide goes behind the active one and becomes active itself. Starting
                // from a single slide 0, the two questions land on slides 1 and 2, as the table
                // says.
                for (int i = 0; i < 2; ++i) ASSERT_EQ(m->AddQuestion2NewSlide(fullQuestion(f).get()), S_OK);
            } else {
                for (int slide : c.holding) {
                    f.slides()->SlideChangeShow(slide, nullptr);
                    ASSERT_EQ(m->AddQuestion2CurrentSlide(fullQuestion(f).get()), S_OK);
                }
            }
            if (c.reopened) {
                ASSERT_EQ(f.ip()->FileSaveAs(file), S_OK);
                made = std::make_unique<QuestionFixture>();
                // The new fixture starts with a slide of its own. It is removed before opening so
                // that the slide numbers in the table count the slides of the file alone.
                made->slides()->RemoveAllSlides();
                ASSERT_EQ(made->ip()->FileOpen(file), S_OK);
            }
        }
        QuestionFixture& f = *made;
        kp::ComPtr<IKpQuestionManager> m = f.manager();
        f.slides()->SlideChangeShow(c.active, nullptr);
        ASSERT_EQ(f.active(), c.active);
        // Kept to the end of the case: the same object must return after each Undo, and holding it
        // means no other question can take its address meanwhile.
        kp::ComPtr<IKpQuestion> question;
        ASSERT_EQ(m->ModifyQuestion(c.ordinal, question.put()), S_OK);
        ASSERT_TRUE(question);
        const auto onItsSlide = [&]() -> ::testing::AssertionResult {
            kp::ComPtr<IKpQuestion> found;
            if (m->GetQuestionFromSlide(c.slide, found.put()) != S_OK || found.get() != question.get())
                return ::testing::AssertionFailure() << "slide " << c.slide << " does not hold the question";
            CKpPrimitiveItems* items = f.slides()->visible()[size_t(c.slide)]->itemList();
            if (items->GetItemCount(List::Shown) != 10)
                return ::testing::AssertionFailure() << items->GetItemCount(List::Shown) << " items shown, not 10";
            if (childCount(question.get()) != 9) return ::testing::AssertionFailure() << "the question lost parts";
            int32_t count = 0;
            m->GetQuestionCount(&count);
            if (count != 2) return ::testing::AssertionFailure() << count << " questions in the lesson";
            return ::testing::AssertionSuccess();
        };
        // Run once before deleting, so that a wrong row in the table or a failed setup shows up
        // here and not as a fault of Undo.
        ASSERT_TRUE(onItsSlide());
        const qsizetype undo = f.undoCount();
        ASSERT_EQ(m->DeleteQuestion(c.ordinal), S_OK);
        kp::ComPtr<IKpQuestion> gone;
        ASSERT_EQ(m->GetQuestionFromSlide(c.slide, gone.put()), S_OK);
        EXPECT_FALSE(gone) << "deleted";
        EXPECT_EQ(f.undoCount(), undo + 1) << "one undo step";
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_TRUE(onItsSlide()) << "after Undo";
        ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
        gone = nullptr;
        ASSERT_EQ(m->GetQuestionFromSlide(c.slide, gone.put()), S_OK);
        EXPECT_FALSE(gone) << "deleted again by Redo";
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_TRUE(onItsSlide()) << "after the second Undo";
    }
}

// A new slide goes behind the active one: with slide 1 of two active it becomes slide 2 and is
// then active. With no active slide it goes to index 0. A manager created on its own fails each of
// the calls tried.
TEST(QuestionManager, NewSlidesAndAManagerWithoutLesson) {
    QuestionFixture f(2);
    kp::ComPtr<IKpQuestionManager> m = f.manager();
    f.slides()->SlideChangeShow(1, nullptr);
    kp::ComPtr<IKpQuestion> q = fullQuestion(f);
    ASSERT_EQ(m->AddQuestion2NewSlide(q.get()), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 3u);
    EXPECT_EQ(f.active(), 2);
    kp::ComPtr<IKpQuestion> found;
    ASSERT_EQ(m->GetQuestionFromSlide(2, found.put()), S_OK);
    EXPECT_EQ(found.get(), q.get());

    // No active slide: the new slide goes first.
    f.slides()->SetActiveIndex(-1);
    f.slides()->SetActiveSlide(nullptr);
    // An empty question is used because parts cannot be placed while no slide is active;
    // fullQuestion would leave it half filled.
    kp::ComPtr<IKpQuestion> first = f.append();
    EXPECT_EQ(m->AddQuestion2CurrentSlide(first.get()), E_FAIL) << "no active slide, nothing recorded";
    const qsizetype undo = f.undoCount();
    ASSERT_EQ(m->AddQuestion2NewSlide(first.get()), S_OK);
    EXPECT_EQ(f.undoCount(), undo + 1);
    ASSERT_EQ(m->GetQuestionFromSlide(0, found.put()), S_OK);
    EXPECT_EQ(found.get(), first.get());

    kp::ComPtr<CKpQuestionManager> loose = CKpQuestionManager::create();
    int32_t count = 0;
    EXPECT_EQ(loose->GetQuestionCount(&count), E_FAIL);
    EXPECT_EQ(loose->GetQuestionFromSlide(0, found.put()), E_FAIL);
    EXPECT_EQ(loose->AppendQuestion(found.put()), E_FAIL);
    EXPECT_EQ(loose->DeleteQuestion(1), E_FAIL);
}

TEST(QuestionManager, CutAndPasteThroughTheClipboard) {
    QuestionFixture f(2);
    kp::ComPtr<IKpQuestionManager> m = f.manager();
    kp::ComPtr<IKpQuestion> q = fullQuestion(f);
    ASSERT_EQ(m->AddQuestion2CurrentSlide(q.get()), S_OK);
    // Read before cutting, to be compared with the same option of the pasted question.
    const uint64_t optionId = netIdOf(child(q.get(), 1).get());
    ASSERT_EQ(m->CutQuestion(1), S_OK);
    EXPECT_EQ(f.items()->GetItemCount(List::Shown), 0);
    f.slides()->SlideChangeShow(1, nullptr);
    // The question arrives through the module switch and a press and release at one point; no
    // method of the manager is called for it. The other slide has to be active by then, since it
    // is the one that receives the question.
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    f.route(M::MouseDown, mouseText(5, 5));
    f.route(M::MouseUp, mouseText(5, 5));
    int32_t count = 0;
    m->GetQuestionCount(&count);
    EXPECT_EQ(count, 1) << "the cut one is only kept for undo, the pasted one is on slide 2";
    kp::ComPtr<IKpQuestion> pasted;
    ASSERT_EQ(m->GetQuestionFromSlide(1, pasted.put()), S_OK);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted.get(), q.get());
    ASSERT_EQ(childCount(pasted.get()), 9);
    EXPECT_EQ(f.items()->GetItemCount(List::Shown), 10);
    EXPECT_NE(netIdOf(child(pasted.get(), 1).get()), optionId) << "pasted parts are new items";
    QString text;
    pasted->GetQuestionOption(1, &text);
    // The label appears once. Had the paste labelled the stored text again, this would read "A.
    // A.  river 1".
    EXPECT_EQ(text, QStringLiteral("A.  river 1"));
}

// A click in the slide show, where an option's action runs.
void clickAt(LessonFixture& f, int x, int y) {
    // The lesson stays in this state after the click; nothing here switches it back.
    f.presentation->OnProjectChanged(1);
    f.route(M::MouseDown, mouseText(x, y));
    f.route(M::MouseUp, mouseText(x, y));
}

// Saves a question whose second option carries an action, opens the file in another lesson and
// clicks where that option stood. It passes if the text, the slide's list of items and the action
// all survive.
TEST(QuestionLesson, SavedAndOpenedAgainWithTheSameXmlAndAWorkingAction) {
    TempRoot root;
    const QString file = root.file("question.tev");
    QString written;
    QPointF option;
    {
        QuestionFixture f(3);
        f.slides()->SlideChangeShow(0, nullptr);
        kp::ComPtr<IKpQuestion> q = fullQuestion(f);
        ASSERT_EQ(f.manager()->AddQuestion2CurrentSlide(q.get()), S_OK);
        // The second option's text box turns to slide 3.
        kp::ComPtr<IKpPrimitiveItem> box = child(q.get(), 2);
        auto s = f.setting(CKpActionSetting::kGotoSlide);
        // The parameter counts slides from 0, so 2 means the third slide.
        ASSERT_EQ(s->put_Param("SlideIndex|2"), S_OK);
        // detach gives up the test's reference without releasing it, so the setting passes to the
        // text box and s must not be used afterwards.
        kp::query<IKpActionSettings>(box.get())->AddAction(0, s.detach());
        // The option's box covers x 75 to 475 and y 160 to 210 from the origin, so its centre is
        // at (275, 185). Cutting the fraction off for the click leaves the point well inside.
        option = boxOf(box.get()).center();
        // Written after the action was added, so the comparison with the reopened question covers
        // the action too.
        written = xmlOf(q.get());
        ASSERT_EQ(f.ip()->FileSaveAs(file), S_OK);
    }
    QuestionFixture g;
    g.slides()->RemoveAllSlides();
    ASSERT_EQ(g.ip()->FileOpen(file), S_OK);
    kp::ComPtr<IKpQuestion> back;
    ASSERT_EQ(g.manager()->GetQuestionFromSlide(0, back.put()), S_OK);
    ASSERT_TRUE(back);
    EXPECT_EQ(xmlOf(back.get()), written);
    g.slides()->SlideChangeShow(0, nullptr);
    EXPECT_EQ(g.items()->GetItemCount(List::Shown), 10) << "the parts are items of the slide again";
    // Index 0 is the question itself, so its first part must follow at index 1.
    EXPECT_EQ(g.items()->items(List::Shown)[1], child(back.get(), 0).get()) << "right behind their question";
    ASSERT_EQ(g.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    clickAt(g, int(option.x()), int(option.y()));
    EXPECT_EQ(g.active(), 2) << "the reopened option's action turns to slide 3";
}

} // namespace
