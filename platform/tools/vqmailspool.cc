/*
** vqmailspool <directory>: a mail command for tests and benchmarks. It
** copies its standard input, one message, into a new file <n>.eml of the
** directory, n one more than the largest number there (1 in an empty
** directory), so a spool holds one numbered file per mail in the order they
** were sent. Nothing leaves the machine: tests point BASE/EMAILCMD at this
** program and read the spool instead of a mail server.
**
** Exit status: 0 when the message was spooled; 64 for a wrong command line;
** 73 when no file could be made in the directory; 74 when reading the
** message or writing the file failed (the file is removed then). A failure
** writes one line to standard error.
*/
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

/* The number of a spool file name "<n>.eml", or 0 for any other name. */
long spoolNumber(const char* name) {
  char* end = nullptr;
  if (name[0] < '1' || name[0] > '9') return 0;
  long n = strtol(name, &end, 10);
  return strcmp(end, ".eml") == 0 && n > 0 ? n : 0;
}

/* Copies standard input to fd; 0, or errno. */
int copyInput(int fd) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t at = 0; at < n;) {
      ssize_t w = write(fd, buffer + at, (size_t)(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      at += w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    fprintf(stderr, "usage: vqmailspool <directory>\n");
    return 64;
  }
  std::string dir = argv[1];
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    fprintf(stderr, "vqmailspool: the spool directory %s cannot be read: %s\n", dir.c_str(), strerror(errno));
    return 73;
  }
  long last = 0;
  for (struct dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
    long n = spoolNumber(e->d_name);
    if (n > last) last = n;
  }
  closedir(d);
  if (dir.back() != '/') dir += '/';
  /* Another sender may take a number between the scan and the create; the
  ** exclusive create then moves on to the next. */
  for (long n = last + 1; n <= last + 1000; n++) {
    std::string path = dir + std::to_string(n) + ".eml";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      fprintf(stderr, "vqmailspool: %s cannot be made: %s\n", path.c_str(), strerror(errno));
      return 73;
    }
    int rc = copyInput(fd);
    if (close(fd) != 0 && rc == 0) rc = errno;
    if (rc != 0) {
      fprintf(stderr, "vqmailspool: the message could not be spooled to %s: %s\n", path.c_str(), strerror(rc));
      unlink(path.c_str());
      return 74;
    }
    return 0;
  }
  fprintf(stderr, "vqmailspool: no free spool number in %s\n", dir.c_str());
  return 73;
}
