#include "soap_server.h"
#include "rtsvc.h"
