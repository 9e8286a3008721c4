#pragma once
// The handset as the system sees it: a fixed description with the device identifier, the
// vibration switch, the vibrator and the browser. The services themselves sit behind a
// backend (D-Bus on the handset, the desktop's handlers here, a recorder in tests).
#include <memory>
#include <string>

#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorDeviceBackend.h"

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

    // The backend the project was configured with.
    CQuorDevice();
    // Takes the backend over; null gives a device without services.
    explicit CQuorDevice(IQuorDeviceBackend* backend);
    virtual ~CQuorDevice();
    CQuorDevice(const CQuorDevice&) = delete;
    CQuorDevice& operator=(const CQuorDevice&) = delete;

    // Stores the application, enables vibration and fills the information; 1.
    [[nodiscard]] virtual int Init(CQuorApplication* application);
    Info& GetInfo() { return m_info; }
    void SetVibration(int enabled) { m_vibration = enabled; }
    int GetVibration() const { return m_vibration; }
    // One short vibration when vibration is enabled; the value is not used.
    virtual void Vibrate(int value = 0);
    // Opens a web page in the browser. Only http and https addresses are handed on; spaces
    // become "_" and characters beyond ASCII go as percent-encoded UTF-8.
    virtual void OpenUrl(const CTorvelString& url);
    // The device identifier the handset reports; empty where there is none.
    virtual CTorvelString QueryImei();
    // Percent-encodes the text's UTF-8 bytes in place; letters and digits stay.
    static void UrlEncode(CTorvelString& text);
    // The bytes OpenUrl hands to the browser, or empty when the address is refused.
    static std::string PrepareUrl(const CTorvelString& url);
    // Vibrations made so far (observable without a vibrator).
    int GetVibrateCount() const { return m_vibrateCount; }
    IQuorDeviceBackend* GetBackend() const { return m_backend.get(); }

protected:
    CQuorApplication* m_application = nullptr;
    Info m_info;
    int m_vibration = 0;
    int m_vibrateCount = 0;
    std::unique_ptr<IQuorDeviceBackend> m_backend;
};
