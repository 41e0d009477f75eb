/*
** The standard-metric catalogue of the rule engine stand-in: one table of
** the 25 metrics in the engine's order, with their value types, lengths,
** whether they need a frequency distribution, and a line that says what
** each one is. Everything here reads that table.
*/
#include "monengine.h"

#include <strings.h>

namespace {

// One row of the catalogue. The row's position is the metric's number, so no number is stored.
struct StandardMetric {
  const char* name;
  int type;          /* 2 integer, 3 real, 4 text */
  // Only MODE is a text, with 255; every other row has 0.
  int length;        /* of a text, else 0 */
  bool freqDist;     /* needs the frequency distribution of the values */
  const char* description;
};

// The order is part of the interface: callers ask by index, so a row put in the middle renumbers
// all the rows after it. New names must differ in more than case, since needFreqDist takes the
// first match.
const StandardMetric k_metrics[] = {
    {"COUNT", 2, 0, false, "Number of values"},
    {"NULLCOUNT", 2, 0, false, "Number of null values"},
    {"BLANKCOUNT", 2, 0, false, "Number of values that are blank"},
    {"NONBLANKCOUNT", 2, 0, false, "Number of values that are not blank"},
    {"UNIQUECOUNT", 2, 0, true, "Number of distinct values"},
    {"DUPLICATECOUNT", 2, 0, true, "Number of values that occur more than once"},
    {"MIN", 3, 0, false, "Smallest value"},
    {"MAX", 3, 0, false, "Largest value"},
    {"RANGE", 3, 0, false, "Difference between the largest and the smallest value"},
    {"SUM", 3, 0, false, "Sum of the values"},
    {"MEAN", 3, 0, false, "Arithmetic mean of the values"},
    {"MEDIAN", 3, 0, true, "Middle value of the sorted values"},
    {"MODE", 4, 255, true, "Most frequent value"},
    {"STDDEV", 3, 0, false, "Standard deviation of the values"},
    {"VARIANCE", 3, 0, false, "Variance of the values"},
    {"MINLENGTH", 2, 0, false, "Length of the shortest value"},
    {"MAXLENGTH", 2, 0, false, "Length of the longest value"},
    {"MEANLENGTH", 3, 0, false, "Mean length of the values"},
    {"NUMERICCOUNT", 2, 0, false, "Number of numeric values"},
    {"ALPHACOUNT", 2, 0, false, "Number of alphabetic values"},
    {"PATTERNCOUNT", 2, 0, true, "Number of distinct character patterns of the values"},
    {"FIRSTQUARTILE", 3, 0, true, "Value below which a quarter of the sorted values lie"},
    {"THIRDQUARTILE", 3, 0, true, "Value below which three quarters of the sorted values lie"},
    {"NULLPERCENT", 3, 0, false, "Percentage of null values"},
    {"UNIQUEPERCENT", 3, 0, true, "Percentage of distinct values"},
};
// Follows the table, so a new row moves the range checks below along with it.
const int k_metric_count = sizeof k_metrics / sizeof k_metrics[0];

// Holds no data of its own; all objects read the same constant table.
class Engine final : public MEMain {
 public:
  int getStandardMetricCount() override { return k_metric_count; }
  // The pointer leads to a literal of the table, so it stays good after release and must not be
  // freed.
  const char* getStandardMetricName(int i) override {
    return i >= 0 && i < k_metric_count ? k_metrics[i].name : "";
  }
  const char* getStandardMetricDescription(int i) override {
    return i >= 0 && i < k_metric_count ? k_metrics[i].description : "";
  }
  // The object deletes itself, which is right only because createMEMain makes it with new; the
  // pointer is dead after this call.
  void release() override { delete this; }

 private:
  // Private, so that an Engine on the stack or a plain delete by a caller does not compile and
  // release stays the one way out.
  ~Engine() override = default;
};

}  // namespace

// The caller owns the object and ends it with release. Null means flags other than 0; failed
// memory throws from new.
MEMain* createMEMain(int flags) { return flags == 0 ? new Engine() : nullptr; }

bool needFreqDist(const char* metric) {
  // strcasecmp may not be given null, so this test comes first.
  if (metric == nullptr) return false;
  // Compares whole names: "Median" finds its row, "MEDIANX" finds none. An unknown name gives the
  // same false as a metric that needs no distribution.
  for (const StandardMetric& m : k_metrics)
    if (strcasecmp(m.name, metric) == 0) return m.freqDist;
  return false;
}

int getGenericMetricTypeInfo(int i, int* length) {
  // One range test serves both results, so they cannot disagree: 12 (MODE) gives type 4 and length
  // 255, 25 gives 0 and 0. The length is written for unknown numbers too, so a caller never reads
  // an old value.
  bool known = i >= 0 && i < k_metric_count;
  if (length != nullptr) *length = known ? k_metrics[i].length : 0;
  return known ? k_metrics[i].type : 0;
}
