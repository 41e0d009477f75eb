/*
** What the tests of the shared libraries read of a library file: the output
** of a command, and the names of the dynamic symbols the library defines
** (nm -D --defined-only, versions cut off). Header only, for tests.
*/
#ifndef PLATFORM_TESTLIBS_LIBRARY_CHECK_H
#define PLATFORM_TESTLIBS_LIBRARY_CHECK_H

#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

/* The lines a command prints, and whether it succeeded. */
inline std::string vq_run_command(const std::string& command, bool* ok) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return *ok = false, out;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) out += line;
  *ok = pclose(pipe) == 0;
  return out;
}

/* The names of the dynamic symbols that library defines. */
inline std::vector<std::string> vq_defined_symbols(const char* library, bool* ok) {
  std::vector<std::string> names;
  std::istringstream lines(vq_run_command(std::string("nm -D --defined-only '") + library + "'", ok));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (!(fields >> address >> kind >> name)) continue;
    names.push_back(name.substr(0, name.find('@')));
  }
  return names;
}

#endif /* PLATFORM_TESTLIBS_LIBRARY_CHECK_H */
