/* What the tests of the job-service client and of the actions over it
** share: a temporary directory holding the client's journal, options set
** for one test and removed after it, the service script and the journal's
** text. Used by jobsvcclient_test.cc and
** monitor/event_plugins/evplugin_tolvsvc_test.cc. */
#ifndef PLATFORM_JOBSVCCLIENT_TESTING_H
#define PLATFORM_JOBSVCCLIENT_TESTING_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "tempdir_testing.h"

class JobSvcTestDir {
 public:
  /* Makes the directory and points JOBSVC/JOURNAL into it. */
  JobSvcTestDir() {
    set("JOBSVC/JOURNAL", dir + "/journal.txt");
  }
  ~JobSvcTestDir() {
    for (const std::string& key : keys_) vqb_cfg_unset(vqbGetConfigOptions(), key.c_str());
  }
  JobSvcTestDir(const JobSvcTestDir&) = delete;
  JobSvcTestDir& operator=(const JobSvcTestDir&) = delete;

  /* Sets an option of the process until the end of the test. */
  bool set(const char* key, const std::string& value) {
    keys_.push_back(key);
    return vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), nullptr, 0) == 0;
  }
  /* Writes the service script and names it in JOBSVC/SCRIPT. */
  bool script(const std::string& text) {
    std::ofstream(dir + "/script.txt") << text;
    return set("JOBSVC/SCRIPT", dir + "/script.txt");
  }
  std::string journalPath() const { return dir + "/journal.txt"; }
  std::string journal() const {
    std::stringstream s;
    s << std::ifstream(journalPath()).rdbuf();
    return s.str();
  }
  /* How often text stands in the journal. */
  int count(const std::string& text) const {
    std::string j = journal();
    int n = 0;
    for (size_t at = j.find(text); at != std::string::npos; at = j.find(text, at + 1)) n++;
    return n;
  }

  vqtest::TempDir tmp{"jobsvc"};
  std::string dir = tmp.path(); /* without a trailing '/' */

 private:
  std::vector<std::string> keys_;
};

#endif /* PLATFORM_JOBSVCCLIENT_TESTING_H */
