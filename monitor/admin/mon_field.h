/*
** Fields (table MFLD, keyed by name, renamed in every place that refers to
** them) and field sets (FLDSET with their members in FIFSME), the two
** simplest monitoring objects. Tested by mon_field_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_FIELD_H
#define MONITOR_ADMIN_MON_FIELD_H

#include <vector>

#include "mon_object.h"

/* The longest field name, in characters. */
#define MON_FIELD_NAME_MAX 32

class DmonFieldImpl final : public DmonField, private MonObjectCore {
 public:
  explicit DmonFieldImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A null name makes a new field; any other loads the stored one (message
  ** 1023 with the name when there is none). */
  bool load(const VqbString& name);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override;
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override;
  VqbString getDescription() override { return description_; }
  bool setDescription(const VqbString& description) override {
    description_ = description;
    return true;
  }

 private:
  ~DmonFieldImpl() override = default;
  /* The stored description of a name: 1 found (into *description), 0 none,
  ** 2 failed. */
  int readStoredDescription(const VqbString& name, VqbString* description);

  VqbString rememberedName_;
  VqbString name_;
  VqbString rememberedDescription_;
  VqbString description_;
};

class DmonFieldSetImpl final : public DmonFieldSet, private MonSavedObject {
 public:
  explicit DmonFieldSetImpl(DmonAdminImpl* admin) : MonSavedObject(admin) {}
  /* Prepares a new set. */
  bool initNew() { return true; }
  /* Loads the stored set and its members (message 1357 with the id). */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override { return saveObject(overwrite); }
  int getId() override { return id_; }
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override {
    name_ = name;
    return true;
  }
  int getFieldCount() override { return (int)fields_.size(); }
  VqbString getFieldAt(int index) override;
  void clearFields() override { fields_.clear(); }
  bool addField(const VqbString& name) override {
    fields_.push_back(name);
    return true;
  }

 private:
  ~DmonFieldSetImpl() override = default;
  bool changed() override { return monTextChanged(name_, rememberedName_); }
  MonStoredRow compareStored() override;
  bool updateRow() override;
  bool insertRow(int* id) override;
  void remember() override { rememberedName_ = name_; }
  bool saveChildren() override;

  VqbString name_;
  VqbString rememberedName_;
  std::vector<VqbString> fields_;
};

#endif /* MONITOR_ADMIN_MON_FIELD_H */
