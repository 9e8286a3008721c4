/*
 * The build picks the backend: D-Bus when THORNET_DEVICE_HANDSET is defined, otherwise the
 * desktop. The caller owns the new object.
 */
#include "platform/application/QuorDeviceBackend.h"

#if defined(THORNET_DEVICE_HANDSET)
#include "platform/application/device/QuorDbusDeviceBackend.h"
IQuorDeviceBackend* QuorMakeDeviceBackend() { return new CQuorDbusDeviceBackend; }
#else
#include "platform/application/device/QuorDesktopDeviceBackend.h"
IQuorDeviceBackend* QuorMakeDeviceBackend() { return new CQuorDesktopDeviceBackend; }
#endif
