/*
** The dispatch pass of a run: one walk over every context in list order
** that starts ready nodes, leaves running ones alone, moves contexts on
** from completed nodes and applies the error behaviour of failed ones; then
** the contexts left without a node end their branch and are removed. A
** failed start, a failed move or a failure under the terminate behaviour
** cancels every running node and removes every context (cancelAll), and
** the pass answers false so that the run ends failed.
**
** The pass runs on the job's run thread under the job lock and never
** waits; it posts the wake-up event at most once, after its first move, so
** that the run loop passes again at once. Tested by exec_run_test.cc.
*/
#include <string.h>

#include "exec_context.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

/* Error behaviours of jobs and nodes. */
enum { WE_ERROR_NOT_SET = 0, WE_ERROR_TERMINATE = 1, WE_ERROR_IGNORE = 2, WE_ERROR_ABORT_CONTEXT = 3 };

}  // namespace

void WEExecImpl::registerContainer(ExecContext* ctx) {
  WEExecNodeImpl* node = ctx->node;
  if (node == nullptr) return;
  VqbString type = node->asPlugin()->getNodeType();
  if (type == VqbString("FORK") || type == VqbString("FORKLOOP")) waitingContainers.emplace(node, ctx);
}

void WEExecImpl::cancelAll() {
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sCancel all running nodes due to error", job->getLogName().c_str());
  /* a copy: a branch end completes its fork, which changes no list */
  std::vector<ExecContext*> walk = contexts;
  for (ExecContext* ctx : walk) {
    if (ctx->node == nullptr) continue;
    if (ctx->node->state == 2) ctx->node->cancel();
    ctx->endBranch();
  }
  while (!contexts.empty()) {
    ExecContext* first = contexts.front();
    VqbString failure;
    if (!first->setNode(nullptr, first->stateFile, &failure)) {
      /* the record could not be deleted: the context goes all the same */
      if (first->node != nullptr) first->node->context = nullptr;
      first->node = nullptr;
    }
    removeContext(first);
  }
}

bool WEExecImpl::dispatchPass(WECallCtx* ctx) {
  bool woken = false;
  passMoved = false;
  /* contexts made during the walk (fork branches) are visited too */
  for (size_t i = 0; i < contexts.size(); i++) {
    ExecContext* context = contexts[i];
    if (context->state == WE_CONTEXT_HELD) continue;
    WEExecNodeImpl* node = context->node;
    if (node == nullptr) continue;
    WEJobNodeImpl* jobNode = node->jobNode();
    VqbString prefix = node->logPrefixAt(logger, 2);
    const char* id = jobNode->id().c_str();
    int instance = (int)node->getInstance();
    bool move = jobNode->skipExec == 2; /* never started: leaves on slot 0 */
    if (!move) {
      unsigned state = node->state;
      switch (state) {
        case 0:
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sSubmit %s(%d)", prefix.c_str(), id, instance);
          if (!startExecNode(ctx, context)) {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sSubmit node %s failed: %s", prefix.c_str(), id,
                         ctx != nullptr ? ctx->message.c_str() : "");
            cancelAll();
            return false;
          }
          registerContainer(context);
          continue;
        case 2:
          continue;
        case 3: {
          VqbString failure = node->errorContext.message;
          if (jobNode->breakFlags & 2) {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminate breakpoint set on node (%s), killing context",
                         prefix.c_str(), id);
            context->setMoveType(WE_MOVE_KILL);
          }
          int behaviour = jobNode->errorBehavior;
          if (behaviour == WE_ERROR_NOT_SET) job->getErrorBehavior(nullptr, &behaviour);
          if (behaviour == WE_ERROR_NOT_SET) behaviour = WE_ERROR_TERMINATE;
          if (behaviour == WE_ERROR_IGNORE) {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sIgnoring error in node %s(%d)", prefix.c_str(), id,
                         instance);
          } else if (behaviour == WE_ERROR_ABORT_CONTEXT) {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sAborting context with error on node %s(%d)",
                         prefix.c_str(), id, instance);
            context->setMoveType(WE_MOVE_KILL);
          } else {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminating due to error in node %s(%d) - %s",
                         prefix.c_str(), id, instance, failure.c_str());
            wf_message(ctx, __FILE__, __LINE__, 1757, id, instance, failure.c_str());
            cancelAll();
            return false;
          }
          move = true;
          break;
        }
        case 4:
          if (jobNode->breakFlags & 2) {
            vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminate breakpoint set on node (%s), killing context",
                         prefix.c_str(), id);
            context->setMoveType(WE_MOVE_KILL);
          }
          move = true;
          break;
        default:
          return false;
      }
    }
    if (move) {
      if (!moveContext(ctx, context)) {
        cancelAll();
        return false;
      }
      passMoved = true;
      if (!woken) {
        woken = true;
        vqbEventPost(wakeUpEvent, 1);
      }
    }
  }
  for (;;) {
    ExecContext* idle = nullptr;
    for (ExecContext* context : contexts)
      if (context->node == nullptr) {
        idle = context;
        break;
      }
    if (idle == nullptr) break;
    idle->endBranch();
    removeContext(idle);
  }
  return true;
}
