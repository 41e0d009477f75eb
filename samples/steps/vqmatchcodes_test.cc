/*
** vqmatchcodes run as a user runs it: with the engine's folder on PATH it
** adds the code field; without it, it fails saying where the engine
** looked for its folder and which folder to add.
*/
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

/* The exit status and the merged output of a shell command line. */
std::pair<int, std::string> run(const std::string& line) {
  FILE* p = popen((line + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(VqMatchCodes, WithoutTheEngineFolderOnPathSaysWhereItLooked) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vqmatchcodes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/names.csv") << "id:integer,name\n1,Ann Lee\n2,\n";
  std::string engine = fs::canonical(VQ_ENGINE_DIR).string();
  std::string command = "cd '" + dir + "' && env -u VQEXEC_HOME PATH='%s' '" VQ_VQMATCHCODES "' '" VQ_SAMPLE_KB
                        "' Name 85 name code names.csv";
  struct Case {
    std::string path;
    int status;
    std::string output; /* a part of the output */
  } cases[] = {
      {engine + ":/usr/bin:/bin", 0, "id:integer,name:string,code:string\n1,Ann Lee,"},
      {"/usr/bin:/bin", 1,
       "vqmatchcodes: the engine did not start (-708): it found no folder holding libtamsl98.so in VQEXEC_HOME/bin "
       "(VQEXEC_HOME is not set), in the folders of PATH (/usr/bin:/bin) or in the current folder (" +
           fs::canonical(dir).string() + "); this program runs with " + engine + "/libtamsl98.so: add " + engine +
           " to PATH\n"},
  };
  for (const Case& c : cases) {
    std::string line = command;
    line.replace(line.find("%s"), 2, c.path);
    auto [status, out] = run(line);
    EXPECT_EQ(status, c.status) << c.path << ": " << out;
    EXPECT_NE(out.find(c.output), std::string::npos) << c.path << ": " << out;
  }
  fs::remove_all(dir);
}

}  // namespace
