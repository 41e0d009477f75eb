/* A test: passed over. */
#include <unistd.h>
#include <sys/socket.h>
