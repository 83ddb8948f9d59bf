/*
 * Reaches the open presentation through the application object, turns items and images into PNG
 * files, and waits on events without blocking the thread's queue. The slide lookups step from
 * application to presentation to slides and give up at the first link that fails. Both picture
 * paths end in WriteFileBytes, which replaces a file by renaming a finished one over it.
 * CaptureItemsToPng also records its files in a list kept for the whole process, which
 * RemoveItemPictures later empties. That list has no lock, so both must run on the same thread.
 */
#include "plugins/effects/education/KpPluginSupport.h"

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/win/KpClock.h"
#include "platform/xml/KpXml.h"
#include "plugins/effects/education/KpEduManager.h"
#include "plugins/effects/education/KpInteractiveStore.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>

Q_LOGGING_CATEGORY(lcPluginSupport, "kp.glamorel.support")

namespace KpHelperSlide {

bool GetActiveSlide(IKpApplication* application, kp::ComPtr<IKpSlide>& slide) {
    return KpEduHelper::GetActiveSlide(application, slide);
}

QString GetActiveSlideNetId(IKpApplication* application) {
    kp::ComPtr<IKpSlide> slide;
    // Both tests are needed: the lookup can succeed and still leave the slide null.
    if (!GetActiveSlide(application, slide) || !slide) return QString();
    uint64_t id = 0;
    slide->get_NetID(&id);
    return KpHelperString::Int64ToString(id);
}

bool FindSlideByNetId(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpSlide>& slide) {
    // Cleared before anything can fail, so a caller that reuses its pointer never mistakes an
    // earlier slide for the result.
    slide = nullptr;
    kp::ComPtr<IKpPresentation> presentation;
    if (!application || FAILED(application->get_Presentation(presentation.put())) || !presentation) return false;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return false;
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> s;
        // A slide that cannot be fetched is passed over; the search goes on with the next one.
        if (FAILED(slides->get_Slide(i, s.put())) || !s) continue;
        uint64_t id = 0;
        s->get_NetID(&id);
        if (id == netId) {
            slide = s;
            return true;
        }
    }
    return false;
}

int32_t FindItemByNetId(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpPrimitiveItem>& item) {
    return KpEduHelper::FindActiveSlideItem(application, netId, item);
}

bool SetInteractiveXml(IKpApplication* application, const QString& xml) {
    kp::ComPtr<IKpSlide> slide;
    if (!GetActiveSlide(application, slide) || !slide) return false;
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide.get());
    // A slide without tag support counts as success although nothing is stored; false is kept for
    // a missing active slide.
    if (!tags) return true;
    const QString key = QString::fromLatin1(kEduInteractiveTag);
    QString old;
    tags->GetTag(key, &old);
    // Tests for null, not for empty: a text that is empty but not null still has its tag removed
    // before the new one is set.
    if (!old.isNull()) tags->RemoveTag(key);
    tags->SetTag(key, xml);
    return true;
}

int32_t GetDocumentVersion(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> presentation;
    if (!application || FAILED(application->get_Presentation(presentation.put())) || !presentation) return -1;
    return GetDocumentVersion(presentation.get());
}

int32_t GetDocumentVersion(IKpPresentation* presentation) {
    if (!presentation) return -1;
    kp::xml::Element root;
    if (FAILED(presentation->GetXMLDocRootElement(&root)) || root.isNull()) return -1;
    const kp::xml::Element data = root.firstChildElement(QStringLiteral("DataManager"));
    if (data.isNull()) return -1;
    const std::optional<QString> text = data.attribute(QStringLiteral("Tev-Version"));
    if (!text) return 0;
    bool ok = false;
    // Text that is no whole number gives 0, the same as a missing attribute: " 3 " gives 3, "3.1"
    // gives 0.
    const int32_t version = text->trimmed().toInt(&ok);
    return ok ? version : 0;
}

QWidget* FindCanvasWidget(LONG canvasWnd) {
    // Widgets exist only under a QApplication; with a plain QCoreApplication, or none, the window
    // table is not asked.
    if (canvasWnd == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return kp::ui::registeredWindow(intptr_t(canvasWnd));
}

QWidget* CanvasWidgetOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> presentation;
    if (!application || FAILED(application->get_Presentation(presentation.put())) || !presentation) return nullptr;
    LONG handle = 0;
    if (FAILED(presentation->get_CanvasWnd(&handle))) return nullptr;
    return FindCanvasWidget(handle);
}

} // namespace KpHelperSlide

namespace KpHelperGraphics {

QString TempFolder(IKpApplication* application) {
    kp::ComPtr<IKpMainFrame> frame;
    if (!application || FAILED(application->get_MainFrame(frame.put())) || !frame) return {};
    QString folder;
    if (FAILED(frame->GetDiverseInfo(5, &folder)) || folder.isEmpty()) return {};
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Callers append the file name directly, so the closing separator must be there: "C:\Temp"
    // becomes "C:/Temp/".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

namespace {

bool writePng(const QImage& picture, const QString& file) {
    if (!WritePictureFile(picture, file, "PNG", -1)) {
        qCWarning(lcPluginSupport) << "picture not written:" << file;
        return false;
    }
    return true;
}

} // namespace

// Encodes into memory first, so a picture that cannot be encoded never touches the disk and
// WriteFileBytes can compare the finished bytes with the file.
bool WritePictureFile(const QImage& picture, const QString& file, const char* format, int quality, QString* replaced) {
    if (replaced) replaced->clear();
    if (picture.isNull()) return false;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, quality)) return false;
    }
    return WriteFileBytes(bytes, file, replaced);
}

bool WriteFileBytes(const QByteArray& bytes, const QString& file, QString* replaced) {
    if (replaced) replaced->clear();
    // A file that holds these bytes already stays as it is.
    const QFileInfo info(file);
    // isFile() follows links, hence the second test. A symbolic link is neither compared nor
    // exchanged; the plain rename below replaces the link itself, not its target.
    const bool regular = info.isFile() && !info.isSymLink();
    if (regular) {
        QFile existing(file);
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
            return true;
    }
    // Written under a name of its own beside the file, then renamed over it:
    // a reader sees the old file or the new one, never a part.
    QString part;
    QFile out;
    // NewOnly refuses a name that exists, and only then is another random name tried, four at
    // most. When opening fails and no such file exists, as in a missing folder, another name would
    // not help and the function returns at once.
    for (int attempt = 0; attempt < 4 && !out.isOpen(); ++attempt) {
        part = file + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36);
        out.setFileName(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(part)) return false;
    }
    if (!out.isOpen()) return false;
    // The flush brings a write error, such as a full disk, to light before the rename; without it
    // the error would first occur in close(), whose outcome is not checked.
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (written && replaced && regular) {
        // The new file and the old one trade places in one step; the old one,
        // now under the other name, is for the caller to remove when time
        // allows (freeing it is the slow part of a replacement).
        const QByteArray from = QFile::encodeName(part), to = QFile::encodeName(file);
        // The exchange needs both names to exist and a file system that supports it. If it fails,
        // the plain rename below takes over and `replaced` stays empty.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            *replaced = part;
            return true;
        }
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(file).toStdString(), error);
    // On either failure the target is still the old file, and the partial one is removed so that
    // none pile up beside it.
    if (!written || error) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString SaveSnapshotPng(IKpApplication* application, const QImage& picture, int64_t number) {
    if (picture.isNull()) return {};
    const QString folder = TempFolder(application);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcPluginSupport) << "no temp folder for pictures:" << folder;
        return {};
    }
    const QString file = folder + KpHelperString::Int64ToString(number) + QStringLiteral("Glamorel.png");
    return writePng(picture, file) ? file : QString();
}

namespace {
// The item pictures written so far, to be removed again.
QStringList& itemPictures() {
    static QStringList files;
    return files;
}
} // namespace

void RemoveItemPictures() {
    // A file already gone is no failure. The list is emptied even when a removal fails, so that
    // file is not tried again.
    for (const QString& file : std::as_const(itemPictures()))
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qCWarning(lcPluginSupport) << "item picture" << file << "not removed";
    itemPictures().clear();
}

// Works in two passes: the first finds the items and their common box, the second paints them.
// `path` and `rect` are written only after the file is saved. The failure value 1 is not negative,
// so SUCCEEDED() accepts it: callers must compare the result with 0.
HRESULT CaptureItemsToPng(IKpApplication* application, QString& path, std::span<float> rect,
                          const QList<uint64_t>& ids, int64_t number) {
    if (rect.size() < 4) return E_FAIL;
    if (ids.isEmpty()) return 1;
    // Keeps the box measured in the first pass, so painting uses the same numbers the common box
    // was built from.
    struct Part {
        kp::ComPtr<IKpPrimitiveItem> item;
        QRectF box;
    };
    QList<Part> parts;
    QRectF common;
    for (uint64_t id : ids) {
        Part part;
        if (KpHelperSlide::FindItemByNetId(application, id, part.item) < 0 || !part.item) return 1;
        float x = 0, y = 0, w = 0, h = 0;
        part.item->GetBoundingBox(&x, &y, &w, &h);
        // Checked before any arithmetic: NaN or infinity would spoil the common box and has no
        // value as an int.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return 1;
        part.box = QRectF(x, y, std::max(0.0f, w), std::max(0.0f, h));
        // Boxes (10, 10, 100, 50) and (60, 40, 100, 50) join to (10, 10, 150, 80); the second item
        // is then drawn at (50, 30) in the picture.
        common = parts.isEmpty() ? part.box : common.united(part.box);
        parts.append(part);
    }
    // Fractions are cut off, so the picture can be up to a pixel smaller than the box reported in
    // `rect`.
    const int width = int(common.width()), height = int(common.height());
    if (width < 1 || height < 1 || width > kMostPictureSide || height > kMostPictureSide) return 1;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, places no item covers would show
    // garbage.
    picture.fill(Qt::transparent);
    {
        QPainter onto(&picture);
        for (const Part& part : parts) {
            // An item being edited has no settled look: no picture at all.
            StateType state = StateStatic;
            part.item->get_StateType(&state);
            if (state == StateEdit) return 1;
            const int w = int(part.box.width()), h = int(part.box.height());
            if (w < 1 || h < 1) continue;
            // Each item gets an image of its own, which clips its painting to its box and keeps
            // its painter settings away from the other items.
            QImage own(w, h, QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            {
                // The block ends this painter before `own` is drawn into the common picture.
                QPainter painter(&own);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(-part.box.x(), -part.box.y());
                part.item->PerformItemPaint(&painter, float(part.box.x()), float(part.box.y()), float(part.box.width()),
                                            float(part.box.height()));
            }
            onto.drawImage(QRectF(part.box.x() - common.x(), part.box.y() - common.y(), w, h), own);
        }
    }
    const QString folder = KpHelperGraphics::TempFolder(application);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return 1;
    const QString file = folder + KpHelperString::Int64ToString(number) + QStringLiteral(".png");
    if (!writePng(picture, file)) return 1;
    // Using a number again overwrites the same file, so it is listed once.
    if (!itemPictures().contains(file)) itemPictures().append(file);
    rect[0] = float(common.x());
    rect[1] = float(common.y());
    rect[2] = float(common.width());
    rect[3] = float(common.height());
    path = file;
    return 0;
}

} // namespace KpHelperGraphics

namespace KpHelperFlash {
QString MakeInvokeXml(const QString& function, const QString& argument) {
    return kp::flash::FormatInvoke(function, argument);
}
} // namespace KpHelperFlash

namespace KpHelperSystem {

// A negative time counts as 0; cast to unsigned it would become an enormous wait. The product is
// formed in 64 bits, since 5000 ms is already 5,000,000,000 ns.
Deadline::Deadline(int ms)
    : m_endNs(kp::win::currentClock().nanoseconds() + uint64_t(std::max(0, ms)) * 1000000u) {}

qint64 Deadline::remainingMs() const {
    const uint64_t now = kp::win::currentClock().nanoseconds();
    // The comparison comes first because the unsigned difference would wrap once the end has
    // passed. With 1 ns left the result is 1, so hasExpired() does not turn true early.
    return now >= m_endNs ? 0 : qint64((m_endNs - now + 999999u) / 1000000u);
}

bool WaitWithMessages(kp::glamorel::KpResetEvent& event, const Deadline& deadline, const QObject* owner) {
    if (event.IsSet()) return true;
    const QPointer<const QObject> held(owner);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    // The event may be signalled on any thread: the loop is told through
    // its own thread's queue.
    event.SetListener([guard] {
        // The call is queued because quit() does nothing on a loop that is not yet running. If the
        // event is signalled between the test in the `while` and exec(), the queued call waits and
        // ends the loop as soon as it starts.
        QMetaObject::invokeMethod(
            guard.data(), [guard] { if (guard) guard->quit(); }, Qt::QueuedConnection);
    });
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (owner) QObject::connect(owner, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (!event.IsSet() && !deadline.hasExpired()) {
        // Re-armed each round: a timer may fire a little early.
        timer.start(int(std::clamp<qint64>(deadline.remainingMs(), 1, std::numeric_limits<int>::max())));
        loop.exec();
        // Must come straight after exec(): the loop condition and the listener reset below both
        // use the event, which may have gone with its owner.
        if (owner && !held) return false;
    }
    event.SetListener({});
    // Asks the event once more, so a signal that arrives just as the time runs out still counts.
    return event.IsSet();
}

} // namespace KpHelperSystem

namespace KpHelperString {

int64_t StringToInt64Safe(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    // Numbers outside the 64-bit range give 0 too, so a result of 0 does not prove that the text
    // was "0".
    return ok ? int64_t(value) : 0;
}

QString FormatFloat(float value) {
    return QString::asprintf("%f", double(value));
}

bool EqualsAnsi(const QString& text, const char* ansi) {
    return ansi && text == QLatin1StringView(ansi);
}

uint32_t ParseColor4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    uint32_t color = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t value = i < parts.size() ? StringToIntSafe(parts[i].trimmed()) : 0;
        // The first number lands in the top byte: "255,128,0,64" gives 0xFF800040. The mask turns
        // -1 into 255 and 256 into 0; numbers after the fourth are ignored.
        color |= (uint32_t(value) & 0xFFu) << (8 * (3 - i));
    }
    return color;
}

// The list is not cleared first. "a,,b;" split at ",;" adds "a" and "b" and returns 2.
int TokenizeAppend(const QString& text, const QString& delimiters, QStringList& list) {
    int appended = 0;
    QString part;
    const auto flush = [&] {
        if (!part.isEmpty()) {
            list.append(part);
            ++appended;
        }
        part.clear();
    };
    for (QChar c : text) {
        if (delimiters.contains(c)) flush();
        else part += c;
    }
    // The last part has no delimiter after it and would otherwise be lost.
    flush();
    return appended;
}

} // namespace KpHelperString
