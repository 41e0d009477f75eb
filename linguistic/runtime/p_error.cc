/*
** Failure reports, protected calls and the tool runner (see p_error.h).
** Tested by error_test.cc.
*/
#include "p_error.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "containers.h"
#include "p_track.h"
#include "syscore.h"

namespace {

// Shared by all threads, hence atomic. It never holds NULL, because the setter puts p_catch in its
// place, so p_report calls it untested.
std::atomic<p_error_fn> callback_slot{p_catch};

// Both keys live in the same per-thread map as the files, which is why redirect has to refuse them
// as input names.
const char kJmpbufKey[] = "<jmpbuf>";
const char kSlotsKey[] = "<instances>";

}  // namespace

extern "C" p_error_fn p_error_callback(void) { return callback_slot.load(); }

extern "C" void p_set_error_callback(p_error_fn fn) { callback_slot.store(fn ? fn : p_catch); }

extern "C" void p_report(uint32_t kind, const char* text) { callback_slot.load()(kind, text); }

extern "C" void p_reportf(uint32_t kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  dstr* text = init_dstr(100);
  vcatf_dstr(text, format, args);
  va_end(args);
  // With p_catch in force, a P_ERROR or P_MEMORY_LIMIT unwinds from here and rm_dstr is not
  // reached.
  p_report(kind, text->text);
  rm_dstr(text);
}

extern "C" void p_catch(uint32_t kind, const char* text) {
  vstream* err = p_stderr();
  switch (kind) {
    case P_ERROR:
      p_fprintf(err, "ERROR: %s\n", text);
      // p_throw doesn't return, so the case can't fall through into the warning.
      p_throw();
    case P_WARNING:
      p_fprintf(err, "WARNING: %s\n", text);
      return;
    case P_MEMORY_LIMIT:
      p_fprintf(err, "MEMORY LIMIT\n");
      p_throw();
    case P_MESSAGE:
      p_fprintf(err, "MESSAGE: %s\n", text);
      return;
    default:
      p_fprintf(err, "p_catch(): unrecognized exception code (%u)\n", kind);
      return;
  }
}

extern "C" void p_throw(void) {
  thread_instance* map = p_instance();
  p_jmpbuf* buffer = map ? (p_jmpbuf*)search_htab(map, kJmpbufKey) : nullptr;
  // Without a registered marker no protected call is there to catch the exception, so the process
  // ends here.
  if (buffer == nullptr) abort();
  buffer->value = P_CAUGHT;
  throw p_unwind{P_CAUGHT};
}

extern "C" int p_set_jmpbuf(void* buffer) {
  thread_instance* map = p_instance();
  if (map == nullptr) return -201;
  if (buffer == nullptr) {
    remove_htab(map, kJmpbufKey);
    return 0;
  }
  return insert_htab(map, kJmpbufKey, buffer) ? 0 : -100;
}

// Goes past the error callback: a callback that returns can't keep the call going after this.
extern "C" void p_mem_exception(const char* text) {
  p_fprintf(p_stderr(), "Caught mem exception: %s\n", text);
  p_throw();
}

extern "C" int p_protected_call(int (*fn)(void* arg), void* arg) {
  p_jmpbuf* buffer = (p_jmpbuf*)calloc(1, sizeof(p_jmpbuf));
  if (buffer == nullptr) return -100;
  int rc = p_set_jmpbuf(buffer);
  if (rc != 0) {
    free(buffer);
    return rc;
  }
  try {
    // The result of fn is passed on as it is, so an fn that itself returns -302 looks the same as
    // one ended by a report.
    rc = fn(arg);
  } catch (const p_unwind&) {
    rc = P_CAUGHT;
  } catch (...) {
    // Foreign C++ exceptions end here too, so that none leaves through the C interface.
    rc = P_CAUGHT;
  }
  // The marker is taken out of the map before it is freed; otherwise a later p_throw would find
  // and write to freed memory. An outer protected call's marker becomes the newest again.
  p_set_jmpbuf(nullptr);
  free(buffer);
  return rc;
}

/* ======================================================================
** Tool runner
*/

namespace {

/* What p_run_main changed, so that the tear-down can undo it. */
struct tool_run {
  thread_instance* map = nullptr;
  vstream** slots = nullptr;
  p_jmpbuf* buffer = nullptr;
  bool in_redirected = false, out_redirected = false;
  vstream* saved_in = nullptr;
  vstream* saved_out = nullptr;
  uint32_t in_slot = 0, out_slot = 0;
  vfile* temp = nullptr;  /* the tool's private output file */
  char temp_name[256] = "";
};

/* Puts slot back to its remembered handle after closing what the tool left
** in it; the extra slot the redirection used is emptied. */
void restore_slot(tool_run& run, uint32_t slot, vstream* saved, uint32_t extra) {
  if (run.slots[slot] != nullptr) p_fclose(run.slots[slot]);
  run.slots[slot] = saved;
  // The redirection's handle can sit in two slots, and after the close the second would still
  // point to it. When both are the same slot, emptying it would lose the handle just put back.
  if (extra != slot) run.slots[extra] = nullptr;
}

void tear_down(tool_run& run) {
  if (run.in_redirected) restore_slot(run, 0, run.saved_in, run.in_slot);
  if (run.out_redirected) restore_slot(run, 1, run.saved_out, run.out_slot);
  // The tool may have removed its output file from the map. Only a file still listed under the
  // name is freed here.
  if (run.temp != nullptr && search_htab(run.map, run.temp_name) == run.temp) {
    /* Handles the tool opened on its output and left open die with it. */
    for (int i = 0; i < P_SLOT_COUNT; i++) {
      vstream* h = run.slots[i];
      if (h != nullptr && h->file == run.temp) {
        run.slots[i] = nullptr;
        free(h);
      }
    }
    remove_htab(run.map, run.temp_name);
    free_vfile(run.temp);
  }
  if (run.buffer != nullptr) {
    p_set_jmpbuf(nullptr);
    free(run.buffer);
  }
  track_free_thread();
}

/* Steps 3 and 4: the redirections of slots 0 and 1. 0 or the failure. */
int redirect(tool_run& run, const char* input_name, const char* output_name) {
  if (input_name != nullptr) {
    // The entries under these two keys are not files, and the cast below would misread them.
    vfile* in = strcmp(input_name, kSlotsKey) == 0 || strcmp(input_name, kJmpbufKey) == 0
                    ? nullptr
                    : (vfile*)search_htab(run.map, input_name);
    if (in == nullptr) return -201;
    // Remembered before open_vstream, which may itself use slot 0 when that is empty.
    run.saved_in = run.slots[0];
    vstream* h = open_vstream(in, run.map, &run.in_slot);
    if (h == nullptr) return -100;
    run.slots[0] = h;
    run.in_redirected = true;
  }
  if (output_name != nullptr) {
    snprintf(run.temp_name, sizeof run.temp_name, "%" PRId64, (int64_t)np_uniq_s64());
    vfile* temp = (vfile*)search_htab(run.map, run.temp_name);
    if (temp != nullptr) {
      // An entry already under this name is reused as an empty file, and its pending removal is
      // cancelled.
      temp->size = 0;
      temp->remove_pending = 0;
    } else {
      temp = init_vfile(P_FILE_MIN);
      if (temp == nullptr) return -100;
      if (!insert_htab(run.map, run.temp_name, temp)) {
        // The file never got into the map, so tear_down would not find it.
        free_vfile(temp);
        return -201;
      }
    }
    // Set before the open, so that tear_down removes the file when the open fails.
    run.temp = temp;
    run.saved_out = run.slots[1];
    vstream* h = open_vstream(temp, run.map, &run.out_slot);
    if (h == nullptr) return -100;
    run.slots[1] = h;
    run.out_redirected = true;
  }
  return 0;
}

}  // namespace

extern "C" int p_run_main(p_main_fn main, int argc, char** argv, const char* input_name,
                          const char* output_name) {
  tool_run run;
  run.map = p_instance();
  run.slots = run.map ? (vstream**)search_htab(run.map, kSlotsKey) : nullptr;
  // Nothing has been set up yet, so this return skips tear_down and with it the sweep of tracked
  // blocks.
  if (run.slots == nullptr) return -201;
  p_jmpbuf* buffer = (p_jmpbuf*)calloc(1, sizeof(p_jmpbuf));
  if (buffer == nullptr || p_set_jmpbuf(buffer) != 0) {
    free(buffer);
    return -100;
  }
  run.buffer = buffer;
  int result = redirect(run, input_name, output_name);
  if (result == 0) {
    int r;
    try {
      r = main(argc, argv);
    } catch (const p_unwind&) {
      r = P_CAUGHT;
    } catch (...) {
      r = P_CAUGHT;
    }
    // Every nonzero result becomes -302: a tool that returns 5 gives the same result as one ended
    // by a report.
    result = r == 0 ? 0 : P_CAUGHT;
    if (output_name != nullptr) {
      /* The copy reads the tool's file, whatever the tool did to slot 1. */
      if (search_htab(run.map, run.temp_name) != run.temp) run.temp = nullptr;  /* the tool dropped it */
      int rc;
      if (run.temp != nullptr) {
        vstream source = {run.temp, 0, 0};
        rc = copy_vstream_to_file(&source, output_name);
      } else {
        // The output is still created, but empty.
        vstream* empty = p_fopen(output_name, "w");
        rc = empty ? p_fclose(empty) : -301;
      }
      // A failed delivery replaces the tool's own result, even -302. The copy is made after a
      // failed tool as well, so partial output is delivered.
      if (rc != 0) result = -301;
    }
  }
  // Must follow the copy, because it frees the private output file.
  tear_down(run);
  return result;
}
