// The game may include one header of the toolkit: that one passes, another does not.
#include "platform/ui/Narrow.h"
#include "platform/ui/UpperLayer.h"
