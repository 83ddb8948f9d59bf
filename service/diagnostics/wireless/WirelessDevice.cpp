#include "service/diagnostics/wireless/WirelessDevice.h"

WirelessDevice RealWirelessDevice() { return WirelessDeviceOf(TevWireless::Instance()); }

WirelessDevice WirelessDeviceOf(TevWireless& receiver) {
    WirelessDevice d;
    TevWireless* w = &receiver;
    d.refreshAllNodes = [w](int which) { w->RefreshAllNodes(which); };
    d.totalAct = [w] { return w->TotalActNodes(); };
    d.totalUnact = [w] { return w->TotalUnactNodes(); };
    d.protocol = [w] { return w->Protocol(); };
    d.getAct = [w](int i, RFNodeInfo* r) { return w->GetActNode(i, r); };
    d.getUnact = [w](int i, RFNodeInfo* r) { return w->GetUnactNode(i, r); };
    d.bindNode = [w](int t, int i, const char* s) { return w->BindNode(t, i, s); };
    d.unbindNode = [w](int i) { return w->UnbindNode(i); };
    d.signalStart = [w] { return w->DongleSignalDetech_Start(); };
    d.signalStop = [w] { return w->DongleSignalDetech_Stop(); };
    d.signalReading = [](uint8_t out[17]) { ReadDongleSignal(out); };
    d.pkgStart = [](int n) { return DongleDataPkgTest_Start(n); };
    d.pkgStatus = [](int* r, int* e) { DongleDataPkgTest_Status(r, e); };
    d.pkgStop = [] { DongleDataPkgTest_Stop(); };
    d.startSet = [w] { w->StartSet(); };
    d.quitSet = [w] { w->QuitSet(); };
    return d;
}
