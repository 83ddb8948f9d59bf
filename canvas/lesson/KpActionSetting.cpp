/*
 * Holds one action with its parameters, converts them to and from parameter text and XML, and
 * carries the action out. ExcuteAction picks a step by kind and passes it through onGuiThread,
 * which runs it directly on the user-interface thread or queues it there and waits. File and link
 * steps go to the opener; slide and effect steps reach the presentation through the owner and end
 * quietly when there is none. A slide target has two forms, a position and a NetID, and
 * ResolveGotoSlideIndex turns the first into the second before running or saving.
 */
#include "canvas/lesson/KpActionSetting.h"

#include "canvas/lesson/KpActionDialogs.h"
#include "canvas/lesson/KpActionOpener.h"
#include "canvas/lesson/KpLessonStrings.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <optional>

Q_LOGGING_CATEGORY(lcAction, "kp.lesson.action")

using kp::lesson::ActionOwnerLink;

namespace {

// Empty parts are dropped, so the closing bar adds nothing: "a.pdf|1|" gives the two parts "a.pdf"
// and "1".
QStringList parts(const QString& text) { return text.split(QLatin1Char('|'), Qt::SkipEmptyParts); }

// A NetID written in decimal (signed, as documents store them, or unsigned).
std::optional<uint64_t> netIdOf(const QString& text) {
    // The signed reading comes first, so "-1" becomes 18446744073709551615. That number written
    // out does not fit the signed type and is caught by the second reading, with the same result.
    bool ok = false;
    const qlonglong s = text.trimmed().toLongLong(&ok, 10);
    if (ok) return uint64_t(s);
    const qulonglong u = text.trimmed().toULongLong(&ok, 10);
    if (ok) return uint64_t(u);
    return std::nullopt;
}

// The end character follows each id, also the last: 5 and 7 give "5,7,". Readers skip the empty
// part this leaves.
QString netIdList(const QList<uint64_t>& list, QChar end) {
    QString out;
    for (uint64_t id : list) out += QString::number(qlonglong(id)) + end;
    return out;
}

// Appends the comma-separated NetIDs; false (and nothing appended) when one is no number.
bool readNetIds(const kp::xml::Element& e, const char* name, QList<uint64_t>& list) {
    const std::optional<QString> text = e.attribute(name);
    // A missing attribute is not an error and leaves the list as it was.
    if (!text) return true;
    // Ids are gathered here first, so that one bad entry cannot leave half a list behind.
    QList<uint64_t> read;
    for (const QString& part : text->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<uint64_t> id = netIdOf(part);
        if (!id) {
            qCWarning(lcAction) << "stored" << name << "holds no NetID list, skipped:" << *text;
            return false;
        }
        read << *id;
    }
    list << read;
    return true;
}

void writeNetIds(const kp::xml::Element& e, const char* name, const QList<uint64_t>& list) {
    // Removing the attribute keeps ids of an earlier save from surviving in an element that is
    // written again.
    if (list.isEmpty()) e.removeAttribute(name);
    else e.setAttribute(name, netIdList(list, QLatin1Char(',')));
}

bool guiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Atomic because a worker may read the limit while another thread sets it. A wait already under
// way keeps the deadline it computed.
std::atomic<int64_t> g_guiStartLimitMs{10000};

// One queued step and the worker that waits for it.
struct GuiCall {
    // The mutex guards the three flags. Whichever of started and abandoned is set first rules out
    // the other, so a step given up by its worker never runs later.
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool finished = false;
    bool abandoned = false;
};

} // namespace

// This is just a probe: the reference received is released at once, and a null slide or a failed
// call counts as no effects.
bool kp::lesson::SlideHasEffects(IKpSlide* slide) {
    if (!slide) return false;
    IKpItemEffectInfos* effects = nullptr;
    if (FAILED(slide->get_ItemEffectInfos(&effects)) || !effects) return false;
    // The effect list is an IUnknown first of all.
    reinterpret_cast<IUnknown*>(effects)->Release();
    return true;
}

void CKpActionSetting::SetGuiStartLimit(std::chrono::milliseconds limit) { g_guiStartLimitMs = limit.count(); }

kp::ComPtr<CKpActionSetting> CKpActionSetting::Make(const QString& kind, std::shared_ptr<ActionOwnerLink> link) {
    kp::ComPtr<CKpActionSetting> setting = CKpActionSetting::create();
    if (!setting) return {};
    setting->m_actionType = kind;
    // A setting made here has a link even when none is passed, which matters because onGuiThread
    // asks the link whether it is closed without a null check.
    setting->m_link = link ? std::move(link) : std::make_shared<ActionOwnerLink>();
    return setting;
}

HRESULT CKpActionSetting::get_Action(QString* type) {
    if (!type) return E_POINTER;
    *type = m_actionType;
    return S_OK;
}

HRESULT CKpActionSetting::put_Action(const QString& type) {
    m_actionType = type;
    return S_OK;
}

HRESULT CKpActionSetting::get_Description(uint16_t language, QString* text) {
    if (!text) return E_POINTER;
    // The language is remembered in the setting, although this is a getter, and so is the text
    // produced below.
    m_language = language;
    uint32_t id = 0;
    if (m_actionType == kOpen) id = kp::lesson::kStrOpenFile;
    else if (m_actionType == kHyperlink) id = kp::lesson::kStrHyperlink;
    else if (m_actionType == kGotoSlide) id = kp::lesson::kStrTurnToSlide;
    else if (m_actionType == kEffect) id = kp::lesson::kStrSpecialEffects;
    // A kind without a text of its own leaves id at 0 and yields an empty description with S_OK.
    m_description = id ? kp::lesson::LessonString(id, language) : QString();
    *text = m_description;
    return S_OK;
}

// Each value is closed by a bar. An open action for "a.pdf" with the file included gives
// "a.pdf|1|", and effects 5 and 7 give "5|7|".
HRESULT CKpActionSetting::get_Param(QString* text) {
    if (!text) return E_POINTER;
    if (m_actionType == kOpen)
        *text = m_openFileName + QLatin1Char('|') + (m_includeOpenedFile ? QLatin1Char('1') : QLatin1Char('0')) +
                QLatin1Char('|');
    else if (m_actionType == kHyperlink) *text = m_hyperlink + QLatin1Char('|');
    else if (m_actionType == kGotoSlide) *text = QString::number(qlonglong(m_gotoSlideNetId)) + QLatin1Char('|');
    else if (m_actionType == kEffect) *text = netIdList(m_effectList, QLatin1Char('|'));
    else text->clear();
    return S_OK;
}

// How many parts are needed depends on the kind, so the kind must be set before the parameters.
// For an open action "|1|" fails, since the empty name is dropped and one part is left. Kinds not
// handled here accept the text and ignore it.
HRESULT CKpActionSetting::put_Param(const QString& text) {
    const QStringList p = parts(text);
    if (m_actionType == kOpen) {
        if (p.size() != 2) return E_FAIL;
        m_openFileName = p[0];
        m_includeOpenedFile = p[1] != QLatin1String("0");
        // The path was set by a caller and not loaded from a document, so OpenFile will not ask
        // about it.
        m_fromLesson = false;
        return S_OK;
    }
    if (m_actionType == kHyperlink) {
        if (p.size() != 1) return E_FAIL;
        m_hyperlink = p[0];
        return S_OK;
    }
    if (m_actionType == kGotoSlide) {
        if (p.size() != 2) return E_FAIL;
        const QString keyword = p[0].toLower();
        // "SlideIndex|3" stores position 3, counted from zero, and clears the NetID so that the
        // position is resolved at the next run or save. A number that cannot be read selects
        // position 0.
        if (keyword == QLatin1String("slideindex")) {
            bool ok = false;
            const int index = p[1].toInt(&ok, 10);
            m_gotoSlideIndex = ok ? index : 0;
            m_gotoSlideNetId = 0;
            return S_OK;
        }
        // The old target is dropped before the keyword is examined, so after a failure the setting
        // names no slide.
        m_gotoSlideIndex = -1;
        m_gotoSlideNetId = 0;
        if (keyword == QLatin1String("slidenetid")) {
            const std::optional<uint64_t> id = netIdOf(p[1]);
            if (!id) {
                qCWarning(lcAction) << "no slide NetID:" << p[1];
                return E_FAIL;
            }
            m_gotoSlideNetId = *id;
            return S_OK;
        }
        return E_FAIL;
    }
    if (m_actionType == kEffect) {
        if (p.isEmpty()) return E_FAIL;
        // The ids are collected apart, so a part that is no number leaves the existing list
        // unchanged. Once all are read they are appended: a second call adds to the effects and
        // does not replace them.
        QList<uint64_t> ids;
        for (const QString& part : p) {
            const std::optional<uint64_t> id = netIdOf(part);
            if (!id) {
                qCWarning(lcAction) << "no effect NetID:" << part;
                return E_FAIL;
            }
            ids << *id;
        }
        m_effectList << ids;
        return S_OK;
    }
    return S_OK;
}

// S_FALSE tells the caller that the dialog did not end with OK. A kind that has no parameters
// returns S_OK without showing a dialog.
HRESULT CKpActionSetting::ShowSetParamDlg(uint16_t language) {
    m_language = language;
    if (m_actionType == kOpen || m_actionType == kHyperlink || m_actionType == kGotoSlide)
        return kp::lesson::RunActionSetDialog(*this) ? S_OK : S_FALSE;
    if (m_actionType == kEffect) return kp::lesson::RunActionSetEffectDialog(*this) ? S_OK : S_FALSE;
    return S_OK;
}

// Returns true once the step has run to its end, false when it was given up before it began. On
// the user-interface thread it runs directly, since queuing it and waiting would block the very
// thread that has to serve it.
bool CKpActionSetting::onGuiThread(const std::function<void()>& step) {
    if (guiThread()) {
        step();
        return true;
    }
    // Shared ownership is needed because the queued function may still run after the worker has
    // given up and returned.
    auto call = std::make_shared<GuiCall>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [call, step] {
            {
                std::lock_guard lock(call->mutex);
                // After giving up, the setting behind the step may be gone, so the step must not
                // be touched.
                if (call->abandoned) return;
                call->started = true;
            }
            // The step runs with the mutex released, so a long one, such as a question to the
            // user, does not hold up the waiting worker's checks.
            step();
            std::lock_guard lock(call->mutex);
            call->finished = true;
            call->done.notify_all();
        },
        Qt::QueuedConnection);
    // The user-interface thread serves a queued step within moments, also
    // under a modal dialog; one that has not begun it for that long is
    // blocked (waiting for this worker, say) and the step is given up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_guiStartLimitMs.load());
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
        // Once the step has begun, neither closing the lesson nor the deadline ends the wait,
        // because the step still uses this setting.
        if (!call->started && (m_link->closed() || std::chrono::steady_clock::now() > deadline)) {
            call->abandoned = true;
            if (m_link->closed())
                qCWarning(lcAction) << "the lesson closed while the action" << m_actionType << "waited; it does not run";
            else
                qCWarning(lcAction) << "the user-interface thread did not take the action" << m_actionType
                                    << "in time; it does not run";
            return false;
        }
        // The short wait makes this a poll: a closing link does not signal this condition, so the
        // loop has to look again every 20 ms.
        call->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

// The result is S_OK whether or not the action took effect; refusals and failures show up in the
// log at most. A kind without a step does nothing.
HRESULT CKpActionSetting::ExcuteAction() {
    if (m_actionType == kOpen) onGuiThread([this] { runOpen(); });
    else if (m_actionType == kHyperlink) onGuiThread([this] { runHyperlink(); });
    else if (m_actionType == kGotoSlide) onGuiThread([this] { runGotoSlide(); });
    else if (m_actionType == kEffect) onGuiThread([this] { runEffect(); });
    return S_OK;
}

void CKpActionSetting::runOpen() { kp::lesson::OpenFile(m_openFileName, m_fromLesson); }

void CKpActionSetting::runHyperlink() { kp::lesson::OpenLink(m_hyperlink); }

void CKpActionSetting::runGotoSlide() {
    IKpPresentation* presentation = owner();
    if (!presentation) return;
    // A target given by position gets its NetID here. The search below then finds where that slide
    // stands now, even if slides have been moved since.
    ResolveGotoSlideIndex();
    if (m_gotoSlideNetId == 0) return;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return;
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(slides->get_Slide(i, slide.put())) || !slide) continue;
        // Reset for each slide, so a failed get_NetID cannot match through the id of the slide
        // before.
        uint64_t id = 0;
        slide->get_NetID(&id);
        if (id != m_gotoSlideNetId) continue;
        // Receives the slide that the call hands back, so that its reference is released.
        kp::ComPtr<IKpSlide> shown;
        slides->SlideChangeShow(i, shown.put());
        return;
    }
    qCInfo(lcAction) << "the slide to turn to is not in the lesson:" << qlonglong(m_gotoSlideNetId);
}

void CKpActionSetting::runEffect() {
    IKpPresentation* presentation = owner();
    if (!presentation) return;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> active;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(active.put())) ||
        !active)
        return;
    if (!kp::lesson::SlideHasEffects(active.get())) {
        qCWarning(lcAction) << "the active slide has no effect player; the effects are not played";
        return;
    }
    // One execute type for each effect named.
    QList<KpVariant> ids, types;
    // The two arrays run in parallel: effects 7 and 9 give the ids {7, 9} and the types {2, 2}.
    for (uint64_t id : m_effectList) {
        ids << KpVariant::fromUI8(id);
        types << KpVariant::fromInt(2);
    }
    active->EffectsPlayer(KpVariant::fromArray(VT_UI8, ids), KpVariant::fromArray(VT_INT, types));
}

// A NetID that is already set wins over the position. Each failure leaves the NetID at 0, so a
// later call tries again, for instance when the owner was not there yet. Positions count from
// zero: with three slides 2 is the last valid one, and 3 is left unresolved.
void CKpActionSetting::ResolveGotoSlideIndex() {
    if (m_gotoSlideIndex < 0 || m_gotoSlideNetId != 0) return;
    IKpPresentation* presentation = owner();
    if (!presentation) return;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return;
    LONG count = 0;
    slides->get_SlideCount(&count);
    if (m_gotoSlideIndex >= count) return;
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(slides->get_Slide(m_gotoSlideIndex, slide.put())) || !slide) return;
    slide->get_NetID(&m_gotoSlideNetId);
}

// The fields are written whatever the kind, and unset ones are removed in several places, so an
// element used before does not keep old values.
HRESULT CKpActionSetting::ActionSettingToXmlElement(const kp::xml::Document&, const kp::xml::Element& e,
                                                    SaveFileOption) {
    if (e.isNull()) return E_POINTER;
    using namespace KpHelperXml;
    // A slide given by its position is stored by its NetID (the position is
    // not stored).
    if (m_actionType == kGotoSlide) ResolveGotoSlideIndex();
    SetAttrString(e, "ActionType", m_actionType, kNone);
    SetAttrString(e, "HyperLink", m_hyperlink, QString());
    if (m_gotoSlideNetId) SetAttrInt64(e, "GotoSlideNetID", m_gotoSlideNetId);
    else e.removeAttribute("GotoSlideNetID");
    writeNetIds(e, "ItemNetIDShow", m_showList);
    writeNetIds(e, "ItemNetIDHide", m_hideList);
    writeNetIds(e, "EffectsNetID", m_effectList);
    if (m_includeOpenedFile) e.setAttribute("IncludeOpendFile", "1");
    else e.removeAttribute("IncludeOpendFile");
    SetAttrString(e, "OpenFileName", m_openFileName, QString());
    QStringList attached;
    if (m_includeOpenedFile) {
        int32_t n = 0;
        // The count is at most 1 and is 0 for kinds other than open, so the list then stays empty.
        GetAttachFileCount(&n);
        for (int32_t i = 0; i < n; ++i) {
            QString name;
            GetAttachFile(i, &name);
            if (!name.isEmpty()) attached << name;
        }
    }
    SetAttrStringList(e, "MultiMediaFile", attached);
    return S_OK;
}

// The kind is not read here, so the setting must already have it. The id lists are appended to, so
// loading belongs on a fresh setting; a second load into the same one would hold the ids twice.
HRESULT CKpActionSetting::ActionSettingFromXmlElement(const kp::xml::Document&, const kp::xml::Element& e,
                                                      LoadFileOption) {
    if (e.isNull()) return E_POINTER;
    using namespace KpHelperXml;
    GetAttrString(e, "HyperLink", m_hyperlink, QString());
    if (const std::optional<QString> text = e.attribute("GotoSlideNetID")) {
        if (const std::optional<uint64_t> id = netIdOf(*text)) m_gotoSlideNetId = *id;
        else qCWarning(lcAction) << "stored GotoSlideNetID is no NetID, skipped:" << *text;
    }
    readNetIds(e, "ItemNetIDShow", m_showList);
    readNetIds(e, "ItemNetIDHide", m_hideList);
    readNetIds(e, "EffectsNetID", m_effectList);
    const std::optional<QString> include = e.attribute("IncludeOpendFile");
    // A missing attribute and "0" both mean no; any other text means yes.
    m_includeOpenedFile = include && *include != QLatin1String("0");
    GetAttrString(e, "OpenFileName", m_openFileName, QString());
    if (m_includeOpenedFile) {
        QStringList files;
        GetAttrStringList(e, "MultiMediaFile", files, QStringLiteral("|"));
        files.removeAll(QString());
        if (!files.isEmpty()) {
            // The slashes are unified for the check alone, and the name is taken over as stored.
            // "/lessons/7/a.pdf" passes, while "a.pdf" and "/lessons/../a.pdf" are skipped and the
            // name from OpenFileName stays in force.
            const QString first = QString(files.first()).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // The copy a lesson carries lies in its folder; a relative name or
            // one that climbs out of a folder is no such copy.
            if (first.startsWith(QLatin1Char('/')) && !first.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                m_openFileName = files.first();
            else
                qCWarning(lcAction) << "stored MultiMediaFile is no file of the lesson, skipped:" << files.first();
        }
    }
    // From here on, opening the file asks the user first, until a path is set through put_Param or
    // the dialog.
    m_fromLesson = true;
    return S_OK;
}

// The copy takes over the kind and the owner link but none of the parameters. Sharing the link
// means that closing it reaches the copies as well.
HRESULT CKpActionSetting::Clone(IKpActionSetting** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpActionSetting> clone = Make(m_actionType, m_link);
    if (!clone) return E_OUTOFMEMORY;
    *copy = static_cast<IKpActionSetting*>(clone.detach());
    return S_OK;
}

HRESULT CKpActionSetting::GetAttachFileCount(int32_t* count) {
    // GetAttachFile repeats this condition, and the two must stay in step, or a counted file would
    // come back without a name.
    if (!count) return E_POINTER;
    *count = (m_actionType == kOpen && !m_openFileName.isEmpty() && m_includeOpenedFile) ? 1 : 0;
    return S_OK;
}

HRESULT CKpActionSetting::GetAttachFile(int32_t index, QString* path) {
    if (!path) return E_POINTER;
    // In other cases the text is left untouched and the result is still S_OK, so the caller should
    // pass an empty string and test it afterwards.
    if (index == 0 && m_actionType == kOpen && !m_openFileName.isEmpty() && m_includeOpenedFile) *path = m_openFileName;
    return S_OK;
}

// Points the action at the file's new place: "/lessons/7" and "a.pdf" give "/lessons/7/a.pdf". A
// folder that already ends in a slash or backslash gets no second one, and an empty folder leaves
// the bare file name. Settings without an included file ignore the call.
HRESULT CKpActionSetting::SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) {
    if (index != 0 || m_actionType != kOpen || !m_includeOpenedFile) return S_OK;
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\'))) base += QLatin1Char('/');
    m_openFileName = base + fileName;
    return S_OK;
}
