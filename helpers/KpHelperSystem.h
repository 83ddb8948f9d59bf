// The nanosecond clock, touch and layered-window settings of windows, and the
// registration-free creation of objects from the suite's own modules.
#pragma once

#include "platform/com/KpTypes.h"

#include <QString>
#include <cstdint>

class QWidget;

namespace KpHelperSystem {

// Nanoseconds of the suite's monotonic clock. The values serve as fresh
// network ids, so no two calls in a process ever answer the same value: a
// call within the same clock tick as the one before (on any thread) answers
// one more than the previous answer.
uint64_t GetTimeNanoseconds();

// Lets the window receive touch input; 1 when done, 0 for no window.
int RegisterTouchWindow(QWidget* window);
// Stops touch input to the window; 1 when done, 0 for no window.
int UnregisterTouchWindow(QWidget* window);
// Makes the window layered with the colour (a colour reference: red in the
// low byte) as its transparent colour key. The window gets a translucent
// background and keeps the key in its property "kpTransparentColorKey" (a
// QColor) for the code that paints it: pixels painted in that colour are
// painted transparent.
void SetTransparentColorKey(QWidget* window, uint32_t colorRef);

// Registration-free creation by name: loads the module file (a ".dll" name
// maps to ".so") from the folder of the running program's executable, calls
// its export "DllGetClassObject2" with the creation name ("Bedrove.KpRenderProperty")
// and answers its result. 1 (S_FALSE) with *out untouched when the module
// cannot be loaded or lacks the export. The module stays loaded.
HRESULT CreateObjectFromModule(const QString& moduleFileName, const QString& creationName, void** out);

template <class T>
HRESULT CreateObjectFromModule(const QString& moduleFileName, const QString& creationName, T** out) {
    return CreateObjectFromModule(moduleFileName, creationName, reinterpret_cast<void**>(out));
}

} // namespace KpHelperSystem
