/* Downward, beside (the other folder of the layer), a header of the used
   folder and one that the layer below uses. */
#include "b.h"
#include "m2.h"
#include "sysfileio.h"
#include "syscore.h"
