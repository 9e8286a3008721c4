#pragma once
// Reads what clients send: where a message ends in a stream, its tag and its elements.
// Survives any bytes; a length it cannot believe marks the stream as broken.
#include <cstddef>
#include <map>
#include <string>

class CLobbyMessageReader {
public:
    struct Element {
        bool constructed = false;
        std::string content;
    };
    using Elements = std::map<int, Element>;

    // The size of the whole message at the front of the stream, 0 while it is incomplete,
    // -1 when it can never be one (a length form the protocol has not, or above max).
    static long long TotalLength(const std::string& stream, size_t max);
    // The tag of a whole message (one identifier octet, or 0xBF and the tag); -1 for none.
    static int Tag(const std::string& message);
    // The elements of a whole message by number (the last of a number wins); reading
    // stops at the first element that does not fit.
    static Elements ElementsOf(const std::string& message);
};
