/* Upward, and into a subfolder of the used folder. */
#include "top.h"
#include "wlp_wire.h"
