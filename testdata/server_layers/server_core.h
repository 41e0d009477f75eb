#include "soap_server.h"
#include "rtsvc.h"
#include "rest_front.h"
#include "zns_core.h"
