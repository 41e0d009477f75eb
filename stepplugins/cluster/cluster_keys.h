/*
** Cluster conditions and their keys, shared by the three clustering steps
** of libclusplug99.so.
**
** The CONDITIONS list (the step's parameter at index 1: COND_NUM, FIELD)
** groups input fields of parent 0 into conditions: condition c holds the
** fields of the rows whose COND_NUM is c, in list order; the count N is
** the largest COND_NUM plus one, and at least 1. Rows with a negative
** COND_NUM belong to no condition. Each condition is kept as an int32
** array whose element 0 is one more than the number of input-item indexes
** that follow it.
**
** A key is built per condition and row into a buffer of 2 x M + 1 bytes,
** M being the largest maximum condition size: the sum over a condition's
** fields of the part size of each field's type, which every step gives in
** its own ClusterPartSizes. The cluster update step's parts: a boolean one
** byte "Y"/"N"; an integer its 8 bytes little-endian; a real its raw form;
** a string "!" and its bytes; a date its 8 bytes as a double; every part
** but the boolean escaped ("!" and "\" get a "\" before them). A key never
** runs past its buffer: a part that would is an over-long key, reported
** with the three texts of clusterReportOverlong.
**
** Tested by cluster_keys_test.cc and fuzz/fuzz_cluster_keys.cc.
*/
#ifndef STEPPLUGINS_CLUSTER_CLUSTER_KEYS_H
#define STEPPLUGINS_CLUSTER_CLUSTER_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "step_plugin.h"

/* The catalogue component of every message of this plug-in. */
#define CLUSTER_COMPONENT "Cluster Plugin"
/* Reports catalogue message number of this plug-in from source. */
#define CLUSTER_REPORT(host, source, number, ...) \
  stepReportMessage((host), (source), __LINE__, CLUSTER_COMPONENT, (number), ##__VA_ARGS__)
/* Reports catalogue message number of this plug-in, naming the field it
** refuses. */
#define CLUSTER_REPORT_FIELD(host, source, number, field) \
  stepReportField((host), (source), __LINE__, CLUSTER_COMPONENT, (number), (field))

/* The maximum part size of each field type in one step's keys; a string's
** is 1 + the item's maximum bytes in every step. */
/* The maximum bytes a string item counts with when it declares none (0,
** as a CSV header cell without a size gives): a key of such a field is
** over-long only past this. */
#define CLUSTER_UNSIZED_STRING 4096
struct ClusterPartSizes {
  int boolean;
  int integer;
  int real;
  int date;
};
/* The three steps' sizes. */
extern const ClusterPartSizes kClusterUpdateParts;   /* 1, 8, 24, 8 */
extern const ClusterPartSizes kRealTimeClusterParts; /* 1, 4, 8, 8 */
extern const ClusterPartSizes kClusterClientParts;   /* 1, 8, 24, 8 */

class ClusterConditions {
 public:
  /* Reads the CONDITIONS list against parent 0's items (reading again first
  ** frees the previous reading). false on failure, with message 543, 544 or
  ** 545 reported from source, or without a message when the host gives no
  ** items, values or list; a failed reading leaves no conditions. */
  bool read(PlugStep* host, const char* source);
  void clear() { conditions_.clear(); }
  bool empty() const { return conditions_.empty(); }
  /* N. */
  int count() const { return (int)conditions_.size(); }
  /* Condition c as its int32 array (element 0: 1 + the index count). */
  const int32_t* condition(int c) const { return conditions_[(size_t)c].data(); }
  /* M over items with the step's part sizes (a string item without a
  ** maximum counts CLUSTER_UNSIZED_STRING bytes). */
  size_t maxConditionSize(const StepOutputItems* items, const ClusterPartSizes& sizes) const;

 private:
  std::vector<std::vector<int32_t>> conditions_;
};

/* Asks the host for field name of parent 0 (PlugStep::requestInputField);
** when it has none, reports catalogue message number from source with the
** name appended and answers false. */
bool clusterRequestField(PlugStep* host, const char* source, const VqbString& name, int number);
/* Asks the host for every input field the standard field map names (as
** buildInputNamesFromFieldMap does); the first one parent 0 lacks is
** reported as message 546 with its name. false without a message when the
** host gives no parameter values. */
bool clusterRequestFieldMap(PlugStep* host, const char* source);

/* Copies n bytes into out (room bytes), a "\" before every "!" and "\"
** (and "~" when tilde is set). The bytes written, or -1 when they would
** not fit into room (nothing beyond room is written). */
long clusterEscape(const unsigned char* in, size_t n, bool tilde, unsigned char* out, size_t room);

/* The cluster update step's key of condition for the row in items, into
** buffer (size bytes: 2 x M + 1). dontCluster gives the empty key. 0 with
** the key's length in *length; -1 for an over-long key, with the position
** plus the failing part's unescaped size (or, when only its escaped copy
** would not fit, the position plus that copy's size) in *needed. */
int clusterUpdateKey(const int32_t* condition, const StepOutputItems* items, bool blankIsNull, bool dontCluster,
                     unsigned char* buffer, size_t size, size_t* length, size_t* needed);

/* The texts of an over-long key: the two lines through logLine (the first
** with row, condition, needed and size; the second secondLine), then the
** report through host->reportError. */
void clusterReportOverlong(PlugStep* host, void (*logLine)(void* context, const char* text), void* context,
                           uint64_t row, int condition, size_t needed, size_t size, const char* secondLine);

/* The status-text rule of the engines' progress functions: *status
** becomes "<percent>% <text>" when the text's length plus 6 is at most 75
** and percent lies between -998 and 998; otherwise it stays as it was.
** true when it was set. */
bool clusterStatusText(int percent, const char* text, VqbString* status);

/* The flag readings of the clustering steps' boolean parameters: the
** loose one counts a value as set when it is true or no boolean at all,
** the strict one only when it reads as true. */
bool clusterLooseFlag(const VqbDatavar& v);
bool clusterStrictFlag(const VqbDatavar& v);

/* The second line of each step. */
#define CLUSTER_OVERLONG_UPDATE "Hence, at run-time field was longer than declared maxBytes"
#define CLUSTER_OVERLONG_REALTIME "This means a field at run-time was longer than declared maxBytes"

#endif /* STEPPLUGINS_CLUSTER_CLUSTER_KEYS_H */
