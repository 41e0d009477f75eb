/* A header with an OS header of its own. */
#include <pthread.h>
