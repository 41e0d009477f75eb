/*
** The start of an exec node, the life of an event and the matching of
** events to the event sinks of a run.
**
** A start gives the node its callbacks and its six start variables,
** resolves its inputs and hands it to its node type: the fork types and
** the control types ("EVENTSINK", "JOBVARIABLE", "JOBVARIABLEMULTI",
** "TERMINATE") are carried out here on the run thread, every other type
** goes to the node runner. Events go to the host's event callback when one
** is set (and then no sink sees them), otherwise into the event dispatcher
** and the state file. The matching pass, after every dispatch pass, lets
** each waiting sink read on from its "_LAST_SEEN" position, and releases
** on slot 0 every branch of a container whose branches all wait in sinks
** that found nothing. A sink that still has events to read after its one
** buffer of a pass does not count as having found nothing: the pass asks
** for the next one at once, so that a lagging sink reads on to its event.
**
** Input resolution and the job-variable nodes are in exec_inputs.cc.
** Tested by exec_run_test.cc.
*/
#include <map>
#include <utility>

#include "exec_context.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "base_defval.h"
#include "logcore.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

/* An input of a sink as a filter: null when the node has no such input. */
struct Filter {
  bool given = false;
  VqbString text;
  const char* get() const { return given ? text.c_str() : nullptr; }
};

Filter filter_of(WEExecNodeImpl* node, const char* name) {
  Filter filter;
  filter.given = node->findInput(name, &filter.text);
  return filter;
}

}  // namespace

/* ---- the start ----------------------------------------------------------------------------------- */

bool WEExecImpl::registerEventSink(WEExecNodeImpl* node) {
  if (node->getPluginVariable("_LAST_SEEN", nullptr, nullptr).isEmpty())
    node->setPluginVariable("_LAST_SEEN", "0", 0, true, false);
  eventDispatcher.lockEvents();
  eventSinks.push_back(node);
  eventDispatcher.unlockEvents();
  node->setState(2, "");
  return true;
}

bool WEExecImpl::runTerminateNode(WECallCtx*, WEExecNodeImpl* node) {
  unsigned type = 0;
  VqbString mode = node->asPlugin()->getInput("TYPE", &type);
  if (mode != VqbString("KILL") && mode != VqbString("NICE")) {
    node->setErrorMessage(1605);
    node->completeWith(false, 0);
    return true;
  }
  WECallCtx local;
  if (!terminate(&local, mode == VqbString("KILL") ? 1 : 0)) {
    node->setError(local.message.c_str());
    node->completeWith(false, 0);
    return true;
  }
  node->completeWith(true, 0);
  return true;
}

WfControlType wfControlTypeOf(const VqbString& type) {
  static const struct {
    const char* name;
    WfControlType kind;
  } k_control[] = {{"FORK", WfControlType::fork},
                   {"FORKLOOP", WfControlType::forkLoop},
                   {"EVENTSINK", WfControlType::eventSink},
                   {"JOBVARIABLE", WfControlType::jobVariable},
                   {"JOBVARIABLEMULTI", WfControlType::jobVariableMulti},
                   {"TERMINATE", WfControlType::terminate}};
  if (type.isNull()) return WfControlType::none;
  for (const auto& c : k_control)
    if (type.str() == c.name) return c.kind;
  return WfControlType::none;
}

bool WEExecImpl::startExecNode(WECallCtx* ctx, ExecContext* context) {
  WEExecNodeImpl* node = context->node;
  WEJobNodeImpl* jobNode = node->jobNode();
  VqbString type = jobNode->type();
  VqbString prefix = node->logPrefixAt(logger, 2);
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sSetting exec node callbacks", prefix.c_str());
  node->stateCallback = jobNode->stateCallback;
  node->logCallback = jobNode->logCallback;
  node->statusCallback = jobNode->statusCallback;
  node->variableCallback = jobNode->variableCallback;
  node->checkPointCallback = jobNode->checkPointCallback;

  node->beginRun(); /* the start stamp and the six start variables */

  WECallCtx resolution;
  if (!resolveInputs(&resolution, node)) {
    node->setError(resolution.message.c_str());
    node->completeWith(false, 0);
    return true;
  }
  if (preExecuteCallback != nullptr) preExecuteCallback->onPreExecute(node->asInputs());

  switch (wfControlTypeOf(type)) {
    case WfControlType::fork:
      return startFork(ctx, context);
    case WfControlType::forkLoop:
      return startForkLoop(ctx, context);
    case WfControlType::eventSink:
      return registerEventSink(node);
    case WfControlType::jobVariable:
      return runJobVariableNode(ctx, node);
    case WfControlType::jobVariableMulti:
      return runJobVariableMultiNode(ctx, node);
    case WfControlType::terminate:
      return runTerminateNode(ctx, node);
    case WfControlType::none:
      break;
  }
  if (!engineExec->startNode(ctx, node)) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%ssubmit failed: %s", prefix.c_str(),
                 ctx != nullptr ? ctx->message.c_str() : "");
    return false;
  }
  return true;
}

/* ---- events ------------------------------------------------------------------------------------- */

WEEventImpl* WEExecImpl::newEvent(const char* name, const char* source, unsigned instance, const char* sourceType) {
  auto* event = new WEEventImpl();
  event->execution = this;
  event->jobLogName = job->getLogName();
  event->name = name == nullptr ? "" : name;
  event->source = source == nullptr ? "" : source;
  event->sourceInstance = (int)instance;
  event->sourceType = sourceType == nullptr ? "" : sourceType;
  return event;
}

WEEventMake* WEExecImpl::createEvent(WECallCtx*, const char* name, const char* source, unsigned instance,
                                     const char* sourceType) {
  JobLockScope hold(job);
  return newEvent(name, source, instance, sourceType);
}

void WEExecImpl::deliverEvent(WEEventImpl* event) {
  WEExecEventCB* callback = nullptr; /* set under the job lock; called without it */
  {
    JobLockScope hold(job);
    callback = eventCallback;
  }
  if (callback != nullptr) {
    if (!callback->onEvent(event)) vqbAssertFailure("event callback failed", __FILE__, __LINE__);
    delete event;
    return;
  }
  /* what the state file records, read before the dispatcher owns it */
  VqbString logName = event->jobLogName, source = event->source, type = event->sourceType, name = event->name;
  int instance = event->sourceInstance;
  WEEventValues values;
  for (size_t i = 0; i < event->values.count(); i++) values.emplace_back(event->values.keyAt(i), event->values.valueAt(i));
  int64_t id = eventDispatcher.postEvent(event);
  vqbEventPost(wakeUpEvent, 1);
  if (stateFile == nullptr) return;
  VqbString failure;
  if (stateFile->addEventLocked(logName.c_str(), source.c_str(), instance, type.c_str(), name.c_str(),
                                encodeEventData(values).c_str(), id, &failure) != 0) {
    JobLockScope hold(job); /* the run's error is read and written under it */
    error.failed = 1;
    error.message = failure;
    if (!stateFile->writeFailed()) vqbAssertFailure("failed to putEvent", __FILE__, __LINE__);
  }
}

bool WEExecImpl::matchEvents(WECallCtx* ctx) {
  struct Counts {
    int waiting = 0;
    int unmatched = 0;
  };
  /* the containers of the sinks only: a container without a waiting sink
  ** has nothing to count, and a pass then costs what its sinks do */
  std::map<WEExecNodeImpl*, Counts> counts;
  for (size_t i = 0; i < eventSinks.size();) {
    WEExecNodeImpl* sink = eventSinks[i];
    ExecContext* context = sink->context;
    if (context == nullptr || sink->state != 2) {
      i++;
      continue;
    }
    ExecContext* parent = context->parent;
    if (parent == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1611);
      vqbAssertFailure("parent execution context is null", __FILE__, __LINE__);
      return false;
    }
    if (parent->node == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1612);
      vqbAssertFailure("parent execution context has null node", __FILE__, __LINE__);
      return false;
    }
    Counts& container = counts[parent->node];
    container.waiting++;
    Filter name = filter_of(sink, "NAME"), source = filter_of(sink, "SOURCE"), type = filter_of(sink, "SOURCETYPE");
    int64_t seen = 0;
    VqbDatavar(sink->getPluginVariable("_LAST_SEEN", nullptr, nullptr).c_str()).asInt64(&seen);
    const int64_t from = seen;
    WEEventImpl* found = nullptr;
    VqbString foundName, foundSource, foundType;
    WEEventValues foundValues;
    eventDispatcher.lockEvents();
    if (seen < 0) {
      vqbAssertFailure("index is out of range", __FILE__, __LINE__);
    } else if (seen <= eventDispatcher.lastId) {
      found = eventDispatcher.findEvent(&seen, name.get(), source.get(), type.get());
      if (found != nullptr) {
        /* copies: the event stays the dispatcher's */
        foundName = found->name;
        foundSource = found->source;
        foundType = found->sourceType;
        for (size_t v = 0; v < found->values.count(); v++)
          foundValues.emplace_back(found->values.keyAt(v), found->values.valueAt(v));
      }
    }
    /* a pass reads at most one buffer: a sink with events left to read is
    ** not yet one that found nothing, and the next pass comes at once (a
    ** look-up that could not move on, such as a failed load, is no reason) */
    bool moreToRead = found == nullptr && seen > from && seen <= eventDispatcher.lastId;
    eventDispatcher.unlockEvents();
    VqbString position;
    position.format("%lld", (long long)seen);
    sink->setPluginVariable("_LAST_SEEN", position.c_str(), 0, true, false);
    if (moreToRead) {
      vqbEventPost(wakeUpEvent, 1);
      i++;
      continue;
    }
    if (found == nullptr) {
      container.unmatched++;
      i++;
      continue;
    }
    vq_log_write(logger, 1, __FILE__, __LINE__, "%sFound candidate event %s", sink->getLogPrefix().c_str(),
                 name.given ? name.text.c_str() : "");
    for (const auto& [key, value] : foundValues) sink->setPluginVariable(key.c_str(), value.c_str(), 0, true, false);
    sink->setPluginVariable("_NAME", foundName.c_str(), 0, true, false);
    sink->setPluginVariable("_SOURCE", foundSource.c_str(), 0, true, false);
    sink->setPluginVariable("_SOURCETYPE", foundType.c_str(), 0, true, false);
    sink->completeWith(true, 1);
    eventDispatcher.lockEvents();
    eventSinks.erase(eventSinks.begin() + (long)i);
    eventDispatcher.unlockEvents();
  }
  if (contexts.size() < waitingContainers.size()) {
    vq_log_write(logger, 5, __FILE__, __LINE__, "%sContext Count mismatch: Contexts: %d, Running Containers: %d",
                 job->getLogName().c_str(), (int)contexts.size(), (int)waitingContainers.size());
    if (ctx) ctx->failed = 1, ctx->message = "Context Count mismatch";
    vqbAssertFailure("context count mismatch", __FILE__, __LINE__);
    return false;
  }
  for (const auto& [container, c] : counts) {
    auto entry = waitingContainers.find(container);
    if (entry == waitingContainers.end()) continue;
    ExecContext* waiting = entry->second;
    if (c.waiting == 0 || (size_t)c.waiting != waiting->children.size() || c.unmatched != c.waiting) continue;
    for (ExecContext* branch : waiting->children) {
      if (branch->node == nullptr) {
        vqbAssertFailure("missing child node", __FILE__, __LINE__);
        continue;
      }
      branch->node->completeWith(true, 0);
    }
  }
  return true;
}
