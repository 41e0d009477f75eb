/*
** The rule engine stand-in. Its one table of the 25 standard metrics (the
** engine's order, value types, lengths, whether a metric needs the
** frequency distribution of its field, a line that says what each is)
** serves the catalogue, needFreqDist and getGenericMetricTypeInfo.
**
** A run: rules are compiled at prepare, each in an expression engine of
** its own whose symbols are the rule's fields, the declared variables, the
** task field names of its custom metric outputs and, for group rules,
** SM$<field>$<metric> and HSM$<field>$<metric>. A row rule is evaluated per
** row; a group rule adds the row to the group of its group-by values and
** keeps running metrics there (the values themselves only for fields that
** need a frequency distribution, so memory stays bounded by the groups for
** the others). finish evaluates the groups in ascending order of their
** values and reports the historic grouping of the run.
**
** A row costs what its rules need: one evaluation context serves all its
** row rules, a typed field's value reaches the expression engine without
** its text, and the running metrics read a value's text where it is.
*/
#include "monengine.h"

#include <ctype.h>
#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exprengine.h"

namespace {

// A row's position in the table is the metric's number wherever a metric is passed as an int: in
// symbols, in historic values and in the lookups at the end of this file. A type of 0 never
// appears here, so getGenericMetricTypeInfo can use 0 to mean an unknown number.
struct StandardMetric {
  const char* name;
  int type;          /* 2 integer, 3 real, 4 text */
  int length;        /* of a text, else 0 */
  bool freqDist;     /* needs the frequency distribution of the values */
  const char* description;
};

// The rows must stand in the order of MetricNumber, since FieldStats::compute stores its results
// by those names and readers look them up by row. A metric marked true in the fourth column stays
// null unless its field was bound with a frequency distribution, because compute returns before it
// reaches those metrics.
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
const int k_metric_count = sizeof k_metrics / sizeof k_metrics[0];

/* ---- values ---- */

enum MetricNumber {
  // M_TOTAL comes last, so it equals the number of names before it and serves as the array size
  // and the upper bound for metric numbers. A new metric goes in before it, at the same position
  // as its catalogue row.
  M_COUNT, M_NULLCOUNT, M_BLANKCOUNT, M_NONBLANKCOUNT, M_UNIQUECOUNT, M_DUPLICATECOUNT, M_MIN, M_MAX,
  M_RANGE, M_SUM, M_MEAN, M_MEDIAN, M_MODE, M_STDDEV, M_VARIANCE, M_MINLENGTH, M_MAXLENGTH,
  M_MEANLENGTH, M_NUMERICCOUNT, M_ALPHACOUNT, M_PATTERNCOUNT, M_FIRSTQUARTILE, M_THIRDQUARTILE,
  M_NULLPERCENT, M_UNIQUEPERCENT, M_TOTAL
};
// This compares the counts only. Two names swapped in the enum, or two rows swapped in the table,
// still compile and put values under the wrong metric.
static_assert(M_TOTAL == sizeof k_metrics / sizeof k_metrics[0], "one number per catalogue row");

// One value per metric, indexed by MetricNumber. An entry that compute does not set stays null,
// which is how a metric without a meaning for the group is told from one that is 0.
typedef std::array<VqbDatavar, M_TOTAL> MetricValues;

// The order behind the maps and sets keyed by names: Amount and AMOUNT are one key. It has to
// agree with sameName, or a name found in a list of bindings could miss its slot in the map.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

/* A value for the expression engine; its text is borrowed from d. */
void toExp(const VqbDatavar& d, exp_value* v) {
  // Null is tested before the type, so a null of whatever type reaches the expression engine as a
  // plain null. Because a text is borrowed, d has to stay alive and unchanged while the value is
  // in use.
  if (d.isNull()) return exp_set_null(v);
  switch (d.type()) {
    case VQB_TYPE_BOOL: return exp_set_bool(v, d.toInt64() != 0);
    case VQB_TYPE_INT: return exp_set_int(v, d.toInt64());
    case VQB_TYPE_REAL: return exp_set_real(v, d.toReal(), EXP_REAL);
    case VQB_TYPE_DATE: return exp_set_real(v, d.toReal(), EXP_DATE);
    default: return exp_set_text(v, d.text(), strlen(d.text()));
  }
}

// The counterpart of toExp. An expression's text comes with a length and need not end in a zero
// byte, so it passes through a std::string that adds one; a text with a zero byte inside therefore
// ends there. Types not listed give a null.
VqbDatavar fromExp(const exp_value& v) {
  VqbDatavar d;
  switch (v.type) {
    case EXP_BOOL: d.setBool(v.i != 0); break;
    case EXP_INT: d.setInt(v.i); break;
    case EXP_REAL: d.setReal(v.r); break;
    case EXP_DATE: d.setDate(v.r); break;
    case EXP_TEXT: d.assign(std::string(v.text, v.length).c_str()); break;
    default: break;
  }
  return d;
}

/* The number a value denotes: numbers, booleans and dates by value, texts
** through the expression engine's reading. */
bool numberOf(const VqbDatavar& d, double* out) {
  if (d.isNull()) return false;
  switch (d.type()) {
    case VQB_TYPE_INT: case VQB_TYPE_REAL: *out = d.toReal(); return true;
    case VQB_TYPE_TEXT: {
      exp_value n;
      if (!exp_text_number(d.text(), strlen(d.text()), &n)) return false;
      *out = n.type == EXP_INT ? (double)n.i : n.r;
      return true;
    }
    default: return false;
  }
}

/* A group's key: null first, then numbers by value, then texts byte by byte. */
struct KeyPart {
  // The kind decides which of the other two members counts. For a null both keep their initial
  // values, so two nulls compare equal and their rows share a group.
  int kind; /* 0 null, 1 number, 2 text */
  double number;
  std::string text;
  bool operator<(const KeyPart& o) const {
    if (kind != o.kind) return kind < o.kind;
    if (kind == 1) return number < o.number;
    return text < o.text;
  }
};
// Vectors compare element by element, so the first group-by field orders the groups and later ones
// only break ties. This order is the one in which finish walks the groups.
typedef std::vector<KeyPart> GroupKey;

// Whatever is neither null nor text is keyed by its number, so an integer 5 and a real 5.0 fall
// into the same group, while the text 5 makes a group of its own after the numbers.
KeyPart keyPartOf(const VqbDatavar& d) {
  KeyPart p{0, 0.0, ""};
  if (d.isNull()) return p;
  if (d.type() == VQB_TYPE_TEXT) return p.kind = 2, p.text = d.text(), p;
  p.kind = 1, p.number = d.toReal();
  return p;
}

/* Group values compared as text: how the historic values are matched. */
std::string keyText(const VqbDatavar* values, size_t count) {
  // The parts are joined by the byte 1F and a null is written as the byte 1E, so a null and an
  // empty text give different keys: (null, a) is 1E 1F a, while (empty, a) is 1F a. Loading,
  // looking up and groupMetric must all build their keys here, or stored groups are no longer
  // found.
  std::string out;
  for (size_t i = 0; i < count; i++) {
    if (i) out += '\x1f';
    out += values[i].isNull() ? std::string("\x1e") : std::string(values[i].text());
  }
  return out;
}

/* ---- the running metrics of one field in one group ---- */

struct FieldStats {
  // Has to be set before the first add, because values that went by without being kept cannot be
  // recovered for the quantiles, the mode or the patterns.
  bool freq = false;
  // count includes the nulls; the other counters see non-null values only. Hence count equals
  // nulls plus lengthCount, and numeric, blanks and alpha are each at most lengthCount.
  int64_t count = 0, nulls = 0, blanks = 0, numeric = 0, alpha = 0, lengthCount = 0;
  // mean and m2 (the sum of squared distances from the mean) are updated together and exist for
  // the variance; the reported mean is taken from sum. min and max mean nothing while numeric is
  // 0.
  double mean = 0, m2 = 0, sum = 0, min = 0, max = 0;
  int64_t minLength = 0, maxLength = 0;
  double lengthSum = 0;
  std::vector<double> numbers;                 /* freq only */
  std::map<std::string, int64_t> frequencies;  /* freq only: text form -> count */
  std::set<std::string> patterns;              /* freq only */

  void add(const VqbDatavar& d) {
    count++;
    // A null ends here, so it is neither blank nor of length 0, and the lengths, numbers and
    // frequencies below describe the values that are present.
    if (d.isNull()) return (void)nulls++;
    /* The value's text is read where it is; only a text beyond ASCII is
    ** copied, for its length in characters. */
    const char* t = d.text();
    size_t bytes = 0;
    // The starting values settle the empty text: with no byte to contradict them, it counts as
    // blank and not as alphabetic.
    bool blank = true, letters = *t != '\0', ascii = true;
    for (; t[bytes] != '\0'; bytes++) {
      // The ctype functions accept only values of an unsigned char or EOF; a plain char may be
      // negative for bytes from 80 hex up, which would be undefined behaviour.
      unsigned char c = (unsigned char)t[bytes];
      if (!isspace(c)) blank = false;
      if (!isalpha(c)) letters = false;
      if (c >= 0x80) ascii = false;
    }
    if (blank) blanks++;
    if (letters) alpha++;
    int64_t length = ascii ? (int64_t)bytes : (int64_t)VqbString(t).charLength();
    // The first value sets both bounds. Without this the shortest length would stay at its initial
    // 0, whatever the values are.
    if (lengthCount++ == 0) minLength = maxLength = length;
    minLength = std::min(minLength, length), maxLength = std::max(maxLength, length);
    lengthSum += (double)length;
    double x;
    if (numberOf(d, &x)) {
      // As with the lengths, the first number replaces the initial 0 in both bounds; otherwise a
      // field of positive numbers would report 0 as its minimum.
      if (numeric++ == 0) min = max = x;
      min = std::min(min, x), max = std::max(max, x);
      sum += x;
      // The variance is updated number by number, so none has to be kept. The first factor uses
      // the mean before the update and the second the mean after it, so the order of these three
      // steps matters. For 2, 4, 9 the mean runs 2, 3, 5 and m2 runs 0, 2, 26; the variance is 26
      // / 3.
      double delta = x - mean;
      mean += delta / (double)numeric;
      m2 += delta * (x - mean);
      if (freq) numbers.push_back(x);
    }
    if (freq) {
      // The copy serves twice: first unchanged as the key of the frequencies, then rewritten in
      // place into its pattern. Ab-12 is counted as Ab-12 and then becomes AA-99. Counting after
      // the rewriting would merge different values.
      std::string pattern(t, bytes);
      frequencies[pattern]++;
      for (char& c : pattern) {
        if (isalpha((unsigned char)c)) c = 'A';
        else if (isdigit((unsigned char)c)) c = '9';
      }
      patterns.insert(pattern);
    }
  }

  /* The sorted value at (n - 1) * p, interpolated linearly. */
  static double quantile(const std::vector<double>& sorted, double p) {
    // For 1, 2, 3, 10 and p = 0.25 the position is 3 * 0.25 = 0.75, giving 1 + (2 - 1) * 0.75 =
    // 1.75; p = 0.75 gives position 2.25 and 3 + 7 * 0.25 = 4.75. The list must not be empty,
    // since size() - 1 would wrap round; compute checks that.
    double at = (double)(sorted.size() - 1) * p;
    size_t low = (size_t)at;
    // At the last element there is no neighbour to interpolate with. A list of one value always
    // ends here.
    if (low + 1 >= sorted.size()) return sorted[low];
    return sorted[low] + (sorted[low + 1] - sorted[low]) * (at - (double)low);
  }

  // Turns the running figures into the metrics of the catalogue. It sorts the kept numbers in
  // place; computeGroup calls it once per field of a group and keeps the result.
  MetricValues compute() {
    MetricValues v;
    int64_t nonNull = count - nulls;
    v[M_COUNT].setInt(count);
    v[M_NULLCOUNT].setInt(nulls);
    v[M_BLANKCOUNT].setInt(blanks);
    v[M_NONBLANKCOUNT].setInt(count - nulls - blanks);
    v[M_NUMERICCOUNT].setInt(numeric);
    v[M_ALPHACOUNT].setInt(alpha);
    // A percentage needs something to divide by; without rows it stays null and is not reported as
    // 0.
    if (count > 0) v[M_NULLPERCENT].setReal(100.0 * (double)nulls / (double)count);
    // A field without a single number has null for its sum, its mean and its bounds, so a
    // condition can tell that from a sum of 0.
    if (numeric > 0) {
      v[M_MIN].setReal(min), v[M_MAX].setReal(max), v[M_RANGE].setReal(max - min);
      v[M_SUM].setReal(sum), v[M_MEAN].setReal(sum / (double)numeric);
      // The divisor is the count itself, not the count less one, so a single number has variance 0
      // and not a division by zero.
      v[M_VARIANCE].setReal(m2 / (double)numeric), v[M_STDDEV].setReal(sqrt(m2 / (double)numeric));
    }
    if (lengthCount > 0) {
      v[M_MINLENGTH].setInt(minLength), v[M_MAXLENGTH].setInt(maxLength);
      v[M_MEANLENGTH].setReal(lengthSum / (double)lengthCount);
    }
    if (!freq) return v;
    int64_t unique = (int64_t)frequencies.size();
    v[M_UNIQUECOUNT].setInt(unique);
    // Occurrences beyond the first of each value: a, a, a, b has 4 values of which 2 are distinct,
    // which gives 2.
    v[M_DUPLICATECOUNT].setInt(nonNull - unique);
    v[M_PATTERNCOUNT].setInt((int64_t)patterns.size());
    if (nonNull > 0) v[M_UNIQUEPERCENT].setReal(100.0 * (double)unique / (double)nonNull);
    const std::string* mode = nullptr;
    int64_t best = 0;
    for (const auto& f : frequencies) /* ascending: the first of a tie is the smallest */
      if (f.second > best) best = f.second, mode = &f.first;
    // There is no mode when the field had nulls only; it then stays null.
    if (mode != nullptr) v[M_MODE].assign(mode->c_str());
    if (!numbers.empty()) {
      std::sort(numbers.begin(), numbers.end());
      v[M_MEDIAN].setReal(quantile(numbers, 0.5));
      v[M_FIRSTQUARTILE].setReal(quantile(numbers, 0.25));
      v[M_THIRDQUARTILE].setReal(quantile(numbers, 0.75));
    }
    return v;
  }
};

/* ---- rules, metrics, events ---- */

struct Binding {
  std::string name;
  int type, length;
  bool freq;
};

/* What a symbol of compiled code stands for. */
struct SymbolRef {
  // The kind says which other members are used: SLOT reads slot; GROUP_VALUE takes index as a
  // group-by position; METRIC and HISTORIC take index as a field and metric as the metric; CUSTOM
  // takes index as a custom metric. ACC finds its metric in the evaluation context, and NONE
  // resolves to null.
  enum Kind { SLOT, GROUP_VALUE, NONE, METRIC, HISTORIC, CUSTOM, ACC } kind;
  VqbDatavar* slot;
  int index;  /* group-by position, field, custom metric */
  int metric; /* standard metric number */
};

class Engine;

// An expression engine and the meaning of its symbols. The position in symbols must equal the
// engine's own symbol number, as resolve receives just that number; addSymbol keeps the two in
// step. The destructor cleans the engine, so a copy of this struct would clean the same engine
// twice.
struct Compiled {
  exp_engine* engine = nullptr;
  std::vector<SymbolRef> symbols;
  ~Compiled() { exp_clean(engine); }
};

// An aggregate written as three expressions over an accumulator named ACC. The first gives its
// value when a group is created, the second replaces it on each row of the group, and the third
// turns it into the reported value. With 0, ACC + X and ACC / 2, the rows 3 and 5 give 0, 3, 8 and
// then 4.
class Metric final : public MEMetric {
 public:
  Metric(const VqbString& pre, const VqbString& row, const VqbString& post)
      : pre_(pre.str()), row_(row.str()), post_(post.str()) {}
  ~Metric() override = default;
  void bindInput(const VqbString& taskField, const VqbString& metricField) override {
    inputs_.push_back({taskField.str(), metricField.str()});
  }
  void bindOutput(const VqbString& metricField, const VqbString& taskField) override {
    outputs_.push_back({metricField.str(), taskField.str()});
  }
  std::string pre_, row_, post_;
  // The pairs of the two lists run in opposite directions: the task field is first for an input
  // and second for an output. prepare names the input symbols by the second member, and the output
  // symbols of the rule by the second member too.
  std::vector<std::pair<std::string, std::string>> inputs_;  /* task field, metric field */
  std::vector<std::pair<std::string, std::string>> outputs_; /* metric field, task field */
  Compiled compiled_;
  // An empty expression is not compiled and its code stays null. A null first code leaves ACC null
  // at the start, a null row code leaves it unchanged, and a null last code makes ACC itself the
  // result.
  exp_pcode *preCode_ = nullptr, *rowCode_ = nullptr, *postCode_ = nullptr;
};

// What one group gathers over the run. stats runs parallel to the rule's fields, and acc and
// custom to its custom metrics. metrics is empty until computeGroup has run, so conditions and
// events that read metrics or custom must come after it.
struct Group {
  std::vector<VqbDatavar> values; /* the group-by values */
  std::vector<FieldStats> stats;  /* per bound field */
  std::vector<VqbDatavar> acc;    /* per custom metric */
  std::vector<MetricValues> metrics;
  std::vector<VqbDatavar> custom;
  bool computed = false;
};

// Kind 1 is a group rule, evaluated in finish; other kinds are evaluated row by row. The caller
// fills in fields, metrics, events and group-by names before prepare, which binds them to slots
// and compiles the expression.
class Rule final : public MERule {
 public:
  Rule(const VqbString& expression, int kind, int number)
      : expression_(expression.str()), kind_(kind), number_(number) {}
  ~Rule() override = default;
  void addField(const VqbString& name, int type, int length, bool freq) override {
    // A field bound twice stays one binding. The need for a frequency distribution is merged, so
    // one request for it is enough, while the type and length of the first binding stay.
    for (Binding& b : fields_)
      if (sameName(b.name, name.str())) return (void)(b.freq = b.freq || freq);
    fields_.push_back({name.str(), type, length, freq});
  }
  MEMetric* addCustomMetric(const VqbString& pre, const VqbString& row, const VqbString& post) override {
    metrics_.push_back(std::make_unique<Metric>(pre, row, post));
    // The pointer handed out stays good as further metrics are added, because the vector holds
    // pointers and the metric itself does not move. The rule keeps ownership.
    return metrics_.back().get();
  }
  void addEvent(void* userData) override { events_.push_back(userData); }
  void addGroupBy(const VqbString& name) override { groupBy_.push_back(name.str()); }

  int fieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); i++)
      if (sameName(fields_[i].name, name)) return (int)i;
    return -1;
  }

  std::string expression_;
  int kind_, number_;
  std::vector<Binding> fields_;
  std::vector<std::string> groupBy_;
  std::vector<std::unique_ptr<Metric>> metrics_;
  std::vector<void*> events_;
  Compiled compiled_;
  exp_pcode* code_ = nullptr;
  // Parallel to fields_ and to groupBy_. They are looked up once in prepare so that adding a row
  // to a group needs no search by name.
  std::vector<VqbDatavar*> fieldSlots_, groupSlots_;
  std::map<GroupKey, Group> groups_;
  int triggers_ = 0;
};

// The fields a callback can read by index, with values copied in. The engine builds each event as
// a local of the call that reports it, so the pointer given to the callback is valid during that
// call only.
class Event final : public MEEvent {
 public:
  struct Field {
    VqbString name;
    int type, length;
    VqbDatavar value;
  };
  explicit Event(void* user) : user_(user) {}
  ~Event() override = default;
  int getFieldCount() override { return (int)fields_.size(); }
  VqbString getFieldName(int i) override { return ok(i) ? fields_[i].name : VqbString(); }
  int getFieldType(int i) override { return ok(i) ? fields_[i].type : 0; }
  int getFieldLength(int i) override { return ok(i) ? fields_[i].length : 0; }
  VqbDatavar getFieldValue(int i) override { return ok(i) ? fields_[i].value : VqbDatavar(); }
  void* getUserData() override { return user_; }
  // The getters answer an index out of range with an empty name, type or length 0, or a null
  // value, so a callback may probe without asking for the count first.
  bool ok(int i) const { return i >= 0 && i < (int)fields_.size(); }
  std::vector<Field> fields_;
  void* user_;
};

// Takes the values of earlier runs group by group. The group values and the metrics are set first,
// and the matching end call then files them under the text of the group; values set without an end
// call are not found by previous.
class HistoricLoad final : public MEHistoricLoad {
 public:
  HistoricLoad(int g, int f, int c) : groupNames_(std::max(g, 0)), fieldNames_(std::max(f, 0)),
      current_(std::max(g, 0)), pendingStandard_(std::max(f, 0)), pendingCustom_(std::max(c, 0)) {}
  ~HistoricLoad() override = default;
  void reserved() override {}
  void setGroupField(int i, const VqbString& name, int, int) override {
    if (i >= 0 && i < (int)groupNames_.size()) groupNames_[i] = name.str();
  }
  void setStandardField(int i, const VqbString& name, int, int) override {
    if (i >= 0 && i < (int)fieldNames_.size()) fieldNames_[i] = name.str();
  }
  void setCustomMetric(int, const VqbString&, int, int, int) override {}
  void setGroupValue(int i, const VqbDatavar& value) override {
    if (i >= 0 && i < (int)current_.size()) current_[i] = value;
  }
  void setStandardValue(int field, int metric, const VqbDatavar& value) override {
    if (field >= 0 && field < (int)pendingStandard_.size() && metric >= 0 && metric < M_TOTAL)
      pendingStandard_[field][metric] = value;
  }
  void setCustomValue(int i, const VqbDatavar& value) override {
    if (i >= 0 && i < (int)pendingCustom_.size()) pendingCustom_[i] = value;
  }
  void endStandardGroup() override {
    // A group filed twice keeps the later values. The pending values are then cleared, so a metric
    // not set for the next group reads as null and not as the value of the group before; the group
    // values themselves are kept until set again.
    standard_[keyText(current_.data(), current_.size())] = pendingStandard_;
    for (MetricValues& m : pendingStandard_) m = MetricValues();
  }
  void endCustomRow() override {
    custom_[keyText(current_.data(), current_.size())] = pendingCustom_;
    for (VqbDatavar& v : pendingCustom_) v = VqbDatavar();
  }
  /* The previous value of metric of the field named field in the group. */
  VqbDatavar previous(const std::string& group, const std::string& field, int metric) const {
    // A group that is new in this run, or a field the load did not name, has no previous value and
    // gives null. metric is not checked here; the symbols made in prepare keep it in range.
    auto found = standard_.find(group);
    if (found == standard_.end()) return VqbDatavar();
    for (size_t i = 0; i < fieldNames_.size(); i++)
      if (sameName(fieldNames_[i], field)) return found->second[i][metric];
    return VqbDatavar();
  }

 private:
  std::vector<std::string> groupNames_, fieldNames_;
  std::vector<VqbDatavar> current_;
  std::vector<MetricValues> pendingStandard_;
  std::vector<VqbDatavar> pendingCustom_;
  std::map<std::string, std::vector<MetricValues>> standard_;
  std::map<std::string, std::vector<VqbDatavar>> custom_;
};

/* The historic grouping a finish reports, with its rows. */
class Grouping final : public MEHistoricGrouping {
 public:
  ~Grouping() override = default;
  int getGroupCount() override { return (int)groups_.size(); }
  int getStandardFieldCount() override { return (int)fields_.size(); }
  int getCustomMetricCount() override { return (int)customs_.size(); }
  VqbString getGroupField(int i, int* type, int* length) override { return describe(groups_, i, type, length); }
  VqbString getStandardField(int i, int* type, int* length) override { return describe(fields_, i, type, length); }
  VqbString getCustomMetric(int i, int* type, int* length, int* ruleId) override {
    if (ruleId != nullptr) *ruleId = -1;
    return describe(customs_, i, type, length);
  }
  // Shared by the three descriptions. The type and length pointers may be null when the caller
  // does not want them, and an index out of range gives 0 for both and an empty name.
  static VqbString describe(const std::vector<Binding>& list, int i, int* type, int* length) {
    bool ok = i >= 0 && i < (int)list.size();
    if (type != nullptr) *type = ok ? list[i].type : 0;
    if (length != nullptr) *length = ok ? list[i].length : 0;
    return ok ? VqbString(list[i].name.c_str()) : VqbString();
  }
  std::vector<Binding> groups_, fields_, customs_;
};

// One group as the callback sees it. The positions match those of the Grouping reported before it,
// so a callback can pair a value with its name by index.
class HistoricRow final : public MEHistoricRow {
 public:
  ~HistoricRow() override = default;
  VqbDatavar getGroupValue(int i) override { return at(groups_, i); }
  VqbDatavar getStandardValue(int field, int metric) override {
    if (field < 0 || field >= (int)standard_.size() || metric < 0 || metric >= M_TOTAL) return VqbDatavar();
    return standard_[field][metric];
  }
  VqbDatavar getCustomValue(int i) override { return at(custom_, i); }
  static VqbDatavar at(const std::vector<VqbDatavar>& list, int i) {
    return i >= 0 && i < (int)list.size() ? list[i] : VqbDatavar();
  }
  std::vector<VqbDatavar> groups_;
  std::vector<MetricValues> standard_;
  std::vector<VqbDatavar> custom_;
};

// Shared by all engines of the process: the next processRow of a prepared engine takes the
// refusal, whichever engine that is, and disarms it.
std::string g_refuseNextRow;
// Kept apart from the text so that an empty text can still arm a refusal.
bool g_refuseArmed = false;

/* ---- the engine ---- */

class Engine final : public MEMain {
 public:
  Engine() = default;

  void getLastError(VqbString& out) override { out = lastError_; }
  // The destructor is private, so an engine made by createMEMain can be ended only here. The
  // rules, slots and historic load that were handed out end with it.
  void release() override { delete this; }
  bool init(void* context, MEEventCallback* callback) override {
    // The callback is required up front because prepare, processRow and finish call it without
    // testing it.
    if (callback == nullptr) return fail("The rule engine needs a callback."), false;
    context_ = context, callback_ = callback;
    return true;
  }
  void setOption(int number, const VqbDatavar& value) override {
    if (number >= 3 && number <= 8) options_[number] = value;
  }
  MERule* addRule(const VqbString& expression, int kind) override {
    // Rules are numbered from 1 in messages, while getRuleTriggerCount and groupMetric take the
    // index from 0: the rule reported as rule 1 has index 0.
    rules_.push_back(std::make_unique<Rule>(expression, kind, (int)rules_.size() + 1));
    return rules_.back().get();
  }
  bool declareVariable(const VqbString& name, int type, int length) override {
    if (name.isEmpty()) return fail("A variable needs a name."), false;
    // Declaring a name again, in whatever case, succeeds and leaves the first type and length in
    // force.
    for (const Binding& v : variables_)
      if (sameName(v.name, name.str())) return true;
    variables_.push_back({name.str(), type, length, false});
    slot(name.str(), true);
    return true;
  }
  bool prepare() override;
  VqbDatavar* getValueSlot(const VqbString& name) override {
    VqbDatavar* s = slot(name.str(), false);
    // A name asked for that is not a variable is noted once as a field of the row; the order of
    // first asking is the order in which rowEvent appends them. Variables must be declared before
    // their slot is asked for, or they are taken for row fields.
    if (!isVariable(name.str()) && asked_.insert(name.str()).second) rowFields_.push_back(name.str());
    return s;
  }
  MEHistoricLoad* createHistoricLoad(int g, int f, int c) override {
    if (g < 0 || f < 0 || c < 0) return fail("The historic load needs counts of 0 or more."), nullptr;
    // A second load replaces the first, whose pointer then no longer points to anything. The
    // engine keeps ownership.
    historic_ = std::make_unique<HistoricLoad>(g, f, c);
    return historic_.get();
  }
  bool processRow() override;
  bool finish() override;
  void defineMacro(const VqbString& name, const VqbString& value) override {
    macros_[name.str()] = VqbDatavar::owning(value.c_str());
  }
  int getStandardMetricCount() override { return k_metric_count; }
  const char* getStandardMetricName(int i) override {
    return i >= 0 && i < k_metric_count ? k_metrics[i].name : "";
  }
  const char* getStandardMetricDescription(int i) override {
    return i >= 0 && i < k_metric_count ? k_metrics[i].description : "";
  }

  int getRuleTriggerCount(int rule) override {
    return rule >= 0 && rule < (int)rules_.size() ? rules_[rule]->triggers_ : -1;
  }
  VqbDatavar groupMetric(int rule, const char* const* values, int count, const char* field, int metric);

 private:
  ~Engine() override = default;

  /* What one evaluation reads its symbols from. A row's evaluations share
  ** one context and build nothing: the group's text and the kept previous
  ** values are the group evaluations' own. */
  struct Context {
    Engine* engine;
    // Set by evaluate just before the code runs, so the same context can serve code of different
    // expression engines in turn.
    const std::vector<SymbolRef>* symbols;
    Rule* rule;
    Group* group;
    const std::string* groupText; /* of the group, or none */
    int metric;                   /* the custom metric evaluated, or -1 */
    std::list<VqbDatavar>* kept;  /* previous values whose texts the evaluation borrows, or none */
  };
  static int resolve(void* user, int symbol, exp_value* value);
  static int fnGetvar(exp_call* call, void* user, int argc, const exp_value* argv, exp_value* result);
  static int fnSetvar(exp_call* call, void* user, int argc, const exp_value* argv, exp_value* result);

  void fail(const char* text) { lastError_ = text; }
  VqbDatavar* slot(const std::string& name, bool variable) {
    // The slot is made at its first mention, so the host and a rule may name it in either order
    // and share one value. Slots are not removed while the engine lives, which is why prepare may
    // keep plain pointers to them.
    std::unique_ptr<VqbDatavar>& s = slots_[name];
    if (!s) s = std::make_unique<VqbDatavar>();
    (void)variable;
    return s.get();
  }
  bool isVariable(const std::string& name) const {
    for (const Binding& v : variables_)
      if (sameName(v.name, name)) return true;
    return false;
  }
  /* A fresh expression engine with getvar, setvar and the add-ons. */
  exp_engine* newExpressionEngine();
  void addSymbol(Compiled& c, const std::string& name, int type, int size, SymbolRef ref);
  bool compile(Compiled& c, const std::string& text, bool condition, int rule, exp_pcode** code);
  /* Evaluates code; false with the text logged as "rule <n>: <text>" on an
  ** evaluation error. */
  bool evaluate(const Compiled& c, const exp_pcode* code, Context& context, exp_value* result);
  /* The failure of an evaluation, logged; false. Out of line, so that the
  ** evaluation of every row carries none of its text. */
  [[gnu::noinline, gnu::cold]] bool evaluationFailed(const Compiled& c, Context& context, exp_value* result);
  bool truth(const Compiled& c, const exp_pcode* code, Context& context);
  void addToGroup(Rule& rule);
  void computeGroup(Rule& rule, Group& group, const std::string& text);
  /* The event of a firing of a row rule: the rule's own fields first, in
  ** their order, then the other row fields. Without values (the event of
  ** initEvent, made before any row) it holds the rule's fields with null
  ** values, so that an index an action takes from its init event names the
  ** same field in every firing. */
  Event rowEvent(Rule& rule, void* user, bool withValues);
  /* The event of a firing group rule (null group: the event of initEvent,
  ** the same fields with null values). */
  Event groupEvent(Rule& rule, Group* group, void* user);
  bool reportHistoric(VqbString& error);
  void keep(bool ok, const VqbString& error, bool& result, VqbString& first) {
    // Only the first failure is kept; later ones do not overwrite it. finish uses this to go on
    // with the remaining work and still report what went wrong first.
    if (!ok && result) result = false, first = error;
  }

  VqbString lastError_ = "";
  void* context_ = nullptr;
  MEEventCallback* callback_ = nullptr;
  std::map<int, VqbDatavar> options_;
  std::vector<std::unique_ptr<Rule>> rules_;
  std::vector<Binding> variables_;
  std::map<std::string, std::unique_ptr<VqbDatavar>, NoCase> slots_;
  std::set<std::string, NoCase> asked_;
  std::vector<std::string> rowFields_;
  // Values set by setvar belong to the engine, not to one evaluation: a value set in one rule is
  // seen by the rules and rows after it.
  std::map<std::string, VqbDatavar, NoCase> macros_, values_;
  std::unique_ptr<HistoricLoad> historic_;
  bool prepared_ = false;
  int64_t rows_ = 0, triggers_ = 0;
};

exp_engine* Engine::newExpressionEngine() {
  exp_engine* e = exp_init();
  if (e == nullptr) return nullptr;
  if (exp_register_function(e, "getvar", 1, 2, "sa", 'a', 0,
                            "The value of a macro or of a value set with setvar, else the second argument",
                            fnGetvar, this) != EXP_OK ||
      exp_register_function(e, "setvar", 2, 2, "sa", 'b', 0, "Sets a value for getvar; true", fnSetvar,
                            this) != EXP_OK ||
      register_expression_addons(e, "MONENG") != EXP_OK) {
    // An engine that lacks one of its functions is given up as a whole, so callers need to test
    // for null alone.
    exp_clean(e);
    return nullptr;
  }
  return e;
}

void Engine::addSymbol(Compiled& c, const std::string& name, int type, int size, SymbolRef ref) {
  // The reference is stored only if the engine really gained a symbol. A name that was refused, or
  // accepted without a new symbol, would otherwise shift the references after it and make later
  // symbols read the wrong value.
  int before = exp_symbol_count(c.engine);
  // A type outside the engine's range of value types is declared as text, and a negative size as
  // 0.
  int symbolType = type >= EXP_BOOL && type <= EXP_DATE ? type : EXP_TEXT;
  unsigned flags = ref.kind == SymbolRef::ACC ? EXP_SYMBOL_OWN : 0;
  if (exp_add_symbol(c.engine, name.c_str(), symbolType, size < 0 ? 0 : size, 0, flags) != EXP_OK) return;
  if (exp_symbol_count(c.engine) > before) c.symbols.push_back(ref);
}

bool Engine::compile(Compiled& c, const std::string& text, bool condition, int rule, exp_pcode** code) {
  if (exp_make_pcode(c.engine, text.c_str(), 1, 0, condition ? 1 : 0, text.size(), code) == EXP_OK) return true;
  int number = 0;
  const char* message = "";
  exp_error_info(c.engine, &number, &message, nullptr, nullptr);
  // A failure here ends prepare, and the message names the rule by its number from 1, also when
  // the faulty expression belongs to one of its custom metrics.
  lastError_.format("rule %d: Error %d: %s", rule, number, message);
  return false;
}

bool Engine::prepare() {
  // Cleared first and set as the last step, so after a failure anywhere in between processRow and
  // finish refuse to run.
  prepared_ = false;
  for (auto& owned : rules_) {
    Rule& r = *owned;
    r.compiled_.engine = newExpressionEngine();
    if (r.compiled_.engine == nullptr) return fail("The expression engine cannot be set up."), false;
    bool group = r.kind_ == 1;
    for (size_t i = 0; i < r.fields_.size(); i++) {
      const Binding& b = r.fields_[i];
      SymbolRef ref{SymbolRef::SLOT, slot(b.name, false), 0, 0};
      if (group) {
        // A group has no single value for a field it is not grouped by, so such a name is known in
        // the condition but resolves to null; a group-by field resolves to the group's value.
        ref.kind = SymbolRef::NONE;
        for (size_t g = 0; g < r.groupBy_.size(); g++)
          if (sameName(r.groupBy_[g], b.name)) ref = {SymbolRef::GROUP_VALUE, nullptr, (int)g, 0};
      }
      addSymbol(r.compiled_, b.name, b.type, b.length, ref);
      // Group rules read the row through these slots too: the symbol of a field may stand for null
      // or for the group's value, but its statistics still need the value of the row.
      r.fieldSlots_.push_back(slot(b.name, false));
    }
    for (const std::string& g : r.groupBy_) r.groupSlots_.push_back(slot(g, false));
    for (const Binding& v : variables_)
      addSymbol(r.compiled_, v.name, v.type, v.length, {SymbolRef::SLOT, slot(v.name, true), 0, 0});
    for (size_t m = 0; m < r.metrics_.size(); m++)
      for (const auto& out : r.metrics_[m]->outputs_)
        addSymbol(r.compiled_, out.second, EXP_TEXT, 0, {SymbolRef::CUSTOM, nullptr, (int)m, 0});
    if (group)
      for (size_t f = 0; f < r.fields_.size(); f++)
        for (int m = 0; m < M_TOTAL; m++) {
          // Each field brings two symbols per metric, 50 with 25 metrics: for a field Amount,
          // SM$Amount$COUNT for this run and HSM$Amount$COUNT for the previous one, up to
          // UNIQUEPERCENT.
          int length = 0, type = getGenericMetricTypeInfo(m, &length);
          std::string tail = "$" + r.fields_[f].name + "$" + k_metrics[m].name;
          addSymbol(r.compiled_, "SM" + tail, type, length, {SymbolRef::METRIC, nullptr, (int)f, m});
          addSymbol(r.compiled_, "HSM" + tail, type, length, {SymbolRef::HISTORIC, nullptr, (int)f, m});
        }
    // Compiled after its symbols are added, since the names in the text are looked up among them.
    if (!compile(r.compiled_, r.expression_, true, r.number_, &r.code_)) return false;
    for (auto& metric : r.metrics_) {
      Metric& m = *metric;
      m.compiled_.engine = newExpressionEngine();
      if (m.compiled_.engine == nullptr) return fail("The expression engine cannot be set up."), false;
      // A metric's expressions get an engine of their own with ACC, their inputs and the
      // variables. They have no symbols for group metrics, so they can run while the group is
      // still being filled.
      addSymbol(m.compiled_, "ACC", EXP_TEXT, 0, {SymbolRef::ACC, nullptr, 0, 0});
      for (const auto& in : m.inputs_)
        addSymbol(m.compiled_, in.second, EXP_TEXT, 0, {SymbolRef::SLOT, slot(in.first, false), 0, 0});
      for (const Binding& v : variables_)
        addSymbol(m.compiled_, v.name, v.type, v.length, {SymbolRef::SLOT, slot(v.name, true), 0, 0});
      if ((!m.pre_.empty() && !compile(m.compiled_, m.pre_, false, r.number_, &m.preCode_)) ||
          (!m.row_.empty() && !compile(m.compiled_, m.row_, false, r.number_, &m.rowCode_)) ||
          (!m.post_.empty() && !compile(m.compiled_, m.post_, false, r.number_, &m.postCode_)))
        return false;
    }
  }
  // Asked once all rules have compiled, so an error in an expression is reported before the host
  // is told of a start.
  if (!callback_->queryHost(0, VqbString("start"))) return fail("The host refused the start of the rules."), false;
  for (auto& r : rules_)
    for (void* user : r->events_) {
      // The events are shown with their fields and null values; a callback that refuses one ends
      // prepare with its own error text.
      Event event = r->kind_ == 1 ? groupEvent(*r, nullptr, user) : rowEvent(*r, user, false);
      VqbString error = "";
      if (!callback_->initEvent(&event, error)) return lastError_ = error, false;
    }
  rows_ = triggers_ = 0;
  prepared_ = true;
  return true;
}

int Engine::resolve(void* user, int symbol, exp_value* value) {
  Context& c = *static_cast<Context*>(user);
  if (symbol < 0 || symbol >= (int)c.symbols->size()) return exp_set_null(value), 0;
  // From here a reference may assume valid positions, as prepare filled them in from the rule's
  // own lists.
  const SymbolRef& ref = (*c.symbols)[symbol];
  /* A row's fields and variables, what row rules read, first. */
  if (ref.kind == SymbolRef::SLOT) return toExp(*ref.slot, value), 0;
  /* A row rule has no group: its custom metrics' outputs are null there. */
  if (c.group == nullptr && ref.kind != SymbolRef::HISTORIC) return exp_set_null(value), 0;
  switch (ref.kind) {
    case SymbolRef::GROUP_VALUE: toExp(c.group->values[ref.index], value); break;
    // The symbols for metrics and custom outputs belong to a rule's condition, which runs after
    // computeGroup has filled these lists.
    case SymbolRef::METRIC: toExp(c.group->metrics[ref.index][ref.metric], value); break;
    case SymbolRef::HISTORIC: {
      if (c.kept == nullptr || c.groupText == nullptr) return exp_set_null(value), 0;
      // The previous value is a temporary, and toExp borrows its text. It is put into the list,
      // which does not move earlier elements when it grows, so texts given out before stay valid
      // until the evaluation is over.
      c.kept->push_back(c.engine->historic_ ? c.engine->historic_->previous(
                                                  *c.groupText, c.rule->fields_[ref.index].name, ref.metric)
                                            : VqbDatavar());
      toExp(c.kept->back(), value);
      break;
    }
    case SymbolRef::CUSTOM: toExp(c.group->custom[ref.index], value); break;
    case SymbolRef::ACC: toExp(c.group->acc[c.metric], value); break;
    default: exp_set_null(value); break;
  }
  return 0;
}

int Engine::fnGetvar(exp_call*, void* user, int argc, const exp_value* argv, exp_value* result) {
  Engine* e = static_cast<Engine*>(user);
  // A name that is not a text is read as an empty name and, unless one is stored under that, falls
  // through to the second argument.
  std::string name = argv[0].type == EXP_TEXT ? std::string(argv[0].text, argv[0].length) : "";
  // Macros come before values, so setvar cannot hide a macro of the same name.
  auto macro = e->macros_.find(name);
  if (macro != e->macros_.end()) return toExp(macro->second, result), EXP_OK;
  auto value = e->values_.find(name);
  if (value != e->values_.end()) return toExp(value->second, result), EXP_OK;
  // The result borrows the argument's content. With storage cleared it does not claim memory that
  // belongs to the argument, which would otherwise be released for both.
  if (argc > 1) *result = argv[1], result->storage = nullptr;
  else exp_set_null(result);
  return EXP_OK;
}

int Engine::fnSetvar(exp_call*, void* user, int, const exp_value* argv, exp_value* result) {
  Engine* e = static_cast<Engine*>(user);
  // A name that is not a text stores nothing, yet the function still answers true, so it can stand
  // in a condition without changing its outcome.
  if (argv[0].type == EXP_TEXT) e->values_[std::string(argv[0].text, argv[0].length)] = fromExp(argv[1]);
  exp_set_bool(result, 1);
  return EXP_OK;
}

bool Engine::evaluate(const Compiled& c, const exp_pcode* code, Context& context, exp_value* result) {
  // Set to null before anything else, so the caller can read or free the result whichever way this
  // returns.
  exp_set_null(result);
  if (code == nullptr) return true;
  context.symbols = &c.symbols;
  if (exp_eval(c.engine, code, resolve, &context, result) == EXP_OK) return true;
  return evaluationFailed(c, context, result);
}

bool Engine::evaluationFailed(const Compiled& c, Context& context, exp_value* result) {
  const char* text = "";
  // The text is fetched at once, as it describes the engine's latest error. The failure goes to
  // the log and not to lastError_: a row on which an expression fails is still processed.
  exp_error_info(c.engine, nullptr, &text, nullptr, nullptr);
  VqbString line;
  line.format("rule %d: %s", context.rule->number_, text);
  callback_->logMessage(line);
  exp_value_free(result);
  return false;
}

bool Engine::truth(const Compiled& c, const exp_pcode* code, Context& context) {
  exp_value v;
  // An evaluation that failed counts as not true, so the rule does not fire. The same holds for a
  // null result, as from a comparison with a null field.
  if (!evaluate(c, code, context, &v)) return false;
  bool yes = v.type == EXP_BOOL && v.i != 0;
  if (v.storage != nullptr) exp_value_free(&v);
  return yes;
}

void Engine::addToGroup(Rule& r) {
  GroupKey key;
  // A rule without group-by names has the empty key, so all its rows fall into one group. Without
  // a single row no group is created, and finish does not evaluate such a rule.
  for (VqbDatavar* s : r.groupSlots_) key.push_back(keyPartOf(*s));
  auto found = r.groups_.find(key);
  bool fresh = found == r.groups_.end();
  // A reference into the map stays valid while other groups are added.
  Group& g = fresh ? r.groups_[key] : found->second;
  Context context{this, nullptr, &r, &g, nullptr, -1, nullptr};
  if (fresh) {
    for (VqbDatavar* s : r.groupSlots_) g.values.push_back(*s);
    g.stats.resize(r.fields_.size());
    // Before the row is added below, since the flag decides what add keeps.
    for (size_t f = 0; f < r.fields_.size(); f++) g.stats[f].freq = r.fields_[f].freq;
    g.acc.resize(r.metrics_.size());
    for (size_t m = 0; m < r.metrics_.size(); m++) {
      context.metric = (int)m;
      exp_value v;
      // A failed start expression is logged and leaves ACC null. The result is converted before it
      // is freed, because its text may lie in the memory being released.
      if (evaluate(r.metrics_[m]->compiled_, r.metrics_[m]->preCode_, context, &v)) g.acc[m] = fromExp(v);
      exp_value_free(&v);
    }
  }
  // A new group takes this path as well, so its first row is counted and also passes through the
  // row expressions.
  for (size_t f = 0; f < r.fieldSlots_.size(); f++) g.stats[f].add(*r.fieldSlots_[f]);
  for (size_t m = 0; m < r.metrics_.size(); m++) {
    if (r.metrics_[m]->rowCode_ == nullptr) continue;
    context.metric = (int)m;
    exp_value v;
    // The expression reads the old ACC and its result replaces it. If it fails, ACC keeps the
    // value from before this row.
    if (evaluate(r.metrics_[m]->compiled_, r.metrics_[m]->rowCode_, context, &v)) g.acc[m] = fromExp(v);
    exp_value_free(&v);
  }
}

bool Engine::processRow() {
  if (!prepared_) return fail("The rule engine has not been prepared."), false;
  // Tested before the rules, so a refused row enters no group and is not counted.
  if (g_refuseArmed) {
    g_refuseArmed = false;
    lastError_ = g_refuseNextRow.c_str();
    return false;
  }
  Context context{this, nullptr, nullptr, nullptr, nullptr, -1, nullptr};
  for (auto& owned : rules_) {
    Rule& r = *owned;
    if (r.kind_ == 1) {
      addToGroup(r);
      continue;
    }
    context.rule = &r;
    if (!truth(r.compiled_, r.code_, context)) continue;
    // Counted before the events go out, so a firing counts even if a callback refuses it or the
    // rule has no events.
    r.triggers_++, triggers_++;
    for (void* user : r.events_) {
      Event event = rowEvent(r, user, true);
      VqbString error = "";
      // A refused event ends the row at once: the rules after this one do not see it and rows_
      // does not count it, though groups filled earlier in the loop keep it.
      if (!callback_->fireEvent(&event, error)) return lastError_ = error, false;
    }
  }
  rows_++;
  return true;
}

void Engine::computeGroup(Rule& r, Group& g, const std::string& text) {
  // Both finish and groupMetric come here. A second pass would append the metrics again, so the
  // first one settles them; rows added to the group later no longer change the result.
  if (g.computed) return;
  g.computed = true;
  for (FieldStats& s : g.stats) g.metrics.push_back(s.compute());
  // Sized before the loop, as the metrics are stored by position.
  g.custom.resize(r.metrics_.size());
  std::list<VqbDatavar> kept;
  Context context{this, nullptr, &r, &g, &text, -1, &kept};
  for (size_t m = 0; m < r.metrics_.size(); m++) {
    context.metric = (int)m;
    exp_value v;
    if (r.metrics_[m]->postCode_ == nullptr) g.custom[m] = g.acc[m];
    else if (evaluate(r.metrics_[m]->compiled_, r.metrics_[m]->postCode_, context, &v)) g.custom[m] = fromExp(v);
    exp_value_free(&v);
  }
}

Event Engine::rowEvent(Rule& r, void* user, bool withValues) {
  Event event(user);
  for (const Binding& b : r.fields_)
    event.fields_.push_back({VqbString(b.name.c_str()), b.type, b.length, withValues ? *slot(b.name, false) : VqbDatavar()});
  // The extra fields take their type from the value they hold now, so it may differ between rows;
  // they are left out of the event made before the first row.
  if (!withValues) return event;
  for (const std::string& name : rowFields_)
    if (r.fieldIndex(name) < 0) event.fields_.push_back({VqbString(name.c_str()), slots_[name]->type(), 0, *slots_[name]});
  return event;
}

Event Engine::groupEvent(Rule& r, Group* g, void* user) {
  Event event(user);
  // A group-by name that the rule did not also bind as a field has no declared type and is
  // described as text of length 0.
  for (size_t i = 0; i < r.groupBy_.size(); i++) {
    int at = r.fieldIndex(r.groupBy_[i]);
    int type = at >= 0 ? r.fields_[at].type : VQB_TYPE_TEXT, length = at >= 0 ? r.fields_[at].length : 0;
    event.fields_.push_back({VqbString(r.groupBy_[i].c_str()), type, length, g ? g->values[i] : VqbDatavar()});
  }
  // A custom metric bound to several task fields gives one event field for each, all with the same
  // value. A non-null group must have been through computeGroup, as custom is empty before that.
  for (size_t m = 0; m < r.metrics_.size(); m++)
    for (const auto& out : r.metrics_[m]->outputs_)
      event.fields_.push_back({VqbString(out.second.c_str()), VQB_TYPE_REAL, 0, g ? g->custom[m] : VqbDatavar()});
  return event;
}

bool Engine::reportHistoric(VqbString& error) {
  Rule* first = nullptr;
  for (auto& r : rules_)
    if (r->kind_ == 1) {
      first = r.get();
      break;
    }
  // Without a group rule there is nothing to report, which is a success and calls no callback.
  if (first == nullptr) return true;
  std::vector<Rule*> same;
  for (auto& r : rules_) {
    // The first group rule sets the grouping; others join it if they name the same fields in the
    // same order. A rule grouped by A, B does not join one grouped by B, A, as its keys could not
    // be compared.
    bool equal = r->kind_ == 1 && r->groupBy_.size() == first->groupBy_.size();
    for (size_t i = 0; equal && i < r->groupBy_.size(); i++) equal = sameName(r->groupBy_[i], first->groupBy_[i]);
    if (equal) same.push_back(r.get());
  }
  Grouping grouping;
  for (const std::string& g : first->groupBy_) {
    int at = first->fieldIndex(g);
    grouping.groups_.push_back({g, at >= 0 ? first->fields_[at].type : VQB_TYPE_TEXT,
                                at >= 0 ? first->fields_[at].length : 0, false});
  }
  // Where a reported column comes from: the rule and the position in that rule's fields or custom
  // metrics. The two lists below run parallel to the columns of the grouping.
  struct Source {
    Rule* rule;
    int index;
  };
  std::vector<Source> fieldSources, customSources;
  for (Rule* r : same) {
    for (size_t f = 0; f < r->fields_.size(); f++) {
      const std::string& name = r->fields_[f].name;
      // A group-by field is reported as a group value and not again as a measured field. A field
      // bound by several rules is reported once, from the first rule that has it.
      bool skip = false;
      for (const std::string& g : first->groupBy_) skip = skip || sameName(g, name);
      for (const Binding& b : grouping.fields_) skip = skip || sameName(b.name, name);
      if (skip) continue;
      grouping.fields_.push_back(r->fields_[f]);
      fieldSources.push_back({r, (int)f});
    }
    for (size_t m = 0; m < r->metrics_.size(); m++)
      for (const auto& out : r->metrics_[m]->outputs_) {
        grouping.customs_.push_back({out.second, VQB_TYPE_REAL, 0, false});
        customSources.push_back({r, (int)m});
      }
  }
  if (!callback_->onHistoricGrouping(&grouping, error)) {
    // The end is announced even after a refusal, so the callback can close what it opened; its own
    // text is dropped in favour of the refusal's.
    VqbString ignored;
    callback_->onHistoricEnd(ignored);
    return false;
  }
  // The union of the groups of the joined rules, without repeats and in ascending order, so each
  // group makes one row.
  std::set<GroupKey> keys;
  for (Rule* r : same)
    for (const auto& g : r->groups_) keys.insert(g.first);
  bool ok = true;
  for (const GroupKey& key : keys) {
    HistoricRow row;
    for (Rule* r : same) {
      auto g = r->groups_.find(key);
      if (g != r->groups_.end()) {
        row.groups_ = g->second.values;
        break;
      }
    }
    auto value = [&](const Source& s, bool standard, MetricValues* metrics, VqbDatavar* custom) {
      // A rule that does not have this group leaves its columns null. The metrics read here were
      // computed by finish, which goes through the groups of all group rules before it reports.
      auto g = s.rule->groups_.find(key);
      if (g == s.rule->groups_.end()) return;
      if (standard) *metrics = g->second.metrics[s.index];
      else if (!g->second.custom[s.index].isNull()) custom->setReal(g->second.custom[s.index].toReal());
    };
    for (const Source& s : fieldSources) {
      row.standard_.emplace_back();
      value(s, true, &row.standard_.back(), nullptr);
    }
    for (const Source& s : customSources) {
      row.custom_.emplace_back();
      value(s, false, nullptr, &row.custom_.back());
    }
    if (!callback_->onHistoricRow(&row, error)) {
      ok = false;
      break;
    }
  }
  VqbString endError = "";
  // A failure at the end is reported only if the rows went well; otherwise the error of the row
  // stands.
  if (!callback_->onHistoricEnd(endError) && ok) ok = false, error = endError;
  return ok;
}

bool Engine::finish() {
  if (!prepared_) return fail("The rule engine has not been prepared."), false;
  bool result = true;
  VqbString first = "";
  callback_->noticeHostA((int)rows_, VqbString(""));
  for (auto& owned : rules_) {
    Rule& r = *owned;
    if (r.kind_ != 1) continue;
    for (auto& entry : r.groups_) {
      Group& g = entry.second;
      std::string text = keyText(g.values.data(), g.values.size());
      // Must come before the condition, which reads the metrics and custom values it fills in.
      computeGroup(r, g, text);
      // One list per group, so the previous values read by the condition live until it has been
      // evaluated and are released before the next group.
      std::list<VqbDatavar> kept;
      Context context{this, nullptr, &r, &g, &text, -1, &kept};
      if (!truth(r.compiled_, r.code_, context)) continue;
      r.triggers_++, triggers_++;
      for (void* user : r.events_) {
        Event event = groupEvent(r, &g, user);
        VqbString error = "";
        keep(callback_->fireEvent(&event, error), error, result, first);
      }
    }
  }
  VqbString error = "";
  // Runs even if an event was refused above, so the history of the run is still reported.
  keep(reportHistoric(error), error, result, first);
  for (auto& r : rules_)
    for (void* user : r->events_) {
      // The end events carry no fields, just the user data, and go to the events of row rules and
      // group rules alike.
      Event event(user);
      VqbString endError = "";
      keep(callback_->endEvent(&event, endError), endError, result, first);
    }
  callback_->noticeHostB((int)triggers_, VqbString(""));
  if (!result) lastError_ = first;
  return result;
}

VqbDatavar Engine::groupMetric(int rule, const char* const* values, int count, const char* field, int metric) {
  // A null field name is turned away here, as fieldIndex would build a string from it.
  if (rule < 0 || rule >= (int)rules_.size() || metric < 0 || metric >= M_TOTAL || field == nullptr)
    return VqbDatavar();
  Rule& r = *rules_[rule];
  int at = r.fieldIndex(field);
  std::vector<VqbDatavar> wanted;
  for (int i = 0; i < count; i++) wanted.push_back(values[i] ? VqbDatavar::owning(values[i]) : VqbDatavar());
  // Values are matched by their text, so the caller passes the number 5 as the text 5; a null
  // pointer asks for the null group. An unknown field or group gives a null.
  std::string text = keyText(wanted.data(), wanted.size());
  for (auto& entry : r.groups_) {
    Group& g = entry.second;
    if (at < 0 || keyText(g.values.data(), g.values.size()) != text) continue;
    computeGroup(r, g, text);
    return g.metrics[at][metric];
  }
  return VqbDatavar();
}

}  // namespace

// Flags other than 0 give no engine. The caller ends the one it gets with release.
MEMain* createMEMain(int flags) { return flags == 0 ? new Engine() : nullptr; }

bool needFreqDist(const char* metric) {
  if (metric == nullptr) return false;
  // The name is matched without regard to case, and a name not in the catalogue needs no
  // distribution.
  for (const StandardMetric& m : k_metrics)
    if (strcasecmp(m.name, metric) == 0) return m.freqDist;
  return false;
}

int getGenericMetricTypeInfo(int i, int* length) {
  // An unknown number gives type 0 and length 0, and length may be null. Of the known metrics MODE
  // alone has a length, 255.
  bool known = i >= 0 && i < k_metric_count;
  if (length != nullptr) *length = known ? k_metrics[i].length : 0;
  return known ? k_metrics[i].type : 0;
}

int meStandardMetricIndex(const char* name) {
  // The test for null sits in the loop's condition, so a null name falls straight through to -1,
  // as an unknown one does.
  for (int i = 0; name != nullptr && i < k_metric_count; i++)
    if (strcasecmp(k_metrics[i].name, name) == 0) return i;
  return -1;
}

void meTestRefuseNextRow(const char* text) {
  // A null text takes back a refusal that was armed and not yet used.
  g_refuseNextRow = text != nullptr ? text : "";
  g_refuseArmed = text != nullptr;
}

int meRuleTriggerCount(MEMain* engine, int rule) { return engine != nullptr ? engine->getRuleTriggerCount(rule) : -1; }

VqbDatavar meGroupMetric(MEMain* engine, int rule, const char* const* groupValues, int groupCount,
                         const char* field, int metric) {
  // The lookup belongs to this implementation and is not part of MEMain, hence the cast; for a
  // null pointer or another implementation it gives null, and the answer is a null value.
  Engine* e = dynamic_cast<Engine*>(engine);
  return e != nullptr ? e->groupMetric(rule, groupValues, groupCount, field, metric) : VqbDatavar();
}
