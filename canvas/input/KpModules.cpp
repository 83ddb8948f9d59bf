/*
 * Keeps the canvas's pens and decides which pen's tool gets each pointer message. Initialize loads
 * tool prototypes and gives each usable pen a cloned tool, a look and a selection; switchPen later
 * replaces the clones. MessageRouting parses a message and passes it to a board router, or through
 * the anchor gate to the mouse, touch and board paths. These bind a device id to a pen, set its
 * writing flag and feed the drawing or gesture core. A writing pen refuses a tool switch, so
 * binding, flag and release must stay in step.
 */
#include "canvas/input/KpModules.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/camera/KpModuleCamera.h"
#include "canvas/input/KpBuiltinModules.h"
#include "canvas/input/KpSelection.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpPickOperation.h"
#include "platform/win/KpClock.h"
#include "platform/win/KpWindowMessages.h"

#include <QLoggingCategory>
#include <QPainter>
#include <algorithm>
#include <initializer_list>

// The threshold is warning, so the debug lines about missing tools and dropped contacts stay
// silent until the category is turned up.
Q_LOGGING_CATEGORY(lcModules, "kp.canvas.input", QtWarningMsg)

namespace kp::input {
// The last pointer position, kept so that penChange can end an open stroke where the pointer was.
// Input that goes through a router does not update it.
int32_t g_lastMouseX = 0;
int32_t g_lastMouseY = 0;
} // namespace kp::input

namespace {

bool inSet(ULONG id, std::initializer_list<ULONG> set) { return std::find(set.begin(), set.end(), id) != set.end(); }
// The sets below sort tools by module id. For a stroke tool, bookkeeping remembers the id and the
// look, so that a pen can return to it after erasing or selecting.
bool isStroke(ULONG id) { return inSet(id, {1, 2, 3, 4, 5, 15, 24, 25}); }
// The stroke tools plus 26 and 27; switchPen reports this to the presentation as the writing
// state.
bool isWriting(ULONG id) { return inSet(id, {1, 2, 3, 4, 5, 15, 24, 25, 26, 27}); }
bool isShared(ULONG id) { return inSet(id, {1, 2, 3, 4, 25}); }
// Of these tools the first two pens may hold one between them, unless the BO_Twinpane option is
// set.
bool isSinglePen(ULONG id) { return inSet(id, {9, 26, 27}); }
// After one use FinishPenUp swaps such a tool for the selection tool.
bool isOneShot(ULONG id) { return inSet(id, {10, 11, 14, 17, 18, 19, 20, 21, 22, 28, 29, 31, 32}); }
bool isDualExclusive(ULONG id) {
    return inSet(id, {9, 10, 11, 14, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 31, 32});
}

// A null module gives 0 and 0, so callers can ask about a pen without a tool. Both output pointers
// must be valid.
void moduleIds(IKpModule* module, ULONG* id, ULONG* branch) {
    *id = 0;
    *branch = 0;
    if (!module) return;
    module->get_ModuleID(id);
    module->get_ModuleBranchID(branch);
}

// The sixteen tools the list loads at start, in this order.
const char16_t* const kStartModules[] = {
    u"Inkrill.KpModuleSmooth",   u"Inkrill.KpModuleFluorescent",       u"Inkrill.KpModuleLaser",
    u"Inkrill.KpModuleCombine",  u"Inkrill.KpModuleBrush",             u"Inkrill.KpModuleSketchRecognition",
    u"Inkrill.KpModuleSelect",   u"Inkrill.KpModuleDelete",            u"Inkrill.KpModuleGesture",
    u"Inkrill.KpModuleTexture",  u"Inkrill.KpModuleChemistryReco",     u"Inkrill.KpModuleMathReco",
    u"Stowery.KpModuleMedia",    u"Stowery.KpModuleImage",             u"Stowery.KpModuleText",
    u"Gridlow.KpModuleTable",
};

// The part before the dot names the library and the whole name the object, so "A.B" is made from
// A.dll. A name without exactly one dot is refused.
HRESULT loadFromProgramFolder(const QString& name, IKpModule** module) {
    *module = nullptr;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 2) return E_INVALIDARG;
    IUnknown* object = nullptr;
    const HRESULT hr = KpHelperSystem::CreateObjectFromModule(parts[0] + QStringLiteral(".dll"), name, &object);
    // A success code without an object still counts as a failure.
    if (hr < 0 || !object) return hr < 0 ? hr : E_FAIL;
    // adopt() takes over the reference that came with the object and adds none, so it is released
    // when this function ends; the caller keeps the one from the query.
    kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(object);
    kp::ComPtr<IKpModule> asModule = kp::query<IKpModule>(unknown.get());
    if (!asModule) return E_NOINTERFACE;
    *module = asModule.detach();
    return S_OK;
}

// Makes the look of one pen; Initialize calls it per pen when its caller brings no maker.
HRESULT makeRenderProperty(IKpRenderProperty** property) {
    *property = nullptr;
    IUnknown* object = nullptr;
    const HRESULT hr =
        KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"), QStringLiteral("Bedrove.KpRenderProperty"), &object);
    if (hr < 0 || !object) return E_FAIL;
    kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(object);
    kp::ComPtr<IKpRenderProperty> asProperty = kp::query<IKpRenderProperty>(unknown.get());
    if (!asProperty) return E_NOINTERFACE;
    *property = asProperty.detach();
    return S_OK;
}

// One decimal field: an optional sign, digits, and an ignored fraction.
std::optional<int32_t> decimalField(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const qsizetype digitsStart = i;
    int64_t value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        // The test runs after each digit, so the 64-bit value cannot overflow on a long number.
        // The extra 1 lets 2147483648 through for the sake of the negative limit.
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
        ++i;
    }
    // At least one digit must stand before a point, so "-" and ".5" are refused.
    if (i == digitsStart) return std::nullopt;
    // The fraction is read and dropped, which cuts toward zero: "12.75" gives 12, "-3.9" gives -3
    // and "7." gives 7.
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    }
    // Anything left over, as in "12px", refuses the whole field.
    if (i != n) return std::nullopt;
    if (negative) value = -value;
    // With the sign applied, 2147483648 is out of range while -2147483648 fits.
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return int32_t(value);
}

} // namespace

CKpModules::CKpModules() = default;
CKpModules::~CKpModules() = default;

// The presentation is held as a plain pointer and must be dropped before it dies. The flag makes
// MessageRouting refuse later input, because the cores its paths call are gone by then.
void CKpModules::DetachPresentation() {
    finalRelease();
    m_presentation = nullptr;
    m_detached = true;
}

void CKpModules::finalRelease() {
    // The presentation may be going away itself: the selections tell it nothing more.
    for (auto& pen : m_pens)
        if (pen->selection) {
            // The order matters: the selection loses its presentation first, so reverting and
            // clearing it reaches no document that is being torn down.
            pen->selection->SetPresentation(nullptr);
            pen->selection->Revert(0, 0);
            pen->selection->ClearItems();
        }
    // The router and both cores were built on this list, so they go before the tools and pens they
    // work with.
    m_router.reset();
    m_core.reset();
    m_gestureCore.reset();
    // Clearup is called before the reference is dropped, since somebody else may still hold the
    // tool and keep it alive.
    for (auto& module : m_modules) module->Clearup();
    m_modules.clear();
    for (auto& pen : m_pens)
        if (pen->module) pen->module->Clearup();
    m_pens.clear();
    // GetActionPool hands out references, so letting go of ours need not end the pool; Close comes
    // first for that reason.
    if (m_actionPool) m_actionPool->Close();
    m_actionPool.reset();
}

IKpPresentation* CKpModules::presentation() const { return m_presentation; }

// The presentation learns of the list after Initialize, when tools and pens are in place. The
// router question comes last because it reads an option through the presentation.
kp::ComPtr<CKpModules> CKpModules::CreateFor(CKpPresentation* presentation, ModuleLoader loader,
                                              RenderPropertyMaker maker) {
    kp::ComPtr<CKpModules> modules = CKpModules::create();
    if (!modules) return {};
    modules->Initialize(presentation, std::move(loader), std::move(maker));
    if (presentation) presentation->SetModules(modules.get());
    modules->CreateDeviceHelper(); // when the application is known already
    return modules;
}

// Tools are registered before the pens are made, because each pen clones its first tool from
// m_modules. The loader and maker can be supplied by the caller; empty ones fall back to the
// program's own libraries.
void CKpModules::Initialize(CKpPresentation* presentation, ModuleLoader loader, RenderPropertyMaker maker) {
    m_presentation = presentation;
    m_actionPool = CKpActionPool::MakeFor(presentation ? static_cast<IKpPresentation*>(presentation) : nullptr);
    m_core = std::make_unique<CProcessCore>(this);
    m_gestureCore = std::make_unique<CProcessCoreGesture>(this);
    if (!loader) loader = &loadFromProgramFolder;
    if (!maker) maker = &makeRenderProperty;
    for (const char16_t* name : kStartModules) {
        IKpModule* module = nullptr;
        const QString text = QString::fromUtf16(name);
        // A tool that does not load is left out and the others go on; FindModules then yields null
        // for its id.
        if (loader(text, &module) >= 0 && module) {
            AddModule(module);
            module->Release(); // AddModule keeps its own reference
        } else {
            qCDebug(lcModules) << "tool" << text << "is not available";
        }
    }
    // The built-in tools come after the loaded ones. FindModules takes the first match, so a
    // loaded tool with the same id wins.
    for (kp::ComPtr<IKpModule> builtin : {kp::ComPtr<IKpModule>(CKpModuleTransformer::create().get()),
                                          kp::ComPtr<IKpModule>(CKpModulePaste::create().get())})
        if (builtin) AddModule(builtin.get());

    kp::ComPtr<IKpCreatingPainter> painter;
    if (presentation) presentation->GetDefaultCreatingPainter(painter.put());
    for (int i = 0; i < kPenCount; ++i) {
        auto pen = std::make_unique<CKpMultiPen>();
        if (FAILED(maker(pen->renderProperty.put())) || !pen->renderProperty) {
            // A pen without its look cannot be used: no tool, no selection.
            qCWarning(lcModules) << "pen" << i << "has no render property and stays unused";
            pen->renderProperty.reset();
            // The unusable pen still takes its place in the list, so that a pen's index stays
            // equal to its number.
            m_pens.push_back(std::move(pen));
            continue;
        }
        pen->selection = CKpSelection::create();
        if (pen->selection) pen->selection->SetPresentation(presentation);
        // Each pen starts with its own clone of tool 1, or with none if that tool did not load.
        FindModules(1, VARIANT_TRUE, pen->module.put());
        if (pen->module) pen->module->get_ModuleCursor(&pen->cursor);
        m_pens.push_back(std::move(pen));
    }
    m_core->SetPresentation(presentation);
    m_gestureCore->SetPresentation(presentation);
}

// --- pen lookup ------------------------------------------------------------------

CKpMultiPen* CKpModules::record(LONG penId, int* index) {
    // A negative id means the current pen, an id below the pen count is an index, and a larger one
    // is a device id. With two pens and contact 57 bound to pen 1, the ids 1 and 57 both lead to
    // pen 1.
    int at = -1;
    if (penId < 0) at = m_currentPen;
    else if (penId < LONG(m_pens.size())) at = int(penId);
    else at = PenIndexOfDevice(penId);
    // The index is reported even when the result is null, and may then be -1.
    if (index) *index = at;
    CKpMultiPen* p = pen(at);
    return p && p->usable() ? p : nullptr;
}

int32_t CKpModules::PenIndexOfDevice(int32_t id) const {
    // This has to come before the search: free pens carry -1 as their device id, so looking for -1
    // would find one of them.
    if (id < 0) return m_currentPen;
    for (size_t i = 0; i < m_pens.size(); ++i)
        if (m_pens[i]->devicePenId == id) return int32_t(i);
    return -1;
}

// Ties a contact to a pen for the length of a stroke; ReleaseDevicePen undoes it. With toCurrent
// only the current pen is considered, otherwise only the others. A contact that is already bound
// to a suitable pen counts as success.
bool CKpModules::BindDevicePen(int32_t id, bool toCurrent) {
    CKpMultiPen* current = pen(m_currentPen);
    if (toCurrent) {
        if (!current) return false;
        if (current->devicePenId == id) return true;
        if (current->devicePenId == -1) {
            current->devicePenId = id;
            return true;
        }
        return false;
    }
    for (auto& p : m_pens)
        if (p->devicePenId == id) return true;
    // The current pen is left out because it serves the pointer. With pens 0 to 2 and pen 0
    // current, contacts 40 and 41 get pens 1 and 2, and a third contact gets false.
    for (size_t i = 0; i < m_pens.size(); ++i) {
        if (int32_t(i) == m_currentPen || !m_pens[i]->usable() || m_pens[i]->devicePenId != -1) continue;
        m_pens[i]->devicePenId = id;
        return true;
    }
    return false;
}

// Releasing an id that is not bound does nothing, so a cancelled stroke and its late release can
// both call this.
void CKpModules::ReleaseDevicePen(int32_t id) {
    for (auto& p : m_pens)
        if (p->devicePenId == id) {
            p->devicePenId = -1;
            return;
        }
}

// --- IKpModules ----------------------------------------------------------------------

HRESULT CKpModules::get_Selection(LONG penId, IKpSelection** selection) {
    if (!selection) return E_POINTER;
    *selection = nullptr;
    CKpMultiPen* p = record(penId);
    // A pen without a look has no selection either and ends here. On success the caller owns the
    // reference added below.
    if (!p || !p->selection) return E_FAIL;
    *selection = p->selection.get();
    (*selection)->AddRef();
    return S_OK;
}

HRESULT CKpModules::AddModule(IKpModule* module) {
    if (!module) return S_OK;
    // The prototype gets the presentation too, since with create off FindModules hands out the
    // prototype itself.
    module->PutPresentation(presentation());
    m_modules.emplace_back(module);
    if (m_presentation) {
        // One object can be a tool and also build items or commands. Registering it here lets the
        // presentation use it for those as well.
        if (kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(module))
            m_presentation->AddItemBuilder(builder.get());
        if (kp::ComPtr<IKpCommandBuilder> builder = kp::query<IKpCommandBuilder>(module))
            m_presentation->AddCommandBuilder(builder.get());
    }
    return S_OK;
}

// With create set the caller receives a clone of its own; without it, a borrowed prototype that
// must not be released. An unknown id still returns S_OK with a null module, so callers test the
// pointer.
HRESULT CKpModules::FindModules(ULONG moduleId, VARIANT_BOOL create, IKpModule** module) {
    if (!module) return E_POINTER;
    *module = nullptr;
    for (auto& prototype : m_modules) {
        ULONG id = 0;
        if (FAILED(prototype->get_ModuleID(&id)) || id != moduleId) continue;
        if (!create) {
            *module = prototype.get(); // the prototype itself, no reference
            return S_OK;
        }
        kp::ComPtr<IKpModule> clone;
        // The first tool with the id decides: if its Clone fails, the search does not go on and
        // the result is null.
        prototype->Clone(clone.put());
        if (clone) clone->PutPresentation(presentation());
        *module = clone.detach();
        return S_OK;
    }
    // The canvas's own document-camera tool stands in until a module 29 is registered.
    if (moduleId == CKpModuleCamera::kModuleId && create) {
        kp::ComPtr<CKpModuleCamera> camera = CKpModuleCamera::create();
        if (camera) camera->PutPresentation(presentation());
        *module = static_cast<IKpModule*>(camera.detach());
    }
    return S_OK;
}

HRESULT CKpModules::GetModuleRenderProperty(IKpModule* module, IKpRenderProperty** property) {
    if (!property) return E_POINTER;
    *property = nullptr;
    // The comparison is by object and not by id, so this finds the clone a pen holds and not the
    // prototype it came from.
    for (auto& p : m_pens)
        if (p->usable() && p->module.get() == module) return p->renderProperty.copyTo(property);
    return E_FAIL;
}

// The item joins the shared list and becomes the drawn item of the first pen without one. E_FAIL
// means that no pen was free; the item is in the list all the same and still needs RemoveDrawItem.
HRESULT CKpModules::AddDrawItem(IKpPrimitiveItem* item) {
    {
        std::lock_guard<std::mutex> lock(m_drawItemLock);
        m_drawItems.push_back(item);
    }
    for (auto& p : m_pens)
        if (!p->drawItem) {
            p->drawItem = item;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CKpModules::RemoveDrawItem(IKpPrimitiveItem* item) {
    std::lock_guard<std::mutex> lock(m_drawItemLock);
    // An item that is not in the list is no error. If it was added twice, one entry goes per call.
    auto it = std::find(m_drawItems.begin(), m_drawItems.end(), item);
    if (it != m_drawItems.end()) m_drawItems.erase(it);
    return S_OK;
}

std::vector<IKpPrimitiveItem*> CKpModules::drawItems() {
    // The copy is made under the lock, so the caller can walk it without holding the lock while
    // items come and go.
    std::lock_guard<std::mutex> lock(m_drawItemLock);
    return m_drawItems;
}

HRESULT CKpModules::GetPenRenderProperty(LONG penId, IKpRenderProperty** property) {
    if (!property) return E_POINTER;
    *property = nullptr;
    CKpMultiPen* p = record(penId);
    if (!p) return E_FAIL;
    return p->renderProperty.copyTo(property);
}

HRESULT CKpModules::GetPenModuleID(LONG penId, ULONG* moduleId, ULONG* branchId) {
    CKpMultiPen* p = record(penId);
    if (!p) return E_FAIL;
    ULONG id = 0, branch = 0;
    // A usable pen without a tool reports 0 for both ids.
    moduleIds(p->module.get(), &id, &branch);
    if (moduleId) *moduleId = id;
    if (branchId) *branchId = branch;
    return S_OK;
}

HRESULT CKpModules::GetDevicePenCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = int32_t(m_pens.size());
    return S_OK;
}

HRESULT CKpModules::IsWriting(VARIANT_BOOL* writing) {
    if (!writing) return E_POINTER;
    *writing = std::any_of(m_pens.begin(), m_pens.end(), [](const auto& p) { return p->writing != 0; }) ? VARIANT_TRUE
                                                                                                        : VARIANT_FALSE;
    return S_OK;
}

// A missing presentation or a failed query reads as an option that is not set.
bool CKpModules::buildOption(const QString& name) const {
    VARIANT_BOOL set = 0;
    return m_presentation && SUCCEEDED(m_presentation->IsBuildOptionSet(name, &set)) && set;
}

HRESULT CKpModules::SetPensSame(VARIANT_BOOL same) {
    // BO_Twinpane keeps the pens apart, so a request to make them the same is turned into 0.
    // Values other than the two VARIANT_BOOL ones change nothing.
    if (same == VARIANT_TRUE) m_pensSame = buildOption(QStringLiteral("BO_Twinpane")) ? 0 : 1;
    else if (same == VARIANT_FALSE) m_pensSame = 0;
    return S_OK;
}

// Looks are compared and copied between pens through this text, which spares the code from knowing
// their fields. Null gives an empty text.
QString CKpModules::renderText(IKpRenderProperty* property) const {
    QString text;
    if (property) property->RenderPropertyToString(SaveFileOption(1), &text);
    return text;
}

// The look is copied into the pen by way of its text, so the pen does not hold the caller's
// object.
HRESULT CKpModules::SetPenRenderProperty(LONG penId, IKpRenderProperty* property) {
    if (!property) return E_POINTER;
    const QString text = renderText(property);
    auto apply = [&](CKpMultiPen& p) {
        if (!p.usable()) return;
        p.renderProperty->RenderPropertyFromString(text, LoadFileOption(1));
        // The saved text is read back from the pen and not taken from the input, so it holds what
        // the pen really accepted.
        p.savedRenderText = renderText(p.renderProperty.get());
    };
    // Here -1 addresses all pens, unlike in record(), where a negative id is the current one.
    if (penId == -1) {
        for (auto& p : m_pens) apply(*p);
        return S_OK;
    }
    CKpMultiPen* p = record(penId);
    if (!p) return E_FAIL;
    apply(*p);
    return S_OK;
}

// Types 1000 and 1001 switch m_currentBoardPen, by which boardPath decides whether the current pen
// draws from board messages or waits for the mouse. Unknown types are accepted and ignored.
HRESULT CKpModules::SetDeviceType(int32_t type) {
    if (type == 7) {
        m_inputMode = 1;
        kp::input::g_singleTouchGesture = 1;
        kp::input::g_coreLayout = 0;
    } else if (type == 1000) {
        m_currentBoardPen = 1;
    } else if (type == 1001) {
        m_currentBoardPen = 0;
    }
    return S_OK;
}

HRESULT CKpModules::SetPenCursor(LONG penId, intptr_t cursor) {
    if (penId == -100) return cursor ? E_FAIL : S_OK; // no global pen hook on this platform
    // Apart from -1 the id must be an index; device ids are not looked up here.
    if (penId == -1) penId = m_currentPen;
    if (penId < 0 || penId >= LONG(m_pens.size())) return E_FAIL;
    m_pens[size_t(penId)]->cursor = cursor;
    return S_OK;
}

HRESULT CKpModules::GetActionPool(IKpActionPool** pool) {
    if (!pool) return E_POINTER;
    *pool = nullptr;
    if (!m_actionPool) return E_FAIL;
    *pool = static_cast<IKpActionPool*>(m_actionPool.get());
    (*pool)->AddRef();
    return S_OK;
}

HRESULT CKpModules::GetPenModulePreviewBitmap(int32_t width, int32_t height, ULONG moduleId, ULONG,
                                              IKpRenderProperty* property, QImage* bitmap) {
    // The cap of 4096 per side holds the 4-byte-per-pixel image to 64 MiB.
    if (!bitmap || width <= 0 || height <= 0 || width > 4096 || height > 4096) return E_INVALIDARG;
    QString type;
    if (moduleId == 1) type = QStringLiteral("KpSmoothStroke");
    else if (moduleId == 2) type = QStringLiteral("KpBrushStroke");
    else if (moduleId == 5) type = QStringLiteral("KpFluorescentStroke");
    else return E_FAIL;
    // Creating the item needs a presentation, but the item is not added to a slide; it lives for
    // this one painting.
    if (!m_presentation) return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> item;
    if (FAILED(m_presentation->CreateItemByName(type, item.put())) || !item) return E_FAIL;
    kp::ComPtr<IKpRenderProperty> look = kp::query<IKpRenderProperty>(item.get());
    kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
    if (!look || !creator) return E_FAIL;
    // Without a property the item keeps the look it was made with.
    if (property) look->CopyFrom(property);
    // The division is a whole-number one: a height of 25 puts the stroke at 12.
    const float mid = float(height / 2);
    const uint32_t now = kp::win::GetTickCount();
    // A stroke is acted out across the middle through the same calls a drawing tool would make. At
    // width 200 the drags land at 0, 20 and so on to 180 while the fourth argument climbs from 0.5
    // to 0.95, and the end is at 200 with 1.0.
    creator->CreateStart(0, mid, now, 0.5f, 0);
    for (int i = 0; i < 10; ++i) creator->CreateDrag(float(width) * float(i) / 10.0f, mid, now, 0.5f + 0.05f * float(i), 0);
    creator->CreateEnd(float(width), mid, now, 1.0f, 0);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    item->PerformItemPaint(&painter, 0, 0, float(width), float(height));
    // The painter has to finish before the image is handed out, because a QImage under an active
    // painter should not be shared.
    painter.end();
    *bitmap = image;
    return S_OK;
}

// The item names the tool that edits it, and the current pen is switched to that tool. An id of 0
// means it has none.
HRESULT CKpModules::ModuleEditPrimitiveItem(IKpPrimitiveItem* item) {
    if (!item) return E_POINTER;
    ULONG id = 0, branch = 0;
    KpVariant parameter;
    item->GetEditModuleInfo(&id, &branch, &parameter);
    if (id == 0) return E_FAIL;
    // The last argument is false so that the pens' selections survive this switch.
    const HRESULT hr = switchPen(m_currentPen, id, branch, parameter, false);
    if (FAILED(hr)) return hr;
    CKpMultiPen* p = pen(m_currentPen);
    if (p && p->module) p->module->EditPrimitiveItem(item);
    return S_OK;
}

// --- switching -----------------------------------------------------------------------

HRESULT CKpModules::ProcessSwitchModule(ULONG moduleId, ULONG branchId, const KpVariant& parameter, LONG penId) {
    if (parameter.vt() == VT_BSTR) {
        const QString text = parameter.toText().value_or(QString());
        // Three reserved texts set the input mode to 1, 2 or 3 and switch no tool; any other
        // parameter travels on to the tool.
        const int mode = text == QLatin1String("FHZTA") ? 1 : text == QLatin1String("FHZTB") ? 2 : text == QLatin1String("FHZTC") ? 3 : 0;
        if (mode) {
            m_inputMode = mode;
            // The single-touch flag goes with mode 2 and is cleared for modes 1 and 3.
            kp::input::g_singleTouchGesture = mode == 2 ? 1 : 0;
            return S_OK;
        }
    }
    int index = penId < 0 ? m_currentPen : int(penId);
    // An id beyond the pens is taken as a device id; if it is not bound the index becomes -1.
    if (penId >= LONG(m_pens.size())) index = PenIndexOfDevice(penId);
    return switchPen(index, moduleId, branchId, parameter, true);
}

HRESULT CKpModules::installModule(CKpMultiPen& p, kp::ComPtr<IKpModule> module) {
    // The old tool finishes its work before the new one takes its place. giveSelectionTool
    // bypasses this when Clearup has already run.
    if (p.module) p.module->Clearup();
    p.module = std::move(module);
    return S_OK;
}

// Gives a pen a fresh clone of a tool and, while the pens are the same, the others as well. E_FAIL
// means that a pen or tool is missing, S_FALSE that the rules forbid the switch now, and S_OK that
// the pen has the tool. The refusals come before any tool is replaced.
HRESULT CKpModules::switchPen(int index, ULONG moduleId, ULONG branchId, const KpVariant& parameter, bool fromSwitch) {
    CKpMultiPen* p = pen(index);
    if (!p || !p->usable()) return E_FAIL;
    // The rest of a running stroke belongs to the tool that began it.
    if (p->writing) return S_FALSE;
    const bool twinpane = buildOption(QStringLiteral("BO_Twinpane"));
    if (m_pensSame) {
        m_core->setMultiPen(isShared(moduleId));
    } else if (!twinpane && isSinglePen(moduleId)) {
        // Pen 0 is paired with pen 1, and any other pen with pen 0. If the partner holds 9, 26 or
        // 27 already, this pen may not take one as well.
        const int partner = index <= 0 ? 1 : 0;
        ULONG partnerId = 0, partnerBranch = 0;
        if (CKpMultiPen* other = pen(partner)) moduleIds(other->module.get(), &partnerId, &partnerBranch);
        if (isSinglePen(partnerId)) return S_FALSE;
    }
    // In input mode 0 without multi-pen drawing, pen 0 is the one that may change its tool.
    if (m_inputMode == 0 && !m_core->multiPen() && index >= 1) return S_FALSE;
    // This precedes the early return, so listeners are told the state on a repeated choice of the
    // same tool as well.
    fireWritingState(isWriting(moduleId));

    ULONG oldId = 0, oldBranch = 0;
    moduleIds(p->module.get(), &oldId, &oldBranch);
    // A repeated choice is skipped only without a parameter, since a parameter still has to reach
    // the tool.
    if (oldId == moduleId && oldBranch == branchId && parameter.isEmpty()) return S_OK;
    kp::ComPtr<IKpModule> fresh;
    // The clone is made before the old tool is touched, so a missing tool leaves the pen as it
    // was.
    FindModules(moduleId, VARIANT_TRUE, fresh.put());
    if (!fresh) return E_FAIL;
    if (fromSwitch) {
        ClearAllPenSelections();
    }
    installModule(*p, fresh);
    // The command goes to the tool after its installation, when the old tool has been cleaned up.
    p->module->OnProcessCommand(branchId, parameter);
    // Kept for followCurrent, which replays it when another pen takes over this tool later.
    m_lastParameter = parameter;
    // Remembers the one eraser form that is good for a single stroke; FinishPenUp then goes back
    // to the stroke tool.
    m_circleEraser = moduleId == 7 && branchId == 245 && parameter.vt() == VT_BSTR &&
                     parameter.toText().value_or(QString()) == QLatin1String("Circle_Unchange");
    // Switching may end a drawing unit's selection gesture.
    if (m_pensSame) {
        for (int i = 0; i < int(m_pens.size()); ++i) {
            CKpMultiPen& follower = *m_pens[size_t(i)];
            // A pen in mid-stroke keeps its tool, for the same reason as above, and picks up the
            // new one through followCurrent on a later contact.
            if (i == index || follower.writing || !follower.usable()) continue;
            ULONG fid = 0, fbranch = 0;
            // The old ids are read before the installation because bookkeeping needs them to
            // remember the way back.
            moduleIds(follower.module.get(), &fid, &fbranch);
            kp::ComPtr<IKpModule> clone;
            FindModules(moduleId, VARIANT_TRUE, clone.put());
            if (!clone) return E_FAIL;
            installModule(follower, clone);
            follower.module->OnProcessCommand(branchId, m_lastParameter);
            bookkeeping(follower, fid, fbranch, moduleId, branchId);
            if (!m_core->multiPen()) {
                // A follower that may not draw holds a stand-in with the tool's ids.
                kp::ComPtr<CKpModulePlaceholder> holder = CKpModulePlaceholder::create();
                if (holder) {
                    holder->SetIds(moduleId, branchId);
                    holder->PutPresentation(presentation());
                }
                installModule(follower, kp::ComPtr<IKpModule>(holder.get()));
            }
            // The look follows as text and is written only if it differs, which saves reloading an
            // equal look.
            const QString text = renderText(p->renderProperty.get());
            if (renderText(follower.renderProperty.get()) != text)
                follower.renderProperty->RenderPropertyFromString(text, LoadFileOption(1));
        }
        m_core->setMultiPen(true);
    }
    intptr_t cursor = 0;
    if (SUCCEEDED(p->module->get_ModuleCursor(&cursor))) SetPenCursor(index, cursor);
    // Runs last with the ids read at the start, because the pen holds the new tool by now.
    bookkeeping(*p, oldId, oldBranch, moduleId, branchId);
    UpdateTouchRegistration();
    return S_OK;
}

// Keeps three memories per pen for Switch2PreCommand: the tool before this one, the last stroke
// tool with its look, and the last eraser branch.
void CKpModules::bookkeeping(CKpMultiPen& p, ULONG oldId, ULONG oldBranch, ULONG newId, ULONG newBranch) {
    // Leaving tool 16 with branch 1 does not count as a previous tool. Going from 1 to 16 and then
    // to 7 leaves 1 as the tool to return to.
    if (!(oldId == 16 && oldBranch == 1)) {
        if (inSet(oldId, {23, 26, 27}) || (oldId == 9 && oldBranch != 0)) {
            // These tools are not returned to; the selection tool takes their place.
            p.previousModule = 6;
            p.previousBranch = 0;
        } else {
            p.previousModule = oldId;
            p.previousBranch = oldBranch;
        }
    }
    if (oldId == 7) {
        // From eraser to eraser only the branch is new, and the stroke memory stays untouched.
        if (newId == 7) {
            p.eraserBranch = newBranch;
            return;
        }
        p.eraserBranch = oldBranch;
        if (isStroke(newId)) p.strokeModule = newId;
        return;
    }
    if (newId == 7) p.eraserBranch = newBranch;
    // Leaving tool 5 for the eraser stores 5 and its look. From one stroke tool to another the
    // look is not saved again.
    if (isStroke(oldId) && !isStroke(newId)) {
        p.strokeModule = oldId;
        p.savedRenderText = renderText(p.renderProperty.get());
    }
    if (isStroke(newId)) p.strokeModule = newId;
}

// Returns a pen to a remembered tool. The result is S_OK even without such a pen or when switchPen
// refuses.
HRESULT CKpModules::Switch2PreCommand(LONG penId, PreCommandType type, const KpVariant& parameter) {
    int index = 0;
    CKpMultiPen* p = record(penId, &index);
    if (!p) return S_OK;
    ULONG id = 0, branch = 0;
    moduleIds(p->module.get(), &id, &branch);
    switch (int(type)) {
    case PreStrokeCommand:
        // A pen that already has a stroke tool keeps it.
        if (!isStroke(id)) {
            switchPen(index, p->strokeModule, 0, parameter, true);
            // The look is restored after the switch. switchPen does not overwrite the saved text
            // on this way, as bookkeeping renews it only when a stroke tool is left for another
            // kind.
            if (!p->savedRenderText.isEmpty()) p->renderProperty->RenderPropertyFromString(p->savedRenderText, LoadFileOption(1));
        }
        break;
    case PreDeleteCommand: switchPen(index, 7, p->eraserBranch, parameter, true); break;
    // Both values are passed by copy before bookkeeping replaces them, so repeating the command
    // swaps two tools: with 7 in hand and 6 remembered it goes to 6, and the next time to 7.
    case 2: switchPen(index, p->previousModule, p->previousBranch, parameter, true); break;
    default: break;
    }
    return S_OK;
}

void CKpModules::fireWritingState(bool writing) {
    // The event carries -1 for true, as VARIANT_BOOL does.
    if (m_presentation) m_presentation->Fire(kp::presentation_events::ChangeWritingState, {KpVariant::fromI2(writing ? -1 : 0)});
}

void CKpModules::UpdateTouchRegistration() {
    // Touch registration of the canvas window: the presentation is told
    // which state the pens ask for.
    if (!m_presentation) return;
    bool off = false;
    auto idOf = [](CKpMultiPen* p) {
        ULONG id = 0, branch = 0;
        if (p) moduleIds(p->module.get(), &id, &branch);
        return id;
    };
    if (m_pensSame) {
        // When the pens are the same, a single pen with tool 6 or 8 is enough.
        off = std::any_of(m_pens.begin(), m_pens.end(), [&](const auto& p) { return inSet(idOf(p.get()), {6, 8}); });
    } else {
        // When they are apart, the first two pens must hold the same one of these tools: 6 and 6
        // turn registration off, 6 and 8 do not.
        const ULONG a = idOf(pen(0)), b = idOf(pen(1));
        off = a == b && inSet(a, {6, 8});
    }
    // The state travels to the presentation as one of two fixed names.
    m_presentation->SetConfigFileName(off ? QStringLiteral("KpUnRegisterTouchWindow") : QStringLiteral("KpRegisterTouchWindow"));
}

// --- selections of the pens ---------------------------------------------------------

void CKpModules::ClearAllPenSelections() {
    for (auto& p : m_pens)
        if (p->selection) p->selection->ClearItems();
}

void CKpModules::ClearPenSelection(int index) {
    if (CKpMultiPen* p = pen(index); p && p->selection) p->selection->ClearItems();
}

void CKpModules::ClearOtherPenSelections(int index) {
    for (int i = 0; i < int(m_pens.size()); ++i)
        if (i != index) ClearPenSelection(i);
}

// Clears up the tools of the pens and puts the selection tool in place of 9, 23, 26 and 27. The
// false argument tells giveSelectionTool not to run Clearup a second time.
void CKpModules::ResetPenModules() {
    for (int i = 0; i < int(m_pens.size()); ++i) {
        CKpMultiPen& p = *m_pens[size_t(i)];
        if (!p.module) continue;
        p.module->Clearup();
        ULONG id = 0, branch = 0;
        moduleIds(p.module.get(), &id, &branch);
        if (inSet(id, {9, 23, 26, 27})) giveSelectionTool(i, false);
    }
}

// Does not pass through bookkeeping, so the remembered previous and stroke tools stay valid. If
// tool 6 cannot be cloned, the pen keeps what it has.
void CKpModules::giveSelectionTool(int index, bool clearup) {
    CKpMultiPen* p = pen(index);
    kp::ComPtr<IKpModule> selection;
    FindModules(6, VARIANT_TRUE, selection.put());
    if (!p || !selection) return;
    if (clearup) installModule(*p, selection);
    else p->module = selection; // its Clearup has run already
    intptr_t cursor = 0;
    p->module->get_ModuleCursor(&cursor);
    SetPenCursor(index, cursor);
}

// Upholds the rule that an item sits in the selection of one pen at a time. False tells the caller
// to leave the item with the other pen.
bool CKpModules::RemoveItemFromOtherPenSelections(int index, IKpPrimitiveItem* item) {
    for (int i = 0; i < int(m_pens.size()); ++i) {
        CKpMultiPen& p = *m_pens[size_t(i)];
        if (i == index || !p.selection) continue;
        VARIANT_BOOL held = 0;
        p.selection->IsItemInSelection(item, &held);
        if (!held) continue;
        // VARIANT_FALSE takes the item out. A first failure is tried once more, and E_FAIL on the
        // second try ends the search with false.
        HRESULT hr = p.selection->AddPrimitiveItem(VARIANT_FALSE, item, 1);
        if (SUCCEEDED(hr)) return true;
        hr = p.selection->AddPrimitiveItem(VARIANT_FALSE, item, 1);
        if (SUCCEEDED(hr)) return true;
        if (hr == E_FAIL) return false;
    }
    return true;
}

// Lets a pen with the selection tool press, drag and tap items directly. The result is 1 when the
// message was used and 0 when it is left to others. The text carries the pen index, x and y.
int CKpModules::RouteSelectionHandles(UINT message, const QString& text) {
    const auto f = ParseFields(text, 3);
    if (!f) return 0;
    const int index = (*f)[0];
    CKpMultiPen* p = pen(index);
    if (!p || !p->selection || !p->module) return 0;
    ULONG id = 0, branch = 0;
    moduleIds(p->module.get(), &id, &branch);
    if (id != 6) return 0;
    const float x = float((*f)[1]), y = float((*f)[2]);
    CKpSelection& selection = *p->selection;
    if (message == MouseDown || message == BoardDown) {
        if (!m_presentation || !m_presentation->slides() || !m_presentation->slides()->activeSlide()) return 0;
        CKpPrimitiveItems* list = m_presentation->slides()->activeSlide()->itemList();
        if (!list) return 0;
        const auto items = list->items(CKpPrimitiveItems::List::Shown);
        // The list is walked from its end because the topmost item comes last.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(*it);
            VARIANT_BOOL hit = 0;
            if (!pick || FAILED(pick->HitTest(x, y, &hit)) || !hit) continue;
            // An item that another pen will not give up is not taken, and the press counts as
            // unused.
            if (!RemoveItemFromOtherPenSelections(index, *it)) return 0;
            // The item has to be in the selection before it is pressed, since the drag that
            // follows moves what is selected.
            selection.ClearItems();
            selection.AddPrimitiveItem(VARIANT_TRUE, *it, 1);
            selection.PressItem(x, y);
            return 1;
        }
        return 0;
    }
    // Read before PenUp, which may end the mode; the tap test below needs the mode of the press.
    const int32_t mode = selection.mode();
    if (message == MouseMove || message == BoardMove) {
        if (mode == 3 || mode == 7) {
            selection.PenMove(x, y);
            return 1;
        }
        return 0;
    }
    if (message == MouseUp || message == BoardUp) {
        if (mode == 3 || mode == 7) {
            selection.PenUp(x, y);
            ClearOtherPenSelections(index);
            // A tap (a press that did not move the item) selects every item
            // under the point, as the selection tool's own tap does; a drag
            // moved only the topmost one.
            if (mode == 3 && selection.totalOffset().manhattanLength() < 1.0) {
                // The length tested above adds both axes: an offset of (0.4, 0.5) makes 0.9 and
                // counts as a tap, (0.6, 0.6) makes 1.2 and is a drag.
                SelectItemsUnder(index, x, y);
                // In the slide show a click on an item runs its first
                // trigger's action, and an item picked by this click only to
                // run it (a trigger, an action button) does not stay
                // selected. While the lesson is edited a click selects.
                if (runsClickActions() && kp::lesson::RunClickedItemAction(m_presentation, x, y) == S_OK)
                    selection.ClearItems();
            }
            return 1;
        }
        // A release with nothing being dragged still empties the other pens' selections, but is
        // reported as unused.
        ClearOtherPenSelections(index);
    }
    return 0;
}

bool CKpModules::runsClickActions() const { return m_presentation && m_presentation->isProjecting(); }

// Adds to the selection and does not replace it; the press before has already put the topmost item
// there.
void CKpModules::SelectItemsUnder(int index, float x, float y) {
    CKpMultiPen* p = pen(index);
    if (!p || !p->selection || !m_presentation || !m_presentation->slides() || !m_presentation->slides()->activeSlide())
        return;
    CKpPrimitiveItems* list = m_presentation->slides()->activeSlide()->itemList();
    if (!list) return;
    const auto items = list->items(CKpPrimitiveItems::List::Shown);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(*it);
        VARIANT_BOOL hit = 0, held = 0;
        if (!pick || FAILED(pick->HitTest(x, y, &hit)) || !hit) continue;
        // Items that are held already are passed over, so the one picked by the press is not added
        // twice.
        if (SUCCEEDED(p->selection->IsItemInSelection(*it, &held)) && held) continue;
        if (RemoveItemFromOtherPenSelections(index, *it)) p->selection->AddPrimitiveItem(VARIANT_TRUE, *it, 1);
    }
}

// Sends pointer input to the frames of existing selections, whichever pen made them. A press finds
// the frame, and its owner pen then ties the moves and the release to the same selection.
int CKpModules::RoutePenSelectionFrames(UINT message, const QString& text) {
    const auto f = ParseFields(text, 3);
    if (!f) return 0;
    const int32_t owner = (*f)[0];
    const float x = float((*f)[1]), y = float((*f)[2]);
    if (message == MouseDown || message == BoardDown) {
        for (auto& p : m_pens) {
            if (!p->selection) continue;
            LONG count = 0;
            p->selection->Count(&count);
            // Empty selections show no frame to grab, and one that is not idle is in use by
            // another pen.
            if (count == 0 || p->selection->mode() != CKpSelection::Idle) continue;
            // PenDown answers with the new mode, and Idle means that the point missed the frame.
            // The first selection hit wins.
            if (p->selection->PenDown(x, y) != CKpSelection::Idle) {
                p->selection->setOwnerPen(owner);
                return 1;
            }
        }
        return 0;
    }
    for (auto& p : m_pens) {
        if (!p->selection || p->selection->mode() == CKpSelection::Idle || p->selection->ownerPen() != owner) continue;
        if (message == MouseMove || message == BoardMove) {
            p->selection->PenMove(x, y);
            return 1;
        }
        if (message == MouseUp || message == BoardUp) {
            // Mode and offset are looked at before PenUp, which may reset them.
            const bool click = p->selection->mode() == CKpSelection::MoveMode &&
                               p->selection->totalOffset().manhattanLength() < 1.0;
            p->selection->PenUp(x, y);
            // -1 marks the selection as having no owner until the next press.
            p->selection->setOwnerPen(-1);
            // In the slide show a click on a selected item runs its first trigger's action too.
            if (click && runsClickActions()) kp::lesson::RunClickedItemAction(m_presentation, x, y);
            // The index is computed from the element's address. That works because the loop
            // variable is a reference into the vector; with a copy it would be meaningless.
            const int index = int(&p - &m_pens[0]);
            ClearOtherPenSelections(index);
            return 1;
        }
    }
    return 0;
}

void CKpModules::PaintPenState(QPainter* painter, const QRectF& rect) {
    for (auto& p : m_pens) {
        // The tool is painted before the frame, so within one pen the frame lies on top.
        if (p->module)
            p->module->PerformItemPaint(painter, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()));
        if (p->selection) p->selection->PaintFrame(painter, rect);
    }
}

// --- routing ------------------------------------------------------------------------

std::optional<std::vector<int32_t>> CKpModules::ParseFields(const QString& text, int needed) {
    // Empty parts vanish, so "1;;2" has two fields. Fields beyond the needed ones are not read:
    // with 3 needed, "3;10.5;20;x" gives 3, 10, 20.
    const QList<QStringView> parts = QStringView(text).split(u';', Qt::SkipEmptyParts);
    if (parts.size() < needed) return std::nullopt;
    std::vector<int32_t> fields;
    fields.reserve(size_t(needed));
    for (int i = 0; i < needed; ++i) {
        const auto value = decimalField(parts[i].trimmed());
        // One bad field refuses the message, as the paths index the result without checking again.
        if (!value) return std::nullopt;
        fields.push_back(*value);
    }
    return fields;
}

// Tool 3 is the laser. It is cleared when a stroke begins, and restartLasersWhenIdle brings it
// back once no pen is writing.
void CKpModules::ClearUpLaserModules() {
    for (auto& p : m_pens) {
        ULONG id = 0, branch = 0;
        moduleIds(p->module.get(), &id, &branch);
        if (id == 3) p->module->Clearup();
    }
}

// The follow-up to a stroke: it changes tools that are used up and restarts the lasers. Routers
// pass full as false, which leaves out the eraser's return, the partner pen and the touch
// registration.
void CKpModules::FinishPenUp(int32_t index, bool full) {
    if (index < 0) index = m_currentPen;
    CKpMultiPen* p = pen(index);
    // The flag lets this run once per stroke; the next press clears it.
    if (!p || p->followedUp) return;
    p->followedUp = true;
    if (full && m_circleEraser) Switch2PreCommand(-1, PreStrokeCommand, KpVariant(QString()));
    // Read after the eraser's return above, which may have given the pen another tool.
    ULONG id = 0, branch = 0;
    moduleIds(p->module.get(), &id, &branch);
    bool toSelection = isOneShot(id);
    if (id == 23) {
        ULONG next = 0, nextBranch = 0;
        KpVariant parameter;
        // Tool 23 decides for itself whether it is done, by naming tool 6 as its successor.
        p->module->AfterPenUpIsNeedSwitchModule(&next, &nextBranch, &parameter);
        toSelection = next == 6;
    }
    if (toSelection) giveSelectionTool(index, true);
    // Two boards: the partner of the first two pens follows onto the selection tool.
    if (full && id == 6 && buildOption(QStringLiteral("BO_Twinpane"))) {
        // The partner is handed the tool directly, without switchPen and its checks.
        const int partner = index == 0 ? 1 : 0;
        if (CKpMultiPen* other = pen(partner); other && other->usable()) giveSelectionTool(partner, true);
    }
    restartLasersWhenIdle();
    if (full) UpdateTouchRegistration();
}

// Has an effect only when the last writing pen has finished, so callers clear the writing flag
// first.
void CKpModules::restartLasersWhenIdle() {
    VARIANT_BOOL writing = 0;
    IsWriting(&writing);
    if (writing) return;
    for (auto& other : m_pens) {
        ULONG oid = 0, obranch = 0;
        moduleIds(other->module.get(), &oid, &obranch);
        if (oid == 3) other->module->Startup(VARIANT_TRUE);
    }
}

// Breaks off a stroke without its tool's follow-up. A negative contact means the pointer's own
// stroke; otherwise it is the device id of a touch or board contact. False means there was no
// stroke to cancel.
bool CKpModules::CancelStroke(int32_t contact) {
    // The pointer path's points carry the pen's index as their contact id.
    const int32_t id = contact >= 0 ? contact : m_router ? m_router->currentPen() : m_currentPen;
    const int index = contact >= 0 ? PenIndexOfDevice(contact) : id;
    CKpMultiPen* p = pen(index);
    if (!p || !p->writing) return false;
    // Both cores are told, because the points may have gone to either depending on the input mode.
    const bool drawn = m_core->Cancel(id);
    const bool dragged = m_gestureCore->Cancel(id);
    // With the flag down, a late mouse or board release finds no stroke and sends no end point.
    p->writing = 0;
    p->followedUp = true; // no pen-up follow-up: the tool was not used
    ReleaseDevicePen(id);
    if (contact < 0) {
        // The same reset a mouse release would have done, so the next stroke is not mistaken for
        // one with a contact away from the anchor.
        m_contactDown = 0;
        m_away = 0;
    }
    restartLasersWhenIdle();
    if (!drawn && !dragged) qCDebug(lcModules) << "stroke of pen" << index << "cancelled before it reached its tool";
    return true;
}

// --- device routers ---------------------------------------------------------------

std::unique_ptr<CKpModulesHelper> CKpModules::RouterForAnswer(CKpModules* list, intptr_t answer) {
    // Answers 0 and 8 choose the router with touch and board support, -1 the one for the mouse
    // alone. Other answers give none, and MessageRouting then uses the list's own paths.
    if (answer == 0 || answer == 8) return std::make_unique<CKpModulesHWHelper>(list);
    if (answer == -1) return std::make_unique<CKpModulesHelper>(list);
    return {};
}

// Sets up a router if the option asks for one; an unset or empty option or "0" means none. The
// result is 1 in every case, and a router that exists is kept.
int CKpModules::CreateDeviceHelper() {
    QString option;
    if (!m_presentation || m_presentation->QueryConfigSwitch(QStringLiteral("BO_Slatewell_Modules"), &option) != S_OK)
        option.clear();
    if (option.isEmpty() || option.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0) return 1;
    if (m_router) return 1;
    // This value stands if no service window is found or the service does not answer, and it leads
    // to the touch and board router.
    intptr_t answer = 8;
    if (HWND service = kp::win::FindWindow(QString(), kp::boardlink::ServiceWindowTitle())) {
        // Of the reply the low 32 bits are taken as a signed number, so 0xFFFFFFFF reads as -1
        // even where the result is 64 bits wide.
        DWORD_PTR result = 0;
        // The board service answers at once; a hung service must not stop the canvas.
        if (kp::win::SendMessageTimeout(service, kp::boardlink::kBoardMsgEvent, kp::boardlink::kRequestBoardKind, 0,
                                        SMTO_ABORTIFHUNG, 2000, &result))
            answer = intptr_t(int32_t(uint32_t(result)));
        else
            qCWarning(lcModules) << "the board service did not answer which router to use";
    }
    m_router = RouterForAnswer(this, answer);
    return 1;
}

// The routers' counterpart of mousePath, without the anchor state and the gesture core. The point
// kinds are 2 for down, 1 for move and 4 for up.
void CKpModulesHelper::MousePath(UINT message, const std::vector<int32_t>& f) {
    CKpMultiPen* p = m_list->pen(m_currentPen);
    if (!p) return;
    KpInputPoint point{float(f[1]), float(f[2]), m_currentPen, 0, uint32_t(f[3]), 0};
    if (message == CKpModules::MouseDown) {
        m_list->ClearUpLaserModules();
        m_list->BindDevicePen(m_currentPen, true);
        p->writing = 1;
        p->followedUp = false;
        point.kind = 2;
        m_list->toCore(point);
    } else if (message == CKpModules::MouseMove) {
        point.kind = 1;
        m_list->toCore(point);
    } else if (message == CKpModules::MouseUp) {
        // The flag is cleared before FinishPenUp, which restarts the lasers only when no pen is
        // writing.
        p->writing = 0;
        point.kind = 4;
        m_list->toCore(point);
        m_list->FinishPenUp(m_currentPen, false);
        // The release comes last, so the pen stays bound until the end point and the follow-up are
        // through.
        m_list->ReleaseDevicePen(m_currentPen);
    }
}

void CKpModulesHelper::Route(UINT message, const std::vector<int32_t>& f) {
    // This router drops touch and board messages.
    if (message == CKpModules::MouseDown || message == CKpModules::MouseMove || message == CKpModules::MouseUp)
        MousePath(message, f);
}

void CKpModulesHWHelper::Route(UINT message, const std::vector<int32_t>& f) {
    // Pen 0 is the pointer's pen for as long as this router is in use.
    m_currentPen = 0;
    switch (message) {
    case CKpModules::MouseDown: case CKpModules::MouseMove: case CKpModules::MouseUp: MousePath(message, f); break;
    case CKpModules::TouchDown: case CKpModules::TouchMove: case CKpModules::TouchUp:
    case CKpModules::BoardDown: case CKpModules::BoardMove: case CKpModules::BoardUp: {
        const int32_t saved = m_list->m_currentPen;
        // The shared paths read the list's current pen, so pen 0 is put there for the length of
        // the call and the old one restored afterwards. The flag makes them give the other
        // contacts the tool of pen 0.
        m_list->m_currentPen = 0;
        m_list->m_boardRouting = true;
        if (message == CKpModules::TouchDown || message == CKpModules::TouchMove || message == CKpModules::TouchUp)
            m_list->touchPath(message, f);
        else
            m_list->boardPath(message, f);
        m_list->m_boardRouting = false;
        m_list->m_currentPen = saved;
        break;
    }
    default: break;
    }
}

void CKpModules::toCore(const KpInputPoint& point) { m_core->ProcessPoints({point}); }

HRESULT CKpModules::MessageRouting(UINT message, const QString& param) {
    if (m_detached) return E_FAIL; // the document is gone
    // Fields each path needs: mouse and board pens 6, touch 9, pen change 1, anchor 3.
    int needed = 0;
    switch (message) {
    case MouseDown: case MouseMove: case MouseUp: case BoardDown: case BoardMove: case BoardUp: needed = 6; break;
    case TouchDown: case TouchMove: case TouchUp: needed = 9; break;
    case PenChange: needed = 1; break;
    case Anchor: needed = 3; break;
    default: return S_OK;
    }
    // Parsed before any path runs, because the paths read fields such as f[5] and f[8] by position
    // without looking at the size.
    const auto f = ParseFields(param, needed);
    if (!f) {
        qCWarning(lcModules) << "pointer message" << message << "refused: fields missing or not numbers:" << param.left(80);
        return E_INVALIDARG;
    }
    // With a router neither the playback test nor the anchor gate applies.
    if (m_router) {
        m_router->Route(message, *f);
        return S_OK;
    }
    if (message == MouseDown || message == MouseMove) {
        // Noted before the playback test, so the position stays current even when the message is
        // then refused.
        kp::input::g_lastMouseX = (*f)[1];
        kp::input::g_lastMouseY = (*f)[2];
    }
    if (m_presentation && m_presentation->commandBuffer() && m_presentation->commandBuffer()->PlaybackState() != 2)
        return E_FAIL;
    // The mouse does not pass the gate; mousePath reads the state that the gate left behind.
    if (message == MouseDown || message == MouseMove || message == MouseUp) {
        mousePath(message, *f);
        return S_OK;
    }
    // Touch messages carry their contact id in field 6, board messages in field 0. The other two
    // have none and keep 0.
    int32_t id = 0;
    if (message == TouchDown || message == TouchMove || message == TouchUp) id = (*f)[6];
    else if (message != PenChange && message != Anchor) id = (*f)[0];
    // The gate runs in all modes because it also updates the anchor state. In modes 0 and 1 its
    // answer is ignored and the message goes on.
    if (anchorGate(message, *f, id)) {
        // Mode 2 hands the claimed contacts to gestures, mode 3 drops them.
        if (m_inputMode == 2) divertedPath(message, *f);
        if (m_inputMode == 2 || m_inputMode == 3) return S_OK;
    }
    switch (message) {
    case PenChange: return penChange((*f)[0]);
    case TouchDown: case TouchMove: case TouchUp: touchPath(message, *f); break;
    case BoardDown: case BoardMove: case BoardUp: boardPath(message, *f); break;
    default: break;
    }
    return S_OK;
}

void CKpModules::divertedPath(UINT message, const std::vector<int32_t>& f) {
    KpInputPoint point{float(f[1]), float(f[2]), 0, 0, uint32_t(f[3]), 0};
    switch (message) {
    case TouchDown: case TouchMove: case TouchUp:
        if (f[8] == 1) return; // the primary contact comes as the mouse
        point.id = f[6];
        // The kind is taken from the message here, whereas touchPath sets its own.
        point.kind = f[7];
        break;
    case BoardDown: case BoardMove: case BoardUp:
        if (f[0] == 2) {
            // Board pen 2 sends no gesture points; its press is noted so that mousePath knows of a
            // contact.
            if (message == BoardDown) m_contactDown = 1;
            return;
        }
        point.id = f[0];
        point.kind = message == BoardDown ? 2 : message == BoardMove ? 1 : 4;
        point.extra = f[5];
        break;
    default: return;
    }
    m_gestureCore->ProcessPoints({point});
}

// Handles the pointer as the current pen. The state left by anchorGate decides whether a point
// goes to drawing, to gestures or nowhere.
void CKpModules::mousePath(UINT message, const std::vector<int32_t>& f) {
    CKpMultiPen* p = pen(m_currentPen);
    if (!p) return;
    const KpInputPoint point{float(f[1]), float(f[2]), m_currentPen, 0, uint32_t(f[3]), 0};
    KpInputPoint out = point;
    if (message == MouseDown) {
        // A second press without a release between is ignored, so a stroke is not started twice.
        if (p->writing) return;
        p->writing = 1;
        p->followedUp = false;
        ClearUpLaserModules();
        BindDevicePen(m_currentPen, true);
        out.kind = 2;
    } else if (message == MouseMove) {
        out.kind = 1;
    } else {
        // A release without a running stroke, for example after CancelStroke, is ignored.
        if (!p->writing) return;
        p->writing = 0;
        out.kind = 4;
    }
    bool dropped = false;
    bool gesture = false;
    // With a contact down away from the anchor, mode 3 drops the pointer's point and mode 2 turns
    // it into gesture input, except for tool 16, which goes on drawing.
    if (m_contactDown && m_away && m_inputMode == 3) dropped = true;
    else if (m_contactDown && m_away && m_inputMode == 2) {
        ULONG id = 0, branch = 0;
        moduleIds(p->module.get(), &id, &branch);
        gesture = id != 16;
    }
    if (gesture) m_gestureCore->ProcessPoints({out});
    else if (!dropped) toCore(out);
    if (message == MouseUp) {
        // The release closes the episode, so the next contact is judged afresh.
        m_contactDown = 0;
        m_away = 0;
        if (!(m_inputMode == 3 && dropped)) {
            FinishPenUp(m_currentPen);
            ReleaseDevicePen(m_currentPen);
        }
    }
}

// Tells the pointer's own contact from the others by its distance to the last anchor. True means
// that the contact is not the pointer's, and modes 2 and 3 then claim it.
bool CKpModules::anchorGate(UINT message, const std::vector<int32_t>& f, int32_t id) {
    switch (message) {
    case Anchor:
        m_anchorX = f[1];
        m_anchorY = f[2];
        return false;
    case TouchDown:
    case BoardDown: {
        m_boardPenFlag = message == BoardDown;
        const int32_t dx = std::abs(f[1] - m_anchorX), dy = std::abs(f[2] - m_anchorY);
        // Must stay above the line that sets m_contactDown, as only a first contact can mark the
        // input as away.
        if (message == TouchDown && (dx > 8 || dy > 8) && !m_contactDown) m_away = 1;
        if (message == BoardDown && m_inputMode >= 1 && id == 2) m_away = 1;
        m_contactDown = 1;
        // With the anchor at (100, 100), a touch at (105, 103) is tracked as the pointer's own.
        // One at (120, 100) is away and claimed, and one at (108, 100) is claimed without being
        // marked away.
        if (dx <= 7 && dy <= 7) {
            m_trackedId = id;
            return false;
        }
        return true;
    }
    case TouchMove:
    case BoardMove: return id != m_trackedId;
    case TouchUp:
    case BoardUp:
        if (id == m_trackedId) {
            // The release of the tracked contact resets the anchor to (0, 0), so a later contact
            // is measured from there until a new Anchor message arrives.
            m_trackedId = 0;
            m_anchorX = m_anchorY = 0;
            return false;
        }
        return true;
    default: return false;
    }
}

// Brings another pen to the tool and look of the current one just before it draws. The current pen
// itself and unusable pens are left alone with S_OK.
HRESULT CKpModules::followCurrent(int index, bool withCursor) {
    CKpMultiPen* current = pen(m_currentPen);
    CKpMultiPen* p = pen(index);
    if (!current || !p || !p->usable() || p == current) return S_OK;
    ULONG id = 0, branch = 0, oid = 0, obranch = 0;
    moduleIds(current->module.get(), &id, &branch);
    moduleIds(p->module.get(), &oid, &obranch);
    // A pen that has the tool and branch already keeps its clone and takes over just the look.
    if (oid != id || obranch != branch) {
        kp::ComPtr<IKpModule> fresh;
        FindModules(id, VARIANT_TRUE, fresh.put());
        if (!fresh) return E_FAIL;
        // The same steps as in switchPen, with the remembered parameter, so the clone starts in
        // the same state as the original.
        installModule(*p, fresh);
        p->module->OnProcessCommand(branch, m_lastParameter);
        bookkeeping(*p, oid, obranch, id, branch);
        intptr_t cursor = 0;
        if (withCursor && (FAILED(p->module->get_ModuleCursor(&cursor)) || !cursor))
            switchPen(index, id, branch, KpVariant(QString()), true);
    }
    const QString text = renderText(current->renderProperty.get());
    if (renderText(p->renderProperty.get()) != text) p->renderProperty->RenderPropertyFromString(text, LoadFileOption(1));
    return S_OK;
}

// Makes another pen current. The number must be an index; device ids are refused.
HRESULT CKpModules::penChange(int32_t newPen) {
    if (newPen < 0 || newPen >= int32_t(m_pens.size()) || !m_pens[size_t(newPen)]->usable()) {
        qCWarning(lcModules) << "pen change to" << newPen << "refused: no such pen";
        return E_INVALIDARG;
    }
    if (newPen == m_currentPen) return S_OK;
    CKpMultiPen* current = pen(m_currentPen);
    if (current && current->writing) {
        // An open stroke gets a made-up release at the last pointer position, so the old pen does
        // not stay marked as writing. The fields follow the order of a mouse message: pen, x, y,
        // time and two zeros.
        mousePath(MouseUp, {m_currentPen, kp::input::g_lastMouseX, kp::input::g_lastMouseY,
                            int32_t(kp::win::GetTickCount()), 0, 0});
    }
    // followCurrent copies from the current pen, so m_currentPen must not change until it has run.
    const int32_t previous = m_currentPen;
    if (m_pensSame) {
        // The new pen takes the tool and look of the pen that was current.
        const HRESULT hr = followCurrent(newPen, false);
        if (FAILED(hr)) return hr;
        CKpMultiPen* next = pen(newPen);
        intptr_t cursor = 0;
        if (next->module && (FAILED(next->module->get_ModuleCursor(&cursor)) || !cursor)) {
            ULONG id = 0, branch = 0;
            moduleIds(pen(previous)->module.get(), &id, &branch);
            m_currentPen = newPen;
            switchPen(newPen, id, branch, KpVariant(QString()), true);
        }
    }
    m_currentPen = newPen;
    intptr_t cursor = 0;
    if (CKpMultiPen* next = pen(newPen); next && next->module && SUCCEEDED(next->module->get_ModuleCursor(&cursor)))
        SetPenCursor(newPen, cursor);
    return S_OK;
}

// Draws with the contacts beside the primary one, each bound to a free pen from its press to its
// release.
void CKpModules::touchPath(UINT message, const std::vector<int32_t>& f) {
    const bool primary = f[8] == 1;
    int32_t contact = f[6];
    const KpInputPoint base{float(f[1]), float(f[2]), contact, f[7], uint32_t(f[3]), 0};
    if (message == TouchDown) {
        if (primary) {
            // Remembered so that a release with a negative contact can be matched to it.
            m_primaryContact = contact; // its input comes as mouse messages
            return;
        }
        m_boardPenFlag = 0;
        m_contactDown = 1;
        if (!BindDevicePen(contact, false)) {
            qCDebug(lcModules) << "touch contact" << contact << "dropped: every pen is busy";
            return;
        }
        const int index = PenIndexOfDevice(contact);
        // The tool must be in place before the first point reaches the core. With the pens apart
        // and no board router, each pen keeps its own tool.
        if (m_pensSame || m_boardRouting) followCurrent(index, false);
        // The lookup cannot miss here, because BindDevicePen has just succeeded for this contact.
        pen(index)->writing = 1;
        pen(index)->followedUp = false;
        KpInputPoint point = base;
        point.kind = 2;
        toCore(point);
    } else if (message == TouchMove) {
        // Moves of a contact that found no free pen at its press are dropped.
        if (primary || PenIndexOfDevice(contact) < 0) return;
        KpInputPoint point = base;
        point.kind = 1;
        toCore(point);
    } else {
        if (contact < 0) contact = m_primaryContact;
        if (primary) return;
        const int index = PenIndexOfDevice(contact);
        CKpMultiPen* p = pen(index);
        if (!p || contact < 0) return;
        p->writing = 0;
        KpInputPoint point = base;
        point.id = contact;
        point.kind = 4;
        toCore(point);
        // Frees the pen for the next contact. Without this, all the other pens would count as busy
        // after a few touches.
        ReleaseDevicePen(contact);
    }
}

// Draws with board pens. A press binds the pen id, moves and the release work only while that
// binding holds, and the release frees it.
void CKpModules::boardPath(UINT message, const std::vector<int32_t>& f) {
    const int32_t id = f[0];
    // PenIndexOfDevice reads a negative id as the current pen, so letting it through would draw
    // with the wrong pen.
    if (id < 0) {
        qCWarning(lcModules) << "board pen message" << message << "refused: pen id" << id;
        return;
    }
    const KpInputPoint base{float(f[1]), float(f[2]), id, 0, uint32_t(f[3]), f[5]};
    // The current pen's own board input arrives as mouse messages.
    if (id == m_currentPen && (m_boardRouting || !m_currentBoardPen)) {
        if (message == BoardDown) {
            // The press is still bound and noted, because the mouse path that does the drawing
            // relies on that state.
            BindDevicePen(id, true);
            m_contactDown = 1;
        }
        return;
    }
    // A router bypasses these rules. Without one, modes 1 to 3 skip the ignored pen, and a press
    // of pen 2 is noted but does not draw.
    if (!m_boardRouting && m_inputMode >= 1 && m_inputMode <= 3) {
        if (id == m_ignoredPenId) return;
        if (id == 2 && message == BoardDown) {
            m_contactDown = 1;
            return;
        }
    }
    if (message == BoardDown) {
        if (id == m_currentPen && !m_boardRouting) {
            // The current pen's own contact, drawing from these messages
            // because the pointer does not follow it, draws with the current
            // pen and its tool, as the mouse does: a follower may hold only a
            // stand-in of a one-pen tool such as the picture tool.
            BindDevicePen(id, true);
        } else if (m_pensSame || m_boardRouting) {
            // The tool and look are copied after the binding, since only then is it known which
            // pen will draw.
            if (BindDevicePen(id, false)) followCurrent(PenIndexOfDevice(id), false);
        } else if (id < kBoardPens) {
            // Pens apart: each board's pen draws with the pen record of its
            // own number, so every connected board leaves its own strokes.
            if (CKpMultiPen* p = pen(id); p && p->devicePenId == -1) p->devicePenId = id;
        }
        const int index = PenIndexOfDevice(id);
        CKpMultiPen* p = pen(index);
        // If no pen was free, the id is not bound and the press ends here without a stroke.
        if (index < 0 || !p || p->devicePenId != id) return;
        p->writing = 1;
        p->followedUp = false;
        KpInputPoint point = base;
        point.kind = 2;
        toCore(point);
        return;
    }
    const int index = PenIndexOfDevice(id);
    CKpMultiPen* p = pen(index);
    if (index < 0 || !p || p->devicePenId != id) return;
    if (message == BoardMove) {
        // A pen can be bound without writing, for example the current pen whose press was left to
        // the mouse; its moves draw nothing.
        if (!p->writing) return;
        KpInputPoint point = base;
        point.kind = 1;
        toCore(point);
        return;
    }
    if (p->writing) {
        // Cleared before FinishPenUp for the sake of the laser restart, as in the mouse path.
        p->writing = 0;
        KpInputPoint point = base;
        point.kind = 4;
        toCore(point);
        FinishPenUp(index);
    }
    // Outside the test above, so the pen becomes free even when it had no running stroke.
    ReleaseDevicePen(id);
}
