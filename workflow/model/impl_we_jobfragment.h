/*
** The two copy paths of editing hosts. A job fragment (WEJobFragmentImpl,
** made by the export createJobFragment) collects chosen nodes of a job,
** with the resources their resource-typed default values name, and turns
** them into a new job. Paste (WEJob pasteXml and pasteJob) reads a job
** text and adds its nodes, resources and variable definitions to a job,
** renaming the nodes and resources whose ids collide, and answers which
** node ids changed.
**
** The fragment holds no reference on the job of the chosen objects; that
** job must live until createJob has run. The chosen nodes and resources
** are kept once each, in the order they were added.
** Tested by impl_we_jobfragment_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_JOBFRAGMENT_H
#define WORKFLOW_MODEL_IMPL_WE_JOBFRAGMENT_H

#include <vector>

#include "flowrun.h"

class WEJobNodeImpl;
class WEResourceImpl;

/* What addCopiesNoGuard copies: each resource and node with the id its
** copy takes. */
struct WECopyPlan {
  std::vector<std::pair<const WEResourceImpl*, VqbString>> resources;
  std::vector<std::pair<WEJobNodeImpl*, VqbString>> nodes;
};

class WEJobFragmentImpl final : public WEJobFragment {
 public:
  WEJobFragmentImpl() = default;
  void getLastError(VqbString& text) override { text = lastError_; }
  void release() override { delete this; }
  bool addNode(WEJobNode* node) override;
  bool addResource(WEResource* resource) override;
  WEJob* createJob(WEEngine* engine) override;

 private:
  ~WEJobFragmentImpl() = default;

  VqbString lastError_ = "";
  std::vector<WEJobNodeImpl*> nodes_;
  std::vector<WEResourceImpl*> resources_;
};

#endif /* WORKFLOW_MODEL_IMPL_WE_JOBFRAGMENT_H */
