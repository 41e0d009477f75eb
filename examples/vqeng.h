// vqeng: the engine's jobs, each a definition kind and one public call. A
// job is chosen by its name on the command line and prepared once for a
// definition (checked, its result columns named); then it runs value after
// value, each run one call of tamsel.h whose answer becomes the row's
// result cells. vqeng.cc reads the values and writes the rows.
#ifndef VQENG_H
#define VQENG_H

#include <stdint.h>

#include <string>
#include <vector>

#include "tamsel.h"

// What a job is asked for besides its definition.
struct EngOptions {
  uint32_t sensitivity = 85;           // match: 50 to 95
  std::vector<int32_t> locales;        // locale: the candidates, the current one last
};

// One job prepared for a definition on a handle with its locale loaded.
class EngJob {
 public:
  virtual ~EngJob() = default;
  // The names of the result cells, in order.
  const std::vector<std::string>& columns() const { return columns_; }
  // Runs the job on one value (a text in the session encoding) and sets
  // results to one cell per column; false with *why ("CODE TEXT" of the
  // engine) when a call failed or the engine cut a text it was given or
  // gave to fit its limit, so that no cell stands for less than its value.
  bool run(vq_session* h, const char* value, std::vector<std::string>* results, std::string* why);

 protected:
  // The job's calls on one value: the first negative result, else 0. A
  // job of several calls checks each with cut().
  virtual int calls(vq_session* h, const char* value, std::vector<std::string>* results) = 0;
  // rc, or kCut when the call rc ended recorded that it cut a text.
  static int cut(vq_session* h, int rc);
  static constexpr int kCut = -1000000;  // not an engine code: a text was cut

  std::vector<std::string> columns_;
};

// The job of that name prepared for the definition: null with *why (in
// words, naming the definitions of that kind there are) when the job or
// the definition is unknown. h has its locale loaded.
EngJob* engJobCreate(vq_session* h, const std::string& job, const std::string& definition,
                     const EngOptions& options, std::string* why);

// The names of a comma-separated list ("English,French"), empty ones kept.
std::vector<std::string> engSplitList(const std::string& list);

// The names of the jobs, for the usage text: "parse, standardize, ...".
std::string engJobNames();

// Prints, for each job, the definitions of its kind in the current locale.
void engJobList(vq_session* h);

// The engine's last error on h as "CODE TEXT" ("-801 There is no ...").
std::string engErrorText(vq_session* h, int rc);

#endif  // VQENG_H
