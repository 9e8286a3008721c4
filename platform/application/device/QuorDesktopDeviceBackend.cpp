/*
 * Opens an address through GIO; a failed launch is dropped without a report.
 */
#include "platform/application/device/QuorDesktopDeviceBackend.h"

#include <gio/gio.h>

void CQuorDesktopDeviceBackend::OpenUrl(const std::string& url)
{
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (error) g_error_free(error);
}
