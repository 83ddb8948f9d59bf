// The calls the Office link makes on the office program that shows a
// document under the canvas: attach and version, the slide show (position,
// count, stepping, end, windowed show), the slide size, a show slide as a
// picture, and pictures placed into the document.
//
// Lengths are the office's unit, 1/100 mm. Show positions are 1-based; the
// slide count + 1 is the end screen after the last slide. A show that cannot
// be had reads as position 0 and count -1.
//
// Backends: KpNullOfficeBridge (no office program: every attach fails),
// KpFakeOfficeBridge (a deck of N slides in memory, for tests and benchmarks)
// and KpLibreOfficeBridge (LibreOffice over UNO through the helper
// "Office/KpOfficeBridge.py" of the program folder).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QProcess;

namespace kp::office {

// The office program a window belongs to (the window kinds of the Office link).
enum class OfficeKind { None = 0, Writer = 1, Impress = 2, Calc = 3 };

// The document view under the canvas: the visible area's top-left in
// document units and the zoom; Impress also its shown page, Writer its page
// height (pages are stacked from the document's top).
struct OfficeView {
    bool valid = false;
    QRectF visibleArea;     // 1/100 mm; Calc: the top-left visible cell's position
    double zoom = 100;      // percent
    int page = 1;           // Impress: the slide the edit view shows
    double pageHeight = 0;  // Writer
    bool readOnly = false;
    bool protectedSheet = false;
};

class KpOfficeBridge {
public:
    virtual ~KpOfficeBridge() = default;
    // Attaches to the running program's current document of that kind; its
    // version ("7.4" -> 7.4) in `version`. False when none runs or none is open.
    virtual bool attach(OfficeKind kind, float* version) = 0;
    // The show position and the slide count (0 and -1 without a show).
    virtual bool showState(int* position, int* count) = 0;
    virtual bool showNext() = 0;
    virtual bool showPrevious() = 0;
    virtual bool showGoto(int position) = 0;
    virtual bool showEnd() = 0;
    // Whether the show runs in a window rather than over the whole screen.
    virtual bool windowedShow(bool* windowed) = 0;
    // The size of the slides (1/100 mm).
    virtual bool slideSize(QSizeF* size) = 0;
    // Writes slide `position` as a PNG picture of width x height pixels.
    virtual bool exportSlide(int position, const QString& path, int width, int height) = 0;
    // Adds the picture file on slide `position` at `rect` (1/100 mm).
    virtual bool addPicture(int position, const QString& file, const QRectF& rect) = 0;
    // The view of the attached document (Impress edit view, Writer, Calc).
    virtual bool view(OfficeView* view) = 0;
    // Places the picture into the attached document at `rect` (document
    // coordinates, 1/100 mm): Impress on the edit view's slide, Writer
    // anchored to the page, Calc on the sheet's drawing layer. Fails on a
    // read-only document or a protected sheet, changing nothing.
    virtual bool insertPicture(const QString& file, const QRectF& rect) = 0;
};

class KpNullOfficeBridge : public KpOfficeBridge {
public:
    bool attach(OfficeKind, float*) override { return false; }
    bool showState(int* position, int* count) override;
    bool showNext() override { return false; }
    bool showPrevious() override { return false; }
    bool showGoto(int) override { return false; }
    bool showEnd() override { return false; }
    bool windowedShow(bool*) override { return false; }
    bool slideSize(QSizeF*) override { return false; }
    bool exportSlide(int, const QString&, int, int) override { return false; }
    bool addPicture(int, const QString&, const QRectF&) override { return false; }
    bool view(OfficeView*) override { return false; }
    bool insertPicture(const QString&, const QRectF&) override { return false; }
};

// A deck of `slides` slides (28000 x 21000 by default) shown in a running
// show, the pictures added recorded per slide; switches make each call fail.
class KpFakeOfficeBridge : public KpOfficeBridge {
public:
    struct Picture {
        int position = 0;  // 0: inserted through insertPicture
        QString file;
        QRectF rect;
    };
    explicit KpFakeOfficeBridge(int slides = 5) : count(slides) {}

    bool attach(OfficeKind kind, float* version) override;
    bool showState(int* position, int* count) override;
    bool showNext() override;
    bool showPrevious() override;
    bool showGoto(int position) override;
    bool showEnd() override;
    bool windowedShow(bool* windowed) override;
    bool slideSize(QSizeF* size) override;
    bool exportSlide(int position, const QString& path, int width, int height) override;
    bool addPicture(int position, const QString& file, const QRectF& rect) override;
    bool view(OfficeView* view) override;
    bool insertPicture(const QString& file, const QRectF& rect) override;

    int count;
    int position = 1;          // the show's position; count + 1: the end screen
    bool running = true;       // false: no show (position 0, count -1)
    bool windowed = false;
    bool available = true;     // false: nothing to attach, every call fails
    float version = 7.4f;
    QSizeF size{28000, 21000};
    OfficeView shownView{true, QRectF(0, 0, 0, 0), 100, 1, 29700, false, false};
    std::vector<Picture> pictures;
    QStringList calls;         // "attach:2", "next", "export:3", ...
};

// LibreOffice through the helper script, started on the first attach with
// an argument list; each request waits at most `requestTimeoutMs` for its
// answer, past which the helper is killed (and started again on the next
// attach), so a hung office never holds the canvas for long.
class KpLibreOfficeBridge : public KpOfficeBridge {
public:
    // The office's pipe ("kp-office-<uid>" by default), the helper script
    // and the Python that runs it ("/usr/bin/python3" by default: the one
    // python3-uno installs for).
    explicit KpLibreOfficeBridge(QString pipe = DefaultPipe(), QString helper = DefaultHelper(),
                                 QString python = DefaultPython());
    ~KpLibreOfficeBridge() override;
    static QString DefaultPipe();
    static QString DefaultHelper();
    static QString DefaultPython();

    bool attach(OfficeKind kind, float* version) override;
    bool showState(int* position, int* count) override;
    bool showNext() override;
    bool showPrevious() override;
    bool showGoto(int position) override;
    bool showEnd() override;
    bool windowedShow(bool* windowed) override;
    bool slideSize(QSizeF* size) override;
    bool exportSlide(int position, const QString& path, int width, int height) override;
    bool addPicture(int position, const QString& file, const QRectF& rect) override;
    bool view(OfficeView* view) override;
    bool insertPicture(const QString& file, const QRectF& rect) override;

    // One request: the answer's members in `answer` (JSON object text is
    // parsed by the caller through the QVariantMap). Used by the tests to
    // open, read back and store documents. False on an error answer, a
    // garbled line, a helper that ended or a timeout.
    bool request(const QVariantMap& request, QVariantMap* answer = nullptr);
    int requestTimeoutMs = 2000;
    // Asks a running LibreOffice of this user to listen on the pipe
    // (`soffice --accept=pipe,name=...;urp;`) before the first attach; none
    // is started when none runs.
    bool askOfficeToListen = true;

private:
    bool ensureHelper();
    void stopHelper();
    QString m_pipe, m_helper, m_python;
    std::unique_ptr<QProcess> m_process;
    qint64 m_nextId = 1;
    bool m_askedToListen = false;
};

// The backend the Office link of a presentation starts with: LibreOffice
// when its program and the helper are installed, else the null one.
std::shared_ptr<KpOfficeBridge> DefaultOfficeBridge();

} // namespace kp::office
