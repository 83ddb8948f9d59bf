#include "service/shell/TrayMenu.h"

#include "service/device/TevWireless.h"
#include "service/pen/ConnectPool.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/update/SelfUpdate.h"

namespace {

struct SlotRow {
    int id;
    const char* slot;
};

constexpr SlotRow kSlots[] = {
    {130, "SetScreenDialog"},      {134, "HotKeytest"},         {136, "About"},
    {137, "DealWithQuit"},         {450, "BurnBoardInfoDialog"}, {487, "SimulateHotkeyDialog"},
    {515, "SetWirelessDialog"},    {540, "PktLossTestDialog"},  {593, "RemoteDiagnoseDialog"},
    {650, "SetConfigDialog"},      {505, "SetIRParamDialog"},   {507, "SetLanParamDialog"},
    {664, "DealWithLeftCalibrate"}, {665, "DealWithRightCalibrate"},
    {545, "MultiIRTestDialog"},    {570, "LinearTestDialog"},   {609, "LightTestDialog"},
    {299, "CheckUpdate"},
};

void add(QList<int>& e, std::initializer_list<int> ids) {
    for (int id : ids) e.append(id);
}

constexpr int S = kTraySeparator;

QList<int> fullMenu(const TrayMenuInputs& in, bool* attached) {
    QList<int> e;
    if (in.writeflash == 1) add(e, {450, S});
    if (in.dual == 3) add(e, {664, S, 665});
    else add(e, {130});
    if (in.hotkeytestpage == 1) add(e, {S, 134});
    if (in.simulatehotkey == 1) add(e, {S, 487});
    *attached = !in.slotLookupFailed;
    bool multiOrComposite = false;
    for (int type : in.boardTypes)
        if (type == 7 || type == 8 || type == 11 || type == 13) multiOrComposite = true;
    if (in.dongle) {
        add(e, {S, 515});
        if (in.hotkeytestpage == 1) add(e, {S, 540});
    }
    if (multiOrComposite && in.multiirtest == 1) add(e, {S, 545});
    if (in.lineartest == 1) add(e, {S, 570});
    if (in.lighttest == 1) add(e, {S, 609});
    if (in.manufacture != 17) {
        if (in.remotediagnose == 1) add(e, {S, 593});
        if (in.config == 1) add(e, {S, 650, S, 505, S, 507});
    }
    if (in.selfUpdate) add(e, {S, 299});
    add(e, {S, 136, 137});
    return e;
}

QList<int> errorMenu(const TrayMenuInputs& in) {
    QList<int> e;
    if (in.writeflash == 1) add(e, {450, S});
    if (in.dongle) {
        add(e, {S, 515});
        if (in.hotkeytestpage == 1) add(e, {S, 540});
    }
    if (in.manufacture != 17 && in.remotediagnose == 1) add(e, {S, 593});
    if (in.multiirtest == 1) add(e, {S, 545});
    if (in.lighttest == 1) add(e, {S, 609});
    if (in.manufacture != 17 && in.config == 1) add(e, {S, 650, S, 505, S, 507});
    if (in.selfUpdate) add(e, {S, 299});
    add(e, {S, 136, 137});
    return e;
}

} // namespace

TrayState BuildTrayState(const TrayMenuInputs& in) {
    TrayState s;
    s.normal = in.connected > 0;
    if (s.normal) {
        s.picture = in.enableTouch == 1 ? QStringLiteral(":/images/iconok.png") : QStringLiteral(":/images/disable.png");
        s.toolTipId = 139;
        s.entries = fullMenu(in, &s.menuAttached);
    } else {
        s.picture = QStringLiteral(":/images/iconerror.png");
        s.toolTipId = 171;
        s.entries = errorMenu(in);
    }
    return s;
}

TrayMenuInputs TrayInputsFromService(const CConnectPool& pool) {
    const SERVERCONFIGINFO& c = ServerConfig;
    TrayMenuInputs in;
    in.writeflash = c.writeflash;
    in.dual = c.DUAL;
    in.hotkeytestpage = c.hotkeytestpage;
    in.simulatehotkey = c.simulatehotkey;
    in.multiirtest = c.multiirtest;
    in.lineartest = c.lineartest;
    in.lighttest = c.lighttest;
    in.remotediagnose = c.remotediagnose;
    in.config = c.config;
    in.manufacture = g_nManufacture;
    in.enableTouch = g_nEnableTouch;
    in.dongle = TevWireless::Instance().IsRFSupported() == 1;
    in.selfUpdate = kp::update::SelfUpdateOffered();
    in.connected = pool.TotalNum();
    QList<int> seqs;
    in.slotLookupFailed = !ConnectedSlots(pool, "CreateTrayIcon", &seqs);
    for (int seq : seqs) in.boardTypes.append(pool.ConInfo[seq].boardType);
    return in;
}

bool ConnectedSlots(const CConnectPool& pool, const char* tag, QList<int>* seqs) {
    const int count = pool.TotalNum();
    for (int k = 0; k < count; ++k) {
        const int seq = pool.GetValidSeq(k);
        if (seq < 0 || seq >= KP_POOL_SLOTS) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "GetValidSeq failed, return -1");
            return false;
        }
        seqs->append(seq);
    }
    return true;
}

const char* TraySlotName(int textId) {
    for (const SlotRow& r : kSlots)
        if (r.id == textId) return r.slot;
    return "";
}

TrayMenuPlace PlaceTrayMenu(int px, int py, int w, int h, int screenW, int screenH) {
    TrayMenuPlace p;
    p.x = px > screenW - w - 20 ? px - w - 10 : px + 20;
    p.y = py > screenH - h - 20 ? py - h - 10 : py + 20;
    return p;
}
