// The standard frame with a board: a board service window answers the
// frame's requests, and the pen points it sends to the frame window are what
// the board's pen draws with. After Insert Picture with a chosen file the
// board pen places that picture on the slide, selected, as the mouse does.
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpDeviceFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"

#include <QImage>

using namespace kp::frame;

namespace {

// The board service's window: answers each request with its table (1 unless told).
class BoardService {
public:
    explicit BoardService(QMap<int, LRESULT> answers) : m_answers(std::move(answers)) {
        m_window = kp::win::CreateMessageWindow(QStringLiteral("BestBoardComm"), QStringLiteral("Tev-Quillpost"),
                                                [this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
            return msg == kKpMsgBoardEvent ? m_answers.value(int(w), 1) : 0;
        });
    }
    ~BoardService() {
        if (m_window) kp::win::DestroyWindow(m_window);
    }
    bool ok() const { return m_window != nullptr; }

private:
    QMap<int, LRESULT> m_answers;
    HWND m_window = nullptr;
};

// A pen point of board pen `pen` (1 the first) as the service sends it:
// state 1 down, 2 moving, 0 up; x and y in screen pixels.
void penPoint(CKpMFCMainFrame* frame, int pen, int state, QPoint screen) {
    kp::win::SendMessage(reinterpret_cast<HWND>(frame->handle()), kKpMsgBoardPen,
                         WPARAM(((pen * 3 + state) << 16) + screen.x()), LPARAM(screen.y()));
}

class BoardPenTools : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kp::win::shutdownMessageBus(); // the message windows of this test's data root only
        kptest::FrameFixture::SetUp();
    }
    void TearDown() override {
        kptest::FrameFixture::TearDown();
        kp::win::shutdownMessageBus();
    }
};

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

} // namespace

// Boards of one pen that the service cannot move the pointer for (the pen
// draws from the service's pen points), with the pens alike and apart.
TEST_F(BoardPenTools, AfterInsertPictureTheBoardPenPlacesThePictureSelected) {
    const struct Case {
        const char* board;
        QMap<int, LRESULT> answers;
    } cases[] = {
        {"pens alike", {{229, 2}, {261, 2}}},
        {"pens apart", {{229, 1}, {261, 2}}},
    };
    const QString picture = file(QStringLiteral("tree.png"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        BoardService service(c.answers);
        ASSERT_TRUE(service.ok());
        CKpMFCMainFrame* frame = makeFrame();
        ASSERT_EQ(frame->deviceKindName().isEmpty(), false) << "the frame found no board";
        IKpPresentation* lesson = frame->currentPresentation();
        ASSERT_TRUE(lesson);
        kp::ComPtr<IKpModules> modules;
        ASSERT_TRUE(SUCCEEDED(lesson->get_Modules(modules.put())) && modules);

        kptest::ScriptedFrameDialogs dialogs;
        dialogs.pictureFile = [&] { return picture; };
        frame->setDialogs(&dialogs);
        EXPECT_TRUE(frame->OnFrameCommand(37210)); // Insert > Picture
        ULONG module = 0, branch = 0;
        modules->GetPenModuleID(-1, &module, &branch);
        ASSERT_EQ(module, 10u) << "the picture tool";

        // The board's pen presses on the canvas and leaves it.
        const QRect canvas = frame->canvasScreenRect();
        const QPoint at = canvas.topLeft() + QPoint(canvas.width() / 3, canvas.height() / 3);
        penPoint(frame, 1, 1, at);
        penPoint(frame, 1, 0, at);
        QCoreApplication::processEvents();

        kp::ComPtr<IKpPrimitiveItems> items = itemsOf(lesson);
        ASSERT_TRUE(items);
        ULONG count = 0;
        items->get_Count(&count);
        ASSERT_EQ(count, 1u) << "no picture on the slide";
        kp::ComPtr<IKpPrimitiveItem> made;
        items->Item(KpVariant(int32_t(0)), made.put());
        ASSERT_TRUE(made);
        QString type;
        made->get_Type(&type);
        EXPECT_EQ(type, QStringLiteral("KpImagePic"));
        float x = 0, y = 0, w = 0, h = 0;
        made->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_EQ(QSizeF(w, h), QSizeF(64, 32)) << "a press places the picture in its own size";
        kp::ComPtr<IKpSelection> selection;
        ASSERT_TRUE(SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
        LONG selected = 0;
        selection->Count(&selected);
        EXPECT_EQ(selected, 1) << "the placed picture is selected";
        modules->GetPenModuleID(-1, &module, &branch);
        EXPECT_EQ(module, 6u) << "the pen goes back to selecting";
        m_frame.reset();
        kp::frame::state().frameWindow = nullptr;
    }
}
