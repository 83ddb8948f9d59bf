// The tray menu as data: which entries the tray offers in its normal state
// (boards connected) and in its error state (no board), in order, with their
// separators, and the picture and tool tip of each state. The main window
// turns it into a QMenu; tests read it directly.
#pragma once

#include <QList>
#include <QString>

class CConnectPool;

// What decides the menu: switches of COMMON, the edition and the boards.
struct TrayMenuInputs {
    int writeflash = 0;
    int dual = 0;
    int hotkeytestpage = 0;
    int simulatehotkey = 0;
    int multiirtest = 0;
    int lineartest = 0;
    int lighttest = 0;
    int remotediagnose = 0;
    int config = 0;
    int manufacture = 0;
    int enableTouch = 1;
    bool dongle = false;        // a wireless receiver is present
    int connected = 0;          // pool count
    QList<int> boardTypes;      // board type of each connected board's slot
    bool slotLookupFailed = false;
    bool selfUpdate = false;    // ClientUpdate.xml names an update server
};

// Entry of the menu: a language text id (its action), or kTraySeparator.
constexpr int kTraySeparator = 0;

struct TrayState {
    bool normal = false;        // normal state (a board), else error state
    QString picture;            // ":/images/iconok.png", "disable.png", "iconerror.png"
    int toolTipId = 0;          // 139 normal, 171 error
    QList<int> entries;         // text ids and separators, in menu order
    bool menuAttached = true;   // false after a failed slot lookup
};

// The state the tray shows for these inputs (0 or fewer boards: error).
TrayState BuildTrayState(const TrayMenuInputs& in);
// The slots of the connected boards in order; false (logged under tag at
// level 3) when a lookup fails because the board set changed meanwhile.
bool ConnectedSlots(const CConnectPool& pool, const char* tag, QList<int>* seqs);
// The inputs from the settings in memory and the pool.
TrayMenuInputs TrayInputsFromService(const CConnectPool& pool);
// The main window slot an entry runs ("DealWithQuit" for 137); empty for an
// unknown id.
const char* TraySlotName(int textId);
// The position of a menu of size (w, h) shown for a tray icon whose menu
// would open at (px, py) on a primary screen of screenW x screenH: 20 px
// beside the icon, flipped above or to the left (10 px) near the edges.
struct TrayMenuPlace { int x, y; };
TrayMenuPlace PlaceTrayMenu(int px, int py, int w, int h, int screenW, int screenH);
