/*
 * Shows modal messages through QMessageBox while callers keep to Win32-style numbers for type and
 * answer. ShowNotice splits the type into a picture part and a button part, runs the box and maps
 * the pressed button back to a number. ProductName supplies the caption when the caller gives
 * none; PlaceWindowAtScreenFraction works independently of both.
 */
#include "frame/KpNotice.h"

#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"

#include <QGuiApplication>
#include <QIcon>
#include <QStyle>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

QString ProductName(const CUIBuilder* builder) {
    // Only a null builder falls back to the shared state's; a given builder without a software
    // name gets the fixed text.
    if (!builder) builder = state().builder;
    return builder && !builder->softwareName.isEmpty() ? builder->softwareName : QStringLiteral("Lesson board");
}

namespace {
// The style gives No and Cancel the same picture; beside Cancel, No shows a
// cross of its own, so the three answers of a question look different.
void distinguishNoFromCancel(QMessageBox& box) {
    QAbstractButton* no = box.button(QMessageBox::No);
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    // Where the style shows no pictures on buttons, none is added.
    if (!no || !cancel || cancel->icon().isNull()) return;
    const QIcon cross = QIcon::fromTheme(QStringLiteral("window-close"), box.style()->standardIcon(QStyle::SP_DialogCloseButton));
    if (!cross.isNull()) no->setIcon(cross);
}
} // namespace

int ShowNotice(CUIBuilder* builder, QWidget* owner, const QString& text, const QString& caption, uint32_t type) {
    QMessageBox box(owner);
    box.setWindowTitle(caption.isEmpty() ? ProductName(builder) : caption);
    box.setText(text);
    // Picture codes share bits (0x30 is 0x10 plus 0x20), so they are compared as whole values.
    // Type 0x24 gives the question picture here and, by its low digit 4, Yes and No below.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    int escapeAnswer = IDOK;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escapeAnswer = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Must follow setStandardButtons, which creates the buttons looked up there.
        distinguishNoFromCancel(box);
        escapeAnswer = IDCANCEL;
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        escapeAnswer = IDNO;
        break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    qCDebug(frameLog) << "notice shown:" << caption;
    // exec runs an event loop of its own, so other code can read the flag meanwhile. The builder
    // must outlive the box, as the flag is cleared through it.
    if (builder) builder->noticeShown = true;
    box.exec();
    if (builder) builder->noticeShown = false;
    // Stays the answer when no known button was clicked, for example IDNO for a Yes/No box.
    int answer = escapeAnswer;
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: answer = IDOK; break;
    case QMessageBox::Cancel: answer = IDCANCEL; break;
    case QMessageBox::Yes: answer = IDYES; break;
    case QMessageBox::No: answer = IDNO; break;
    default: break;
    }
    qCDebug(frameLog) << "notice answered" << answer;
    return answer;
}

void PlaceWindowAtScreenFraction(QWidget* window, double xFraction, double yFraction) {
    if (!window) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // A 400 wide window on a 1920 wide screen at 0.5 gets 1520 * 0.5 = 760, plus the screen's own
    // left edge on a multi-screen desktop.
    const int x = area.left() + static_cast<int>((area.width() - size.width()) * xFraction);
    const int y = area.top() + static_cast<int>((area.height() - size.height()) * yFraction);
    window->move(x, y);
}

} // namespace kp::frame
