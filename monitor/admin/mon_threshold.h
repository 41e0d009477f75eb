/*
** Thresholds: named levels on the scale 0 to 100, kept by the repository's
** resource manager. A level is refused outside the scale, under a name the
** threshold already has (ignoring case) or with a bound strictly inside
** another level; a level with the bounds of an existing one renames it. A
** threshold has a save of its own: a stored one is always written, its
** stored levels are compared with those read at load, and a save does not
** refresh what it remembers. Tested by mon_threshold_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_THRESHOLD_H
#define MONITOR_ADMIN_MON_THRESHOLD_H

#include <vector>

#include "mon_object.h"

/* The bounds of the scale. */
#define MON_LEVEL_LOWEST 0
#define MON_LEVEL_HIGHEST 100

class DmonThresholdImpl final : public DmonThreshold, private MonObjectCore {
 public:
  explicit DmonThresholdImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A new threshold: a new UUID, folder 0, null name and description. */
  bool initNew();
  /* Loads the stored threshold (message 1779 with "Threshold"). */
  bool load(int id);
  /* Whether the stored levels differ from those read at load (a failed
  ** read counts as a change, its text in the last error). */
  bool levelsChangedInRepository();

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override;
  int getId() override { return id_; }
  VqbString getName() override { return head_.name; }
  bool setName(const VqbString& name) override {
    head_.name = name;
    return true;
  }
  VqbString getDescription() override { return head_.description; }
  bool setDescription(const VqbString& description) override {
    head_.description = description;
    return true;
  }
  bool addLevel(const VqbString& name, int low, bool lowInclusive, int high, bool highInclusive, int value) override;
  int getLevelCount() override { return (int)levels_.size(); }
  VqbString getLevelName(int index) override;
  int getLevelLow(int index) override;
  bool getLevelLowInclusive(int index) override;
  int getLevelHigh(int index) override;
  bool getLevelHighInclusive(int index) override;
  int getLevelValue(int index) override;
  bool removeLevel(int index) override;
  bool clearLevels() override {
    levels_.clear();
    return true;
  }
  int getFolderId() override { return head_.folder; }
  bool setFolderId(int) override { return true; }
  VqbString toString() override;

 private:
  ~DmonThresholdImpl() override = default;
  /* The level at index, or none with message 1420. */
  const ThresholdLevel* levelAt(int index);
  /* The levels of a selectThreshold row; with named set, only the slots
  ** whose name is set as well. */
  static std::vector<ThresholdLevel> readLevels(DmonCursor* cursor, bool named);

  int id_ = -1;
  MonResourceHead head_; /* folder, name, description, UUID, editing user, dates */
  std::vector<ThresholdLevel> levels_;
  std::vector<ThresholdLevel> rememberedLevels_;
};

#endif /* MONITOR_ADMIN_MON_THRESHOLD_H */
