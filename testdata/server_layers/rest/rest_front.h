#include "zns_core.h"
#include "rtsvc.h"
#include "soap_server.h"
