/* libFuzzer target of the %%NAME%% macros of workflow default values:
** expandMacros of any text over a fixed table of job inputs and
** configuration values (among them a value that names its own macro and
** one that names itself twice), with the null-macro flag from the first
** byte. Every expansion must end, succeed or fail with a text, leave a
** text without "%%" unchanged, and give what one replacement step after the
** other from the start of the text gives. */
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "cfgfile.h"
#include "fuzz_wf_engine.h"
#include "impl_we_job.h"
#include "job_locks.h"
#include "we_exec.h"

namespace {

/* The job of every input, with its inputs set once. */
WEJobImpl* macro_job() {
  static WEJobImpl* made = [] {
    WEEngineImpl* engine = vqfuzz::wf_engine("fuzzwfmacros");
    WECallCtx ctx;
    WEJobImpl* job = engine->newJob(&ctx);
    if (job == nullptr || job->getExec(&ctx) == nullptr) abort();
    const char* inputs[][2] = {{"A", "1"},          {"B", "two"},          {"EMPTY", ""},
                               {"SELF", "<%%SELF%%>"}, {"TWICE", "%%TWICE%%%%TWICE%%"}, {"NEST", "%%A%%%%B%%"},
                               {"HALF", "%%"},       {"PCT", "100%"}};
    for (const auto& input : inputs)
      if (!job->setInput(&ctx, input[0], input[1])) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "FUZZ/MACRO", "from the configuration", nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "FUZZ/LOOP", "%%FUZZ/LOOP%%", nullptr, 0);
    return job;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool nullMacro = (data[0] & 1) != 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  WEJobImpl* job = macro_job();
  WEExecImpl* exec = job->getExecIfMade();
  WECallCtx ctx;
  VqbString out;
  bool ok;
  {
    JobLockScope hold(job);
    ok = exec->expandMacros(&ctx, VqbString(text), nullMacro, &out);
  }
  if (!ok && ctx.message.isEmpty()) __builtin_trap();
  /* The same as one replacement step after the other from the start. */
  VqbString stepped(text);
  bool ended = false, same = true;
  {
    JobLockScope hold(job);
    for (int step = 0; step < 1000 && same; step++) {
      WECallCtx one;
      bool replaced = false;
      VqbString next;
      if (!exec->expandFirstMacro(&one, stepped, nullMacro, &next, &replaced)) {
        same = !ok && one.message.str() == ctx.message.str();
        ended = true;
        break;
      }
      if (!replaced) {
        same = ok && next.str() == out.str();
        ended = true;
        break;
      }
      stepped = next;
      if (stepped.length() > (16u << 20)) break;
    }
  }
  if (ended && !same) __builtin_trap();
  size_t first = text.find("%%");
  bool pair = first != std::string::npos && text.find("%%", first + 2) != std::string::npos;
  if (!pair && (!ok || out.str() != text)) __builtin_trap();
  return 0;
}
