#include "zns_core.h"
#include "soap_server.h"
#include "../rest/rest_front.h"
