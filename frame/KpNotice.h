// Message boxes of the frame and window placement by screen fractions.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;
class CUIBuilder;

namespace kp::frame {

// Message box types and answers as the callers pass and read them.
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The product's name as the teacher sees it on every window: the edition's
// software name when its configuration gives one, else "Lesson board".
QString ProductName(const CUIBuilder* builder);

// Shows a modal message box for the owner (titled with the product's name
// when no caption is given); the builder's notice-shown flag
// is set while it is open. Answers the button pressed (IDOK, IDCANCEL,
// IDYES, IDNO; closing the box counts as its cancel or only button).
int ShowNotice(CUIBuilder* builder, QWidget* owner, const QString& text, const QString& caption, uint32_t type);

// Moves the window (no resize, no activation) so that its left edge lies at
// x fraction of the room between the screen's width and the window's width,
// and its top at y fraction of the room in height.
void PlaceWindowAtScreenFraction(QWidget* window, double xFraction, double yFraction);

} // namespace kp::frame
