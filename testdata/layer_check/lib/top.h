/* Two layers down, and what the bottom uses. */
#include "b.h"
#include "m.h"
#include "syscore.h"
