/*
** The trace log (see mon_trace.h). Every write opens the file for appending
** and closes it again, so the file may be moved or deleted between lines;
** a file that does not exist yet is made with mode 0600. Writes are not
** locked: lines of several threads may interleave. The switch is: the
** first open that finds the file name sets it under a mutex and only then
** turns the switch on, so that a write that finds it on (an atomic) reads
** a name that no longer changes.
*/
#include "mon_trace.h"

#include <atomic>
#include <mutex>

#include "registry.h"
#include "sysfileio.h"

namespace {

/* The path of the trace file, set once before the switch goes on; the
** switch; the mutex of the opens. */
VqbString vqmon_trace_file;
std::atomic<bool> trace_on{false};
std::mutex trace_switch;

constexpr const char* k_key = "Software\\Velquor Corporation\\monitor";

}  // namespace

void vqmon_trace_open() {
  if (trace_on) return;
  std::lock_guard<std::mutex> hold(trace_switch);
  if (trace_on) return; /* another thread's open switched it on */
  vq_reg_key* key = nullptr;
  if (vq_reg_open(k_key, &key) != 0) return;
  char name[1023];
  if (vq_reg_read_string(key, "logfile", name, sizeof name) == 0 && name[0] != '\0') {
    vqmon_trace_file = name;
    trace_on = true;
  }
  vq_reg_close(key);
  vqmon_trace_write(VqbString("Log opened for monitoring"), -1, false);
}

void vqmon_trace_write(const VqbString& text, int number, bool continuation) {
  if (!trace_on) return;
  np_fio_file* file = nullptr;
  if (np_fio_open(vqmon_trace_file.c_str(),
                  NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_APPEND | NP_FIO_MODE_SHARE |
                      NP_FIO_MODE_PRIVATE,
                  &file) != 0)
    return;
  /* One write per line, so that lines of several processes stay whole. */
  VqbString line, end;
  if (continuation) {
    line.format("                    %s", text.c_str());
  } else {
    VqbDate now;
    line.format("%04d/%02d/%02d %02d:%02d:%02d %s", now.year(), now.month(), now.day(), now.hour(),
                now.minute(), now.second(), text.c_str());
  }
  if (number >= 0)
    end.format(" [%d]\n", number);
  else
    end = "\n";
  line.append(end);
  np_fio_write(file, line.c_str(), line.length(), nullptr);
  np_fio_close(file);
}
