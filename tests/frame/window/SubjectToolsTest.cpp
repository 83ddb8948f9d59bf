// A subject plug-in's tools in the standard frame: the tool bar built from
// the plug-in's proxy (captions and pictures), the maths plug-in connected
// for real after a layout load, its handwritten formula routed to it, and
// the commands a plug-in disabled standing greyed.
#include "frame/KpCommandNames.h"
#include "frame/commands/SubjectTools.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"

#include <QAction>
#include <QFileInfo>
#include <QMap>
#include <QToolBar>

namespace {

using kp::frame::CKpMFCMainFrame;

// A proxy that knows the keys of `texts` (key: command text) and captions
// by command text; every known command has a red picture.
class ToolProxy : public kp::ComObject<ToolProxy, kp::DispatchImpl<ToolProxy, IKpUIElmentProxy>,
                                       kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<ToolProxy>& dispatchTable() {
        static const kp::DispatchTable<ToolProxy> t;
        return t;
    }
    QMap<QString, QString> texts, captions;
    QImage picture = [] {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }();
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        if (!value) return S_OK;
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(texts.value(subindex)));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(captions.value(subindex)));
        else if (index.startsWith(u"Image_")) *value = captions.contains(subindex) ? reinterpret_cast<intptr_t>(&picture) : 0;
        return S_OK;
    }
};

void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

class SubjectTools : public kptest::FrameFixture {
protected:
    kp::ComPtr<ToolProxy> proxy = ToolProxy::create();
    void SetUp() override {
        FrameFixture::SetUp();
        for (const char* name : {"IDR_SUBJECT_MATH_TOOLBAR", "ID_MATH_2D_DOT", "ID_MATH_2D_SEGMENT_WITH1ARROW", "ID_TOOL_RULER"})
            proxy->texts[QString::fromLatin1(name)] = QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name);
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_MATH_2D_DOT")] = QStringLiteral("Dot");
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW")] = QStringLiteral("Arrow");
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER")] = QStringLiteral("Ruler");
    }
    QToolBar* mathBar() { return m_frame->toolBar(13052); }
    QAction* toolAction(const QString& text) {
        for (QAction* a : mathBar()->actions())
            if (kp::frame::GetCommandNameById(a->data().toInt()) == text ||
                QStringLiteral("MathematicsPlugIn.") + kp::frame::GetCommandNameById(a->data().toInt()) == text)
                return a;
        return nullptr;
    }
};

TEST_F(SubjectTools, TheBarTakesThePluginsToolsWithCaptionsAndPictures) {
    makeFrame();
    ASSERT_TRUE(mathBar());
    const QString list = QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_MATH_2D_DOT;ID_MATH_2D_SEGMENT_WITH1ARROW;ID_TOOL_RULER;");
    // Refused without a change: no category, a key the proxy does not name, no proxy.
    const int before = int(mathBar()->actions().size());
    for (const QString& bad : {QStringLiteral("ID_MATH_2D_DOT;"), QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_UNKNOWN;"),
                               QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\")})
        EXPECT_EQ(m_object->AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()), bad), E_FAIL) << bad.toStdString();
    EXPECT_EQ(m_object->AddSubjectTools(nullptr, list), E_FAIL);
    EXPECT_EQ(int(mathBar()->actions().size()), before);

    ASSERT_EQ(m_object->AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()), list), S_OK);
    QStringList captions;
    for (QAction* a : mathBar()->actions()) {
        captions << a->text();
        EXPECT_EQ(a->icon().pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::red)) << a->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Dot"), QStringLiteral("Arrow"), QStringLiteral("Ruler")}));

    // A tool the frame has no command of its own for goes to the plug-in as its text.
    QAction* arrow = toolAction(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW"));
    ASSERT_TRUE(arrow);
    m_frame->idleUpdate();
    EXPECT_TRUE(arrow->isEnabled());
    arrow->trigger();
    settle();
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW")));
    // Disabled by the plug-in: greyed, and pressing it sends nothing.
    EXPECT_EQ(m_object->EnableCommand(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW"), VARIANT_FALSE), S_OK);
    m_frame->idleUpdate();
    EXPECT_FALSE(arrow->isEnabled());
    m_events->plugin.clear();
    m_frame->OnFrameCommand(arrow->data().toInt());
    settle();
    EXPECT_TRUE(m_events->plugin.isEmpty());
    // The ruler opens the frame's instrument, which this frame does not have.
    QAction* ruler = toolAction(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"));
    ASSERT_TRUE(ruler);
    EXPECT_FALSE(ruler->isEnabled());
}

TEST_F(SubjectTools, ALayoutLoadOffersThePluginsTheirTools) {
    makeFrame();
    m_events->plugin.clear();
    EXPECT_FALSE(m_frame->loadUIState(QString(), QString())); // no file named: nothing at all
    EXPECT_TRUE(m_events->plugin.isEmpty());
    // A layout file that is missing still ends with the notice.
    EXPECT_FALSE(m_frame->loadUIState(file(QStringLiteral("missing.xml")), QString()));
    EXPECT_EQ(m_events->plugin, QStringList{QStringLiteral("plugin:0:")});
}

TEST_F(SubjectTools, TheMathsPluginPutsUpItsBarAndTakesItsHandwrittenFormula) {
    makeFrame();
    auto app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
    IKpPluginMgr* plugins = m_object->pluginManager();
    ASSERT_TRUE(plugins);
    const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
    ASSERT_EQ(plugins->Init(6, app.get(), pluginMsgRegisterAll, folder), S_OK);
    m_frame->loadUIState(file(QStringLiteral("missing.xml")), QString());
    settle();
    ASSERT_TRUE(mathBar());
    EXPECT_EQ(mathBar()->actions().size(), 48); // every tool but the bar's own entry
    QAction* freehand = m_frame->commandAction(40122);
    ASSERT_TRUE(freehand);
    EXPECT_EQ(freehand->text(), QStringLiteral("Hand-drawing mathematical formula"));
    m_frame->idleUpdate();
    EXPECT_TRUE(freehand->isEnabled());
    m_events->plugin.clear();
    freehand->trigger();
    settle();
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND")));
    // The figures whose kinds are built can be pressed; the others stand greyed.
    QAction* circle = m_frame->commandAction(39728);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->text(), QStringLiteral("Circle"));
    EXPECT_TRUE(circle->isEnabled());
    QAction* sphere = m_frame->commandAction(39921);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->text(), QStringLiteral("Sphere"));
    EXPECT_TRUE(sphere->isEnabled());
    plugins->Uninit(KpVariant(int32_t(0)));
}

} // namespace
