#include "rtsvc.h"
#include "rest_front.h"
