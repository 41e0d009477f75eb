// Fuzz target of the status requests' checks: GetJobStatus2 records built
// from the bytes (which members are present, their numbers and texts) go
// through status_req_check, and one DateTime through status_time_normalize.
// Never a crash; an accepted request holds no empty text (but a job name
// filter that normalises to nothing), a job name filter without '/', only
// normalised times, no negative paging and no filter beside a job id.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "jobstatus.h"

namespace {

/* Reads numbers and texts off the fuzz bytes; past the end all are 0. */
struct byte_reader {
  const uint8_t* p;
  size_t left;
  uint8_t byte() {
    if (left == 0) return 0;
    left--;
    return *p++;
  }
  int number() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = (v << 8) | byte();
    /* small values and the edges are the interesting ones */
    switch (v >> 30) {
      case 0: return (int)(v & 0x3f) - 8;
      case 1: return (int)(v & 0xffff) + 1960 - 0x7fff;
      default: return (int)v;
    }
  }
  std::string text() {
    size_t n = byte() % 24;
    std::string out;
    while (n-- > 0 && left > 0) out.push_back((char)byte());
    return out.c_str(); /* a C text ends at its first zero byte */
  }
};

void read_time(byte_reader* in, zns_date_time* d) {
  int* fields[] = {&d->unixTime, &d->year, &d->month, &d->day, &d->hour, &d->minute, &d->second};
  for (int* f : fields) *f = in->number();
}

bool empty(const char* t) { return t != nullptr && t[0] == '\0'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  byte_reader in{data, size};
  uint16_t present = (uint16_t)(in.byte() | in.byte() << 8);
  std::string texts[6];
  for (std::string& t : texts) t = in.text();
  int start = in.number(), items = in.number(), code = in.number();
  zns_date_time times[4];
  for (zns_date_time& t : times) read_time(&in, &t);

  job_status_request s{};
  auto bit = [&](int i) { return (present >> i) & 1; };
  s.jobId = bit(0) ? &texts[0][0] : nullptr;
  s.filterAccId = bit(1) ? &texts[1][0] : nullptr;
  s.filterJobName = bit(2) ? &texts[2][0] : nullptr;
  s.startIdx = bit(3) ? &start : nullptr;
  s.numItems = bit(4) ? &items : nullptr;
  zns_date_time** slots[] = {&s.filterStartedBefore, &s.filterStartedAfter, &s.filterEndedBefore,
                             &s.filterEndedAfter};
  for (int i = 0; i < 4; i++) *slots[i] = bit(5 + i) ? &times[i] : nullptr;
  job_status2_request r{bit(9) ? &texts[3][0] : nullptr, bit(10) ? &texts[4][0] : nullptr,
                        bit(11) ? &code : nullptr, bit(12) ? &s : nullptr};

  zns_date_time given[4];
  for (int i = 0; i < 4; i++) given[i] = times[i];
  int rc = status_req_check(&r);
  if (rc != 0 && rc != -20) abort();
  if (rc == 0) {
    if (empty(r.userJobId) || empty(r.filterUserJobId)) abort();
    if (r.statusRequest != nullptr) {
      /* a job name may normalise to nothing (".\\"): a filter no job passes */
      if (empty(s.jobId) || empty(s.filterAccId)) abort();
      if (s.filterJobName != nullptr && strchr(s.filterJobName, '/') != nullptr) abort();
      if ((s.startIdx != nullptr && *s.startIdx < 0) || (s.numItems != nullptr && *s.numItems < 0)) abort();
      /* a unixTime above 0 was given as such and stays */
      for (int i = 0; i < 4; i++)
        if (*slots[i] != nullptr && given[i].unixTime > 0 && times[i].unixTime != given[i].unixTime) abort();
    }
    bool by_id = r.userJobId != nullptr || (r.statusRequest != nullptr && s.jobId != nullptr);
    bool filtered = r.filterUserJobId != nullptr ||
                    (r.statusRequest != nullptr && (s.filterAccId != nullptr || s.filterJobName != nullptr ||
                                                    s.filterStartedBefore != nullptr || s.filterStartedAfter != nullptr ||
                                                    s.filterEndedBefore != nullptr || s.filterEndedAfter != nullptr));
    if (by_id && filtered) abort();
    if (r.userJobId != nullptr && r.statusRequest != nullptr && s.jobId != nullptr) abort();
  }

  /* one DateTime on its own: a unixTime above 0 stays as it was */
  zns_date_time once;
  read_time(&in, &once);
  const int given_time = once.unixTime;
  rc = status_time_normalize(&once);
  if ((rc != 0 && rc != -20) || (rc == 0 && given_time > 0 && once.unixTime != given_time)) abort();
  return 0;
}
