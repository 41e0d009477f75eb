/* What the mail tests share: a fresh directory holding a spool for
** vqmailspool and a temporary directory for the message files, with the
** mail command that spools there and small scripts to stand in for failing
** mail commands. Header-only, for the tests of VqbEmail and of the mail
** event action; VQ_MAILSPOOL_PROGRAM is the path of vqmailspool. */
#ifndef PLATFORM_MAILSPOOL_TESTING_H
#define PLATFORM_MAILSPOOL_TESTING_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tempdir_testing.h"

struct MailDirs {
  vqtest::TempDir dir{"vqmail-test"};
  std::string root = dir.path(), spool, temp;
  MailDirs() {
    spool = root + "/spool";
    temp = root + "/temp";
    std::filesystem::create_directory(spool);
    std::filesystem::create_directory(temp);
  }
  MailDirs(const MailDirs&) = delete;
  MailDirs& operator=(const MailDirs&) = delete;
  /* The mail command that spools into spool. */
  std::string spoolCommand() const { return std::string(VQ_MAILSPOOL_PROGRAM) + " " + spool; }
  /* Writes an executable shell script of that body into root; its path. */
  std::string script(const std::string& name, const std::string& body) const {
    std::string path = root + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  /* The number of entries of a directory. */
  static size_t count(const std::string& dir) {
    return (size_t)std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
  }
  /* A whole file, or "" when it cannot be read. */
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

#endif /* PLATFORM_MAILSPOOL_TESTING_H */
