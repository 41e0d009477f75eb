/*
** vqxcini: makes the key file of encrypted configuration values and
** encrypts a value for the configuration.
**
**   vqxcini -home <home> -genkey     makes <home>/etc/security/xcini.key
**   vqxcini -home <home> -encrypt    reads the value from standard input
**                                    (one line) and prints its "xcini:" form
**   -key <file> names the key file instead of the home's.
*/
#include <stdio.h>
#include <string.h>

#include <string>

#include <openssl/crypto.h>

#include "sysstr.h"

namespace {

int usage() {
  fprintf(stderr, "usage: vqxcini (-home <home> | -key <file>) (-genkey | -encrypt)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string key_path, action;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if ((arg == "-home" || arg == "-key") && i + 1 < argc) {
      std::string v = argv[++i];
      if (arg == "-home") {
        if (!v.empty() && v.back() != '/') v += '/';
        key_path = v + "etc/security/xcini.key";
      } else {
        key_path = v;
      }
    } else if (arg == "-genkey" || arg == "-encrypt") {
      action = arg;
    } else {
      return usage();
    }
  }
  if (key_path.empty() || action.empty()) return usage();
  if (action == "-genkey") {
    int rc = vqs_xcini_make_key(key_path.c_str());
    if (rc != 0) {
      fprintf(stderr, "vqxcini: cannot make %s: %s\n", key_path.c_str(), strerror(rc));
      return 1;
    }
    return 0;
  }
  char line[4096];
  if (!fgets(line, sizeof line, stdin)) {
    fprintf(stderr, "vqxcini: no value on standard input\n");
    return 1;
  }
  size_t len = strcspn(line, "\r\n");
  static char out[8192];
  int n = vqs_xcini_write(key_path.c_str(), line, len, out, sizeof out);
  OPENSSL_cleanse(line, sizeof line);
  if (n < 0) {
    fprintf(stderr, "vqxcini: cannot encrypt with %s (%d)\n", key_path.c_str(), n);
    return 1;
  }
  printf("%s\n", out);
  return 0;
}
