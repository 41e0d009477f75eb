/*
** The exports of libjsplug99.so: the entry export, which names the
** plug-in "Join/Sort" and hands out the factory creator, and the factory
** creator over the step table of the join, union, sort and non-key join
** steps (no enabled column: step i is row i). Tested by
** jsplug_library_test.cc.
*/
#include <new>

#include "jsplug_steps.h"

namespace {

const StepTypeRow k_rows[] = {
    {"JOIN", "Join", dts_join_create, 1, "di_dataflow", nullptr},
    {"UNION", "Union", dts_union_create, 1, "di_dataflow", nullptr},
    {"SORT", "Sort", dts_sort_create, 1, "di_dataflow", nullptr},
    {"NKJOIN", "Join (non-key)", dts_nkjoin_create, 1, "di_dataflow", nullptr},
};

struct JoinSortTable {
  static constexpr const StepTypeRow* kRows = k_rows;
  static constexpr int kRowCount = (int)(sizeof k_rows / sizeof k_rows[0]);
  static constexpr bool kEnabledColumn = false;
};

class JoinSortPluginFactory final : public StepTableFactory<JoinSortTable> {};

}  // namespace

extern "C" __attribute__((visibility("default"))) StepPluginFactory* step_create_factory11() {
  return new (std::nothrow) JoinSortPluginFactory();
}

extern "C" __attribute__((visibility("default"))) int dtstep_joinsort_entry(StepPluginEntry* record) {
  record->displayName = "Join/Sort";
  record->createFactory = step_create_factory11;
  return 0;
}
