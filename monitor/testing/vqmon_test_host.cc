/* A host of the monitoring library that sees only what an outside host
** sees: the public header, and libvqmon99.so on its link line. It makes
** texts, passes them between its own functions by value and by reference,
** and reads them back, with a typed value and a date; it links only when
** every member it calls is defined in the header. Exits 0 when every check
** holds. */
#include <stdio.h>
#include <string.h>

#include "vqmon.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "vqmon_test_host: %s\n", what);
    failures++;
  }
}

/* Takes a text by reference and gives a new one by value. */
VqbString decorate(const VqbString& text) {
  VqbString out("[");
  out.append(text).append("]");
  return out;
}

}  // namespace

int main() {
  VqbString null_text, empty(""), name("Monitor");
  check(null_text.isNull() && !empty.isNull(), "null and empty are different values");
  check(empty.isEmpty() && null_text.isEmpty(), "both have no characters");
  VqbString copy = decorate(name);
  check(strcmp(copy.c_str(), "[Monitor]") == 0, "a text passed and given back keeps its characters");
  check(copy.length() == 9, "the length in bytes");
  VqbString number;
  number.format("%d rows", 42);
  check(number == VqbString("42 rows"), "formatted texts compare exactly");
  check(VqbString("  7 ").trim().asInt() == 7, "trimmed and read as a number");
  check(strcmp(null_text.c_str(), "") == 0, "a null text reads as the empty text");
  null_text = copy;
  check(!null_text.isNull() && null_text.compare(copy) == 0, "an assigned text is that text");
  copy.setNull();
  check(copy.isNull() && copy != null_text, "a text made null is null");
  /* the typed values and dates of the interface are the header's too */
  VqbDatavar value;
  value.setReal(0.75);
  check(strcmp(value.text(), "0.75") == 0 && value.type() == VQB_TYPE_REAL, "a real value and its text");
  value.setInt(12);
  int64_t read = 0;
  check(value.asInt64(&read) && read == 12, "an integer value read back");
  VqbDate date(45291.75);
  check(date.asString(true) == VqbString("2023-12-31 18:00:00"), "a date from its real form");
  /* a session through the export, driven by its virtual operations alone */
  DmonSession* session = createDmonSession();
  check(session != nullptr, "the export gives a session");
  check(session->getAdmin() == nullptr && !session->getLastError().isEmpty(),
        "an unconnected session has no facade and says why");
  check(!session->openSqliteFile(VqbString("/nonexistent/none.vqrepo")), "a missing file does not open");
  session->close();
  /* an export, through the interface alone */
  DmonExport* exporter = createDmonExport(1);
  check(exporter != nullptr, "the export gives an export set");
  check(!exporter->addRule(1) && !exporter->getLastError().isEmpty(), "an add before a source says why");
  check(exporter->getRuleCount() == 0, "a failed add leaves the set empty");
  exporter->release();
  return failures == 0 ? 0 : 1;
}
