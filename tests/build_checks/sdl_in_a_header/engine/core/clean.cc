// A core source that itself includes nothing of SDL (named .cc so that the
// tree's source-list check, which reads .cpp files, leaves it alone).
#include "engine/core/clean.h"
