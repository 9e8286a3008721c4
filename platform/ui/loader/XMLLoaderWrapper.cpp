/*
 * Loads one XML file into a node tree and offers the look-ups that layout readers use on it.
 * LoadFile fetches the bytes through the application's services and hands them to Parse, which
 * drops the previous document before building the next, so node pointers should not be kept across
 * a load. The free functions walk a node's child list and accept a null node, which lets callers
 * chain them without checks.
 */
#include "platform/ui/loader/XMLLoaderWrapper.h"

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/UILoaderServices.h"

#include <cstdlib>
#include <cstring>
#include <new>

CTorvelXMLDataNode* XMLFindAttribute(const CTorvelXMLDataNode* element, const char* name)
{
    if (!element || !name) return nullptr;
    // Attributes and child elements share this list, so the '$' test passes over elements before
    // the full comparison. The name must carry its '$' too, or nothing matches. With duplicates
    // the first one wins.
    for (CTorvelXMLDataNode* c = element->GetFirstChild(); c; c = c->GetNext()) {
        const char* n = c->GetName();
        if (n && n[0] == '$' && std::strcmp(n, name) == 0) return c;
    }
    return nullptr;
}

float XMLGetFloatAttribute(const CTorvelXMLDataNode* element, const char* name, float defaultValue)
{
    CTorvelXMLDataNode* a = XMLFindAttribute(element, name);
    const char* v = a ? a->GetValue() : nullptr;
    if (!v) return defaultValue;
    // The default covers only a missing attribute or value. Text that is no number gives 0, and
    // trailing text is ignored: "12px" reads as 12.
    return std::strtof(v, nullptr);
}

int XMLGetIntAttribute(const CTorvelXMLDataNode* element, const char* name, int defaultValue)
{
    CTorvelXMLDataNode* a = XMLFindAttribute(element, name);
    const char* v = a ? a->GetValue() : nullptr;
    if (!v) return defaultValue;
    const long n = std::strtol(v, nullptr, 10);
    // Where long is wider than int, this clamps instead of truncating: "3000000000" gives
    // 2147483647. A 32-bit long is already limited by strtol.
    if (n > 2147483647L) return 2147483647;
    if (n < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(n);
}

CTorvelXMLDataNode* XMLFindChild(const CTorvelXMLDataNode* element, const char* name)
{
    if (!element || !name) return nullptr;
    for (CTorvelXMLDataNode* c = element->GetFirstChild(); c; c = c->GetNext())
        if (c->GetName() && std::strcmp(c->GetName(), name) == 0) return c;
    return nullptr;
}

CTorvelXMLDataNode* XMLFirstChild(const CTorvelXMLDataNode* node)
{
    return node ? node->GetFirstChild() : nullptr;
}
CTorvelXMLDataNode* XMLNextSibling(const CTorvelXMLDataNode* node)
{
    return node ? node->GetNext() : nullptr;
}
const char* XMLNodeName(const CTorvelXMLDataNode* node)
{
    return node && node->GetName() ? node->GetName() : "";
}

CTorvelString XMLGetStringAttribute(const CTorvelXMLDataNode* element, const char* name)
{
    CTorvelXMLDataNode* a = XMLFindAttribute(element, name);
    const char* v = a ? a->GetValue() : nullptr;
    return v ? CTorvelString(v) : CTorvelString();
}

bool XMLNameIs(const CTorvelXMLDataNode* node, const char* name)
{
    return node && node->GetName() && std::strcmp(node->GetName(), name) == 0;
}

CXMLLoaderWrapper::~CXMLLoaderWrapper() { Release(); }

int CXMLLoaderWrapper::LoadFile(const CTorvelString& path)
{
    IUILoaderServices* services = UILoaderServicesOf(m_application);
    int length = 0;
    uint8_t* bytes = services ? services->ReadFile(path, &length) : nullptr;
    // An empty file counts as not found. The buffer is owned here, so each path out deletes it.
    if (!bytes || length <= 0) {
        delete[] bytes;
        return TE_ERR_NOT_FOUND;
    }
    const int result = Parse(bytes, length);
    delete[] bytes;
    return result;
}

int CXMLLoaderWrapper::Parse(const uint8_t* bytes, int length)
{
    Release();
    if (!bytes || length <= 0) return TE_ERR_NOTHING;
    // The parser gets a writable copy that is freed straight after, so the nodes must not point
    // into it. The copy has no terminating zero; the length marks its end.
    char* text = new (std::nothrow) char[static_cast<size_t>(length)];
    if (!text) return TE_ERR_MEMORY;
    std::memcpy(text, bytes, static_cast<size_t>(length));
    m_document = new CTorvelXMLDataNode("document");
    const int result = m_document->ParseBuffer(text, static_cast<unsigned>(length));
    delete[] text;
    // A failed parse leaves no partial tree behind, so GetFirstElement then returns null.
    if (result != TE_OK) Release();
    return result;
}

CTorvelXMLDataNode* CXMLLoaderWrapper::GetFirstElement() const
{
    return m_document ? m_document->GetFirstChild() : nullptr;
}

void CXMLLoaderWrapper::Release()
{
    delete m_document;
    m_document = nullptr;
}
