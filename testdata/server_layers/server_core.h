#include "soap_server.h"
#include "zns_core.h"
