// Test helper: while alive, every report goes into a list instead of the
// default callback, and the call that made it goes on (as under a caller's
// own callback that returns).
#ifndef PM_REPORT_CAPTURE_H
#define PM_REPORT_CAPTURE_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "p_error.h"

class ReportCapture {
 public:
  ReportCapture() {
    log().clear();
    p_set_error_callback(record);
  }
  ~ReportCapture() { p_set_error_callback(nullptr); }

  const std::vector<std::pair<uint32_t, std::string>>& reports() const { return log(); }
  size_t count() const { return log().size(); }
  // The text of the last report ("" when there was none).
  std::string last() const { return log().empty() ? "" : log().back().second; }
  uint32_t last_kind() const { return log().empty() ? 99 : log().back().first; }
  void clear() { log().clear(); }

 private:
  static std::vector<std::pair<uint32_t, std::string>>& log() {
    static std::vector<std::pair<uint32_t, std::string>> reports;
    return reports;
  }
  static void record(uint32_t kind, const char* text) { log().emplace_back(kind, text); }
};

#endif  // PM_REPORT_CAPTURE_H
