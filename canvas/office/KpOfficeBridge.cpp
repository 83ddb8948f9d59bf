/*
 * Drives an office program's slide shows, slide export and picture insertion through one interface
 * with three forms: one that reports no show, a deck in memory that acts on its own fields, and
 * one that talks to LibreOffice through a Python helper process. In the last, an operation becomes
 * a map that request() sends as one JSON line and matches to its answer by id. ensureHelper()
 * starts the process when needed, and stopHelper() drops it after garbage, an early end or a
 * timeout, so the next request starts a new one. DefaultOfficeBridge() chooses between the
 * LibreOffice form and the one without a show.
 */
#include "canvas/office/KpOfficeBridge.h"

#include "helpers/office/KpLibreOffice.h"
#include "platform/win/KpKnownFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>

#include <csignal>
#include <unistd.h>

namespace kp::office {

namespace {
Q_LOGGING_CATEGORY(lcBridge, "kp.office.bridge")

QString kindName(OfficeKind kind) {
    // These names go to the helper as "kind". The empty name for other values lets attach() refuse
    // them before a helper is started.
    switch (kind) {
    case OfficeKind::Writer: return QStringLiteral("writer");
    case OfficeKind::Impress: return QStringLiteral("impress");
    case OfficeKind::Calc: return QStringLiteral("calc");
    default: return {};
    }
}

QVariantMap rectMembers(const QRectF& r) {
    // Each member is rounded to a whole number by itself, halves away from zero: 10.5 becomes 11.
    return {{QStringLiteral("x"), qRound64(r.x())},
            {QStringLiteral("y"), qRound64(r.y())},
            {QStringLiteral("w"), qRound64(r.width())},
            {QStringLiteral("h"), qRound64(r.height())}};
}
// Whether a LibreOffice of this user runs (asking one that does not would
// start a new one, left running with no document).
bool officeRunningForThisUser() {
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        // Only the numeric entries of /proc are processes.
        if (!number) continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        // The name in comm ends with a line break, hence the trimming. A process that ends between
        // the listing and this open is simply skipped.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "soffice.bin") continue;
        // The owner of the process folder is the user it runs as, so another user's office does
        // not count.
        if (QFileInfo(proc.filePath(pid)).ownerId() == ::getuid()) return true;
    }
    return false;
}
} // namespace

// Position 0 with count -1 means that no show runs; the other bridges give the same pair. The
// outputs are written although the result is false.
bool KpNullOfficeBridge::showState(int* position, int* count) {
    if (position) *position = 0;
    if (count) *count = -1;
    return false;
}

// --- the deck in memory -------------------------------------------------------------

bool KpFakeOfficeBridge::attach(OfficeKind kind, float* v) {
    // Recorded before the availability test, so the list also holds calls that were refused.
    calls << QStringLiteral("attach:%1").arg(int(kind));
    if (!available) return false;
    if (v) *v = version;
    return true;
}

bool KpFakeOfficeBridge::showState(int* p, int* c) {
    const bool show = available && running;
    if (p) *p = show ? position : 0;
    if (c) *c = show ? count : -1;
    return show;
}

bool KpFakeOfficeBridge::showNext() {
    calls << QStringLiteral("next");
    if (!available || !running) return false;
    // Can go one past the last slide: with 3 slides the position runs 1, 2, 3, 4 and then stays at
    // 4, while the call still returns true.
    if (position <= count) ++position;
    return true;
}

bool KpFakeOfficeBridge::showPrevious() {
    calls << QStringLiteral("previous");
    if (!available || !running) return false;
    if (position > 1) --position;
    return true;
}

bool KpFakeOfficeBridge::showGoto(int p) {
    calls << QStringLiteral("goto:%1").arg(p);
    // Accepts 1 to count only; the place after the last slide, which showNext() can reach, is
    // refused.
    if (!available || !running || p < 1 || p > count) return false;
    position = p;
    return true;
}

bool KpFakeOfficeBridge::showEnd() {
    calls << QStringLiteral("end");
    if (!available || !running) return false;
    // The position keeps its value; showState() reports 0 and -1 from now on because running is
    // false.
    running = false;
    return true;
}

bool KpFakeOfficeBridge::windowedShow(bool* w) {
    if (!available || !running) return false;
    if (w) *w = windowed;
    return true;
}

bool KpFakeOfficeBridge::slideSize(QSizeF* s) {
    if (!available) return false;
    if (s) *s = size;
    return true;
}

bool KpFakeOfficeBridge::exportSlide(int p, const QString& path, int width, int height) {
    calls << QStringLiteral("export:%1").arg(p);
    if (!available || p < 1 || p > count) return false;
    // A picture of the slide in a colour of its own, so tests can tell them apart.
    QImage picture(std::max(width, 16), std::max(height, 12), QImage::Format_ARGB32);
    // Slide 1 gets hue 47, slide 2 hue 94 and slide 8 hue 16 (376 % 360). As 47 and 360 share no
    // factor, hues repeat only after 360 slides.
    picture.fill(QColor::fromHsv((p * 47) % 360, 200, 220));
    // QSaveFile puts the file in place at commit(), so a failed save leaves no half-written
    // picture under the path.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && picture.save(&out, "png") && out.commit();
}

bool KpFakeOfficeBridge::addPicture(int p, const QString& file, const QRectF& rect) {
    calls << QStringLiteral("add:%1").arg(p);
    if (!available || p < 1 || p > count || !QFileInfo(file).isFile()) return false;
    pictures.push_back({p, file, rect});
    return true;
}

bool KpFakeOfficeBridge::view(OfficeView* v) {
    if (!available) return false;
    // The view is handed out even when it is not valid; the return value tells the two cases
    // apart.
    if (v) *v = shownView;
    return shownView.valid;
}

bool KpFakeOfficeBridge::insertPicture(const QString& file, const QRectF& rect) {
    calls << QStringLiteral("insert");
    if (!available || shownView.readOnly || shownView.protectedSheet || !QFileInfo(file).isFile()) return false;
    // Slide number 0 marks an insertion without a position. addPicture() takes numbers from 1 up,
    // so entries of the two kinds stay distinct in the shared list.
    pictures.push_back({0, file, rect});
    return true;
}

// --- LibreOffice through the helper ------------------------------------------------

KpLibreOfficeBridge::KpLibreOfficeBridge(QString pipe, QString helper, QString python)
    : m_pipe(std::move(pipe)), m_helper(std::move(helper)), m_python(std::move(python)) {}

// Without this the helper, which runs in a session of its own, could be left behind by the bridge.
KpLibreOfficeBridge::~KpLibreOfficeBridge() { stopHelper(); }

// The user id in the name keeps the pipes of several users on one machine apart.
QString KpLibreOfficeBridge::DefaultPipe() { return QStringLiteral("kp-office-%1").arg(::getuid()); }

QString KpLibreOfficeBridge::DefaultHelper() {
    return QDir(kp::win::programFolder()).filePath(QStringLiteral("Office/KpOfficeBridge.py"));
}

QString KpLibreOfficeBridge::DefaultPython() { return QStringLiteral("/usr/bin/python3"); }

void KpLibreOfficeBridge::stopHelper() {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        // Closing its input tells the helper that no more requests come and gives it 200 ms to end
        // by itself before it is killed.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(200)) {
            const qint64 pid = m_process->processId();
            // A negative pid signals the whole process group, which the helper leads because of
            // the setsid() at its start, so its children go too. The test for a positive pid
            // matters: kill() with 0 would hit this program's own group.
            if (pid > 0) ::kill(pid_t(-pid), SIGKILL);
            m_process->kill();
            // Lets the killed process be collected before the QProcess object is destroyed.
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

bool KpLibreOfficeBridge::ensureHelper() {
    if (m_process && m_process->state() == QProcess::Running) return true;
    // Clears away the object of a helper that has ended, so that a new one can take its place.
    stopHelper();
    if (!QFileInfo(m_helper).isFile() || !QFileInfo(m_python).isExecutable()) {
        qCWarning(lcBridge) << "no office helper:" << m_helper << "run by" << m_python;
        return false;
    }
    if (askOfficeToListen && !m_askedToListen && officeRunningForThisUser()) {
        // Set before the outcome is known, so a failed attempt is not repeated at each helper
        // start. While no office runs the flag stays false, and one started later can still be
        // asked.
        m_askedToListen = true;
        // A LibreOffice this user runs takes the accept string through its
        // own single-instance pipe; none running: the program ends at once.
        const QString soffice = LibreOfficeProgram();
        if (!soffice.isEmpty()) {
            QProcess ask;
            ask.setProgram(soffice);
            ask.setArguments({QStringLiteral("--accept=pipe,name=%1;urp;").arg(m_pipe), QStringLiteral("--nologo"),
                              QStringLiteral("--nodefault"), QStringLiteral("--norestore")});
            ask.setStandardInputFile(QProcess::nullDevice());
            // Makes the process the leader of its own group, which the kill by negative pid below
            // depends on.
            ask.setChildProcessModifier([] { ::setsid(); });
            ask.start();
            // One that does not hand the request over and end is a new
            // office, not the running one: it goes with its children.
            if (ask.waitForStarted(2000) && !ask.waitForFinished(requestTimeoutMs)) {
                if (ask.processId() > 0) ::kill(pid_t(-ask.processId()), SIGKILL);
                ask.kill();
            }
            // Collects a process that was just killed; one that has already ended costs no wait.
            ask.waitForFinished(500);
        }
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_python);
    m_process->setArguments({m_helper, QStringLiteral("--pipe"), m_pipe});
    // Answers are read from standard output as JSON lines, so error text must not mix with them;
    // it goes to the null device.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->start();
    // Success means only that the process runs. Whether it reaches the office shows in the answers
    // to requests.
    if (!m_process->waitForStarted(requestTimeoutMs)) {
        qCWarning(lcBridge) << "the office helper did not start:" << m_process->errorString();
        m_process.reset();
        return false;
    }
    return true;
}

// Sends one request and blocks until its answer, a failure or the timeout. It returns true only
// for an answer with this id and "ok" set; otherwise the caller's map stays untouched.
bool KpLibreOfficeBridge::request(const QVariantMap& req, QVariantMap* answer) {
    if (!ensureHelper()) return false;
    QVariantMap r = req;
    // The counter goes on when a helper is replaced, so an id is not used again for a later
    // request.
    const qint64 id = m_nextId++;
    r.insert(QStringLiteral("id"), id);
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(r)).toJson(QJsonDocument::Compact);
    // Compact JSON contains no line breaks, so this one marks the end of the request.
    line.append('\n');
    m_process->write(line);
    // One deadline covers the whole exchange; stray lines with other ids do not extend it.
    QDeadlineTimer deadline(requestTimeoutMs);
    while (true) {
        // Lines already received are used up before the process state is looked at, so an answer
        // written just before the helper ended still counts.
        while (m_process->canReadLine()) {
            const QByteArray got = m_process->readLine().trimmed();
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(got, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject()) {
                qCWarning(lcBridge) << "the office helper answered garbage:" << got.left(120);
                // After a line that cannot be read, the stream can no longer be trusted to match
                // requests, so the helper is dropped.
                stopHelper();
                return false;
            }
            const QVariantMap a = doc.object().toVariantMap();
            if (a.value(QStringLiteral("id")).toLongLong() != id) continue; // an answer to a request given up
            // A refusal is a regular answer: the helper stays up and only this request fails.
            if (!a.value(QStringLiteral("ok")).toBool()) {
                qCInfo(lcBridge).noquote() << req.value(QStringLiteral("op")).toString() << "refused by the office:"
                                           << a.value(QStringLiteral("error")).toString();
                return false;
            }
            if (answer) *answer = a;
            return true;
        }
        if (m_process->state() != QProcess::Running) {
            qCWarning(lcBridge) << "the office helper ended";
            stopHelper();
            return false;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcBridge) << "the office did not answer" << req.value(QStringLiteral("op")).toString() << "within"
                                << requestTimeoutMs << "ms";
            stopHelper();
            return false;
        }
        // Returns early when data arrive and waits no longer than the deadline leaves, then the
        // loop checks everything again. The lower bound of 1 ms avoids a zero wait.
        m_process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

bool KpLibreOfficeBridge::attach(OfficeKind kind, float* version) {
    // Refused here, so an unsupported kind neither starts the helper nor sends anything.
    if (kindName(kind).isEmpty()) return false;
    QVariantMap a;
    if (!request({{QStringLiteral("op"), QStringLiteral("attach")}, {QStringLiteral("kind"), kindName(kind)}}, &a))
        return false;
    if (version) *version = a.value(QStringLiteral("version")).toFloat();
    return true;
}

bool KpLibreOfficeBridge::showState(int* position, int* count) {
    QVariantMap a;
    // A failed request is turned into position 0 and count -1, so the outputs always get a value.
    const bool ok = request({{QStringLiteral("op"), QStringLiteral("show")}}, &a);
    const int p = ok ? a.value(QStringLiteral("position")).toInt() : 0;
    const int c = ok ? a.value(QStringLiteral("count")).toInt() : -1;
    if (position) *position = p;
    if (count) *count = c;
    // A good answer can still say that no show runs: a count of -1 gives false although the
    // request succeeded.
    return ok && c >= 0;
}

bool KpLibreOfficeBridge::showNext() { return request({{QStringLiteral("op"), QStringLiteral("next")}}); }
bool KpLibreOfficeBridge::showPrevious() { return request({{QStringLiteral("op"), QStringLiteral("previous")}}); }
bool KpLibreOfficeBridge::showGoto(int position) {
    return request({{QStringLiteral("op"), QStringLiteral("goto")}, {QStringLiteral("position"), position}});
}
bool KpLibreOfficeBridge::showEnd() { return request({{QStringLiteral("op"), QStringLiteral("end")}}); }

bool KpLibreOfficeBridge::windowedShow(bool* windowed) {
    QVariantMap a;
    if (!request({{QStringLiteral("op"), QStringLiteral("windowed")}}, &a)) return false;
    if (windowed) *windowed = a.value(QStringLiteral("windowed")).toBool();
    return true;
}

bool KpLibreOfficeBridge::slideSize(QSizeF* size) {
    QVariantMap a;
    if (!request({{QStringLiteral("op"), QStringLiteral("slidesize")}}, &a)) return false;
    const QSizeF s(a.value(QStringLiteral("width")).toDouble(), a.value(QStringLiteral("height")).toDouble());
    // A missing member reads as 0 and is refused like a real zero; the negated form also catches
    // NaN. The caller's size is left alone.
    if (!(s.width() > 0) || !(s.height() > 0)) return false;
    if (size) *size = s;
    return true;
}

bool KpLibreOfficeBridge::exportSlide(int position, const QString& path, int width, int height) {
    // The path is made absolute because another process uses it, whose working folder need not
    // match. An "ok" alone is not enough: the picture must also exist as a file.
    return request({{QStringLiteral("op"), QStringLiteral("export")},
                    {QStringLiteral("position"), position},
                    {QStringLiteral("path"), QFileInfo(path).absoluteFilePath()},
                    {QStringLiteral("width"), width},
                    {QStringLiteral("height"), height}}) &&
           QFileInfo(path).isFile();
}

bool KpLibreOfficeBridge::addPicture(int position, const QString& file, const QRectF& rect) {
    // Starts with x, y, w and h and merges the other members into the same flat map, as the
    // request has no nested rectangle.
    QVariantMap r = rectMembers(rect);
    r.insert({{QStringLiteral("op"), QStringLiteral("addpicture")},
              {QStringLiteral("position"), position},
              {QStringLiteral("path"), QFileInfo(file).absoluteFilePath()}});
    return request(r);
}

bool KpLibreOfficeBridge::view(OfficeView* v) {
    QVariantMap a;
    if (!request({{QStringLiteral("op"), QStringLiteral("view")}}, &a)) return false;
    OfficeView out;
    out.valid = true;
    out.visibleArea = QRectF(a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble(),
                             a.value(QStringLiteral("w")).toDouble(), a.value(QStringLiteral("h")).toDouble());
    out.zoom = a.value(QStringLiteral("zoom")).toDouble();
    // A missing page number reads as 1, and lower numbers are raised to 1, so page numbers start
    // at 1 for callers.
    out.page = std::max(1, a.value(QStringLiteral("page"), 1).toInt());
    out.pageHeight = a.value(QStringLiteral("pageheight")).toDouble();
    out.readOnly = a.value(QStringLiteral("readonly")).toBool();
    out.protectedSheet = a.value(QStringLiteral("protected")).toBool();
    // A view without a positive zoom, including an answer that has no "zoom", is rejected as a
    // whole, and the caller's view stays as it was.
    if (!(out.zoom > 0)) return false;
    if (v) *v = out;
    return true;
}

bool KpLibreOfficeBridge::insertPicture(const QString& file, const QRectF& rect) {
    QVariantMap r = rectMembers(rect);
    r.insert({{QStringLiteral("op"), QStringLiteral("insert")}, {QStringLiteral("path"), QFileInfo(file).absoluteFilePath()}});
    return request(r);
}

std::shared_ptr<KpOfficeBridge> DefaultOfficeBridge() {
    // Only looks at what is installed; the helper starts with the first request. If a piece is
    // missing the caller still gets an object, so it can call the bridge without testing for null.
    if (!LibreOfficeProgram().isEmpty() && QFileInfo(KpLibreOfficeBridge::DefaultHelper()).isFile() &&
        QFileInfo(KpLibreOfficeBridge::DefaultPython()).isExecutable())
        return std::make_shared<KpLibreOfficeBridge>();
    return std::make_shared<KpNullOfficeBridge>();
}

} // namespace kp::office
