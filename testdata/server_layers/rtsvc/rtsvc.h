#include "soap_server.h"
