// A video item on a frame's page with its bar up, and the loop range its
// position slider paints, read back from the slider's pixels: both frames
// mark the range with the bar's loop buttons on the same slider.
#pragma once

#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/resources/MediaClip.h"

#include <QImage>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace kptest {

// The first and last pixel column of the slider's painted loop range, none
// when no pixel has its colour.
inline std::optional<std::pair<int, int>> loopRangeColumns(QSlider* slider) {
    const QImage shown = slider->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb p = shown.pixel(x, y);
            const QRgb want = kp::frame::kMarkedRangeColour;
            if (std::abs(qRed(p) - qRed(want)) + std::abs(qGreen(p) - qGreen(want)) + std::abs(qBlue(p) - qBlue(want)) < 24) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    if (first < 0) return std::nullopt;
    return std::pair<int, int>{first, last};
}

// Pixels of the slider outside the columns that differ from the same slider
// painted without its marked part (the groove and the handle as before).
inline int changedOutsideColumns(QSlider* slider, std::pair<int, int> columns) {
    const QImage marked = slider->grab().toImage();
    const QVariant range = slider->property("kpSelection");
    slider->setProperty("kpSelection", QVariant());
    const QImage plain = slider->grab().toImage();
    slider->setProperty("kpSelection", range);
    int changed = 0;
    for (int x = 0; x < std::min(marked.width(), plain.width()); ++x)
        if (x < columns.first - 1 || x > columns.second + 1)
            for (int y = 0; y < std::min(marked.height(), plain.height()); ++y) changed += marked.pixel(x, y) != plain.pixel(x, y);
    return changed;
}

// A two-second video clip placed on the frame's page and selected alone;
// false (with the reason) when this machine makes no clip or no video item.
inline bool placeSelectedVideo(kp::frame::CKpFrameWnd* frame, QTemporaryDir& folder, std::string* why) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        *why = "no ffmpeg program";
        return false;
    }
    const QString clip = folder.filePath(QStringLiteral("loop.mp4"));
    if (!kpmedia::makeClip(clip, QSize(160, 120), 2.0, false)) {
        *why = "ffmpeg made no clip";
        return false;
    }
    QWidget* canvas = frame->currentCanvasWidget();
    const QPoint origin = canvas ? canvas->mapToGlobal(QPoint(0, 0)) : QPoint();
    if (!canvas || frame->InsertResourceItem(clip, QStringLiteral("KpMediaVideo"), origin.x() + 80, origin.y() + 80, 320, 240) != 1) {
        *why = "no video item on this machine";
        return false;
    }
    IKpPresentation* lesson = frame->currentPresentation();
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    kp::ComPtr<IKpPrimitiveItem> video;
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    ULONG count = 0;
    if (!lesson || FAILED(lesson->get_Slides(slides.put())) || FAILED(slides->get_ActiveSlide(slide.put())) ||
        FAILED(slide->get_PrimitiveItems(items.put())) || FAILED(items->get_Count(&count)) || count == 0 ||
        FAILED(items->Item(KpVariant(int32_t(count - 1)), video.put())) || FAILED(lesson->get_Modules(modules.put())) ||
        FAILED(modules->get_Selection(-1, selection.put())) || !selection) {
        *why = "the video item cannot be selected";
        return false;
    }
    selection->ClearItems();
    selection->AddPrimitiveItem(VARIANT_TRUE, video.get(), 0);
    return true;
}

} // namespace kptest
