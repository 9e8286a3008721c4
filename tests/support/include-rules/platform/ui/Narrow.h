#pragma once
// The one header of its layer that the game may include.
