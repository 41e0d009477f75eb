/*
** Job fragments and paste. Both end in addCopiesNoGuard, which makes the
** copies in the target job: resources first, then nodes with their
** settings, then the containers and successor links among the copies.
*/
#include "impl_we_jobfragment.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>

#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode_mapping.h"
#include "owned_entries.h"
#include "serialization.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

// Searches the whole list for each item, so an addition takes time in proportion to the size of
// the list. Null is not tested here; the callers do that.
template <class T>
void add_once(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

/* ---- copying into a job ------------------------------------------------------------------ */

void WEJobImpl::addCopiesNoGuard(const WECopyPlan& plan) {
  // Runs under the change guard its callers hold. The plan points at objects of the source job,
  // which must live until this returns.
  for (const auto& entry : plan.resources) {
    const WEResourceImpl* from = entry.first;
    // An id already taken in the target keeps its resource; the copy is left out and nothing is
    // replaced.
    if (resources_.find(entry.second) != nullptr) continue;
    VqbString type;
    const_cast<WEResourceImpl*>(from)->getType(type);
    auto* copy = new (std::nothrow) WEResourceImpl(this, type.c_str(), entry.second.c_str());
    if (copy == nullptr) continue;
    copy->copyTextsFrom(*from);
    resources_.insert(entry.second, copy);
  }
  // Maps each original to its copy. Links are made in a second pass because a successor or
  // contained node may come later in the plan than the node that names it.
  std::map<const WEJobNodeImpl*, WEJobNodeImpl*> copies;
  for (const auto& entry : plan.nodes) {
    WEJobNodeImpl* from = entry.first;
    WECallCtx local;
    WEJobNodeImpl* copy = createNodeNoGuard(&local, from->type().c_str(), entry.second.c_str());
    // A node that could not be made stays out of the map, so the second pass drops the links to it
    // and the rest is still copied.
    if (copy == nullptr) continue;
    copy->copyFrom(from);
    copies[from] = copy;
    // Only nodes lying directly in the source root go under the target root. A node in another
    // container is placed by the second pass, provided that container was copied too.
    if (from->container() != nullptr && from->container() == from->getOwnerJob()->rootNode())
      root_->addNextNoGuard(&local, copy, nullptr);
  }
  for (const auto& entry : plan.nodes) {
    auto mine = copies.find(entry.first);
    if (mine == copies.end()) continue;
    WECallCtx local;
    for (WEJobNodeImpl* child : entry.first->containedNodes()) {
      auto found = copies.find(child);
      if (found != copies.end()) mine->second->addNextNoGuard(&local, found->second, nullptr);
    }
    for (const WEJobNodeImpl::Successor& s : entry.first->successors()) {
      auto found = copies.find(s.node);
      // addSubnodeNoGuard answers the position of the new link here, so that the slot of the
      // original can be put on it. While it is still -1 no slot is set.
      int index = -1;
      if (found != copies.end() && mine->second->addSubnodeNoGuard(&local, found->second, &index) && index >= 0)
        mine->second->setSubnodeSlotNoGuard((size_t)index, s.slot);
    }
  }
}

/* ---- the fragment ------------------------------------------------------------------------- */

extern "C" __attribute__((visibility("default"))) WEJobFragment* createJobFragment() {
  try {
    wf_first_call();
    return new (std::nothrow) WEJobFragmentImpl();
  } catch (...) {
    return nullptr; /* no exception leaves an export */
  }
}

bool WEJobFragmentImpl::addNode(WEJobNode* node) {
  if (node == nullptr) return false;
  auto* mine = static_cast<WEJobNodeImpl*>(node);
  add_once(nodes_, mine);
  // Resources are looked up in the job that owns the node, so each node brings the ones from its
  // own job.
  WEJobImpl* job = mine->getOwnerJob();
  const auto& values = mine->defaultValues();
  for (size_t i = 0; i < values.count(); i++) {
    const ImplWEJobNodeDefaultValue* value = values.valueAt(i);
    VqbString id = value->table.getValue(0, 0);
    // Type 2 values hold the id of a resource in row 0, column 0. Other types, and an empty id,
    // name nothing that has to be copied along.
    if (value->table.getType() != 2 || id.isEmpty()) continue;
    WEResourceImpl* resource = job->findResource(nullptr, id.c_str());
    if (resource == nullptr) {
      lastError_.format("Resource '%s' named by default value '%s' of node '%s' is not in the job.", id.c_str(),
                        value->table.getName().c_str(), mine->id().c_str());
      // The node was added before its values were checked, so after a false answer it stays in the
      // fragment with the resources found so far.
      return false;
    }
    addResource(resource);
  }
  return true;
}

bool WEJobFragmentImpl::addResource(WEResource* resource) {
  if (resource != nullptr) add_once(resources_, static_cast<WEResourceImpl*>(resource));
  return true;
}

WEJob* WEJobFragmentImpl::createJob(WEEngine* engine) {
  WECallCtx ctx;
  WEJobImpl* job = WEJobImpl::makeInitialised(&ctx, engine != nullptr ? wfEngineImpl(engine) : nullptr);
  if (job == nullptr) {
    lastError_ = ctx.message;
    return nullptr;
  }
  WECopyPlan plan;
  // The ids are kept as they are, since the new job has no chosen objects of its own to collide
  // with.
  for (WEResourceImpl* resource : resources_) {
    VqbString id;
    resource->getId(id);
    plan.resources.emplace_back(resource, id);
  }
  for (WEJobNodeImpl* node : nodes_) plan.nodes.emplace_back(node, node->id());
  {
    // The inner block ends the change before the job is handed to the caller, who could otherwise
    // not change it.
    JobChangeScope guard(job, &ctx);
    job->addCopiesNoGuard(plan);
  }
  // From here the fragment no longer points into the source job. When the new job cannot be made
  // the return above comes first, and the choice is kept for another try.
  nodes_.clear();
  resources_.clear();
  return job;
}

/* ---- paste --------------------------------------------------------------------------------- */

bool WEJobImpl::pasteXml(WECallCtx* ctx, const char* text, WECursor** pasted) {
  // Cleared before the guard is tried, so the caller finds null on the failing paths as well.
  if (pasted) *pasted = nullptr;
  JobChangeScope guard(this, ctx);
  return guard.held() && pasteText(ctx, text, pasted);
}

bool WEJobImpl::pasteJob(WECallCtx* ctx, WEJob* other, WECursor** pasted) {
  if (pasted) *pasted = nullptr;
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  VqbString text;
  if (other == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  if (!other->toXml(ctx, text)) return false;
  return pasteText(ctx, text.c_str(), pasted);
}

bool WEJobImpl::pasteText(WECallCtx* ctx, const char* text, WECursor** pasted) {
  // The text is read into a temporary job first, so text that cannot be read leaves this job's
  // nodes and resources untouched.
  WEJobImpl* temp = makeInitialised(ctx, engine_);
  if (temp == nullptr) return false;
  if (!jobFromXml(ctx, temp, text, 0)) {
    temp->release();
    return false;
  }
  // Moves the numbering past both jobs: with 3 here and 7 in the text, new ids start at 7.
  if (nodeCounter_ < temp->getNodeCounter()) nodeCounter_ = temp->getNodeCounter();
  std::map<std::string, std::string> nodeIds;     /* old id -> new id */
  std::map<std::string, std::string> resourceIds; /* old id -> new id */
  WECopyPlan plan;
  for (WEJobNodeImpl* node : temp->nodes()) {
    std::string id = node->id().str();
    if (findNodeNoLock(id.c_str()) != nullptr) {
      std::string fresh;
      // If DATAFLOW_1 collides and the counter is 7, DATAFLOW_7 is tried, then DATAFLOW_8. The
      // temporary job is searched too, because a pasted node that keeps its id could already bear
      // the new one.
      do fresh = node->type().str() + "_" + std::to_string(nodeCounter_++);
      while (findNodeNoLock(fresh.c_str()) != nullptr || temp->findNodeNoLock(fresh.c_str()) != nullptr);
      nodeIds[id] = fresh;
      id = fresh;
    }
    plan.nodes.emplace_back(node, VqbString(id));
  }
  for (size_t i = 0; i < temp->resources_.count(); i++) {
    WEResourceImpl* resource = temp->resources_.valueAt(i);
    VqbString id, location;
    resource->getId(id);
    resource->getLocation(location);
    // An id not in use here is kept. The same id with the same location means the same resource,
    // so the existing one serves both. The same id with another location gets a fresh UUID.
    WEResourceImpl* mine = resources_.find(id) ? *resources_.find(id) : nullptr;
    if (mine == nullptr) {
      plan.resources.emplace_back(resource, id);
      continue;
    }
    VqbString myLocation;
    mine->getLocation(myLocation);
    if (myLocation == location) continue;
    VqbString fresh;
    vqbGetUUID(&fresh);
    resourceIds[id.str()] = fresh.str();
    plan.resources.emplace_back(resource, fresh);
  }
  // Mappings and resource values refer to ids as text, so they are rewritten in the temporary job
  // before addCopiesNoGuard copies the settings. Afterwards the copies would still name the old
  // ids.
  for (WEJobNodeImpl* node : temp->nodes()) {
    for (size_t i = 0; i < node->mappings().count(); i++) {
      ImplWEJobNodeMapping* mapping = node->mappings().valueAt(i);
      VqbString source;
      mapping->getSource(source);
      auto renamed = nodeIds.find(mappingSourceNodeId(source).str());
      if (renamed != nodeIds.end())
        mapping->setSourceNoGuard(mappingSourceWithNodeId(source, renamed->second.c_str()).c_str());
    }
    for (size_t i = 0; i < node->defaultValues().count(); i++) {
      ImplWEJobNodeDefaultValue* value = node->defaultValues().valueAt(i);
      if (value->table.getType() != 2) continue;
      auto renamed = resourceIds.find(value->table.getValue(0, 0).str());
      if (renamed != resourceIds.end()) value->table.setValue(nullptr, renamed->second.c_str(), 0, 0);
    }
  }
  if (properties_ != nullptr) properties_->merge(temp->properties_);
  for (size_t i = 0; i < temp->definitions_.count(); i++) {
    const WEJobVariableDefinitionImpl* from = temp->definitions_.valueAt(i);
    const VqbString& name = temp->definitions_.keyAt(i);
    // A definition whose name is taken here is replaced by the pasted one; definitions are not
    // renamed as nodes are.
    WEJobVariableDefinitionImpl* made = owned_replace(
        definitions_, name, ctx, "variable", [&] { return new (std::nothrow) WEJobVariableDefinitionImpl(this, ""); });
    if (made != nullptr) made->copyFrom(*from);
  }
  addCopiesNoGuard(plan);
  // The temporary job owns all that the plan points at, so it is released only after the copying.
  temp->release();
  // The paste is complete at this point; what follows only reports it.
  if (pasted == nullptr) return true;
  ResidentCursor* rows = createResidentCursor();
  if (rows == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "node id cursor");
    return false;
  }
  rows->addColumn(VqbString("NEWID"));
  rows->addColumn(VqbString("OLDID"));
  // Only renamed nodes get a row, in the order of their old ids, for example DATAFLOW_7 beside
  // DATAFLOW_1. If nothing collided the cursor is empty, and renamed resources are not listed.
  for (const auto& entry : nodeIds) {
    int row = rows->addRow();
    rows->setValue(0, row, VqbString(entry.second));
    rows->setValue(1, row, VqbString(entry.first));
  }
  *pasted = rows;
  return true;
}
