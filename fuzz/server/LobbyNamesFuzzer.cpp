// Any bytes as a name and as a chat line from a client: judged, made safe and cut without
// reading past them, and what comes out is always well-formed, capped and on one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/LobbyNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLobbyNames::Refusal(text);
    const std::string line = CLobbyNames::ChatLine(text);
    if (line.size() > CLobbyNames::kMaxChatLine || !CLobbyNames::ValidUtf8(line)) std::abort();
    if (CLobbyNames::ForLog(text).find('\n') != std::string::npos) std::abort();
    return 0;
}
