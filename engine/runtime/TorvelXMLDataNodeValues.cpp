// A node's values by path: finding and making paths, typed values and lists of items, and
// the writing of a tree as text.
#include "engine/runtime/TorvelXMLDataNode.h"

#include <cstring>
#include <string>

namespace {
bool IsItemSeparator(char c) { return c == ',' || c == ' '; }

// The value passed in comes back unchanged when the scan stores nothing, so callers hand in the
// result they want for text without a number.
int ScanInt(const char* text, int value)
{
    CTorvelString(text).Scan(L"%d", &value);
    return value;
}

float ScanFloat(const char* text, float value)
{
    CTorvelString(text).Scan(L"%f", &value);
    return value;
}

bool WriteText(CTorvelFile* stream, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    return stream->Write(text, length) == length;
}

void WriteTabs(CTorvelFile* stream, int depth)
{
    for (int i = 0; i < depth; ++i) stream->Write("\t", 1);
}

} // namespace

// With deep set, the search goes depth first: a child's whole subtree is tried before its next
// sibling, so a match deep under the first child wins over a direct child further along. Value
// nodes can be found too, by their name with the "$".
CTorvelXMLDataNode* CTorvelXMLDataNode::FindChild(const char* name, int deep) const
{
    if (!name || !*name || IsValueNode()) return nullptr;
    for (CTorvelXMLDataNode* c = m_firstChild; c; c = c->m_next) {
        if (c->m_name && std::strcmp(c->m_name, name) == 0) return c;
        if (deep) {
            if (CTorvelXMLDataNode* found = c->FindChild(name, deep)) return found;
        }
    }
    return nullptr;
}

// Walks down one segment at a time and takes the first matching child without ever going back. For
// "ab/c", a first child "abc" is entered even if a later sibling is named "ab", and "c" is then
// looked for, or made, only under "abc". A null path means this node itself.
CTorvelXMLDataNode* CTorvelXMLDataNode::FindPath(const char* path, int create)
{
    if (!path) return this;
    CTorvelXMLDataNode* node = this;
    const char* segment = path;
    for (;;) {
        // A value node has no children, so a path that leads on through one fails even when create
        // is set.
        if (node->IsValueNode()) return nullptr;
        const char* slash = std::strchr(segment, '/');
        const size_t length = slash ? static_cast<size_t>(slash - segment) : std::strlen(segment);
        CTorvelXMLDataNode* match = nullptr;
        for (CTorvelXMLDataNode* c = node->m_firstChild; c && !match; c = c->m_next) {
            // The strncmp below is equal only for a name of at least length characters, which
            // keeps the read of m_name[length] within the name.
            if (!c->m_name) continue;
            // Inner segments match the beginning of a name; the last one the whole name.
            if (std::strncmp(c->m_name, segment, length) == 0 &&
                (slash || c->m_name[length] == '\0'))
                match = c;
        }
        if (!match) {
            if (!create) return nullptr;
            // The segment runs on into the rest of the path, so it is copied to get a terminated
            // name.
            std::string name(segment, length);
            match = node->AddChild(name.c_str(), nullptr);
            if (!match) return nullptr;
        }
        if (!slash) return match;
        node = match;
        segment = slash + 1;
    }
}

// The default covers a path that does not resolve and text without a number; a node found without
// a value gives 0.
int CTorvelXMLDataNode::GetIntValue(const char* path, int defaultValue)
{
    CTorvelXMLDataNode* node = FindPath(path, 0);
    if (!node) return defaultValue;
    const char* value = node->GetValue();
    return value ? ScanInt(value, defaultValue) : 0;
}

// Here the scan starts from 0, so the default is used only when the path does not resolve.
float CTorvelXMLDataNode::GetFloatValue(const char* path, float defaultValue)
{
    CTorvelXMLDataNode* node = FindPath(path, 0);
    if (!node) return defaultValue;
    const char* value = node->GetValue();
    return value ? ScanFloat(value, 0.0f) : 0.0f;
}

// The pointer is to the node's own text, not a copy. A node found without a value gives null, not
// the default.
const char* CTorvelXMLDataNode::GetStringValue(const char* path, const char* defaultValue)
{
    CTorvelXMLDataNode* node = FindPath(path, 0);
    return node ? node->GetValue() : defaultValue;
}

void CTorvelXMLDataNode::SetIntValue(const char* path, int value)
{
    CTorvelString text;
    text.SetInt(value);
    std::string narrow(static_cast<size_t>(text.Length()) + 1, '\0');
    text.ToNarrow(narrow.data(), static_cast<int>(narrow.size()));
    SetStringValue(path, narrow.c_str());
}

void CTorvelXMLDataNode::SetStringValue(const char* path, const char* text)
{
    CTorvelXMLDataNode* node = FindPath(path, 1);
    if (node) node->SetValue(text);
}

// Returns 1 only if the text had something left for each of the n items. With n 3, defaults 1, 2,
// 3 and the text "5,8", values become 5, 8, 3 and the result is 0. Only commas separate here,
// while ItemAt also stops at spaces.
int CTorvelXMLDataNode::GetIntList(const char* path, int* values, int n, const int* defaults)
{
    if (!values || n <= 0) return 0;
    for (int i = 0; i < n; ++i) values[i] = defaults ? defaults[i] : 0;
    CTorvelXMLDataNode* node = FindPath(path, 0);
    const char* text = node ? node->GetValue() : nullptr;
    if (!text) return 0;
    for (int i = 0; i < n; ++i) {
        if (!*text) return 0;
        const char* comma = std::strchr(text, ',');
        std::string item(text, comma ? static_cast<size_t>(comma - text) : std::strlen(text));
        values[i] = ScanInt(item.c_str(), values[i]);
        text = comma ? comma + 1 : text + item.size();
    }
    return 1;
}

// Every separator ends an item, so two in a row enclose an empty one: in "1, 2" index 1 is empty
// and index 2 is the "2".
const char* CTorvelXMLDataNode::ItemAt(const char* path, int index)
{
    CTorvelXMLDataNode* node = FindPath(path, 0);
    const char* text = node ? node->GetValue() : nullptr;
    if (!text) return nullptr;
    for (int skipped = 0; skipped < index; ++skipped) {
        while (*text && !IsItemSeparator(*text)) ++text;
        if (!*text) return nullptr;
        ++text;
    }
    return *text ? text : nullptr;
}

// An empty item and a missing one both return an empty string; found tells them apart.
std::string CTorvelXMLDataNode::ItemTextAt(const char* path, int index, bool* found)
{
    const char* item = ItemAt(path, index);
    *found = item != nullptr;
    if (!item) return std::string();
    const char* end = item;
    while (*end && !IsItemSeparator(*end)) ++end;
    return std::string(item, static_cast<size_t>(end - item));
}

int CTorvelXMLDataNode::GetIntAt(const char* path, int index, int defaultValue)
{
    bool found = false;
    const std::string item = ItemTextAt(path, index, &found);
    return found ? ScanInt(item.c_str(), defaultValue) : defaultValue;
}

float CTorvelXMLDataNode::GetFloatAt(const char* path, int index, float defaultValue)
{
    bool found = false;
    const std::string item = ItemTextAt(path, index, &found);
    return found ? ScanFloat(item.c_str(), defaultValue) : defaultValue;
}

// Children are written with header 0, so the declaration appears once, ahead of the root.
int CTorvelXMLDataNode::Write(CTorvelFile* stream, int header, int depth)
{
    if (!stream) return TE_ERR_ARGUMENT;
    if (header == 1) WriteText(stream, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n");
    if (!m_name) return TE_ERR_NOTHING;
    WriteTabs(stream, depth);
    if (IsValueNode()) {
        // The "$" is dropped and the value becomes an element: "$id" holding "7" is written as
        // <id>7</id>.
        const char* bare = m_name + 1;
        WriteText(stream, "<");
        WriteText(stream, bare);
        WriteText(stream, ">");
        if (m_value) WriteText(stream, m_value);
        WriteText(stream, "</");
        WriteText(stream, bare);
        WriteText(stream, ">\r\n");
        return TE_OK;
    }
    WriteText(stream, "<");
    WriteText(stream, m_name);
    WriteText(stream, ">\r\n");
    // A child without a name is skipped; its siblings are still written.
    for (CTorvelXMLDataNode* c = m_firstChild; c; c = c->m_next)
        (void)c->Write(stream, 0, depth + 1);
    WriteTabs(stream, depth);
    WriteText(stream, "</");
    WriteText(stream, m_name);
    WriteText(stream, ">\r\n");
    return TE_OK;
}

// The stream is left just past the '{' after a plain name, or past the opening quote after a "$"
// name.
int CTorvelXMLDataNode::ReadBraceToken(CTorvelFile* stream, char* buffer, int length)
{
    if (!stream || !buffer || length <= 0) return 0;
    auto isSeparator = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '=' || c == '{';
    };
    char c = 0;
    for (;;) {
        if (stream->Read(&c, 1) != 1) return 0;
        if (c == ';') {
            while (stream->Read(&c, 1) == 1 && c != '\n') {}
            continue;
        }
        // The brace has been consumed, so the next call goes on behind the closed block.
        if (c == '}') return 0;
        if (!isSeparator(c)) break;
    }
    int n = 0;
    bool more = true;
    while (more) {
        // Characters that do not fit are still read, so a short buffer cuts the token but not the
        // stream position.
        if (n < length - 1) buffer[n++] = c;
        more = stream->Read(&c, 1) == 1 && !isSeparator(c) && c != ';' && c != '}';
    }
    buffer[n] = '\0';
    // Step over what introduces the token's value or block.
    if (buffer[0] == '$') {
        // c still holds the character that ended the token; if that was the '=', nothing more is
        // read here.
        while (c != '=' && stream->Read(&c, 1) == 1) {}
        while (c != '"' && stream->Read(&c, 1) == 1) {}
    } else {
        while (c != '{' && stream->Read(&c, 1) == 1) {}
    }
    return n;
}
