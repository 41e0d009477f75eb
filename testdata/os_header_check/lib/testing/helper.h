/* A test helper: passed over. */
#include <poll.h>
