/*
 * Holds the one object whose signals carry board and pen events to the main window, and connects
 * them by name to whichever matching slots that window has.
 */
#include "service/pen/PUBComClass.h"

#include "service/pen/PubTrace.h"

namespace {
PUBComClass* bridge() {
    static PUBComClass instance;
    return &instance;
}
} // namespace

// Set during static initialisation, so static initialisers in other source files must not rely on
// it.
PUBComClass* const g_pub_com_class = bridge();

// Returns the number of connections made, 0 for a null window. Call it once per window: a second
// call connects again, and each slot would then run twice per signal.
int PUBComClass::ConnectToMainWindow(QObject* w) {
    if (!w)
        return 0;
    int n = 0;
    // By signature, in declaration order; a slot the window lacks is skipped.
    static const char* const names[][2] = {
        {SIGNAL(BoardConnected(int)), SLOT(BoardConnected(int))},
        {SIGNAL(BoardDisconnectd(int)), SLOT(BoardDisconnectd(int))},
        {SIGNAL(GetCalibratePoint(int, int, int)), SLOT(GetCalibratePoint(int, int, int))},
        {SIGNAL(GetOriginData(int, int, int)), SLOT(GetOriginData(int, int, int))},
        {SIGNAL(GetTestPoint(int, int, int, int, int, int, int, int, int, int, int, int, int)),
         SLOT(GetTestPoint(int, int, int, int, int, int, int, int, int, int, int, int, int))},
        {SIGNAL(GetTestButton(int, int, int, int, int, int, int, int)),
         SLOT(GetTestButton(int, int, int, int, int, int, int, int))},
        {SIGNAL(PenLeftBoard(int)), SLOT(PenLeftBoard(int))},
        {SIGNAL(DoCalibrate(int)), SLOT(DoCalibrate(int))},
        {SIGNAL(QuitCalibrate(int)), SLOT(QuitCalibrate(int))},
        {SIGNAL(RefreshMenu()), SLOT(RefreshMenu())},
        {SIGNAL(RefreshIRGui()), SLOT(RefreshIRGui())},
    };
    for (const auto& p : names) {
        // SLOT() puts a code character before the signature, which + 1 skips; indexOfSlot expects
        // the normalised form, such as GetOriginData(int,int,int).
        const QByteArray slot = QMetaObject::normalizedSignature(p[1] + 1);
        if (w->metaObject()->indexOfSlot(slot.constData()) < 0) {
            PUB_LOG(3, "main window has no slot %s", slot.constData());
            continue;
        }
        if (connect(this, p[0], w, p[1], Qt::AutoConnection))
            ++n;
    }
    return n;
}
