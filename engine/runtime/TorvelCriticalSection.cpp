#include "engine/runtime/TorvelCriticalSection.h"

#include <pthread.h>

namespace {
// Statically initialised and never destroyed, so it works before and after any object.
pthread_mutex_t g_processMutex = PTHREAD_MUTEX_INITIALIZER;
} // namespace

void CTorvelCriticalSection::Enter() { pthread_mutex_lock(&g_processMutex); }

void CTorvelCriticalSection::Leave() { pthread_mutex_unlock(&g_processMutex); }
