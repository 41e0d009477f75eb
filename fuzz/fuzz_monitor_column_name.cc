// Fuzzes the reading of historic metric column names: any bytes as a column
// name on a repository with a few fields. A name that parses gives back its
// pieces ("SM" or "HSM", "$", an existing field, "$", a standard metric); one
// that does not gives false with a text in the session's last error.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "mon_admin.h"
#include "mon_session.h"

namespace {

DmonAdmin* facade(DmonSession** out) {
  static DmonSession* session = nullptr;
  static DmonAdmin* admin = [] {
    char pattern[] = "/tmp/vqfuzzcol-XXXXXX";
    std::string dir = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    session = createDmonSession();
    if (!session->createSqliteFile(VqbString((dir + "/r.vqrepo").c_str()), VqbString(""))) abort();
    DmonAdmin* a = session->getAdmin();
    for (const char* name : {"CITY", "A$B", "$", "x"}) {
      DmonField* field = a->createField();
      field->setName(VqbString(name));
      if (field->save(false) != 0) abort();
      field->release();
    }
    return a;
  }();
  *out = session;
  return admin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DmonSession* session = nullptr;
  DmonAdmin* admin = facade(&session);
  std::string column(reinterpret_cast<const char*>(data), size);
  VqbString field("?"), metric("?");
  bool historic = true;
  static_cast<DmonSessionImpl*>(session)->setLastError(VqbString(""));
  if (admin->parseHistoricMetricColumnName(VqbString(column), field, metric, historic)) {
    std::string prefix = historic ? "HSM$" : "SM$";
    std::string rebuilt = prefix + field.str() + "$" + metric.str();
    if (rebuilt.size() != column.size() || VqbString(rebuilt).compare(VqbString(column), false) != 0) abort();
    DmonField* stored = admin->getField(field);
    if (stored == nullptr) abort();
    stored->release();
  } else if (session->getLastError().isEmpty() || !field.isEmpty()) {
    abort();
  }
  return 0;
}
