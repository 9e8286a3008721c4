#include "engine/runtime/TorvelTypes.h"
