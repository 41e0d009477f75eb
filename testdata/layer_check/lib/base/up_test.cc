#include "top.h"
#include "wlp_wire.h"
