#pragma once
// Holds one parsed XML document read through the application's resource manager, and the
// access functions every layout reader uses. Attributes are child nodes named "$" + name.
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

class CTorvelXMLDataNode;
class IUIApplication;

CTorvelXMLDataNode* XMLFindAttribute(const CTorvelXMLDataNode* element, const char* name);
float XMLGetFloatAttribute(const CTorvelXMLDataNode* element, const char* name, float defaultValue);
int XMLGetIntAttribute(const CTorvelXMLDataNode* element, const char* name, int defaultValue);
CTorvelXMLDataNode* XMLFindChild(const CTorvelXMLDataNode* element, const char* name);
CTorvelXMLDataNode* XMLFirstChild(const CTorvelXMLDataNode* node);
CTorvelXMLDataNode* XMLNextSibling(const CTorvelXMLDataNode* node);
const char* XMLNodeName(const CTorvelXMLDataNode* node);
// The attribute's text widened; empty when absent.
CTorvelString XMLGetStringAttribute(const CTorvelXMLDataNode* element, const char* name);
bool XMLNameIs(const CTorvelXMLDataNode* node, const char* name);

class CXMLLoaderWrapper {
public:
    CXMLLoaderWrapper() = default;
    CXMLLoaderWrapper(const CXMLLoaderWrapper&) = delete;
    CXMLLoaderWrapper& operator=(const CXMLLoaderWrapper&) = delete;
    virtual ~CXMLLoaderWrapper();

    int SetApplication(IUIApplication* application)
    {
        m_application = application;
        return TE_OK;
    }
    IUIApplication* GetApplicationBase() const { return m_application; }
    // TE_ERR_NOT_FOUND when the file is missing or empty, else the parser's result.
    [[nodiscard]] int LoadFile(const CTorvelString& path);
    [[nodiscard]] int Parse(const uint8_t* bytes, int length);
    CTorvelXMLDataNode* GetFirstElement() const;
    void Release();

protected:
    IUIApplication* m_application = nullptr;
    CTorvelXMLDataNode* m_document = nullptr;
};
