#include "../a/a.h"
#include "dup.h"
