/*
** Dashboards (the repository's report groups), kept by the repository's
** resource manager: one member per dimension, each with a weight and a
** threshold, the dashboard's own threshold, and the number and length of
** the intervals its scores are computed over (view/mon_view_scores.cc).
** The dashboard owns the dimension and threshold objects it loads. Its
** save differs from the common protocol: it always writes, checks a stored
** dashboard (and its members) against the values read at load, and never
** refreshes those values. Tested by mon_report_group_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_REPORT_GROUP_H
#define MONITOR_ADMIN_MON_REPORT_GROUP_H

#include <vector>

#include "mon_dimension.h"
#include "mon_object.h"
#include "mon_threshold.h"

/* What a new dashboard is made with. */
#define MON_DASHBOARD_INTERVALS 7
#define MON_DASHBOARD_HOURS 24
/* The threshold of new members and new dashboards, and what a save writes
** for a dashboard left without a threshold object. */
#define MON_DASHBOARD_THRESHOLD 1

/* One member: a dimension weighed in the dashboard score. */
struct ReportGroupMember {
  VqbReal weight;
  int dimensionId = 0;
  MonOwned<DmonDimensionImpl> dimension;
  int thresholdId = MON_DASHBOARD_THRESHOLD;
  MonOwned<DmonThresholdImpl> threshold; /* none after a failed setMemberThreshold */
};

class DmonReportGroupImpl final : public DmonReportGroup, private MonObjectCore {
 public:
  explicit DmonReportGroupImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A new dashboard: 7 intervals of 24 hours, threshold 1, a date one year
  ** ahead and one member per dimension (weight 1.0, threshold 1). */
  bool initNew();
  /* Loads the stored dashboard with its threshold and members (message
  ** 1779 with "Dashboard"). */
  bool load(int id);
  /* Whether a stored member has no remembered member of the same
  ** dimension, threshold and weight (a failed read counts as a change,
  ** with the repository's text in the last error). */
  bool membersChangedInRepository();

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override;
  int getId() override { return id_; }
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override {
    name_ = name;
    return true;
  }
  VqbString getDescription() override { return description_; }
  bool setDescription(const VqbString& description) override {
    description_ = description;
    return true;
  }
  int getIntervalCount() override { return intervals_; }
  bool setIntervalCount(int count) override {
    intervals_ = count;
    return true;
  }
  int getIntervalHours() override { return hours_; }
  bool setIntervalHours(int hours) override {
    hours_ = hours;
    return true;
  }
  DmonThreshold* getThreshold() override { return threshold_.get(); }
  bool setThreshold(int threshold) override;
  VqbDate getDate() override { return date_; }
  bool setDate(const VqbDate& date) override {
    date_ = date;
    return true;
  }
  int getMemberCount() override { return (int)members_.size(); }
  DmonDimension* getMemberDimension(int index) override;
  DmonThreshold* getMemberThreshold(int index) override;
  bool setMemberThreshold(int index, int threshold) override;
  double getMemberWeight(int index) override;
  bool setMemberWeight(int index, double weight) override;
  int getFolderId() override { return folder_; }
  bool setFolderId(int folder) override {
    folder_ = folder;
    return true;
  }

 private:
  /* What a member was at load. */
  struct RememberedMember {
    int dimensionId, thresholdId;
    double weight;
  };
  ~DmonReportGroupImpl() override = default;
  /* The member at index, or none with message 1516. */
  ReportGroupMember* memberAt(int index);
  /* A new threshold object loaded with id; none with its text as the
  ** dashboard's last error. */
  MonOwned<DmonThresholdImpl> loadThreshold(int id);
  /* Appends a member with its dimension and threshold loaded; false with
  ** the failing load's text. */
  bool addMember(int dimension, int threshold, double weight);
  /* Calls add with every row of the cursor (released), then remembers the
  ** members; false with the text of the failing load or read. */
  template <class Add>
  bool addMembers(DmonCursor* rows, Add add);
  /* The stored row against the values read at load (and the members). */
  MonStoredRow compareStored();
  int saveStored(bool overwrite);
  int insertNew();

  int id_ = -1;
  int folder_ = 0, rememberedFolder_ = 0;
  int intervals_ = MON_DASHBOARD_INTERVALS, rememberedIntervals_ = MON_DASHBOARD_INTERVALS;
  int hours_ = MON_DASHBOARD_HOURS, rememberedHours_ = MON_DASHBOARD_HOURS;
  int rememberedThreshold_ = MON_DASHBOARD_THRESHOLD;
  VqbString name_, rememberedName_;
  VqbString description_, rememberedDescription_;
  VqbString editUser_;                      /* the operating-system user at creation or load */
  MonOwned<DmonThresholdImpl> threshold_;   /* none until loaded, or after a failed setThreshold */
  std::vector<ReportGroupMember> members_;
  std::vector<RememberedMember> rememberedMembers_;
  VqbDate date_;
  double rememberedDate_ = 0.0;             /* the stored real form, compared exactly */
};

/* The date and time one year after from (a 29 February becomes the 28th;
** the year 9999 has no next year and stays). */
VqbDate monDateOneYearAhead(const VqbDate& from);

#endif /* MONITOR_ADMIN_MON_REPORT_GROUP_H */
