#include "zns_core.h"
