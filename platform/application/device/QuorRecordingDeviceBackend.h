/*
 * Writes each call as one line of text into a single list, so a test can compare kinds, order and
 * arguments together.
 */
#pragma once
// For tests: remembers every call in order and answers a scripted identifier.
#include <string>
#include <vector>

#include "platform/application/QuorDeviceBackend.h"

class CQuorRecordingDeviceBackend : public IQuorDeviceBackend {
public:
    explicit CQuorRecordingDeviceBackend(std::string imei = std::string()) : m_imei(std::move(imei))
    {}

    void Vibrate() override { m_calls.push_back("vibrate"); }
    // The address follows the word and a space: "page" is stored as "open page".
    void OpenUrl(const std::string& url) override { m_calls.push_back("open " + url); }
    std::string QueryImei() override
    {
        m_calls.push_back("imei");
        return m_imei;
    }

    const std::vector<std::string>& GetCalls() const { return m_calls; }
    // The scripted identifier stays as it was.
    void ClearCalls() { m_calls.clear(); }

private:
    std::string m_imei;
    std::vector<std::string> m_calls;
};
