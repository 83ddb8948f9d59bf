// The window manager's close request (the close box): WM_DELETE_WINDOW sent
// to a top-level window of the X display as a client message.
#pragma once

namespace kptest {
bool sendCloseRequest(unsigned long window);
}
