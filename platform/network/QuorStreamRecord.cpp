/*
 * Feed is the entry point: it marks the record busy, lets Cut work through the chunk, then drains
 * what handlers queued meanwhile. Cut reads from the chunk itself until a message runs past its
 * end, and from then on gathers in m_buffer until the total length is reached. Reset and Abandon
 * may be called from a handler, so they leave a queue entry or a flag that the running loop acts
 * on. Init must succeed before Feed, since without a buffer Cut drops the bytes and still reports
 * success.
 */
#include "platform/network/QuorStreamRecord.h"

#include <cstring>
#include <new>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/Ber.h"

CQuorStreamRecord::~CQuorStreamRecord() { Free(); }

int CQuorStreamRecord::Init()
{
    Free();
    m_buffer = new (std::nothrow) char[kInitialCapacity];
    if (!m_buffer) return TE_ERR_MEMORY;
    m_capacity = kInitialCapacity;
    return TE_OK;
}

void CQuorStreamRecord::Free()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    Clear();
    m_queued.clear();
}

void CQuorStreamRecord::Clear()
{
    m_filled = 0;
    m_partial = false;
}

void CQuorStreamRecord::Reset()
{
    if (m_busy)
        m_queued.push_back({true, {}});
    else
        Clear();
}

void CQuorStreamRecord::Abandon()
{
    // The flag matters only to a running Feed, which clears it at its start and end; a gathered
    // partial message is kept.
    if (m_busy) m_abandoned = true;
    m_queued.clear();
}

bool CQuorStreamRecord::Resize(int capacity)
{
    // The new buffer is obtained before the old one goes, so a failed allocation leaves the
    // gathered bytes intact.
    char* grown = new (std::nothrow) char[capacity];
    if (!grown) return false;
    if (m_filled > 0) std::memcpy(grown, m_buffer, static_cast<size_t>(m_filled));
    delete[] m_buffer;
    m_buffer = grown;
    m_capacity = capacity;
    return true;
}

int CQuorStreamRecord::Feed(const char* data, int size, Handler handler, void* context)
{
    if (size <= 0 || !data) return TE_OK;
    if (m_busy) {
        // Copied, because the bytes wait here after this call has returned to the caller.
        m_queued.push_back({false, std::string(data, static_cast<size_t>(size))});
        return TE_OK;
    }
    m_busy = true;
    m_abandoned = false;
    int ok = Cut(data, size, handler, context);
    while (ok && !m_abandoned && !m_queued.empty()) {
        // Taken out of the queue before it is cut, since a handler may append to the queue or
        // clear it.
        Queued next = std::move(m_queued.front());
        m_queued.pop_front();
        if (next.reset)
            Clear();
        else
            ok = Cut(next.bytes.data(), static_cast<int>(next.bytes.size()), handler, context);
    }
    if (!ok) {
        Clear();
        m_queued.clear();
    }
    m_busy = false;
    m_abandoned = false;
    return ok;
}

int CQuorStreamRecord::Cut(const char* data, int size, Handler handler, void* context)
{
    while (size > 0 && !m_abandoned) {
        if (!m_buffer) return TE_OK; // freed: nothing is cut any more
        if (!m_partial) {
            int total = BerTotalLength(data, size);
            if (total == BER_INVALID || total > kMaxMessageSize) return 0;
            // A negative total means the length itself is not complete yet; either way the
            // remainder is kept for the next chunk.
            if (total < 0 || total > size) {
                if (size > m_capacity && !Resize(size)) return 0;
                std::memcpy(m_buffer, data, static_cast<size_t>(size));
                m_filled = size;
                m_partial = true;
                return TE_OK;
            }
            handler(context, data, total);
            data += total;
            size -= total;
            continue;
        }
        int before = m_filled;
        if (before + size > m_capacity) {
            if (!Resize(before + size)) return 0;
        } else if (m_capacity > kInitialCapacity) {
            // A buffer grown for a large message shrinks again once a small one is being gathered,
            // but never below what is needed: 60000 bytes held plus 10000 new give 70000, while
            // 1000 plus 500 give 65536.
            int probe = BerTotalLength(m_buffer, m_filled);
            if (probe >= 0 && probe < kInitialCapacity) {
                int capacity = before + size > kInitialCapacity ? before + size : kInitialCapacity;
                if (!Resize(capacity)) return 0;
            }
        }
        std::memcpy(m_buffer + before, data, static_cast<size_t>(size));
        m_filled = before + size;
        int total = BerTotalLength(m_buffer, m_filled);
        if (total == BER_INVALID || total > kMaxMessageSize) return 0;
        if (total < 0 || total > m_filled) return TE_OK;
        // The whole chunk was appended, but only part may belong to this message: with 100 bytes
        // held, a chunk of 300 and a total of 250, 150 are used and the other 150 are cut from
        // data in the next round.
        int used = total - before;
        m_partial = false;
        m_filled = 0;
        // The buffer is not touched while the handler runs: chunks fed meanwhile queue.
        handler(context, m_buffer, total);
        data += used;
        size -= used;
    }
    return TE_OK;
}
