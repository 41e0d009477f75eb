/*
** Free loopback ports for the servers of the tests. A port that the kernel
** hands out for a socket bound to port 0 comes from its ephemeral range,
** from which it also takes the ports of other listeners bound to 0 and of
** every outgoing connection: between the choice and the server's own bind
** it may be gone. So the ports come from below that range instead, and
** each is reserved by an exclusive lock on a file of its own in a directory
** that the test programs share (the Python helper vqserver.py takes the
** same locks). The lock is held until the process ends; the kernel lets it
** go then, whatever way the process ends.
*/
#include "free_port.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace vqsrv {

namespace {

constexpr int k_first_port = 10000;
constexpr char k_lock_dir[] = "/tmp/vq-test-ports";

/* The first port of the kernel's ephemeral range, 32768 when unknown. */
int ephemeral_start() {
  int low = 32768, high = 0;
  if (FILE* f = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (fscanf(f, "%d %d", &low, &high) != 2) low = 32768;
    fclose(f);
  }
  return low;
}

/* True when a loopback socket can be bound to the port now. */
bool can_bind(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons((uint16_t)port);
  bool ok = bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

/* Takes the port's lock file: its descriptor, or -1 when another process
** holds the port. */
int reserve(int port) {
  std::string path = std::string(k_lock_dir) + "/" + std::to_string(port) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

int free_loopback_port() {
  static std::mutex m;
  std::lock_guard<std::mutex> hold(m);
  if (mkdir(k_lock_dir, 01777) != 0 && errno != EEXIST) return 0;
  chmod(k_lock_dir, 01777);
  int low = k_first_port, high = ephemeral_start() - 1;
  if (high <= low) return 0;
  int span = high - low + 1;
  /* A start of its own for each process, so that parallel tests rarely
  ** meet on the same lock. */
  static int next = (int)(((unsigned)getpid() * 7919u + (unsigned)time(nullptr)) % (unsigned)span);
  for (int tried = 0; tried < span; tried++) {
    int port = low + next;
    next = (next + 1) % span;
    int lock = reserve(port);
    if (lock < 0) continue;
    if (can_bind(port)) return port; /* the lock stays open until the process ends */
    close(lock);
  }
  return 0;
}

int silent_loopback_listener(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct sockaddr_in a {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, (struct sockaddr*)&a, &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

}  // namespace vqsrv
