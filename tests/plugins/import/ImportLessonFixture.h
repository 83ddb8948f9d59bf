// A real lesson for the document imports: a presentation of one blank slide
// at a 1024 x 768 screen, a frame naming a data folder in a temporary folder,
// an application answering both, and the import's messages and progress
// texts recorded (a progress reports cancelled once it has shown `cancelAt`
// texts; never while that is 0).
#pragma once

#include "ImportFakes.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "plugins/import/office/KpOfficeImport.h"
#include "plugins/import/shell/KpIWBRelatedManager.h"
#include "support/KpQuestionPartFakes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace importtest {

struct ImportLesson : ::testing::Test {
    QTemporaryDir dir;
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<TestFrame> frame = TestFrame::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    QStringList messages;
    QStringList progress;
    int cancelAt = 0;

    class Recorded : public kp::tiberel::ImportProgress {
    public:
        QStringList* into;
        int cancelAt;
        Recorded(QStringList* i, int at) : into(i), cancelAt(at) {}
        void setText(const QString& t) override { *into << t; }
        bool cancelled() override { return cancelAt > 0 && into->size() >= cancelAt; }
    };

    ImportLesson() {
        kptest::ensureWidgetApp();
        CKpSlide::SetScreenSize(1024, 768);
        frame->dataFolder = dir.filePath(QStringLiteral("data/"));
        QDir().mkpath(frame->dataFolder);
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(kptest::QuestionPartBuilder::create().get()));
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        kp::tiberel::importMessage() = [this](const QString& t) { messages << t; };
        kp::tiberel::importProgress() = [this]() -> std::unique_ptr<kp::tiberel::ImportProgress> {
            return std::make_unique<Recorded>(&progress, cancelAt);
        };
    }
    ~ImportLesson() override { presentation->finalRelease(); }

    IKpApplication* app() const { return static_cast<IKpApplication*>(application.get()); }
    LONG slideCount() const {
        LONG n = 0;
        presentation->slides()->get_SlideCount(&n);
        return n;
    }
};

} // namespace importtest
