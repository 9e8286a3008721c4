#include "platform/application/QuorApplication.h"

#include "engine/runtime/TorvelTypes.h"

CQuorApplication::CQuorApplication() : CQuorResourceManager(this), m_uiResources(this) {}

CQuorApplication::~CQuorApplication() = default;

CTorvelString CQuorApplication::ExePath(const CTorvelString& name)
{
    if (m_exeFolder.IsEmpty()) return CQuorResourceManager::ExePath(name);
    CTorvelString path = m_exeFolder;
    path.AppendChar(u'/');
    path.Append(name);
    return path;
}
