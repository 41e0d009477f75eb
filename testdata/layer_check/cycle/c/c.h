#include "../a/a.h"
#include "c_helpers.h"
