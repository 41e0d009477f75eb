#include "zns_core.h"
#include "server_core.h"
