#include "zns_core.h"
#include "soap_server.h"
