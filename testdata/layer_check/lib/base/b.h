/* A base header, including the one platform header its layer uses. */
#include "syscore.h"
