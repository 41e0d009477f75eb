/* Listed with sockets only: the poll header is refused. */
#include <sys/socket.h>
#include <poll.h>
