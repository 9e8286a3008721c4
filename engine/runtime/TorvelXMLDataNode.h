#pragma once
// The engine's tree of named nodes and its tolerant XML reader and writer. An element is a
// node with a list of children; an attribute is a child named "$" + its name that holds the
// attribute's text as its value; the text of an element with attributes and no child
// elements is the child "$ORIG_DATA". Text is 8-bit throughout and compared byte for byte.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

// Elements nested deeper than this end the parse, like any other malformed text: the tree
// keeps what was read before.
constexpr int TE_XML_MAX_DEPTH = 256;

struct TorvelXMLPool;

class CTorvelXMLDataNode {
public:
    CTorvelXMLDataNode() = default;
    explicit CTorvelXMLDataNode(const char* name);
    // Also parses the rest of the stream into the node's children.
    CTorvelXMLDataNode(const char* name, CTorvelFile* stream);
    virtual ~CTorvelXMLDataNode();
    CTorvelXMLDataNode(const CTorvelXMLDataNode&) = delete;
    CTorvelXMLDataNode& operator=(const CTorvelXMLDataNode&) = delete;

    // The nodes of one parse share blocks of storage that go when the last of them is
    // deleted; every node, pooled or not, is deleted with plain delete.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* node) noexcept;
    static void operator delete(void* node, const std::nothrow_t&) noexcept;
    static void operator delete(void*, void*) noexcept {}

    // A value node ("$" name) has a value and never children.
    bool IsValueNode() const { return m_name && m_name[0] == '$'; }
    const char* GetName() const { return m_name; }
    const char* GetValue() const { return IsValueNode() ? m_value : nullptr; }
    CTorvelXMLDataNode* GetFirstChild() const { return IsValueNode() ? nullptr : m_firstChild; }
    CTorvelXMLDataNode* GetNext() const { return m_next; }

    // Building and editing. Operations on children do nothing on a value node.
    CTorvelXMLDataNode* AddChild(const char* name, const char* value);
    void DeleteChildren();
    int ChildCount() const;
    CTorvelXMLDataNode* Clone() const;
    // length below 1 takes the whole text; null clears.
    void SetName(const char* text, int length = 0);
    void SetValue(const char* text, int length = 0);
    // Links the node and the siblings behind it at the end.
    void AppendChild(CTorvelXMLDataNode* node);
    void PushFrontChild(CTorvelXMLDataNode* node);
    int RemoveChild(CTorvelXMLDataNode* node);
    CTorvelXMLDataNode* PopFirstChild();
    void MoveChildrenFrom(CTorvelXMLDataNode* other);

    // Parsing: the top-level elements become children of this node. Comments in the text
    // are blanked in place first, so ParseBuffer changes the caller's buffer.
    [[nodiscard]] int ParseBuffer(char* text, unsigned size);
    // size 0 reads the stream's whole size; TE_ERR_NOTHING when there is nothing to read.
    [[nodiscard]] int ParseFile(CTorvelFile* stream, unsigned size);
    [[nodiscard]] int LoadFile(const CTorvelString& path);

    // Queries; paths are names separated by '/'.
    CTorvelXMLDataNode* FindChild(const char* name, int deep) const;
    CTorvelXMLDataNode* FindPath(const char* path, int create);
    int GetIntValue(const char* path, int defaultValue);
    float GetFloatValue(const char* path, float defaultValue);
    const char* GetStringValue(const char* path, const char* defaultValue);
    void SetIntValue(const char* path, int value);
    void SetStringValue(const char* path, const char* text);
    int GetIntList(const char* path, int* values, int n, const int* defaults);
    int GetIntAt(const char* path, int index, int defaultValue);
    float GetFloatAt(const char* path, int index, float defaultValue);

    // Writing: TE_OK, or TE_ERR_NOTHING for a node without a name.
    [[nodiscard]] int Write(CTorvelFile* stream, int header, int depth);
    // One token of the brace form; 0 at a '}' or the end of the stream.
    static int ReadBraceToken(CTorvelFile* stream, char* buffer, int length);

private:
    friend struct TorvelXMLParser;

    // Links one node (its own next link is cleared) after the last child.
    void LinkLast(CTorvelXMLDataNode* node);
    // Links the chain first..last after the last child.
    void LinkChain(CTorvelXMLDataNode* first, CTorvelXMLDataNode* last);
    void FreeName();
    void FreeValue();
    // Deletes a sibling chain without recursing along it.
    static void DeleteChain(CTorvelXMLDataNode* node);

    // The value text after skipping index items; null when the path does not resolve or
    // the text ends first.
    const char* ItemAt(const char* path, int index);
    // That item alone, up to its separator; the floats' scanner would read on past a comma.
    std::string ItemTextAt(const char* path, int index, bool* found);

    char* m_name = nullptr;
    CTorvelXMLDataNode* m_firstChild = nullptr; // element nodes
    char* m_value = nullptr;                    // value nodes
    CTorvelXMLDataNode* m_next = nullptr;
    // Appending keeps to the end without walking the list.
    CTorvelXMLDataNode* m_lastChild = nullptr;
    // Which texts lie in the storage of the parse that made the node.
    uint8_t m_pooledText = 0;
};

// Turns every comment of the text into spaces, in place. Comments may nest.
void TorvelXMLBlankComments(char* text, unsigned size);
// Decodes the five entities; any other '&' is dropped. out holds at least length bytes; the
// decoded length is returned and nothing is terminated.
int TorvelXMLDecodeEntities(const char* in, int length, char* out);
