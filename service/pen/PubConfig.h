// The pen layer's link to the service configuration: its settings taken from
// the values in memory, and its stored calibrations kept in the calibration
// records of serverconfig.dat.
#pragma once

#include "service/pen/Pub.h"

// Copies the configuration values the pen layer reads (COMMON, HOTKEYSET,
// IRPARAM and the composite switch) from the settings in memory into pub.
// Called after the configuration is loaded and after the defaults are reloaded.
void PubLoadSettings(Pub& pub);

// The calibration records in memory (PointInfo, Auto, BoardPosition and
// BoardScreen) as the pen layer uses them; saving writes the Auto records
// into the user's configuration file.
class PubConfigCalibrations final : public IPubCalibrationStore {
public:
    bool familyPoints(int n, POINT* points) override;
    void setFamilyPoints(int n, const POINT* points) override;
    int autoCount() override;
    const char* autoSerial(int i) override;
    int autoHasCal(int i) override;
    int autoSeq(int i) override;
    void setAutoSeq(int i, int seq) override;
    void setAutoHasCal(int i, int hasCal) override;
    void autoPoints(int i, POINT* points) override;
    void setAuto(int i, const char* serial, const POINT* points) override;
    void saveAuto() override;
    int boardPosition(const char* serial) override;
    int boardScreen(const char* serial) override;
};
