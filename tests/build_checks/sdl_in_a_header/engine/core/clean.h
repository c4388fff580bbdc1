// A core header whose own header brings SDL in, one level down.
#pragma once
#include "engine/core/window_types.h"
