#include "platform/application/QuorDevice.h"

int CQuorDevice::Init(CQuorApplication* application)
{
    m_application = application;
    m_vibration = 1;
    m_info.model = "N900";
    m_info.maker = "Nokia";
    m_info.imei = QueryImei();
    m_info.os = "Linux (Maemo)";
    m_info.osVersion = "4.1";
    m_info.sixth.Clear();
    return 1;
}

void CQuorDevice::Vibrate(int)
{
    if (m_vibration) ++m_vibrateCount;
}

// This machine has no SIM service; the installation identifier stands in.
CTorvelString CQuorDevice::QueryImei() { return CTorvelString(); }
