#pragma once
// What the server takes as a player's name and as a line of chat, checked here because a
// client other than ours may send anything: names must be readable text that cannot pass
// for another player (no control or direction characters, no guest name) and chat lines
// are capped.
#include <string>

class CLobbyNames {
public:
    // A name's length in characters (the client's own check asks for 4 to 15).
    static constexpr int kMinName = 4, kMaxName = 15;
    // The longest chat line relayed, in bytes of UTF-8.
    static constexpr size_t kMaxChatLine = 512;

    // An empty text when the name may be registered, else why not.
    static std::string Refusal(const std::string& name);
    // Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
    static bool ValidUtf8(const std::string& text);
    // The text made safe to relay: cut to at most kMaxChatLine bytes at a character's
    // start, and every control or direction character dropped. Ill-formed UTF-8 gives "".
    static std::string ChatLine(const std::string& text);
    // A text from a client as a log line may show it: at most 64 bytes, no control
    // characters, so that it cannot break the line or write one of its own.
    static std::string ForLog(const std::string& text);
};
