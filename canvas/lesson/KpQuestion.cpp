/*
 * Keeps a quiz question as an item that draws nothing itself and consists of child items: text
 * boxes for the description and options, and flash, picture or media items for attached files. One
 * ordered list holds the children and is shared by the methods that make them, put them on a slide
 * and store them. Texts are found by position, the description at 0 and option n at n, so the
 * description is put first, the options follow in order and attachments come last. Making and
 * reading children needs the presentation. Copies are made by writing the question as XML and
 * reading it back.
 */
#include "canvas/lesson/KpQuestion.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpLessonStrings.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcQuestion, "kp.lesson.question")

using kp::ComPtr;

namespace {
const QString kTextBoard = QStringLiteral("KpTextBoard");
const QString kFont = QStringLiteral("Arial");
constexpr LONG kFontSize = 30;

// The attachment kinds by extension; letter case counts (a mixed-case
// extension is none of them).
enum class AttachKind { None, Flash, Picture, Video, Audio };

AttachKind attachKind(const QString& extension) {
    static const QStringList pictures = {
        QStringLiteral("jpg"),  QStringLiteral("bmp"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("png"),  QStringLiteral("tiff"), QStringLiteral("wmf"),  QStringLiteral("tif"),
        QStringLiteral("ico"),  QStringLiteral("tga"),  QStringLiteral("pcx"),  QStringLiteral("wbmp"),
        QStringLiteral("emf"),  QStringLiteral("j2k"),  QStringLiteral("jp2"),  QStringLiteral("j2c"),
        QStringLiteral("jbg"),  QStringLiteral("jpc"),  QStringLiteral("pgx"),  QStringLiteral("pnm"),
        QStringLiteral("pgm"),  QStringLiteral("ppm"),  QStringLiteral("ras")};
    static const QStringList media = {
        QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("mini"), QStringLiteral("wmv"),
        QStringLiteral("rm"),  QStringLiteral("rmvb"), QStringLiteral("mov"),  QStringLiteral("asf"),
        QStringLiteral("mpg"), QStringLiteral("mp4"),  QStringLiteral("flv"),  QStringLiteral("mkv"),
        QStringLiteral("vob"), QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("wma"),
        QStringLiteral("ra"),  QStringLiteral("mid"),  QStringLiteral("dat")};
    // Each entry here also stands in the media list, which is tested first; an extension entered
    // only here would never be found.
    static const QStringList audio = {QStringLiteral("mini"), QStringLiteral("mp3"), QStringLiteral("wav"),
                                      QStringLiteral("wma"),  QStringLiteral("mid"), QStringLiteral("ra")};
    // Either all small letters or all capitals.
    const QString lower = extension.toLower();
    // "mp3" and "MP3" pass and "Mp3" does not. An empty extension passes this line but is in none
    // of the lists, so it ends as None too.
    if (extension != lower && extension != extension.toUpper()) return AttachKind::None;
    if (lower == QLatin1String("swf")) return AttachKind::Flash;
    if (pictures.contains(lower)) return AttachKind::Picture;
    // Sound and film share one child item type, and the kind only decides the media type set on
    // it: "wav" gives Audio, "avi" gives Video.
    if (media.contains(lower)) return audio.contains(lower) ? AttachKind::Audio : AttachKind::Video;
    return AttachKind::None;
}

IKpDocumentServices* servicesOf(CKpPresentation* presentation) {
    return presentation ? static_cast<IKpDocumentServices*>(presentation) : nullptr;
}

ComPtr<IKpSlide> slideOf(IUnknown* slide) { return kp::query<IKpSlide>(slide); }

// The slide methods ask this before they touch a child, so a slide without an item list is refused
// with nothing changed.
bool hasItemList(IKpSlide* slide) {
    ComPtr<IKpPrimitiveItems> items;
    return slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items;
}

QRectF boxOf(IKpPrimitiveItem* item) {
    // The zeros stand when the item gives no box. The result is then a null rectangle, which
    // QRectF::united ignores when the caller collects areas.
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void invalidate(IKpDocumentServices* services, IKpSlide* slide, const QRectF& area) {
    // The area is null when no child contributed a box, and then there is nothing to repaint.
    if (!services || area.isNull()) return;
    services->InvalidateSlideRect(slide, float(area.x()), float(area.y()), float(area.width()),
                                  float(area.height()), VARIANT_TRUE);
}
} // namespace

CKpQuestion::CKpQuestion() {
    m_typeName = QString::fromLatin1(kTypeName);
    m_name = kp::lesson::LessonString(kp::lesson::kStrQuestion, kp::lesson::kLanguageEnglish);
}

CKpQuestion::~CKpQuestion() { releaseChildren(); }

HRESULT CKpQuestion::CreateItem(IKpPrimitiveItem** item) {
    if (!item) return E_INVALIDARG;
    kp::ComPtr<CKpQuestion> question = CKpQuestion::create();
    if (!question) return E_OUTOFMEMORY;
    *item = static_cast<IKpPrimitiveItem*>(question.detach());
    return S_OK;
}

void CKpQuestion::releaseChildren() {
    // The list is emptied before the first child is let go, so code that runs during a release
    // finds no half-released children in it.
    const QList<IKpPrimitiveItem*> children = std::exchange(m_children, {});
    for (IKpPrimitiveItem* child : children) {
        // A slide may still hold the child after this release, so its link to the question is cut
        // first; otherwise it would go on naming a parent that may be gone.
        child->put_Parent(nullptr);
        child->Release();
    }
}

void CKpQuestion::RenewChildNetIDs() {
    // Needed after a copy is read from XML: reading keeps the stored NetIDs, so the copy's
    // children would share theirs with the originals, and a lookup by NetID could find the wrong
    // one.
    for (IKpPrimitiveItem* child : m_children) child->put_NetID(KpHelperSystem::GetTimeNanoseconds());
}

// --- plain fields ------------------------------------------------------------------------

namespace {
template <class V>
HRESULT giveValue(V* out, const V& value) {
    // A null out pointer is accepted: nothing is written and the getter still answers S_OK.
    if (out) *out = value;
    return S_OK;
}
} // namespace

HRESULT CKpQuestion::GetQuestionTitle(QString* title) { return giveValue(title, m_questionTitle); }
HRESULT CKpQuestion::PutQuestionTitle(const QString& title) {
    m_questionTitle = title;
    return S_OK;
}
HRESULT CKpQuestion::GetQuestionType(QuestionType* type) { return giveValue(type, m_questionType); }
HRESULT CKpQuestion::PutQuestionType(QuestionType type) {
    // The type takes part in the label text that PutQuestionOption writes into a box. Options
    // already made keep their label, so the type is set before the options are put.
    m_questionType = type;
    return S_OK;
}
// The question keeps no return type.
HRESULT CKpQuestion::GetReturnType(QuestionReturnType*) { return S_OK; }
HRESULT CKpQuestion::PutReturnType(QuestionReturnType) { return S_OK; }
HRESULT CKpQuestion::GetRightAnswer(QString* answer) { return giveValue(answer, m_rightAnswer); }
HRESULT CKpQuestion::PutRightAnswer(const QString& answer) {
    m_rightAnswer = answer;
    return S_OK;
}
HRESULT CKpQuestion::GetResponseNum(int32_t* count) { return giveValue(count, m_responseNum); }
HRESULT CKpQuestion::PutResponseNum(int32_t count) {
    // A count out of range is refused and the former value stays. The same test guards the stored
    // form, where a bad count reads as 0.
    if (!kp::ResponseNumInRange(count)) return E_INVALIDARG;
    m_responseNum = count;
    return S_OK;
}
HRESULT CKpQuestion::GetResponseType(VARIANT_BOOL* letters) { return giveValue(letters, m_responseType); }
HRESULT CKpQuestion::PutResponseType(VARIANT_BOOL letters) {
    // Any nonzero value becomes VARIANT_TRUE. Like the question type, this is read when an option
    // is made, so it must be set before the options.
    m_responseType = letters ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT CKpQuestion::GetQuestionTime(int32_t* time) { return giveValue(time, m_questionTime); }
HRESULT CKpQuestion::PutQuestionTime(int32_t time) {
    m_questionTime = time;
    return S_OK;
}
HRESULT CKpQuestion::GetQuestionScore(float* score) { return giveValue(score, m_questionScore); }
HRESULT CKpQuestion::PutQuestionScore(float score) {
    m_questionScore = score;
    return S_OK;
}
HRESULT CKpQuestion::GetAttachFiles(QString* files) { return giveValue(files, m_attachFiles); }

// --- the children made ---------------------------------------------------------------------

ComPtr<IKpPrimitiveItem> CKpQuestion::makeChild(const QString& type) {
    // A successful call leaves two references: the list's, which releaseChildren gives back, and
    // the one in the returned pointer. The child is appended at once, so the order of calls
    // decides the index under which it is found later.
    ComPtr<IKpPrimitiveItem> child;
    if (!m_presentation || FAILED(m_presentation->CreateItemByName(type, child.put())) || !child) {
        qCWarning(lcQuestion) << "the question cannot make its" << type << "child";
        return {};
    }
    child->put_Parent(static_cast<IKpPrimitiveItem*>(this));
    child->AddRef();  // the list's reference
    m_children.append(child.get());
    return child;
}

// Has three answers. S_OK fills x and y; E_FAIL means there is no active slide; S_FALSE means the
// slide's size parameter is unusable. S_FALSE is a success code that FAILED does not catch, so
// callers compare with S_OK before they use x and y.
HRESULT CKpQuestion::placementOrigin(double* x, double* y) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    ComPtr<IKpSlide> slide;
    if (!slides || FAILED(static_cast<IKpSlides*>(slides)->get_ActiveSlide(slide.put())) || !slide) return E_FAIL;
    KpVariant value;
    if (FAILED(slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value)) || !value.isArray())
        return S_FALSE;
    const QList<KpVariant> elements = value.arrayElements();
    // The parameter must have four elements, though only the first two, the corner from which the
    // parts are laid out, are read.
    if (elements.size() != 4) return S_FALSE;
    double v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = elements[i].toText();
        bool ok = false;
        v[i] = text ? text->trimmed().toDouble(&ok) : 0.0;
        if (!ok || !std::isfinite(v[i])) {
            qCWarning(lcQuestion) << "the slide's size parameter is not four numbers; the question's part is not placed";
            return S_FALSE;
        }
    }
    *x = v[0];
    *y = v[1];
    return S_OK;
}

HRESULT CKpQuestion::fillText(IKpPrimitiveItem* child, const QString& text) {
    ComPtr<IKpItemTextBox> box = kp::query<IKpItemTextBox>(child);
    if (!box) return E_FAIL;
    // The text goes in before the selection is made, so that the selection covers it when font and
    // size are set.
    box->PutString(text);
    box->SetSelectAll();
    box->PutFont(kFont);
    box->PutSize(kFontSize);
    return S_OK;
}

QString CKpQuestion::OptionLabel(int32_t index, bool letters) {
    if (!letters) return QStringLiteral("%1.   ").arg(index);
    // Letters run from A to F: index 3 gives "C.  ", while 0 or 7 gives no label at all. Numbers
    // have no such limit.
    if (index < 1 || index > 6) return QString();
    return QString(QChar(u'A' + (index - 1))) + QStringLiteral(".  ");
}

HRESULT CKpQuestion::PutQuestionDescription(const QString& text) {
    ComPtr<IKpPrimitiveItem> child = makeChild(kTextBoard);
    if (!child) return E_FAIL;
    double x = 0, y = 0;
    const HRESULT origin = placementOrigin(&x, &y);
    // Without a usable slide size the call still succeeds, but the box is neither placed nor
    // filled. It stays in the list, so the options after it keep their indexes.
    if (origin != S_OK) return origin == S_FALSE ? S_OK : E_FAIL;
    // The box ends at y + 80, exactly where the plain layout starts option 1.
    child->Initialization(float(x + 50), float(y + 30), 400, 50);
    return fillText(child.get(), text);
}

HRESULT CKpQuestion::PutQuestionOption(int32_t index, const QString& text) {
    ComPtr<IKpPrimitiveItem> child = makeChild(kTextBoard);
    if (!child) return E_FAIL;
    double x = 0, y = 0;
    const HRESULT origin = placementOrigin(&x, &y);
    if (origin != S_OK) return origin == S_FALSE ? S_OK : E_FAIL;
    // Plain layout is one option every 80 units: option 1 at y + 80, option 2 at y + 160, each 50
    // high.
    double top = y + 80.0 * index;
    // The question grows with its texts: an option stands below the text
    // before it (the description, or the option above) once that text has
    // grown past its laid height, the gap of the plain layout kept.
    if (index >= 1 && index <= m_children.size() - 1)
        if (IKpPrimitiveItem* before = m_children[index - 1]; before && before != child.get()) {
            float bx = 0, by = 0, bw = 0, bh = 0;
            // A box that cannot be measured, has no size or has no finite lower edge leaves the
            // plain position in force.
            if (SUCCEEDED(before->GetBoundingBox(&bx, &by, &bw, &bh)) && bw > 0 && bh > 0 && std::isfinite(by + bh)) {
                // These are the plain distances: the description ends at y + 80 where option 1
                // starts, and option 1 ends at y + 130, 30 above option 2.
                const double gap = index == 1 ? 0.0 : 30.0;
                // The larger value wins, so an option only ever moves down. If the description has
                // grown to a height of 120, it ends at y + 150 and option 1 starts there instead
                // of at y + 80; option 2 then starts at y + 150 + 50 + 30 = y + 230 instead of y +
                // 160.
                top = std::max(top, double(by) + double(bh) + gap);
            }
        }
    child->Initialization(float(x + 75), float(top), 400, 50);
    QString content = OptionLabel(index, m_responseType != VARIANT_FALSE);
    if (!text.isEmpty()) content += text;
    // A true-or-false question replaces the label built above, whatever the response type: index 1
    // reads A and every other index reads B.
    if (m_questionType == TureOrFalse)
        content = (index == 1 ? QStringLiteral("A.   ") : QStringLiteral("B.   ")) + text;
    return fillText(child.get(), content);
}

HRESULT CKpQuestion::GetQuestionDescription(QString* text) {
    // A question without children answers E_FAIL here, where asking for option 0 directly would
    // give E_INVALIDARG.
    if (m_children.isEmpty()) return E_FAIL;
    return GetQuestionOption(0, text);
}

// Index 0 is the description and options start at 1. The text comes back as it stands in the box,
// label included.
HRESULT CKpQuestion::GetQuestionOption(int32_t index, QString* text) {
    if (index < 0 || index >= m_children.size()) return E_INVALIDARG;
    ComPtr<IKpItemTextBox> box = kp::query<IKpItemTextBox>(m_children[index]);
    if (!box) return E_FAIL;
    // A null pointer turns the call into a test whether a text box stands at this index.
    if (!text) return S_OK;
    return box->GetString(text);
}

HRESULT CKpQuestion::PutAttachFiles(const QString& files) {
    // The list is kept as given before anything is checked, so GetAttachFiles and the stored form
    // have it even when the call fails further on.
    m_attachFiles = files;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides || !slides->activeSlide()) return E_FAIL;
    double x = 0, y = 0;
    const HRESULT origin = placementOrigin(&x, &y);
    if (origin != S_OK) return origin == S_FALSE ? S_OK : E_FAIL;
    qsizetype from = 0;
    int placed = 0;
    // A bar ends each path rather than merely separating two: "a.png|b.mp3|" attaches two files,
    // "a.png|b.mp3" only the first. An empty path between two bars has no extension and ends the
    // call with E_FAIL.
    for (qsizetype bar = files.indexOf(u'|'); bar >= 0; from = bar + 1, bar = files.indexOf(u'|', from)) {
        const QString path = files.mid(from, bar - from);
        const qsizetype dot = path.lastIndexOf(u'.');
        const QString extension = dot >= 0 ? path.mid(dot + 1) : QString();
        const AttachKind kind = attachKind(extension);
        ComPtr<IKpPrimitiveItem> child;
        switch (kind) {
        case AttachKind::None:
            // The call stops at the first file of unknown kind; children made for the files before
            // it stay in the question.
            qCWarning(lcQuestion) << "the question cannot attach" << path << ": no item shows that kind of file";
            return E_FAIL;
        case AttachKind::Flash: {
            child = makeChild(QStringLiteral("KpMediaFlash"));
            ComPtr<IKpItemFlash> flash = kp::query<IKpItemFlash>(child.get());
            if (!flash) return E_FAIL;
            flash->OpenFileName(path);
            flash->Stop();
            break;
        }
        case AttachKind::Picture: {
            child = makeChild(QStringLiteral("KpImagePic"));
            ComPtr<IKpItemPic> picture = kp::query<IKpItemPic>(child.get());
            if (!picture) return E_FAIL;
            picture->OpenFileName(path);
            break;
        }
        case AttachKind::Video:
        case AttachKind::Audio: {
            child = makeChild(QStringLiteral("KpMediaVideo"));
            ComPtr<IKpItemVideo> media = kp::query<IKpItemVideo>(child.get());
            if (!media) return E_FAIL;
            media->SetType(kind == AttachKind::Audio ? KpMediaType_Audio : KpMediaType_Video);
            media->OpenFileName(path);
            media->Stop();
            break;
        }
        }
        // Attachments stand in a row, 50 wide with 10 between them: the first at x + 400, the
        // second at x + 460, the third at x + 520.
        child->Initialization(float(x + 400 + 60 * placed), float(y + 150), 50, 50);
        ++placed;
    }
    return S_OK;
}

// --- IKpCommonParent -----------------------------------------------------------------------

HRESULT CKpQuestion::GetChild(int32_t index, IKpPrimitiveItem** child) {
    if (!child) return E_POINTER;
    *child = nullptr;
    if (index < 0 || index >= m_children.size()) return E_FAIL;
    *child = m_children[index];
    (*child)->AddRef();
    return S_OK;
}

HRESULT CKpQuestion::AddChild(IKpPrimitiveItem* child) {
    if (!child) return E_FAIL;
    m_children.append(child);
    return S_OK;
}

HRESULT CKpQuestion::GetChildCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = int32_t(m_children.size());
    return S_OK;
}

HRESULT CKpQuestion::AttachChildrenToSlide(IUnknown* slideUnknown) {
    ComPtr<IKpSlide> slide = slideOf(slideUnknown);
    IKpDocumentServices* services = servicesOf(m_presentation);
    // Both conditions are checked before the loop, so a refused call leaves every child as it was.
    if (!hasItemList(slide.get()) || !services) return E_FAIL;
    LONG canvas = 0;
    m_presentation->get_CanvasWnd(&canvas);
    ComPtr<IKpCreatingPainter> painter;
    m_presentation->GetDefaultCreatingPainter(painter.put());
    for (IKpPrimitiveItem* child : m_children) {
        child->put_CanvasWnd(canvas);
        if (painter) child->put_DefaultCreatingPainter(painter.get());
        // Each child gets a new NetID and a new running number before it enters the slide's lists.
        // HideChildren later finds it by that NetID, and a NetID noted before this call no longer
        // names the child.
        child->put_NetID(KpHelperSystem::GetTimeNanoseconds());
        ULONG number = 0;
        services->TakeRunningItemNumber(&number);
        child->put_ID(number);
        // The child goes into the whole list and the shown list. HideChildren takes it out of the
        // shown list alone, so a hidden child still belongs to the slide.
        services->InsertItemAt(slide.get(), child, -1, itemListWhole);
        services->InsertItemAt(slide.get(), child, -1, itemListShown);
        services->DrawItemAndNotifySlide(slide.get(), child, VARIANT_TRUE);
        child->put_StateType(StateType(1));
        child->put_StateType(StateStatic);
    }
    return S_OK;
}

HRESULT CKpQuestion::HideChildren(IUnknown* slideUnknown) {
    ComPtr<IKpSlide> slide = slideOf(slideUnknown);
    IKpDocumentServices* services = servicesOf(m_presentation);
    if (!hasItemList(slide.get()) || !services) return E_FAIL;
    QRectF area;
    for (IKpPrimitiveItem* child : m_children) {
        uint64_t id = 0;
        child->get_NetID(&id);
        ComPtr<IKpPrimitiveItem> found;
        LONG index = -1;
        // A child not found in the shown list is passed over, so hiding twice does no harm and
        // adds nothing to the repaint area. The index is looked up anew for each child because
        // every removal can shift the items behind it.
        if (services->FindItemByNetID(slide.get(), itemListShown, id, found.put(), &index) != S_OK || index < 0)
            continue;
        services->RemoveItemAt(slide.get(), itemListShown, index);
        child->put_StateType(StateStatic);
        area = area.united(boxOf(child));
    }
    // One repaint over the joined boxes, made after the loop, when the removed children are
    // already out of the shown list.
    invalidate(services, slide.get(), area);
    return S_OK;
}

HRESULT CKpQuestion::ShowChildren(IUnknown* slideUnknown) {
    ComPtr<IKpSlide> slide = slideOf(slideUnknown);
    IKpDocumentServices* services = servicesOf(m_presentation);
    if (!hasItemList(slide.get()) || !services) return E_FAIL;
    QRectF area;
    for (IKpPrimitiveItem* child : m_children) {
        // Only the shown list is filled again; the whole list kept the child while it was hidden.
        services->InsertItemAt(slide.get(), child, -1, itemListShown);
        area = area.united(boxOf(child));
    }
    invalidate(services, slide.get(), area);
    m_presentation->Fire(kp::presentation_events::ActivateSlide,
                         {KpVariant::fromBool(VARIANT_TRUE), KpVariant(static_cast<IUnknown*>(slide.get()))});
    return S_OK;
}

HRESULT CKpQuestion::AddChildrenToItems(IUnknown* itemsUnknown) {
    ComPtr<IKpPrimitiveItems> items = kp::query<IKpPrimitiveItems>(itemsUnknown);
    // Choosing between the two lists is done through the concrete class, so another implementation
    // of the interface is refused. The plain pointer is valid as long as items holds its
    // reference.
    auto* list = dynamic_cast<CKpPrimitiveItems*>(items.get());
    if (!list) return E_FAIL;
    for (IKpPrimitiveItem* child : m_children) {
        // Unlike AttachChildrenToSlide, this gives no new NetID or number and draws nothing; the
        // children enter the lists as they are.
        list->InsertItemAt(child, -1, CKpPrimitiveItems::List::All);
        list->InsertItemAt(child, -1, CKpPrimitiveItems::List::Shown);
    }
    return S_OK;
}

// --- the item ----------------------------------------------------------------------------

HRESULT CKpQuestion::GetBoundRect(QRectF* result) {
    // The question takes up no room of its own: its box is empty and the two hit tests below
    // answer false, so a click or a selection reaches the children as separate items.
    if (!result) return E_POINTER;
    *result = QRectF(0, 0, 0, 0);
    return S_OK;
}

// The question draws nothing (its children are painted as slide items) and
// asks for no repaint, which would come back here.
HRESULT CKpQuestion::PerformItemPaint(QPainter*, float, float, float, float) { return S_OK; }

HRESULT CKpQuestion::HitTest(float, float, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpQuestion::PickByRegion(const QPainterPath*, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpQuestion::copyThroughXml(CKpQuestion** copy) {
    *copy = nullptr;
    QString xml;
    if (FAILED(static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml)))
        return E_FAIL;
    kp::ComPtr<CKpQuestion> question = CKpQuestion::create();
    if (!question) return E_OUTOFMEMORY;
    // The presentation must be set before the XML is read: ItemFromXmlElement creates the children
    // through it and fails without it as soon as there is a stored part.
    question->m_presentation = m_presentation;
    question->m_canvasWnd = m_canvasWnd;
    question->m_defaultCreatingPainter = m_defaultCreatingPainter;
    if (FAILED(static_cast<IKpStorage*>(question.get())->FromString(xml, loadBaseInformation))) return E_FAIL;
    // Reading gave the children the originals' NetIDs, so they are renewed before anyone sees the
    // copy.
    question->RenewChildNetIDs();
    *copy = question.detach();
    return S_OK;
}

HRESULT CKpQuestion::Clone(float, float, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    // The caller's pointer is written only on success; on failure it keeps its former value.
    CKpQuestion* made = nullptr;
    if (HRESULT hr = copyThroughXml(&made); FAILED(hr)) return hr;
    *copy = static_cast<IKpPrimitiveItem*>(made);
    return S_OK;
}

HRESULT CKpQuestion::Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) { return Clone(0, 0, copy); }

// --- stored form ---------------------------------------------------------------------------

HRESULT CKpQuestion::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                      SaveFileOption option) {
    const HRESULT hr = SaveItemAttributes(document, element, option);
    // Without the base information flag only the common item attributes are written, with neither
    // question fields nor children.
    if (FAILED(hr) || !(option & saveBaseInformation)) return hr;
    using namespace KpHelperXml;
    SetAttrStringNotEmpty(element, "AttachFiles", m_attachFiles);
    SetAttrStringNotEmpty(element, "RightAnswer", m_rightAnswer);
    SetAttrStringNotEmpty(element, "QuestionTitle", m_questionTitle);
    SetAttrInt(element, "ResponseNum", m_responseNum, 0);
    SetAttrInt(element, "QuestionTime", m_questionTime, 0);
    // VARIANT_TRUE is -1 in memory, so the value is turned into 1 for the file.
    SetAttrInt(element, "ResponseType", m_responseType ? 1 : 0, 0);
    // A score of practically zero is left out, and a missing score reads back as 0.
    if (std::fabs(m_questionScore) > 1e-6f) SetAttrFloat(element, "QuestionScore", m_questionScore, 0.0f);
    SetAttrInt(element, "QuestionType", int32_t(m_questionType), 0);
    kp::xml::Element sons = document.createElement("ParentSons");
    if (sons.isNull()) return E_FAIL;
    for (IKpPrimitiveItem* child : m_children) {
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child);
        if (!storage) continue;
        QString type;
        child->get_Type(&type);
        // The child's type name becomes its tag, and the reader hands that tag to CreateItemToRead
        // to make the same type again.
        kp::xml::Element ce = document.createElement(type);
        storage->ToXmlElement(document, ce, option);
        sons.appendChild(ce);
    }
    // The element is added even when it is empty. This matters to the reader: an empty one clears
    // the children, a missing one leaves them alone.
    element.appendChild(sons);
    return S_OK;
}

namespace {
// A whole-number attribute; text that is no number reads as 0 with a log line.
int32_t storedInt(const kp::xml::Element& element, const char* name) {
    const std::optional<QString> text = element.attribute(name);
    // A missing attribute is the normal form of 0 and is not logged. Spaces around the number are
    // allowed; "2.5", or "3000000000", which does not fit 32 bits, is logged and read as 0.
    if (!text) return 0;
    bool ok = false;
    const int32_t value = text->trimmed().toInt(&ok);
    if (ok) return value;
    qCWarning(lcQuestion) << "the question's" << name << "is no number:" << *text << "- read as 0";
    return 0;
}
} // namespace

HRESULT CKpQuestion::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                        LoadFileOption option) {
    const HRESULT hr = LoadItemAttributes(document, element, option);
    if (FAILED(hr) || !(option & loadBaseInformation)) return hr;
    using namespace KpHelperXml;
    m_attachFiles = GetAttrText(element, "AttachFiles");
    m_rightAnswer = GetAttrText(element, "RightAnswer");
    m_questionTitle = GetAttrText(element, "QuestionTitle");
    m_responseNum = storedInt(element, "ResponseNum");
    if (!kp::ResponseNumInRange(m_responseNum)) {
        qCWarning(lcQuestion) << "the question's response count" << m_responseNum << "lies outside 0 to"
                              << kp::kMaxResponseNum << "- read as 0";
        m_responseNum = 0;
    }
    m_questionTime = storedInt(element, "QuestionTime");
    m_responseType = storedInt(element, "ResponseType") ? VARIANT_TRUE : VARIANT_FALSE;
    float score = 0.0f;
    GetAttrFloat(element, "QuestionScore", score, 0.0f);
    // An infinite or NaN score from the file would spoil later sums, so it becomes 0.
    m_questionScore = std::isfinite(score) ? score : 0.0f;
    const int32_t type = storedInt(element, "QuestionType");
    // A number outside the range from MultiSelect to CharFill becomes MultiSelect, so the cast
    // never yields a value outside that range.
    m_questionType = type >= MultiSelect && type <= CharFill ? QuestionType(type) : MultiSelect;
    const kp::xml::Element sons = element.firstChildElement("ParentSons");
    if (sons.isNull()) return S_OK;
    if (!m_presentation) {
        // With no presentation no child can be made. An empty part list is still fine, but stored
        // parts make the read fail rather than vanish unnoticed. The plain fields have been
        // replaced by then.
        if (sons.firstChildElement()) {
            qCWarning(lcQuestion) << "a question outside any lesson cannot read its parts";
            return E_FAIL;
        }
        return S_OK;
    }
    // A second read replaces the parts of the first.
    releaseChildren();
    IKpDocumentServices* services = servicesOf(m_presentation);
    for (kp::xml::Element ce = sons.firstChildElement(); ce; ce = ce.nextSiblingElement()) {
        // The limit counts children actually kept; parts skipped below do not use it up.
        if (m_children.size() >= kMaxChildren) {
            qCWarning(lcQuestion) << "a question holds at most" << kMaxChildren << "parts; the rest is not read";
            break;
        }
        const QString name = ce.tagName();
        // Reading a nested question would come back into this method, once for each level in the
        // file; skipping it bounds the depth.
        if (name == QLatin1String(kTypeName)) {
            qCWarning(lcQuestion) << "a question inside a question is not read";
            continue;
        }
        ComPtr<IKpPrimitiveItem> child;
        // The part keeps its stored NetID: the actions and effects that name it go on working.
        m_presentation->CreateItemToRead(name, child.put());
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child.get());
        if (!child || !storage) {
            qCWarning(lcQuestion) << "question part of unknown type" << name << "skipped";
            continue;
        }
        // A part that fails is dropped with its reference at the end of this turn. It has not
        // entered the list yet, and the remaining parts are still read.
        if (FAILED(storage->FromXmlElement(document, ce, option))) {
            qCWarning(lcQuestion) << "question part" << name << "could not be read";
            continue;
        }
        CKpPresentation::GiveOwnNetID(child.get());
        // A stored number is kept too, so the question is written back as it was read.
        ULONG number = 0;
        child->get_ID(&number);
        // Zero stands for no stored number, and only then is a new one taken from the
        // presentation.
        if (number == 0) {
            services->TakeRunningItemNumber(&number);
            child->put_ID(number);
        }
        child->put_Parent(static_cast<IKpPrimitiveItem*>(this));
        // The reference moves from the local pointer to the list without another AddRef;
        // releaseChildren gives it back.
        m_children.append(child.detach());
    }
    return S_OK;
}
