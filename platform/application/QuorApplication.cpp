/*
 * Redirects the application's resource pointer and the toolkit's together, so both load through
 * one manager.
 */
#include "platform/application/QuorApplication.h"

CQuorApplication::CQuorApplication() = default;

CQuorApplication::~CQuorApplication() = default;

void CQuorApplication::UseResourceManager(CQuorResourceManager& manager)
{
    m_resourceManager = &manager;
    m_uiResources.SetManager(&manager);
}
