// The running program over a real Impress show, as a teacher meets it
// (Marmalo and LibreOffice with its windows on the runner's X server under
// openbox, driven through XTest and read with xprop): Page > Screen
// annotation over the show keeps the frame above the show while the show
// runs; a stroke written across a mark of the slide, where the frame's
// window shows it (fitted, not at 100 %), goes into the slide across the
// mark at End (embedding: Yes); after End the frame is a normal window
// again, so the Impress editor and the frame's own dialogs come above it,
// and File > Import external file opens as a dialog of the frame window.
#include "tests/canvas/office/LibreOfficeRunner.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

using namespace kptest;

namespace {

constexpr int kScreenAnnotation = 36311, kShowEnd = 38622, kImportFile = 35357;
constexpr int kVkEscape = 0x1B, kVkReturn = 0x0D;

// One property of a window (or of the root with id "-root") as xprop prints it.
QString xprop(const QString& id, const QString& property) {
    QProcess p;
    p.start(QStringLiteral("xprop"), id == QLatin1String("-root") ? QStringList{QStringLiteral("-root"), property}
                                                                  : QStringList{QStringLiteral("-id"), id, property});
    return p.waitForFinished(5000) ? QString::fromLatin1(p.readAllStandardOutput()).trimmed() : QString();
}

// The window manager's client windows, bottom to top.
QStringList clientStacking() {
    const QString line = xprop(QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    const int hash = line.indexOf(u'#');
    if (hash < 0) return {};
    QStringList ids;
    for (const QString& id : line.mid(hash + 1).split(u',', Qt::SkipEmptyParts)) ids << QString::number(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

qint64 pidOf(const QString& id) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+)")).match(xprop(id, QStringLiteral("_NET_WM_PID")));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QString titleOf(const QString& id) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(xprop(id, QStringLiteral("_NET_WM_NAME")));
    return m.hasMatch() ? m.captured(1) : QString();
}

bool viewable(const QString& id) {
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    return p.waitForFinished(5000) && QString::fromLatin1(p.readAllStandardOutput()).contains(QLatin1String("IsViewable"));
}

// The program's frame window: its viewable client window whose title names the lesson.
QString frameWindowOf(qint64 pid) {
    for (const QString& id : clientStacking())
        if (pidOf(id) == pid && viewable(id) && xprop(id, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("NORMAL")) &&
            !titleOf(id).isEmpty())
            return id;
    return {};
}

// The program's viewable dialog windows, bottom to top.
QStringList dialogsOf(qint64 pid) {
    QStringList out;
    for (const QString& id : clientStacking())
        if (pidOf(id) == pid && viewable(id) && xprop(id, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("DIALOG")))
            out << id;
    return out;
}

bool above(const QString& id) { return xprop(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }

// The window a dialog is transient for, as a decimal id.
QString transientFor(const QString& id) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)")).match(xprop(id, QStringLiteral("WM_TRANSIENT_FOR")));
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

class OfficeShowProgram : public ProgramFrameFixture {};

} // namespace

TEST_F(OfficeShowProgram, TheFrameStaysAboveOnlyWhileTheShowRunsAndItsDialogsComeAboveIt) {
    if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "runs under a window manager (openbox)";
    if (kp::office::LibreOfficeProgram().isEmpty() || !unoInstalled()) GTEST_SKIP() << "LibreOffice or python3-uno is not installed";
    // The office on the pipe the program asks, with its windows; a deck with a mark, shown full screen.
    Office soffice(file("office"), QStringLiteral(KP_SOURCE_DIR "/canvas/office/KpOfficeBridge.py"), true,
                   kp::office::KpLibreOfficeBridge::DefaultPipe());
    {
        auto maker = soffice.bridge({{"op", "new"}, {"kind", "impress"}});
        ASSERT_TRUE(maker) << "LibreOffice did not start";
        ASSERT_TRUE(maker->request({{"op", "close"}}));
        ASSERT_TRUE(writeMarkedDeck(*maker, file("deck.odp"), QRectF(5000, 4000, 5000, 3000), QColor(0, 176, 0)));
    }
    ASSERT_TRUE(soffice.startShow(file("deck.odp")));
    QString show;
    ASSERT_TRUE(turnUntil([&] {
        for (const QString& id : clientStacking())
            if (xprop(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("FULLSCREEN")) &&
                xprop(id, QStringLiteral("WM_CLASS")).contains(QLatin1String("LibreOffice")))
                show = id;
        return !show.isEmpty();
    }, 60000)) << "the show did not come up full screen";

    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
    const qint64 pid = run.process.processId();
    QString frame;
    ASSERT_TRUE(turnUntil([&] { return !(frame = frameWindowOf(pid)).isEmpty(); }, 20000)) << "no frame window";
    EXPECT_FALSE(above(frame)) << "a frame over a normal page is a normal window";

    // Page > Screen annotation over the show: the frame is kept above it.
    m_screen.command(kScreenAnnotation, 1500);
    EXPECT_TRUE(turnUntil([&] { return above(frame); }, 20000)) << "the frame over the show is not kept above it";
    // The page is bound to the show's slide once the program has written its
    // picture of it; the page shows it (in the frame's window, fitted into
    // it) and the teacher writes across the mark with the pen.
    ASSERT_TRUE(turnUntil([&] {
        QDirIterator it(run.data, {QStringLiteral("PPT_*.png")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    }, 30000)) << "the page over the show was not bound to its slide";
    QRect mark;
    ASSERT_TRUE(turnUntil([&] {
        const QList<QRect> green = areasOf(screenShot(), qRgb(0, 176, 0), 2000, 30);
        if (!green.isEmpty()) mark = green.first();
        return !green.isEmpty();
    }, 20000)) << "the page does not show the show's slide";
    const QPoint from = mark.topLeft() + QPoint(12, 12), to = mark.bottomRight() - QPoint(12, 12);
    m_screen.drag(from, to);
    keepShot(screenShot(), "office-show-program-1-annotating");

    // End, embedding the handwriting (the question's Yes): the show ends,
    // the frame is a normal window again and the Impress editor comes above it.
    m_screen.command(kShowEnd, 1000);
    QStringList asked;
    ASSERT_TRUE(turnUntil([&] { return !(asked = dialogsOf(pid)).isEmpty(); }, 20000)) << "End asks nothing";
    EXPECT_EQ(transientFor(asked.last()), frame) << "the question belongs to the frame window";
    keepShot(screenShot(), "office-show-program-2-embed-question");
    m_screen.key(kVkReturn);  // Yes
    EXPECT_TRUE(turnUntil([&] { return !clientStacking().contains(show); }, 30000)) << "the show did not end";
    EXPECT_TRUE(turnUntil([&] { return !above(frame); }, 20000)) << "the frame stays above every window after the show";
    // The stroke went into the slide across the mark, read back over UNO.
    {
        kp::office::KpLibreOfficeBridge reader(soffice.pipe, soffice.helper);
        reader.askOfficeToListen = false;
        QVariantMap answer;
        ASSERT_TRUE(reader.request({{"op", "attach"}, {"kind", "impress"}}));
        ASSERT_TRUE(reader.request({{"op", "pictures"}, {"position", 1}}, &answer));
        const QVariantList pictures = answer.value("pictures").toList();
        ASSERT_EQ(pictures.size(), 2) << "the mark and the handwriting";
        const QVariantMap p = pictures.last().toMap();
        const QRectF ink(p.value("x").toDouble(), p.value("y").toDouble(), p.value("w").toDouble(), p.value("h").toDouble());
        // The mark (5000 x 3000) seen `mark.width()` pixels wide; the stroke
        // from 12 pixels inside its corners, give or take the pen's width.
        const double u = 5000.0 / mark.width(), inset = 12 * u, near = 6 * u;
        const QRectF expected(5000 + inset, 4000 + inset, 5000 - 2 * inset, 3000 - 2 * inset);
        EXPECT_NEAR(ink.left(), expected.left(), near) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_NEAR(ink.top(), expected.top(), near) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_NEAR(ink.right(), expected.right(), near) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_NEAR(ink.bottom(), expected.bottom(), near) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
    QString editor;
    for (const QString& id : clientStacking())
        if (xprop(id, QStringLiteral("WM_CLASS")).contains(QLatin1String("libreoffice-impress")) && viewable(id)) editor = id;
    ASSERT_FALSE(editor.isEmpty()) << "no Impress editor after the show";
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    EXPECT_TRUE(turnUntil([&] {
        const QStringList s = clientStacking();
        return s.indexOf(editor) > s.indexOf(frame);
    }, 10000)) << "the Impress editor stays behind the frame";
    keepShot(screenShot(), "office-show-program-3-editor-above");
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), frame});

    // File > Import external file opens as the frame window's dialog, above it.
    m_screen.command(kImportFile, 1500);
    QString dialog;
    ASSERT_TRUE(turnUntil([&] {
        for (const QString& id : clientStacking())
            if (pidOf(id) == pid && titleOf(id) == QLatin1String("Import external file")) dialog = id;
        return !dialog.isEmpty();
    }, 20000)) << "no import dialog";
    EXPECT_EQ(transientFor(dialog), frame) << "the dialog belongs to the frame window, not to a helper window";
    const QStringList stacking = clientStacking();
    EXPECT_GT(stacking.indexOf(dialog), stacking.indexOf(frame)) << "the dialog opened behind the frame";
    keepShot(screenShot(), "office-show-program-4-import-dialog");
    m_screen.focus(QStringLiteral("Import external file"));
    m_screen.key(kVkEscape);
    EXPECT_TRUE(turnUntil([&] { return !clientStacking().contains(dialog); }, 10000)) << "Escape closes the dialog";
}
