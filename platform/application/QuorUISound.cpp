/*
 * Passes a restart on to the wrapped sound source.
 */
#include "platform/application/QuorUISound.h"

#include "TorvelSound/TorvelSoundSource.h"

int CQuorUISound::Restart(int loop, int voice, int flags)
{
    return m_sound->Restart(loop, voice, flags);
}
