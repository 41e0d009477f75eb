/* The platform layer: passed over. */
#include <dlfcn.h>
