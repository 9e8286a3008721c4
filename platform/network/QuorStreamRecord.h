#pragma once
// Cuts one connection's byte stream into whole messages by their BER total length. A
// message that lies whole inside a chunk is handed over in place; one split across chunks
// is gathered in the record's buffer first. A chunk fed while a message is being handled
// (a handler that closes its connection makes the engine deliver what it still holds) is
// queued and cut after the handler returns, so the message in hand stays intact and every
// message is handled once, in stream order.
#include <deque>
#include <string>

class CQuorStreamRecord {
public:
    static constexpr int kInitialCapacity = 65536;
    // The largest message accepted (packs are at most 1 MiB); a longer one, or a length
    // that cannot be, can never be handled, so the stream is given up.
    static constexpr int kMaxMessageSize = 2 * 1024 * 1024;

    using Handler = void (*)(void* context, const char* message, int size);

    CQuorStreamRecord() = default;
    CQuorStreamRecord(const CQuorStreamRecord&) = delete;
    CQuorStreamRecord& operator=(const CQuorStreamRecord&) = delete;
    ~CQuorStreamRecord();

    // Allocates the buffer: TE_OK, or TE_ERR_MEMORY when it cannot be allocated.
    [[nodiscard]] int Init();
    void Free();

    // 1 when the chunk was taken; 0 when the stream can never form a valid message
    // (the record is emptied and the rest dropped; the caller closes the connection).
    [[nodiscard]] int Feed(const char* data, int size, Handler handler, void* context);
    // Forgets a partial message; while a message is being handled, once the chunks queued
    // before it are cut.
    void Reset();
    // Stops the cutting in progress: nothing more is handed to the handler from this feed.
    void Abandon();

    bool IsPartial() const { return m_partial; }
    int Filled() const { return m_filled; }
    int Capacity() const { return m_capacity; }
    bool IsBusy() const { return m_busy; }
    bool HasQueued() const { return !m_queued.empty(); }

private:
    [[nodiscard]] int Cut(const char* data, int size, Handler handler, void* context);
    bool Resize(int capacity);
    void Clear();

    char* m_buffer = nullptr;
    int m_capacity = 0;
    int m_filled = 0;
    bool m_partial = false;
    bool m_busy = false;
    bool m_abandoned = false;
    // Chunks fed during a handler; an entry with the reset flag empties the record there.
    struct Queued {
        bool reset;
        std::string bytes;
    };
    std::deque<Queued> m_queued;
};
