/*
** A resource of a job: an outside object named by its id (a UUID unless
** the creator gives one), with its type, its location (a path or an XML
** text, written as the content of the resource's element in the job
** document) and a further text that the model keeps without reading it.
** Id and type are set by the job when it creates the resource; the two
** setters take the job's change guard. Tested with the job in
** impl_we_job_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_RESOURCE_H
#define WORKFLOW_MODEL_IMPL_WE_RESOURCE_H

#include "flowrun.h"
#include "job_locks.h"

class WEJobImpl;

class WEResourceImpl final : public WEResource {
 public:
  WEResourceImpl(WEJobImpl* owner, const char* type, const char* id)
      : owner_(owner), id_(id == nullptr ? "" : id), type_(type == nullptr ? "" : type) {}

  void getId(VqbString& text) override { text = id_; }
  void getType(VqbString& text) override { text = type_; }
  void getLocation(VqbString& text) override { text = location_; }
  bool setLocation(WECallCtx* ctx, const char* text) override { return set(ctx, location_, text); }
  void getExtra(VqbString& text) override { text = extra_; }
  bool setExtra(WECallCtx* ctx, const char* text) override { return set(ctx, extra_, text); }

  /* Takes the other resource's location and extra text (id and type stay). */
  void copyTextsFrom(const WEResourceImpl& other) { location_ = other.location_, extra_ = other.extra_; }
  /* Takes the other resource's id, type, location and extra text. */
  void copyFrom(const WEResourceImpl& other) {
    id_ = other.id_, type_ = other.type_, location_ = other.location_, extra_ = other.extra_;
  }

 private:
  bool set(WECallCtx* ctx, VqbString& field, const char* text) {
    JobChangeScope guard(owner_, ctx);
    if (!guard.held()) return false;
    field = VqbString(text == nullptr ? "" : text);
    return true;
  }

  WEJobImpl* owner_;
  VqbString id_;
  VqbString type_;
  VqbString location_ = "";
  VqbString extra_ = "";
};

#endif /* WORKFLOW_MODEL_IMPL_WE_RESOURCE_H */
