/*
 * Looks up the camera's message texts in one of two hash tables, each built on its first use and
 * then kept. An id has to stand in both tables, because a lookup does not fall back from one to
 * the other.
 */
#include "canvas/camera/KpCameraStrings.h"

#include "platform/win/KpThreadLocale.h"

#include <QHash>

namespace kp::camera {

namespace {
using Table = QHash<uint32_t, QString>;

const Table& english() {
    static const Table table = {
        {kStrCaption, QStringLiteral("Document camera")},
        {kStrNoCamera, QStringLiteral("No document camera can be started.")},
        {kStrNoLanguages, QStringLiteral("The text in the picture cannot be read: the recognition data for \"%1\" "
                                         "is not installed.")},
    };
    return table;
}

const Table& simplifiedChinese() {
    static const Table table = {
        {kStrCaption, QString::fromUtf8("文档摄像头")},
        {kStrNoCamera, QString::fromUtf8("无法启动文档摄像头。")},
        {kStrNoLanguages, QString::fromUtf8("无法识别图片中的文字：没有安装“%1”的识别数据。")},
    };
    return table;
}
} // namespace

QString CameraString(uint32_t id, uint16_t language) {
    // An id the table lacks gives a null string.
    return (language == 2052 ? simplifiedChinese() : english()).value(id);
}

// The low 16 bits of a locale id are its language id: 0x00020804 gives 0x0804, which is 2052.
QString CameraString(uint32_t id) { return CameraString(id, uint16_t(kp::win::GetThreadLocale() & 0xFFFF)); }

} // namespace kp::camera
