#include "engine/runtime/TorvelXMLDataNode.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A deleted node's place in its pool is poisoned, so that the address checker still sees a
// node used after its delete.
#define TORVEL_XML_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TORVEL_XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TORVEL_XML_POISON(p, n) ((void)(p), (void)(n))
#define TORVEL_XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Blocks of storage for the nodes and texts of one parse. Each node counts as one user;
// the parse itself holds one more while it runs, so that nodes deleted during the parse
// cannot free the blocks under it. A tree is used by one thread at a time, like the rest of
// the engine's objects: the count is plain.
struct TorvelXMLPool {
    // Aligned so that the bytes after it are as aligned as malloc's block.
    struct alignas(16) Chunk {
        Chunk* previous;
        size_t size;
        size_t used;
    };
    static constexpr size_t kFirstChunk = 16 * 1024;
    // Below the size from which malloc maps pages of their own, which would be faulted in
    // afresh by every parse.
    static constexpr size_t kLargestChunk = 64 * 1024;

    Chunk* current = nullptr;
    size_t nextSize = kFirstChunk;
    size_t users = 1;

    ~TorvelXMLPool()
    {
        while (current) {
            Chunk* previous = current->previous;
            TORVEL_XML_UNPOISON(current, sizeof(Chunk) + current->size);
            std::free(current);
            current = previous;
        }
    }

    static unsigned char* Bytes(Chunk* c) { return reinterpret_cast<unsigned char*>(c + 1); }

    // Null when memory runs out. align is a power of two no larger than a Chunk's.
    void* Take(size_t bytes, size_t align)
    {
        if (current) {
            const size_t at = (current->used + align - 1) & ~(align - 1);
            if (at + bytes <= current->size) {
                current->used = at + bytes;
                return Bytes(current) + at;
            }
        }
        size_t size = nextSize;
        while (size < bytes) size *= 2;
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + size));
        if (!chunk) return nullptr;
        chunk->previous = current;
        chunk->size = size;
        chunk->used = bytes;
        current = chunk;
        if (nextSize < kLargestChunk) nextSize *= 2;
        return Bytes(chunk);
    }

    void Release()
    {
        if (--users == 0) delete this;
    }
};

namespace {

// Every node is preceded by the pool it lives in, or null for a node of its own.
struct NodeHeader {
    TorvelXMLPool* pool;
};
static_assert(alignof(CTorvelXMLDataNode) <= alignof(NodeHeader));

NodeHeader* HeaderOf(void* node) { return static_cast<NodeHeader*>(node) - 1; }

constexpr uint8_t kPooledName = 1;
constexpr uint8_t kPooledValue = 2;

char* CopyText(const char* text, size_t length)
{
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool IsTagBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

} // namespace

void* CTorvelXMLDataNode::operator new(std::size_t size)
{
    void* node = operator new(size, std::nothrow);
    if (!node) throw std::bad_alloc();
    return node;
}

void* CTorvelXMLDataNode::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    auto* header = static_cast<NodeHeader*>(std::malloc(sizeof(NodeHeader) + size));
    if (!header) return nullptr;
    header->pool = nullptr;
    return header + 1;
}

void CTorvelXMLDataNode::operator delete(void* node) noexcept
{
    if (!node) return;
    NodeHeader* header = HeaderOf(node);
    if (header->pool) {
        TorvelXMLPool* pool = header->pool;
        TORVEL_XML_POISON(header, sizeof(NodeHeader) + sizeof(CTorvelXMLDataNode));
        pool->Release();
    } else
        std::free(header);
}

void CTorvelXMLDataNode::operator delete(void* node, const std::nothrow_t&) noexcept
{
    operator delete(node);
}

// The names a parse has stored lately: a document repeats a handful of element and attribute
// names, and nodes of one pool can share one copy (a pooled name is never freed alone).
struct TorvelXMLNameCache {
    static constexpr size_t kSlots = 32;
    struct Slot {
        const char* text = nullptr; // prefix included
        size_t length = 0;          // without the prefix
        char prefix = 0;
    };
    Slot slots[kSlots];

    static size_t SlotOf(char prefix, const char* name, size_t length)
    {
        const size_t last = length ? static_cast<unsigned char>(name[length - 1]) : 0;
        const size_t first = length ? static_cast<unsigned char>(name[0]) : 0;
        return (length * 7 + first * 3 + last + static_cast<unsigned char>(prefix)) % kSlots;
    }
};

struct ParseState {
    const char* text;
    size_t size;
    size_t pos;
    int depth;
    bool stop;
    TorvelXMLPool* pool;
    TorvelXMLNameCache names;
};

// The parser builds nodes directly in the parse's pool: names and values are cut from the
// text straight into their place, and children are linked at the parent's end as they are
// read, so nothing is copied twice and long child lists cost no walk per child.
struct TorvelXMLParser {
    static const char* FindByte(const ParseState& s, size_t from, size_t to, char c)
    {
        if (from >= to) return nullptr;
        return static_cast<const char*>(std::memchr(s.text + from, c, to - from));
    }

    static void Link(CTorvelXMLDataNode* parent, CTorvelXMLDataNode* child)
    {
        if (parent->IsValueNode()) {
            delete child;
            return;
        }
        parent->LinkLast(child);
    }

    // A node named prefix (0 for none) followed by length bytes of name.
    static CTorvelXMLDataNode* NewNode(ParseState& s, char prefix, const char* name, size_t length)
    {
        void* memory =
            s.pool->Take(sizeof(NodeHeader) + sizeof(CTorvelXMLDataNode), alignof(NodeHeader));
        if (!memory) return nullptr;
        const size_t prefixLength = prefix ? 1 : 0;
        TorvelXMLNameCache::Slot& slot =
            s.names.slots[TorvelXMLNameCache::SlotOf(prefix, name, length)];
        const char* text = nullptr;
        if (slot.text && slot.length == length && slot.prefix == prefix &&
            std::memcmp(slot.text + prefixLength, name, length) == 0) {
            text = slot.text;
        } else {
            char* copy = static_cast<char*>(s.pool->Take(prefixLength + length + 1, 1));
            if (!copy) return nullptr;
            if (prefix) copy[0] = prefix;
            std::memcpy(copy + prefixLength, name, length);
            copy[prefixLength + length] = '\0';
            slot = {copy, length, prefix};
            text = copy;
        }
        auto* header = static_cast<NodeHeader*>(memory);
        header->pool = s.pool;
        ++s.pool->users;
        auto* node = new (header + 1) CTorvelXMLDataNode;
        // Shared with other nodes of the pool; the node never writes through it.
        node->m_name = const_cast<char*>(text);
        node->m_pooledText = kPooledName;
        return node;
    }

    // Room for length bytes and a terminator in the pool; null when memory runs out.
    static char* NewText(ParseState& s, size_t length)
    {
        return static_cast<char*>(s.pool->Take(length + 1, 1));
    }

    // One attribute in [at, end) of the start tag; advances at past it.
    static bool ParseAttribute(ParseState& s, size_t& at, size_t end, CTorvelXMLDataNode* element)
    {
        const char* t = s.text;
        const size_t nameStart = at;
        while (at < end && !IsTagBlank(t[at]) && t[at] != '=') ++at;
        const size_t nameEnd = at;
        while (at < end && (IsTagBlank(t[at]) || t[at] == '=')) ++at;

        // One pass over the value finds its end and whether it holds an entity at all.
        size_t valueStart = at, valueEnd = at;
        bool entity = false;
        if (at < end && t[at] == '"') {
            valueStart = at + 1;
            size_t i = valueStart;
            for (; i < end && t[i] != '"'; ++i) entity |= t[i] == '&';
            valueEnd = i;
            at = i < end ? i + 1 : end;
        } else {
            // An unquoted value ends with its word, never past its own tag.
            for (; at < end && !IsTagBlank(t[at]); ++at) entity |= t[at] == '&';
            valueEnd = at;
        }
        CTorvelXMLDataNode* child = NewNode(s, '$', t + nameStart, nameEnd - nameStart);
        if (!child) return false;
        if (valueEnd > valueStart) {
            const size_t length = valueEnd - valueStart;
            if (char* value = NewText(s, length)) {
                size_t decoded = length;
                if (entity)
                    decoded = static_cast<size_t>(
                        TorvelXMLDecodeEntities(t + valueStart, static_cast<int>(length), value));
                else
                    std::memcpy(value, t + valueStart, length);
                value[decoded] = '\0';
                if (decoded > 0) {
                    child->m_value = value;
                    child->m_pooledText |= kPooledValue;
                }
            }
        }
        Link(element, child);
        return true;
    }

    // One element and its subtree from s.pos; null at a closing tag, at the end of the
    // text or when the parse must stop.
    static CTorvelXMLDataNode* ParseElement(ParseState& s)
    {
        const char* t = s.text;
        for (;;) {
            if (s.stop) return nullptr;
            const char* open = FindByte(s, s.pos, s.size, '<');
            if (!open) {
                s.pos = s.size;
                return nullptr;
            }
            const size_t lt = static_cast<size_t>(open - t);
            const char* close = FindByte(s, lt + 1, s.size, '>');
            if (!close) {
                s.pos = s.size;
                return nullptr;
            }
            const size_t gt = static_cast<size_t>(close - t);
            size_t at = lt + 1;
            while (at < gt && IsTagBlank(t[at])) ++at;
            if (at < gt && (t[at] == '!' || t[at] == '?')) {
                s.pos = gt + 1;
                continue;
            }
            if (at < gt && t[at] == '/') {
                s.pos = gt + 1;
                return nullptr;
            }
            if (s.depth >= TE_XML_MAX_DEPTH) {
                s.stop = true;
                return nullptr;
            }

            const size_t nameStart = at;
            while (at < gt && !IsTagBlank(t[at]) && t[at] != '/') ++at;
            CTorvelXMLDataNode* node = NewNode(s, 0, t + nameStart, at - nameStart);
            if (!node) {
                s.stop = true;
                return nullptr;
            }
            const bool selfClosing = gt > lt + 1 && t[gt - 1] == '/';
            const size_t attributesEnd = selfClosing ? gt - 1 : gt;
            bool hasAttributes = false;
            for (;;) {
                while (at < attributesEnd && IsTagBlank(t[at])) ++at;
                if (at >= attributesEnd || t[at] == '/') break;
                if (!ParseAttribute(s, at, attributesEnd, node)) {
                    s.stop = true;
                    return node;
                }
                hasAttributes = true;
            }
            s.pos = gt + 1;
            if (selfClosing) return node;

            const size_t bodyStart = s.pos;
            bool hadChild = false;
            ++s.depth;
            while (CTorvelXMLDataNode* child = ParseElement(s)) {
                hadChild = true;
                Link(node, child);
            }
            --s.depth;
            if (!hadChild && hasAttributes) {
                const char* next = FindByte(s, bodyStart, s.size, '<');
                const size_t bodyEnd = next ? static_cast<size_t>(next - t) : s.size;
                if (bodyEnd > bodyStart) {
                    static const char kText[] = "ORIG_DATA";
                    CTorvelXMLDataNode* text = NewNode(s, '$', kText, sizeof(kText) - 1);
                    if (text) {
                        const size_t length = bodyEnd - bodyStart;
                        if (char* value = NewText(s, length)) {
                            std::memcpy(value, t + bodyStart, length);
                            value[length] = '\0';
                            text->m_value = value;
                            text->m_pooledText |= kPooledValue;
                        }
                        Link(node, text);
                    }
                }
            }
            return node;
        }
    }
};

void TorvelXMLBlankComments(char* text, unsigned size)
{
    if (!text) return;
    int depth = 0;
    for (unsigned i = 0; i < size;) {
        if (depth == 0) {
            // Outside comments only an opener or a closer matters, and both hold a '-':
            // nothing before two bytes ahead of the next '-' can start one.
            const void* dash = std::memchr(text + i, '-', size - i);
            if (!dash) return;
            const unsigned j = static_cast<unsigned>(static_cast<const char*>(dash) - text);
            if (j >= i + 2) i = j - 2;
        }
        if (i + 4 < size && std::memcmp(text + i, "<!--", 4) == 0) {
            std::memset(text + i, ' ', 4);
            ++depth;
            i += 4;
        } else if (i + 3 < size && std::memcmp(text + i, "-->", 3) == 0) {
            std::memset(text + i, ' ', 3);
            if (depth > 0) --depth;
            i += 3;
        } else {
            if (depth > 0) text[i] = ' ';
            ++i;
        }
    }
}

int TorvelXMLDecodeEntities(const char* in, int length, char* out)
{
    static const struct {
        const char* name;
        int length;
        char value;
    } kEntities[] = {{"&amp;", 5, '&'},
                     {"&apos;", 6, '\''},
                     {"&gt;", 4, '>'},
                     {"&lt;", 4, '<'},
                     {"&quot;", 6, '"'}};
    int n = 0;
    for (int i = 0; i < length;) {
        // The bytes up to the next '&' go over as they are, in one copy.
        const void* amp = std::memchr(in + i, '&', static_cast<size_t>(length - i));
        const int plain =
            amp ? static_cast<int>(static_cast<const char*>(amp) - in) - i : length - i;
        if (plain) {
            std::memmove(out + n, in + i, static_cast<size_t>(plain));
            n += plain;
            i += plain;
        }
        if (i >= length) break;
        bool decoded = false;
        for (const auto& e : kEntities) {
            if (length - i >= e.length &&
                std::memcmp(in + i, e.name, static_cast<size_t>(e.length)) == 0) {
                out[n++] = e.value;
                i += e.length;
                decoded = true;
                break;
            }
        }
        if (!decoded) ++i; // an unknown '&' is dropped, the rest stays
    }
    return n;
}

CTorvelXMLDataNode::CTorvelXMLDataNode(const char* name) { SetName(name); }

CTorvelXMLDataNode::CTorvelXMLDataNode(const char* name, CTorvelFile* stream)
{
    SetName(name);
    // A stream that does not parse leaves the node with its name and no children.
    (void)ParseFile(stream, 0);
}

CTorvelXMLDataNode::~CTorvelXMLDataNode()
{
    DeleteChildren();
    FreeName();
}

void CTorvelXMLDataNode::FreeName()
{
    if (!(m_pooledText & kPooledName)) delete[] m_name;
    m_pooledText &= static_cast<uint8_t>(~kPooledName);
    m_name = nullptr;
}

void CTorvelXMLDataNode::FreeValue()
{
    if (!(m_pooledText & kPooledValue)) delete[] m_value;
    m_pooledText &= static_cast<uint8_t>(~kPooledValue);
    m_value = nullptr;
}

void CTorvelXMLDataNode::SetName(const char* text, int length)
{
    char* name = nullptr;
    if (text) {
        const size_t whole = std::strlen(text);
        name = CopyText(text, length < 1 || size_t(length) > whole ? whole : size_t(length));
    }
    FreeName();
    m_name = name;
}

void CTorvelXMLDataNode::SetValue(const char* text, int length)
{
    if (!IsValueNode()) return;
    // The new text may be the old one: copy before freeing.
    char* value = nullptr;
    if (text) {
        const size_t whole = std::strlen(text);
        value = CopyText(text, length < 1 || size_t(length) > whole ? whole : size_t(length));
    }
    FreeValue();
    m_value = value;
}

CTorvelXMLDataNode* CTorvelXMLDataNode::AddChild(const char* name, const char* value)
{
    if (IsValueNode()) return nullptr;
    auto* child = new (std::nothrow) CTorvelXMLDataNode(name);
    if (!child) return nullptr;
    if (child->IsValueNode()) child->SetValue(value);
    LinkLast(child);
    return child;
}

void CTorvelXMLDataNode::DeleteChain(CTorvelXMLDataNode* node)
{
    while (node) {
        CTorvelXMLDataNode* next = node->m_next;
        TorvelXMLPool* pool = HeaderOf(node)->pool;
        const bool ownsNothing = !node->m_firstChild &&
                                 (!node->m_name || (node->m_pooledText & kPooledName)) &&
                                 (!node->m_value || (node->m_pooledText & kPooledValue));
        if (pool && ownsNothing) {
            // A parsed leaf: made here as exactly this class, and its destructor would free
            // nothing, so only its place in the pool is given back.
            TORVEL_XML_POISON(HeaderOf(node), sizeof(NodeHeader) + sizeof(CTorvelXMLDataNode));
            pool->Release();
        } else {
            delete node;
        }
        node = next;
    }
}

void CTorvelXMLDataNode::DeleteChildren()
{
    FreeValue();
    DeleteChain(m_firstChild);
    m_firstChild = nullptr;
    m_lastChild = nullptr;
}

int CTorvelXMLDataNode::ChildCount() const
{
    int count = 0;
    for (CTorvelXMLDataNode* c = GetFirstChild(); c; c = c->m_next) ++count;
    return count;
}

CTorvelXMLDataNode* CTorvelXMLDataNode::Clone() const
{
    auto* copy = new (std::nothrow) CTorvelXMLDataNode(m_name);
    if (!copy) return nullptr;
    if (IsValueNode()) {
        copy->SetValue(m_value);
        return copy;
    }
    for (CTorvelXMLDataNode* c = m_firstChild; c; c = c->m_next) {
        if (CTorvelXMLDataNode* child = c->Clone()) copy->LinkLast(child);
    }
    return copy;
}

void CTorvelXMLDataNode::LinkChain(CTorvelXMLDataNode* first, CTorvelXMLDataNode* last)
{
    if (!m_firstChild) {
        m_firstChild = first;
    } else {
        // The end is normally the last child itself; a list lengthened behind its back is
        // still followed to its end.
        CTorvelXMLDataNode* end = m_lastChild ? m_lastChild : m_firstChild;
        while (end->m_next) end = end->m_next;
        end->m_next = first;
    }
    m_lastChild = last;
}

void CTorvelXMLDataNode::LinkLast(CTorvelXMLDataNode* node)
{
    node->m_next = nullptr;
    LinkChain(node, node);
}

void CTorvelXMLDataNode::AppendChild(CTorvelXMLDataNode* node)
{
    if (!node || IsValueNode()) return;
    CTorvelXMLDataNode* last = node;
    while (last->m_next) last = last->m_next;
    LinkChain(node, last);
}

void CTorvelXMLDataNode::PushFrontChild(CTorvelXMLDataNode* node)
{
    if (!node || IsValueNode()) return;
    node->m_next = m_firstChild;
    m_firstChild = node;
    if (!m_lastChild) m_lastChild = node;
}

int CTorvelXMLDataNode::RemoveChild(CTorvelXMLDataNode* node)
{
    if (!node || IsValueNode()) return 0;
    CTorvelXMLDataNode* previous = nullptr;
    for (CTorvelXMLDataNode** link = &m_firstChild; *link; link = &(*link)->m_next) {
        if (*link == node) {
            *link = node->m_next;
            if (m_lastChild == node) m_lastChild = previous;
            node->m_next = nullptr;
            return 1;
        }
        previous = *link;
    }
    return 0;
}

CTorvelXMLDataNode* CTorvelXMLDataNode::PopFirstChild()
{
    if (IsValueNode() || !m_firstChild) return nullptr;
    CTorvelXMLDataNode* first = m_firstChild;
    m_firstChild = first->m_next;
    if (m_lastChild == first || !m_firstChild) m_lastChild = nullptr;
    first->m_next = nullptr;
    return first;
}

void CTorvelXMLDataNode::MoveChildrenFrom(CTorvelXMLDataNode* other)
{
    if (!other || other == this || IsValueNode() || other->IsValueNode()) return;
    CTorvelXMLDataNode* chain = other->m_firstChild;
    other->m_firstChild = nullptr;
    other->m_lastChild = nullptr;
    AppendChild(chain);
}

int CTorvelXMLDataNode::ParseBuffer(char* text, unsigned size)
{
    if (!text || size == 0) return TE_OK;
    TorvelXMLBlankComments(text, size);
    auto* pool = new (std::nothrow) TorvelXMLPool;
    if (!pool) return TE_OK;
    ParseState s{text, size, 0, 0, false, pool, {}};
    while (CTorvelXMLDataNode* element = TorvelXMLParser::ParseElement(s))
        TorvelXMLParser::Link(this, element);
    pool->Release();
    return TE_OK;
}

int CTorvelXMLDataNode::ParseFile(CTorvelFile* stream, unsigned size)
{
    if (!stream) return TE_ERR_NOTHING;
    const unsigned available = stream->GetSize() > 0 ? static_cast<unsigned>(stream->GetSize()) : 0;
    if (size == 0 || size > available) size = available;
    if (size == 0) return TE_ERR_NOTHING;
    char* buffer = new (std::nothrow) char[size];
    if (!buffer) return TE_ERR_MEMORY;
    const int got = stream->Read(buffer, static_cast<int>(size));
    int result = got > 0 ? ParseBuffer(buffer, static_cast<unsigned>(got)) : TE_ERR_NOTHING;
    delete[] buffer;
    return result;
}

int CTorvelXMLDataNode::LoadFile(const CTorvelString& path)
{
    CTorvelFile file;
    const int result = file.Open(path, TE_FILE_READ);
    if (result != TE_OK) return result;
    return ParseFile(&file, 0);
}
