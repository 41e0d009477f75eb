/*
** Dimensions (kept by the repository's resource manager; every new one
** joins every dashboard) and execution sources (table EXSRC). A dimension
** has a save of its own: a stored one is updated on every save, and a new
** one is inserted together with its dashboard memberships. An execution
** source follows the common protocol; one whose texts are unchanged is not
** written, not even when new. Tested by mon_dimension_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_DIMENSION_H
#define MONITOR_ADMIN_MON_DIMENSION_H

#include "mon_object.h"

class DmonDimensionImpl final : public DmonDimension, private MonObjectCore {
 public:
  explicit DmonDimensionImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A new dimension: a new UUID, folder 0. */
  bool initNew();
  /* Loads the stored dimension (message 1779 with "Dimension"). */
  bool load(int id);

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
  int getFolderId() override { return head_.folder; }
  bool setFolderId(int) override { return true; }

 private:
  ~DmonDimensionImpl() override = default;
  /* The insert with the memberships of every dashboard. */
  int insertNew();

  int id_ = -1;
  MonResourceHead head_; /* folder, name, description, UUID, editing user, dates */
};

class DmonExecSourceImpl final : public DmonExecSource, private MonSavedObject {
 public:
  explicit DmonExecSourceImpl(DmonAdminImpl* admin) : MonSavedObject(admin) {}
  /* A new source: a new UUID, folder 0. */
  bool initNew();
  /* Loads the stored source (message 1095 with the id); folder and UUID are
  ** not read. */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override { return saveObject(overwrite); }
  int getId() override { return id_; }
  VqbString getDescription() override { return description_; }
  bool setDescription(const VqbString& description) override {
    description_ = description;
    return true;
  }
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override {
    name_ = name;
    return true;
  }
  int getFolderId() override { return folder_; }
  void setFolderId(int folder) override { folder_ = folder; }
  VqbString getUuid() override { return uuid_; }

 private:
  ~DmonExecSourceImpl() override = default;
  bool changed() override;
  MonStoredRow compareStored() override;
  bool updateRow() override;
  bool insertRow(int* id) override;
  void remember() override;
  bool insertWhenNew() override { return changed(); }

  VqbString description_ = "", rememberedDescription_ = "";
  VqbString name_ = "", rememberedName_ = "";
  int folder_ = 0;
  VqbString uuid_ = "";
};

#endif /* MONITOR_ADMIN_MON_DIMENSION_H */
