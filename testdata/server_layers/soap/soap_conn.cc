#include "soap_server.h"
#include "rest_iface.h"
#include "rtsvc.h"
#include "rest_front.h"
