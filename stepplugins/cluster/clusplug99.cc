/*
** The exports of libclusplug99.so: the entry export, which names the
** plug-in "Clustering" and hands out the factory creator, and the factory
** creator over the step table of the three clustering steps. The table has
** an enabled column: step i is the (i + 1)-th enabled row.
** Tested by clusplug_library_test.cc.
*/
#include <new>

#include "clusplug_steps.h"

namespace {

const StepTypeRow k_rows[] = {
    {"REALTIMECLUSTERCLIENT", "Real-Time data rows clustering client", dts_rtccl_create, 1, "di_ent_resoln",
     nullptr},
    {"REALTIMECLUSTER", "Real-Time data rows clustering", dts_rtc_create, 1, "di_ent_resoln", nullptr},
    {"CLUSTERUPDATE", "Cluster number update", dts_clusterupdate_create, 1, "di_ent_resoln", nullptr},
};

struct ClusterTable {
  static constexpr const StepTypeRow* kRows = k_rows;
  static constexpr int kRowCount = (int)(sizeof k_rows / sizeof k_rows[0]);
  static constexpr bool kEnabledColumn = true;
};

class ClusterPluginFactory final : public StepTableFactory<ClusterTable> {};

}  // namespace

extern "C" __attribute__((visibility("default"))) StepPluginFactory* step_create_factory11() {
  return new (std::nothrow) ClusterPluginFactory();
}

extern "C" __attribute__((visibility("default"))) int dtstep_cluster_entry(StepPluginEntry* record) {
  record->displayName = "Clustering";
  record->createFactory = step_create_factory11;
  return 0;
}
