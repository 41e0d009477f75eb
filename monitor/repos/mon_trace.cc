/*
** The trace log (see mon_trace.h). Every write opens the file for appending
** and closes it again, so the file may be moved or deleted between lines;
** a file that does not exist yet is made with mode 0600. Writes are not
** locked: lines of several threads may interleave.
*/
#include "mon_trace.h"

#include "registry.h"
#include "sysfileio.h"

namespace {

/* The path of the trace file, and the switch. */
VqbString vqmon_trace_file;
bool trace_on = false;

constexpr const char* k_key = "Software\\Velquor Corporation\\monitor";

}  // namespace

void vqmon_trace_open() {
  if (trace_on) return;
  vq_reg_key* key = nullptr;
  if (vq_reg_open(k_key, &key) != 0) return;
  char name[1023];
  if (vq_reg_read_string(key, "logfile", name, sizeof name) == 0 && name[0] != '\0') {
    trace_on = true;
    vqmon_trace_file = name;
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
