/*
** The parameters, outputs, run settings and keys shared by the two
** real-time cluster steps (see rtc_step.h). Tested by dts_rtc_test.cc and
** dts_rtccl_test.cc.
*/
#include "rtc_step.h"

#include <ctype.h>
#include <inttypes.h>
#include <string.h>

#include "stephelp.h"

namespace {

// 64 MiB. It serves both as the declared default of MEMSIZE and as the fallback in prepareCommon
// when MEMSIZE is 0 and the CLUSTER/BYTES option is empty.
constexpr int64_t kDefaultMemory = 67108864;

// An empty text counts as blank, since the loop then finds nothing to reject. The unsigned char
// pointer matters: isspace is undefined for the negative values a plain char can hold.
bool blank(const char* t) {
  for (const unsigned char* p = (const unsigned char*)t; *p; p++)
    if (!isspace(*p)) return false;
  return true;
}

}  // namespace

// On a null value *out is left as it was, so callers set it to 0 beforehand. Types other than
// integer and boolean succeed only if asInt64 can convert them.
bool rtcInteger(const VqbDatavar& v, int64_t* out) {
  if (v.isNull()) return false;
  if (v.type() == VQB_TYPE_INT || v.type() == VQB_TYPE_BOOL) return *out = v.toInt64(), true;
  return v.asInt64(out);
}

// Turns missing values and null texts into an empty string, so callers can test isEmpty without a
// null check. host_ must already be set.
VqbString RtcStepBase::text(int index) {
  StepParamValues* values = host_->getParamValues();
  VqbString t = values ? VqbString(stepValueText(values->getValueAt(index, true))) : VqbString("");
  return t.isNull() ? VqbString("") : t;
}

VqbDatavar RtcStepBase::value(int index) {
  StepParamValues* values = host_->getParamValues();
  return values ? values->getValueAt(index, true) : VqbDatavar();
}

StepParent* RtcStepBase::parent() {
  StepParents* parents = host_ ? host_->getParents() : nullptr;
  return parents && parents->getCount() > 0 ? parents->getParent(0, nullptr, 0) : nullptr;
}

// Static with an untyped self so that buildKey can hand it to clusterReportOverlong as a callback.
// self must be an RtcStepBase pointer; without a context the line is dropped.
void RtcStepBase::logInfoLine(void* self, const char* line) {
  if (StepContext* c = ((RtcStepBase*)self)->context()) c->logInfo(line);
}

// Parameters are later fetched by position: the field map is list 0 and the others go by their
// RTC_P_ constants. The order of the declarations here therefore has to agree with those
// constants.
bool RtcStepBase::declareCommon(PlugStep* host, int* maxParents, int* maxChildren) {
  if (host == nullptr || maxParents == nullptr || maxChildren == nullptr) return false;
  host_ = host;
  *maxParents = 1;
  *maxChildren = 1;
  conds_.clear();
  key_.clear();
  pass_.clear();
  PlugParamSet* p = host->getParamDeclarer();
  if (p == nullptr || !addStandardFieldMap(p)) return false;
  PlugParamColumns* c = p->declareList("CONDITIONS", 2);
  if (c == nullptr) return false;
  c->declareColumn(0, "COND_NUM", STEP_TYPE_INTEGER);
  c->declareColumn(1, "FIELD", STEP_TYPE_STRING);
  static const struct {
    const char* name;
    int type;
  } scalars[] = {
      {"OUTPUTNAME", STEP_TYPE_STRING},    {"OUTCOLLAPSEDID", STEP_TYPE_STRING}, {"OUTMATCHCOND", STEP_TYPE_STRING},
      {"MEMSIZE", STEP_TYPE_INTEGER},      {"BLANKISNULL", STEP_TYPE_BOOLEAN},   {"GROUPNULLS", STEP_TYPE_BOOLEAN},
      {"STATEFILE", STEP_TYPE_STRING},     {"SAVEOLDSTATE", STEP_TYPE_BOOLEAN},  {"BACKUPNUMROWS", STEP_TYPE_INTEGER},
      {"DONTCLUSTFLD", STEP_TYPE_STRING},  {"DELAYMEMALLOC", STEP_TYPE_BOOLEAN},
  };
  for (const auto& s : scalars)
    if (!p->declareScalar(s.name, s.type)) return false;
  VqbDatavar v;
  v.setInt(kDefaultMemory);
  p->setDefaultAt(RTC_P_MEMSIZE, v);
  v.setBool(true);
  p->setDefaultAt(RTC_P_BLANKISNULL, v);
  v.setBool(false);
  p->setDefaultAt(RTC_P_GROUPNULLS, v);
  p->setDefaultAt(RTC_P_SAVEOLDSTATE, v);
  p->setDefaultAt(RTC_P_DELAYMEMALLOC, v);
  v.setInt(0);
  p->setDefaultAt(RTC_P_BACKUPNUMROWS, v);
  return true;
}

// With bit 2 of flags clear, only the needed input fields are requested and the result is 1 or 0.
// With it set, the output row is laid out too: the mapped fields first, then the cluster number
// unless a mapped field already carries its name, then the collapsed and matched columns. A
// finished layout returns 7.
int RtcStepBase::buildOutputs(int flags) {
  StepParamValues* values = host_->getParamValues();
  if (values == nullptr) return 0;
  int result = 0;
  StepParamList* list = values->getListAt(RTC_P_CONDITIONS);
  if (clusterRequestFieldMap(host_, source_) && list != nullptr) {
    result = 1;
    for (int r = 0; r < list->getRowCount(); r++) {
      /* Rows of no condition (a negative COND_NUM) name no field that must exist. */
      int64_t number = 0;
      // Only a COND_NUM that converts and is negative is skipped; a row whose number does not
      // convert still has its field requested.
      if (rtcInteger(list->getValue(0, r, true), &number) && number < 0) continue;
      if (!clusterRequestField(host_, source_, VqbString(stepValueText(list->getValue(1, r, true))), 545)) {
        result = 0;
        break;
      }
    }
  }
  VqbString dont = text(RTC_P_DONTCLUSTFLD);
  if (!dont.isEmpty() && !clusterRequestField(host_, source_, dont, 528)) result = 0;
  if ((flags & 2) == 0) return result;

  if (host_->getParamValues() == nullptr) return result;
  wantCollapsed_ = !text(RTC_P_OUTCOLLAPSEDID).isEmpty();
  wantMatched_ = !text(RTC_P_OUTMATCHCOND).isEmpty();
  // The conditions are read here only if the number of output columns depends on them. The flag
  // tells prepareCommon whether it still has to read them.
  condsRead_ = false;
  if (wantCollapsed_ || wantMatched_) {
    if (!conds_.read(host_, source_)) return result;
    condsRead_ = true;
  }
  int n = conds_.count();
  // For N = 3 with both groups wanted this is 2 + 3 + 1 = 6. The last 1 is the cluster number,
  // taken off again below when a mapped field takes that role.
  int extra = (wantCollapsed_ ? n - 1 : 0) + (wantMatched_ ? n : 0) + 1;
  VqbString outName = text(RTC_P_OUTPUTNAME);
  if (outName.isEmpty()) {
    CLUSTER_REPORT(host_, source_, 559);
    return 0;
  }
  StepParamList* map = values->getListAt(0);
  if (map == nullptr) return 0;
  int rows = map->getRowCount();
  clusterPos_ = -1;
  for (int r = 0; r < rows && clusterPos_ < 0; r++) {
    VqbString name = stepValueText(map->getValue(STEP_FIELD_MAP_OUTPUT, r, true));
    // A map row without an output name goes by its input name, so that name can match OUTPUTNAME
    // as well.
    if (name.isEmpty()) name = stepValueText(map->getValue(STEP_FIELD_MAP_INPUT, r, true));
    if (name.equals(outName, true)) clusterPos_ = r, extra--;
  }
  // One entry per map row, sized before its address is passed on, because
  // buildOutputInfoFromFieldMap gets only the bare pointer.
  pass_.assign((size_t)rows, -1);
  StepOutputItems* out = buildOutputInfoFromFieldMap(host_, extra, flags, pass_.data());
  if (out == nullptr) {
    CLUSTER_REPORT(host_, source_, 521);
    return result;
  }
  // Added columns start right after the mapped ones. With 4 map rows, N = 3, both groups wanted
  // and no name match, the cluster number is at 4, collapsed at 5 and 6, matched at 7 to 9. With a
  // match, both groups move down by one.
  int at = rows;
  if (clusterPos_ < 0) {
    clusterPos_ = at++;
    StepOutputItem& item = out->items[clusterPos_];
    item.name = outName;
  } else if (out->items[clusterPos_].type != STEP_TYPE_INTEGER) {
    if (StepContext* c = context())
      c->log(1, "Real-Time Cluster: changing type of a pass-through cluster index field to 'integer'");
  }
  // Also used on a mapped field that becomes the cluster number, so the sizes and value of its
  // former type do not linger.
  auto integerOutput = [](StepOutputItem& item, int type) {
    item.type = type, item.maxBytes = 0, item.maxChars = 0;
    item.value.setNull(type);
  };
  integerOutput(out->items[clusterPos_], STEP_TYPE_INTEGER);
  collapsedPos_ = -1, matchedPos_ = -1;
  if (wantCollapsed_) {
    collapsedPos_ = at;
    // Runs to N - 1, because a result record holds one collapsed number fewer than there are
    // conditions. The matched flags below run to N.
    for (int k = 1; k < n; k++) {
      StepOutputItem& item = out->items[at++];
      item.name = VqbString().format("%s%d", text(RTC_P_OUTCOLLAPSEDID).c_str(), k);
      integerOutput(item, STEP_TYPE_INTEGER);
    }
  }
  if (wantMatched_) {
    matchedPos_ = at;
    for (int k = 1; k <= n; k++) {
      StepOutputItem& item = out->items[at++];
      item.name = VqbString().format("%s%d", text(RTC_P_OUTMATCHCOND).c_str(), k);
      integerOutput(item, STEP_TYPE_BOOLEAN);
    }
  }
  return 7;
}

// Relies on the wantCollapsed_, wantMatched_ and condsRead_ that buildOutputs sets. Inputs and
// conditions must be in place before the field lookup and key sizes further down.
bool RtcStepBase::prepareCommon() {
  if (StepContext* c = context()) c->log(1, RTC_DEPRECATED);
  StepParamValues* values = host_->getParamValues();
  if (values == nullptr) return false;
  // Both groups number their columns from 1, so a shared prefix X would give two columns named X1.
  if (wantCollapsed_ && wantMatched_ && text(RTC_P_OUTCOLLAPSEDID).str() == text(RTC_P_OUTMATCHCOND).str()) {
    CLUSTER_REPORT(host_, source_, 560);
    return false;
  }
  if (!condsRead_ && !conds_.read(host_, source_)) return false;
  condsRead_ = false; /* a later run reads them again */
  inputs_ = host_->getInputItems(0, false);
  if (inputs_ == nullptr) {
    CLUSTER_REPORT(host_, source_, 551);
    return false;
  }
  for (int i = 0; i < inputs_->count; i++) {
    const StepOutputItem& in = inputs_->items[i];
    // A character takes at least one byte, so 20 characters in 10 bytes cannot be a valid
    // declaration. Equal numbers pass.
    if (in.type == STEP_TYPE_STRING && in.maxBytes < in.maxChars) {
      char line[512];
      snprintf(line, sizeof line, "Input field '%s' declares MaxChars=%d but MaxBytes=%d", in.name.c_str(),
               in.maxChars, in.maxBytes);
      logInfoLine(this, line);
      stepReportText(host_, "Invalid max bytes/chars for input field '%s'", in.name.c_str());
      return false;
    }
  }
  StepContext* c = context();
  VqbString log = c ? c->getOption("CLUSTER/LOG", "") : VqbString("");
  int64_t level = 0;
  // A missing option or one that is not a number gives level 0.
  logLevel_ = !log.isNull() && VqbDatavar(log.c_str()).asInt64(&level) ? (int)level : 0;

  int64_t memory = 0;
  // A nonzero MEMSIZE wins. If it is 0 or does not convert, CLUSTER/BYTES is used when set, and
  // must be a number. With that option empty, 0 means the default, while an unconvertible MEMSIZE
  // is an error.
  bool converts = rtcInteger(value(RTC_P_MEMSIZE), &memory);
  if (!converts || memory == 0) {
    VqbString option = c ? c->getOption("CLUSTER/BYTES", "") : VqbString("");
    if (option.isNull() || option.isEmpty()) {
      if (!converts) return CLUSTER_REPORT(host_, source_, 522), false;
      memory = kDefaultMemory;
    } else if (!VqbDatavar(option.c_str()).asInt64(&memory)) {
      return CLUSTER_REPORT(host_, source_, 522), false;
    }
  }
  memory_ = memory;
  blankIsNull_ = clusterLooseFlag(value(RTC_P_BLANKISNULL));
  groupNulls_ = clusterLooseFlag(value(RTC_P_GROUPNULLS));
  // Stays -1 when no DONTCLUSTFLD is named; a name that is not among the inputs ends the
  // preparation.
  skipField_ = -1;
  VqbString dont = text(RTC_P_DONTCLUSTFLD);
  if (!dont.isEmpty() && (skipField_ = findOutputItemByName(inputs_, dont)) < 0) {
    CLUSTER_REPORT_FIELD(host_, source_, 528, dont);
    return false;
  }
  maxSize_ = (int)conds_.maxConditionSize(inputs_, sizes_);
  statePath_ = text(RTC_P_STATEFILE);
  if (statePath_.isEmpty()) {
    CLUSTER_REPORT(host_, source_, 561);
    return false;
  }
  return true;
}

// Joins the fields of condition c into key_ and returns the length. 0 means the row has no key for
// this condition; -1 means the key did not fit and that was reported. key_ must have been sized
// and inputs_ set before.
long RtcStepBase::buildKey(int c, bool skipped, uint64_t row) {
  if (skipped) return 0;
  const int32_t* condition = conds_.condition(c);
  unsigned char* buffer = key_.data();
  size_t size = key_.size(), at = 0;
  // condition[0] is one more than the number of fields: a value of 3 means input indexes at 1 and
  // 2.
  for (int32_t k = 1; k < condition[0]; k++) {
    const StepOutputItem& item = inputs_->items[condition[k]];
    const VqbDatavar& v = item.value;
    bool isNull = v.isNull() || (blankIsNull_ && item.type == STEP_TYPE_STRING && blank(v.text()));
    unsigned char scratch[32];
    const unsigned char* bytes = scratch;
    size_t count = 0, unescaped = 0;
    unsigned char lead = 0; /* the byte before the escaped part, if any */
    bool escaped = true;
    if (isNull) {
      // Without GROUPNULLS a single null field drops the whole key, even if earlier fields were
      // already written.
      if (!groupNulls_) return 0;
      lead = '~', escaped = false, unescaped = 1;
    } else {
      switch (item.type) {
        case STEP_TYPE_BOOLEAN: {
          bool on = false;
          // A value of boolean type, or one asBool cannot convert, is judged by whether its
          // integer is nonzero.
          if (v.type() == VQB_TYPE_BOOL || !v.asBool(&on)) on = v.toInt64() != 0;
          lead = on ? 'Y' : 'N', escaped = false, unescaped = 1;
          break;
        }
        case STEP_TYPE_INTEGER:
          if (clientParts_) {
            int64_t n = v.toInt64();
            // The assignment inside the call sets the copy length, count and unescaped together.
            // clientParts_ selects 8 bytes here and 4 below, so it changes the key bytes for the
            // same value.
            memcpy(scratch, &n, count = unescaped = 8);
          } else {
            int32_t n = (int32_t)v.toInt64();
            memcpy(scratch, &n, count = unescaped = 4);
          }
          break;
        case STEP_TYPE_REAL:
          if (clientParts_) {
            VqbDatavar real;
            real.setReal(v.toReal());
            size_t raw = 0;
            const void* p = real.getRaw(&raw);
            count = unescaped = raw < sizeof scratch ? raw : sizeof scratch;
            memcpy(scratch, p, count);
            break;
          }
          [[fallthrough]]; /* a double, as a date */
        case STEP_TYPE_DATE: {
          double d = v.toReal();
          memcpy(scratch, &d, count = unescaped = 8);
          break;
        }
        case STEP_TYPE_STRING:
          bytes = (const unsigned char*)v.text();
          count = strlen(v.text());
          // The mark keeps field boundaries visible: "ab" and "c" give !ab!c, while "a" and "bc"
          // give !a!bc. An empty string not taken as null still adds this one byte.
          lead = '!', unescaped = 1 + count;
          break;
        default:
          // Continues the field loop, so a field of another type adds nothing to the key.
          continue;
      }
    }
    // Counts the bytes before escaping and keeps one byte of the buffer free. With size 10 and at
    // 4, a 4-character string (5 bytes with its mark) passes and a 5-character one is refused. The
    // lead byte can then be stored unchecked.
    if (at + unescaped >= size) {
      clusterReportOverlong(host_, logInfoLine, this, row, c, at + unescaped, size, CLUSTER_OVERLONG_REALTIME);
      return -1;
    }
    if (lead) buffer[at++] = lead;
    if (!escaped || count == 0) continue;
    long written = clusterEscape(bytes, count, true, buffer + at, size - 1 - at);
    // Escaping can outgrow the room even after the check above. The size reported counts one extra
    // byte for each '!', '\\' or '~', so "a!b" counts as 4; at already includes the lead byte.
    if (written < 0) {
      size_t needed = at + count;
      for (size_t i = 0; i < count; i++) needed += bytes[i] == '!' || bytes[i] == '\\' || bytes[i] == '~';
      clusterReportOverlong(host_, logInfoLine, this, row, c, needed, size, CLUSTER_OVERLONG_REALTIME);
      return -1;
    }
    at += (size_t)written;
  }
  return (long)at;
}

void RtcStepBase::finishRun() { stepLogf(host_, "%" PRIu64 " rows processed", rows_); }

// Without a parent step the answer is false and *rows is not touched.
bool RtcStepBase::estimateRowCount(unsigned long long* rows) {
  StepParent* p = parent();
  return p != nullptr && p->estimateRowCount(rows);
}
