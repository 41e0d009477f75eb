#include "zns_core.h"
#include "rest_iface.h"
#include "rtsvc.h"
#include "soap_server.h"
