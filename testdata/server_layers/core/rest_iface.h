/* The REST interface as the port sees it: a core header. */
#include "zns_core.h"
