#pragma once
// The handset as the system sees it: a fixed description with the device identifier, and
// the vibration switch with the vibrator.
#include "engine/runtime/TorvelString.h"

class CQuorApplication;

class CQuorDevice {
public:
    struct Info {
        CTorvelString model;
        CTorvelString maker;
        // The device identifier; the application puts its installation identifier here
        // when the device reports none.
        CTorvelString imei;
        CTorvelString os;
        CTorvelString osVersion;
        CTorvelString sixth;
    };

    CQuorDevice() = default;
    virtual ~CQuorDevice() = default;
    CQuorDevice(const CQuorDevice&) = delete;
    CQuorDevice& operator=(const CQuorDevice&) = delete;

    // Stores the application, enables vibration and fills the information; 1.
    virtual int Init(CQuorApplication* application);
    Info& GetInfo() { return m_info; }
    void SetVibration(int enabled) { m_vibration = enabled; }
    int GetVibration() const { return m_vibration; }
    // One short vibration when vibration is enabled; the value is not used.
    virtual void Vibrate(int value = 0);
    // The device identifier the handset reports; empty where there is none.
    virtual CTorvelString QueryImei();
    // Vibrations made so far (observable without a vibrator).
    int GetVibrateCount() const { return m_vibrateCount; }

protected:
    CQuorApplication* m_application = nullptr;
    Info m_info;
    int m_vibration = 0;
    int m_vibrateCount = 0;
};
