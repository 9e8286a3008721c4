#pragma once
// "settings.txt", the installation's read-only configuration, read once into memory.
#include "engine/runtime/TorvelIniFile.h"

#include <cstdint>

class CQuorSettings : public CTorvelIniFile {
public:
    CQuorSettings() = default;
    ~CQuorSettings() override;
    // 1, the open error (10), or the memory stream's error. A second load replaces the first.
    [[nodiscard]] int Load(const CTorvelString& path);
    void FreeBuffer();
    const uint8_t* GetText() const { return m_text; }

private:
    uint8_t* m_text = nullptr;
};
