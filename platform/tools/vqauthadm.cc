/*
** vqauthadm: adds accounts to the authentication server's directory.
**
**   vqauthadm DIR user NAME ID DEFAULT_GROUP [ITERATIONS]
**   vqauthadm DIR group NAME ID
**   vqauthadm DIR member MEMBER GROUP
**
** A user's password is the first line of the standard input (without its
** line end), so that it never shows in a process list. The directory is
** kept at mode 0700 and its files at 0600.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "authsvc.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: vqauthadm DIR user NAME ID DEFAULT_GROUP [ITERATIONS]\n"
          "       vqauthadm DIR group NAME ID\n"
          "       vqauthadm DIR member MEMBER GROUP\n"
          "A user's password is read from the first line of the standard input.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* dir = argv[1];
  std::string what = argv[2];
  char err[1024] = "";
  int rc;
  if (what == "user" && (argc == 6 || argc == 7)) {
    unsigned iterations = 0;
    if (argc == 7) {
      char* end = nullptr;
      unsigned long n = strtoul(argv[6], &end, 10);
      if (end == argv[6] || *end != '\0' || n == 0 || n > 100000000UL) {
        fprintf(stderr, "vqauthadm: invalid iteration count '%s'\n", argv[6]);
        return 2;
      }
      iterations = (unsigned)n;
    }
    std::string password;
    /* On a terminal: a prompt, and the typed password is not echoed. */
    struct termios saved;
    bool quiet = isatty(0) && tcgetattr(0, &saved) == 0;
    if (quiet) {
      fprintf(stderr, "password for %s: ", argv[3]);
      struct termios silent = saved;
      silent.c_lflag &= ~(tcflag_t)ECHO;
      tcsetattr(0, TCSAFLUSH, &silent);
    }
    bool got = (bool)std::getline(std::cin, password);
    if (quiet) {
      tcsetattr(0, TCSAFLUSH, &saved);
      fprintf(stderr, "\n");
    }
    if (!got && password.empty()) {
      fprintf(stderr, "vqauthadm: no password on the standard input\n");
      return 1;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    rc = as_add_user(dir, argv[3], argv[4], argv[5], password.data(), password.size(), iterations,
                     err, sizeof err);
  } else if (what == "group" && argc == 5) {
    rc = as_add_group(dir, argv[3], argv[4], err, sizeof err);
  } else if (what == "member" && argc == 5) {
    rc = as_add_member(dir, argv[3], argv[4], err, sizeof err);
  } else {
    return usage();
  }
  if (rc != 0) {
    fprintf(stderr, "vqauthadm: %s\n", err);
    return 1;
  }
  return 0;
}
