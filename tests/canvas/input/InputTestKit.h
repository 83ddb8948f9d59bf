// Test modules served by name in place of the ink and resource servers, and
// a presentation with one slide whose module list loads them. Each module
// writes every pointer call it receives into one shared log, so a test can
// read what a scripted message sequence turned into.
#pragma once

#include "../document/DocumentTestKit.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "interfaces/IKpModuleImpl.h"

#include <QRectF>
#include <algorithm>
#include <ostream>
#include <QStringList>
#include <map>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kptest {

// "P<pen> <call> <x>,<y> <pressure>" of every module call, in order.
inline QStringList& moduleLog() {
    static QStringList log;
    return log;
}

// A module of a fixed id that records its pointer calls.
template <ULONG Id>
class CKpRecordingModule : public CKpModuleBase<CKpRecordingModule<Id>> {
public:
    CKpRecordingModule() {
        this->m_moduleId = Id;
        this->m_cursor = intptr_t(1000 + Id);
    }
    HRESULT PerformLButtonDown(LONG pen, float x, float y, ULONG, float pressure) override {
        return note(pen, "down", x, y, pressure);
    }
    HRESULT PerformDrag(LONG pen, float x, float y, ULONG, float pressure) override {
        return note(pen, "drag", x, y, pressure);
    }
    HRESULT PerformLButtonUp(LONG pen, float x, float y, ULONG, float pressure) override {
        return note(pen, "up", x, y, pressure);
    }
    HRESULT OnProcessCommand(ULONG command, const KpVariant& parameter) override {
        lastParameter = parameter.toText().value_or(QString());
        return IKpModuleImpl<CKpRecordingModule<Id>>::OnProcessCommand(command, parameter);
    }
    HRESULT Clearup() override {
        ++clearups;
        return S_OK;
    }
    HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) override {
        uint64_t id = 0;
        if (item) item->get_NetID(&id);
        moduleLog() << QStringLiteral("M%1 edit %2").arg(Id).arg(id);
        return S_OK;
    }
    QString lastParameter;
    int clearups = 0;

private:
    HRESULT note(LONG pen, const char* call, float x, float y, float pressure) {
        moduleLog() << QStringLiteral("P%1 %2 %3,%4 %5").arg(pen).arg(QLatin1String(call)).arg(x).arg(y).arg(pressure);
        return S_OK;
    }
};

// The smooth pen of the tests: records its calls like the others and, at
// pen-up, puts one simple item covering the pen's path on the active slide
// through an undoable command.
class CKpTestStrokeModule : public CKpModuleBase<CKpTestStrokeModule> {
public:
    CKpTestStrokeModule() {
        m_moduleId = 1;
        m_cursor = 1001;
    }
    HRESULT PerformLButtonDown(LONG pen, float x, float y, ULONG, float p) override {
        m_left = m_right = x;
        m_top = m_bottom = y;
        m_down = true;
        moduleLog() << QStringLiteral("P%1 down %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        return S_OK;
    }
    HRESULT PerformDrag(LONG pen, float x, float y, ULONG, float p) override {
        if (m_down) extend(x, y);
        moduleLog() << QStringLiteral("P%1 drag %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        return S_OK;
    }
    HRESULT PerformLButtonUp(LONG pen, float x, float y, ULONG, float p) override {
        moduleLog() << QStringLiteral("P%1 up %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        if (!m_down || !m_presentation) return S_OK;
        m_down = false;
        extend(x, y);
        auto* document = dynamic_cast<CKpPresentation*>(m_presentation);
        kp::ComPtr<IKpPrimitiveItem> item;
        if (!document || FAILED(document->CreateItemByName(QStringLiteral("KpProbeItem"), item.put())) || !item)
            return E_FAIL;
        item->Initialization(m_left, m_top, m_right - m_left, m_bottom - m_top);
        document->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1);
        return S_OK;
    }

private:
    void extend(float x, float y) {
        m_left = std::min(m_left, x);
        m_right = std::max(m_right, x);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_down = false;
};

template <class M>
HRESULT makeModule(IKpModule** out) {
    kp::ComPtr<M> m = M::create();
    *out = m ? static_cast<IKpModule*>(m.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// Serves the tools of the ink and resource servers that the tests use.
inline HRESULT loadTestModule(const QString& name, IKpModule** out) {
    *out = nullptr;
    static const std::map<QString, HRESULT (*)(IKpModule**)> served = {
        {QStringLiteral("Inkrill.KpModuleSmooth"), &makeModule<CKpTestStrokeModule>},
        {QStringLiteral("Inkrill.KpModuleBrush"), &makeModule<CKpRecordingModule<2>>},
        {QStringLiteral("Inkrill.KpModuleLaser"), &makeModule<CKpRecordingModule<3>>},
        {QStringLiteral("Inkrill.KpModuleCombine"), &makeModule<CKpRecordingModule<4>>},
        {QStringLiteral("Inkrill.KpModuleSelect"), &makeModule<CKpRecordingModule<6>>},
        {QStringLiteral("Inkrill.KpModuleDelete"), &makeModule<CKpRecordingModule<7>>},
        {QStringLiteral("Inkrill.KpModuleMathReco"), &makeModule<CKpRecordingModule<26>>},
        {QStringLiteral("Stowery.KpModuleImage"), &makeModule<CKpRecordingModule<10>>},
        {QStringLiteral("Stowery.KpModuleText"), &makeModule<CKpRecordingModule<9>>},
    };
    auto it = served.find(name);
    return it == served.end() ? E_FAIL : it->second(out);
}

// A presentation with one slide and its module list.
struct InputFixture : DocumentFixture {
    kp::ComPtr<CKpModules> modules;

    explicit InputFixture(CKpModules::RenderPropertyMaker maker = {}) {
        moduleLog().clear();
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        modules = CKpModules::CreateFor(presentation.get(), &loadTestModule, std::move(maker));
    }
    ~InputFixture() {
        presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    HRESULT route(UINT message, const QString& text) { return modules->MessageRouting(message, text); }
    ULONG moduleOf(int pen) {
        ULONG id = 0, branch = 0;
        modules->GetPenModuleID(pen, &id, &branch);
        return id;
    }
    ULONG branchOf(int pen) {
        ULONG id = 0, branch = 0;
        modules->GetPenModuleID(pen, &id, &branch);
        return branch;
    }
    CKpPrimitiveItems* items() const { return slides()->activeSlide()->itemList(); }
    qsizetype undoCount() const { return presentation->commandBuffer()->Local().UndoList().Count(); }
};

// Message texts as the canvas and the board service write them.
inline QString mouseText(int x, int y, int time = 0) { return QStringLiteral("0;%1;%2;%3;-0.5;0;").arg(x).arg(y).arg(time); }
inline QString boardText(int pen, int x, int y, int extra = 0) {
    return QStringLiteral("%1;%2;%3;0;-0.5;%4;").arg(pen).arg(x).arg(y).arg(extra);
}
inline QString touchText(int contact, int x, int y, int flags, bool primary = false) {
    return QStringLiteral("%1;%2;%3;0;-0.5;0;%4;%5;%6;").arg(primary ? 1 : 0).arg(x).arg(y).arg(contact).arg(flags).arg(primary ? 1 : 0);
}

} // namespace kptest
