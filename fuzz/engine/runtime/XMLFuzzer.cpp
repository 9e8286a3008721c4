// Any bytes as an XML document: parse, then walk, search, read values, copy and write; and
// the same bytes as a stream for the file parser and the brace token reader.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/runtime/TorvelXMLDataNode.h"

namespace {

void Walk(CTorvelXMLDataNode* node, int depth)
{
    for (CTorvelXMLDataNode* c = node->GetFirstChild(); c; c = c->GetNext()) {
        if (!c->GetName()) continue;
        node->FindPath(c->GetName(), 0);
        node->GetIntValue(c->GetName(), 1);
        node->GetFloatValue(c->GetName(), 1.0f);
        node->GetIntAt(c->GetName(), 2, 0);
        int values[3];
        node->GetIntList(c->GetName(), values, 3, nullptr);
        if (c->GetValue()) (void)std::strlen(c->GetValue());
        if (depth < 4) Walk(c, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    CTorvelXMLDataNode root("root");
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)root.ParseBuffer(text.data(), static_cast<unsigned>(text.size()));
    Walk(&root, 0);
    root.FindChild("page", 1);
    root.FindPath("font/pages/page/$file", 0);
    root.FindPath("/$id", 0);
    CTorvelXMLDataNode* copy = root.Clone();
    std::vector<char> out(4096);
    CTorvelFile stream;
    if (stream.OpenMemory(out.data(), static_cast<int>(out.size()), TE_FILE_WRITE) == TE_OK)
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)copy->Write(&stream, 1, 0);
    delete copy;

    // The same bytes through a stream: parsed from the middle on, as a reader handed a
    // stream that stands inside a pack, and read as brace tokens.
    std::vector<char> raw(data, data + size);
    CTorvelFile input;
    if (input.OpenMemory(raw.data(), static_cast<int>(raw.size()), TE_FILE_COPY) != TE_OK) return 0;
    input.Seek(static_cast<int>(size / 2), 0);
    CTorvelXMLDataNode tail("tail", &input);
    tail.FindChild("page", 1);
    input.Seek(0, 0);
    char token[16];
    for (int n = 0; n < 1000 && input.Tell() < input.GetSize(); ++n) {
        const int length = tail.ReadBraceToken(&input, token, static_cast<int>(sizeof token));
        if (length < 0 || length >= static_cast<int>(sizeof token)) __builtin_trap();
        if (length > 0 && token[length] != '\0') __builtin_trap();
    }
    return 0;
}
