/*
 * Turns a slide's transition record into tag text and back, takes a PNG of the active slide, and
 * sends both as call texts to the movie in the host's workspace. Stored text passes through the
 * tag helpers and ReadPageEffectXml, and the record's Plays decides whether a transition is stored
 * as one, previewed or shown. In a show ShowPageEffectBg comes first, while the old slide is still
 * active, and ShowPageEffect after the change. The first runs the event loop while it waits, so
 * the members m_waiting, m_waitWindow and m_alive guard against a second entry and against
 * destruction during the wait.
 */
#include "plugins/effects/education/KpPageEffect.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpPageEffectTag.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "platform/xml/KpXml.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/education/KpWorkspaceMessages.h"
#include "plugins/effects/host/KpHostWindow.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <charconv>
#include <cmath>

// The threshold is info, so the qCDebug lines below, which tell why a transition was skipped,
// appear only when logging rules enable this category.
Q_LOGGING_CATEGORY(lcPageEffect, "kp.glamorel.pageeffect", QtInfoMsg)

const std::array<const char*, kPageEffectClipCount> PageEffectClipNames = {
    "erase_1_mc",  "erase_2_mc",  "erase_3_mc",  "erase_4_mc",  "erase_6_mc",  "erase_7_mc",  "erase_8_mc",
    "erase_9_mc",  "erase_10_mc", "erase_11_mc", "erase_12_mc", "erase_13_mc", "erase_22_mc", "erase_24_mc",
    "erase_29_mc", "erase_32_mc", "fade_1_mc",   "fade_2_mc",   "fade_3_mc",   "fade_4_mc",   "fade_5_mc",
    "push_1_mc",   "push_2_mc",   "push_3_mc",   "push_4_mc",   "push_5_mc",   "push_6_mc",   "push_7_mc",
    "push_8_mc",   "push_9_mc",   "push_10_mc",  "push_11_mc",  "push_12_mc",  "stripe_1_mc", "stripe_2_mc",
    "stripe_3_mc", "stripe_4_mc", "stripe_5_mc", "stripe_6_mc"};

// Must stay in step with PageEffectClipNames, index by index. The first 36 ids run on from 230, so
// index 35 (stripe_3_mc) gets 265; the last three leave that run, and index 36 (stripe_4_mc) gets
// 133.
const std::array<int, kPageEffectClipCount> PageEffectClipStringIds = [] {
    std::array<int, kPageEffectClipCount> ids{};
    for (int i = 0; i < 36; ++i) ids[size_t(i)] = 230 + i;
    ids[36] = 133;
    ids[37] = 267;
    ids[38] = 268;
    return ids;
}();

const std::array<KpPageEffectSound, 11> PageEffectSoundNames = {{{"NOSOUND", 122, "Mute"},
                                                                  {"EXPLODE", 105, "Explosion"},
                                                                  {"SUCTION", 106, "Air-exhaust"},
                                                                  {"HAMMER", 107, "Thump"},
                                                                  {"TYPE", 109, "Typewriter"},
                                                                  {"VOLTAGE", 112, "Voltage"},
                                                                  {"CHIMES", 114, "Chime"},
                                                                  {"WIND", 115, "Wind"},
                                                                  {"DRUMROLL", 116, "Drum"},
                                                                  {"APPLAUSE", 117, "Applause"},
                                                                  {"LASER", 118, "Laser"}}};

// The middle value equals the initial speed of KpPageEffectParam, so a record left at its defaults
// matches an entry here exactly.
const std::array<KpPageEffectSpeed, 3> PageEffectSpeeds = {{{1.0f, 119, "Fast"}, {2.5f, 120, "Medium"}, {5.0f, 121, "Slow"}}};

namespace {

// std::to_chars ignores the locale and writes the shortest text that reads back as the same float:
// 2.5f gives "2.5", 1.0f gives "1". Infinity and NaN become "0", the same value ReadPageEffectXml
// gives for them.
QString speedText(float speed) {
    if (!std::isfinite(speed)) return QStringLiteral("0");
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), speed);
    return error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QStringLiteral("0");
}

bool isClear(const QString& type) {
    return type.isEmpty() || type.compare(QLatin1StringView("clear"), Qt::CaseInsensitive) == 0;
}

kp::ComPtr<IKpTags> tagsOf(IKpSlide* slide) {
    return slide ? kp::query<IKpTags>(slide) : kp::ComPtr<IKpTags>();
}

// Null text when there is no slide or it has no tag interface; ReadPageEffectXml turns that into
// the default record.
QString tagText(IKpSlide* slide) {
    QString text;
    if (kp::ComPtr<IKpTags> tags = tagsOf(slide)) tags->GetTag(PageEffectTagKey(), &text);
    return text;
}

uint64_t netIdOf(IKpSlide* slide) {
    uint64_t id = 0;
    if (slide) slide->get_NetID(&id);
    return id;
}

} // namespace

QString KpPageEffectParam::ToXml() const {
    return PageEffectTagXml(pageImage, type, pageId, speedText(speed), sound);
}

bool KpPageEffectParam::Plays() const {
    return !isClear(type);
}

// Two kinds of "nothing" come out of here: an empty or unparsable text gives type "clear" and
// speed 2.5, while a root without children gives an empty type and speed 0. Neither plays.
KpPageEffectParam ReadPageEffectXml(const QString& text) {
    KpPageEffectParam record;
    if (text.isEmpty()) return record;
    const kp::xml::Document doc = kp::xml::Document::fromXml(text);
    const kp::xml::Element root = doc.documentElement();
    if (root.isNull()) return record;
    kp::xml::Element child[5];
    int n = 0;
    // Counts elements whatever their names, so the order in which ToXml writes them must not
    // change. Children after the fifth are ignored, and slots not reached stay null, which the
    // lambda below reports as no value.
    for (kp::xml::Element c = root.firstChildElement(); !c.isNull() && n < 5; c = c.nextSiblingElement()) child[n++] = c;
    const auto value = [&](int i) -> std::optional<QString> {
        return child[i].isNull() ? std::nullopt : child[i].attribute("value");
    };
    record.pageImage = value(0).value_or(QString());
    record.type = value(1).value_or(QString());
    if (const std::optional<QString> id = value(2)) record.pageId = KpHelperString::StringToInt64(*id);
    bool ok = false;
    // Read with the C locale because the text is written with a decimal point; a user locale with
    // a decimal comma could refuse "2.5".
    const float speed = QLocale::c().toFloat(value(3).value_or(QString()).trimmed(), &ok);
    record.speed = ok && std::isfinite(speed) ? speed : 0.0f;
    record.sound = value(4).value_or(QString());
    return record;
}

KpPageEffectParam ReadSlidePageEffect(IKpSlide* slide) {
    return ReadPageEffectXml(tagText(slide));
}

CKpPageEffect::CKpPageEffect(IKpApplication* application, IKpPageEffectHost* host)
    : m_application(application), m_host(host) {}

// The flag is shared with a running ShowPageEffectBg, which holds its own reference and so can
// still read it once this object is gone.
CKpPageEffect::~CKpPageEffect() {
    *m_alive = false;
    // A wait in progress ends now (its caller returns without touching this).
    if (m_waiting && m_waitWindow) m_waitWindow->backgroundReady.Set();
}

// The lookup's result is not checked: with a null slide the record is set to the defaults and the
// answer is still 1.
int CKpPageEffect::GetPageEffect(KpPageEffectParam* record) const {
    if (!record) return 0;
    kp::ComPtr<IKpSlide> slide;
    KpHelperSlide::GetActiveSlide(m_application.get(), slide);
    *record = ReadSlidePageEffect(slide.get());
    return 1;
}

void CKpPageEffect::SetPageEffect(const KpPageEffectParam& record) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpHelperSlide::GetActiveSlide(m_application.get(), slide) || !slide) return;
    kp::ComPtr<IKpTags> tags = tagsOf(slide.get());
    if (!tags) return;
    const QString& key = PageEffectTagKey();
    QString old;
    tags->GetTag(key, &old);
    if (record.Plays()) {
        // The preview works on its own copy, so the picture path and slide id it fills in do not
        // reach the text stored below.
        PreviewPageEffect(record);
        if (!old.isNull()) tags->RemoveTag(key);
        tags->SetTag(key, record.ToXml());
        return;
    }
    // No effect: only a chosen sound stays stored (in a record that never plays).
    if (!old.isNull()) tags->RemoveTag(key);
    // For example, type "clear" with sound "WIND" is stored and read back by GetPageEffect, but
    // Plays stays false, so ShowPageEffect ignores it.
    if (!record.sound.isEmpty()) tags->SetTag(key, record.ToXml());
}

// Callers rely on the difference between the two failures: no value makes them give up, while an
// empty path lets the transition go on without a picture.
std::optional<QString> CKpPageEffect::SnapshotActiveSlide() const {
    kp::ComPtr<IKpSlide> slide;
    if (!KpHelperSlide::GetActiveSlide(m_application.get(), slide) || !slide) return std::nullopt;
    QImage* content = nullptr;
    if (FAILED(slide->get_ContentImage(&content)) || !content || content->isNull()) return std::nullopt;
    kp::ComPtr<IKpPresentation> presentation;
    m_application->get_Presentation(presentation.put());
    LONG canvas = 0;
    // The handle is only a test that a canvas window can be had; its value is not used further on.
    if (!presentation || FAILED(presentation->get_CanvasWnd(&canvas))) return std::nullopt;
    if (m_host && !m_host->ShowFlag()) {
        // Out of a show (a preview) the transition plays over the canvas
        // window: the page as the canvas shows it, not at its own size.
        const QImage shown = m_host->CanvasPicture();
        // A null or oversized canvas picture does not end the call: it falls through to a crop of
        // the content picture at the canvas's size.
        if (!shown.isNull() && shown.width() <= KpHelperGraphics::kMostPictureSide && shown.height() <= KpHelperGraphics::kMostPictureSide)
            return KpHelperGraphics::SaveSnapshotPng(m_application.get(), shown, int64_t(netIdOf(slide.get())));
    }
    const QSize canvasSize = m_host ? m_host->CanvasSize() : QSize();
    QRect area(QPoint(0, 0), canvasSize.isEmpty() ? content->size() : canvasSize);
    if (m_host && m_host->ShowFlag()) {
        KpVariant value;
        slide->get_SlideParameter(QStringLiteral("ShowMode-SlideSize"), &value);
        QStringList texts;
        for (const KpVariant& e : value.arrayElements()) texts.append(e.toText().value_or(QString()));
        // The host window's rule, less the two pixels it moves itself in by.
        const std::optional<QRect> shown = kp::glamorel::ShowModeRect(texts);
        if (!shown) return std::nullopt;
        // A show layout without an area of the slide's own (all 0) shows the canvas.
        if (shown->width() > 0 && shown->height() > 0) area = shown->translated(-2, -2);
    }
    // Checked before the copy, since the area comes from the slide's parameter or the window and
    // copy allocates an image of that size.
    if (area.width() < 1 || area.height() < 1 || area.width() > KpHelperGraphics::kMostPictureSide ||
        area.height() > KpHelperGraphics::kMostPictureSide) {
        qCDebug(lcPageEffect) << "no picture of the area" << area;
        return QString();
    }
    // QImage::copy accepts an area reaching beyond the picture and fills the outside pixels with
    // zero, so the area need not be clipped first.
    return KpHelperGraphics::SaveSnapshotPng(m_application.get(), content->copy(area), int64_t(netIdOf(slide.get())));
}

// Taken by value because the picture and the slide's id are filled in for this one call; pageId is
// replaced whatever the caller set.
void CKpPageEffect::PreviewPageEffect(KpPageEffectParam record) {
    if (!record.Plays() || !m_host) return;
    kp::ComPtr<IKpSlide> slide;
    if (!KpHelperSlide::GetActiveSlide(m_application.get(), slide) || !slide) return;
    const std::optional<QString> picture = SnapshotActiveSlide();
    if (!picture) return;
    record.pageImage = *picture;
    record.pageId = int64_t(netIdOf(slide.get()));
    if (!m_host->EnsureWorkspace()) return;
    // Lowered before the call goes out; done afterwards, it would wipe a value set while the call
    // runs.
    if (kp::glamorel::CKpEffectHostWindow* window = m_host->HostWindow()) window->effectOut = false;
    m_host->CallWorkspace(KpHelperFlash::MakeInvokeXml(QStringLiteral("showPageEffect"), record.ToXml()));
}

void CKpPageEffect::ShowPageEffectBg(const QString& targetSlideId) {
    // The wait below handles events, which can lead back here; m_waiting turns such a nested call
    // away.
    if (!m_host || !m_host->ShowFlag() || m_waiting) return;
    // The show waits at most this long in all, the picture included.
    const KpHelperSystem::Deadline deadline(backgroundWaitMs);
    kp::ComPtr<IKpSlide> active;
    if (!KpHelperSlide::GetActiveSlide(m_application.get(), active) || !active) return;
    const int64_t target = KpHelperString::StringToInt64Safe(targetSlideId);
    kp::ComPtr<IKpSlide> entered;
    // The early exit needs a text that is exactly the decimal form of a nonzero id. With "007",
    // which does not convert back to itself, or with an id no slide has, the picture is sent as if
    // a transition might follow.
    if (target != 0 && KpHelperString::Int64ToString(target) == targetSlideId.trimmed() &&
        KpHelperSlide::FindSlideByNetId(m_application.get(), uint64_t(target), entered) && entered &&
        !ReadSlidePageEffect(entered.get()).Plays())
        return;  // the slide being entered has no transition
    // Without a window showing the movie nothing could confirm the picture.
    if (!m_host->EnsureWorkspace()) {
        qCDebug(lcPageEffect) << "no workspace window for the page before" << targetSlideId;
        return;
    }
    const std::optional<QString> picture = SnapshotActiveSlide();
    if (!picture) {
        qCDebug(lcPageEffect) << "no picture of the page being left";
        return;
    }
    // Held through a QPointer because the window can be destroyed during the call or the wait; it
    // is tested again after each.
    QPointer<kp::glamorel::CKpEffectHostWindow> window = m_host->HostWindow();
    if (!window) return;
    // Must come before the call: a signal left from an earlier page would end the wait at once,
    // and a reset after the call could erase a confirmation that arrived during it.
    window->backgroundReady.Reset();
    qCDebug(lcPageEffect) << "page being left:" << *picture;
    m_host->CallWorkspace(KpHelperFlash::MakeInvokeXml(QStringLiteral("showPageEffectBg"), *picture));
    if (!window) return;
    // The events run meanwhile: the movie's confirmation comes as one of them.
    const std::shared_ptr<bool> alive = m_alive;
    m_waiting = true;
    // Lets the destructor signal the very event being waited for, even if the host has a different
    // window by then.
    m_waitWindow = window;
    KpHelperSystem::WaitWithMessages(window->backgroundReady, deadline, window.data());
    // No member may be touched between the wait and this test; `alive` is a local copy for that
    // reason.
    if (!*alive) return;  // the plug-in went away during the wait
    m_waiting = false;
    m_waitWindow = nullptr;
    if (window) window->backgroundReady.Reset();
}

void CKpPageEffect::ShowPageEffect() {
    // During the wait the old slide is still the active one.
    if (!m_host || !m_host->ShowFlag() || m_waiting) return;
    kp::ComPtr<IKpSlide> slide;
    if (!KpHelperSlide::GetActiveSlide(m_application.get(), slide) || !slide) return;
    const QString stored = tagText(slide.get());
    if (!ReadPageEffectXml(stored).Plays()) return;
    if (!m_host->EnsureWorkspace()) {
        qCDebug(lcPageEffect) << "no workspace window for the transition";
        return;
    }
    const std::optional<QString> picture = SnapshotActiveSlide();
    if (!picture) {
        qCDebug(lcPageEffect) << "no picture of the page entered";
        return;
    }
    // Sends the stored text itself with only the picture replaced, rather than a record rebuilt
    // through ToXml, so the other children go out as they were stored.
    const kp::xml::Document doc = kp::xml::Document::fromXml(stored);
    const kp::xml::Element root = doc.documentElement();
    if (root.isNull()) return;
    const kp::xml::Element image = root.firstChildElement("pageImage");
    // The element is a handle into the document, so the change shows up in root.xml() below. The
    // old value is replaced or removed in either case, and a text without a pageImage child is
    // sent without a picture.
    if (!image.isNull()) {
        if (picture->isEmpty()) image.removeAttribute("value");
        else image.setAttribute("value", *picture);
    }
    if (kp::glamorel::CKpEffectHostWindow* window = m_host->HostWindow()) window->effectOut = false;
    qCDebug(lcPageEffect) << "transition to the page" << *picture;
    m_host->CallWorkspace(KpHelperFlash::MakeInvokeXml(QStringLiteral("showPageEffect"), root.xml()));
}

// Built on the first call and shared by all objects of the class; no entries are added.
const kp::DispatchTable<CKpPageEffectObject>& CKpPageEffectObject::dispatchTable() {
    static const kp::DispatchTable<CKpPageEffectObject> table;
    return table;
}
