#include "i.h"
#include "../h/h.h"
