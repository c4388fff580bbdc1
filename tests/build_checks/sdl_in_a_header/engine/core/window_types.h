// Brings SDL into the core: the check must find it.
#pragma once
#include <SDL.h>
