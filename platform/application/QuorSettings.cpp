/*
 * Reads the whole settings file into an owned buffer, then opens the base class's memory stream
 * over it.
 */
#include "platform/application/QuorSettings.h"

#include "engine/runtime/TorvelTypes.h"

CQuorSettings::~CQuorSettings() { FreeBuffer(); }

int CQuorSettings::Load(const CTorvelString& path)
{
    FreeBuffer();
    CTorvelFile file;
    const int opened = file.Open(path, TE_FILE_READ);
    if (opened != TE_OK) return opened;
    const int size = file.GetSize();
    if (size <= 0) return TE_ERR_MALFORMED;
    m_text = new uint8_t[size];
    const int read = file.Read(m_text, size);
    file.Close();
    const int result = OpenMemory(m_text, read, TE_FILE_READ);
    if (result != TE_OK) FreeBuffer();
    return result;
}

void CQuorSettings::FreeBuffer()
{
    // The stream is closed before the buffer it was opened on is freed.
    Close();
    delete[] m_text;
    m_text = nullptr;
}
