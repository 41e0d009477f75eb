// Requests read, dispatched and answered per second by the SOAP message
// layer, in memory with no socket: GetJobStatus with an empty answer, and
// GetJobStatus2 answered with 100 entries (the two-pass writer at work).
// The peer is a schema of one operation of the same shape, served by the
// dispatcher that soapcpp2 generates (soap_baseline.h) in the same harness,
// so the ratio is what zsoap_dispatch and the wide schema add.
#include <stdio.h>

#include <string>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "soap_dispatch.h"
#include "soap_memconn.h"
#include "vqbaseH.h"

namespace vqbase {
// The peer's one operation: the entries set up by the benchmark case.
int g_entries = 0;
// g_entries, set by run_case before each case, picks the answer: 0 leaves the response as it came,
// 100 fills 100 entries.
int __base__GetJobStatus(struct soap* soap, struct base__SendJobStatusRequestType*,
                         struct base__GetJobStatusResponseType* resp) {
  if (g_entries == 0) return SOAP_OK;
  // The pointer array and each entry come from soap_malloc, so the context owns them and soap_end
  // in serve_peer releases them; nothing is freed by hand.
  resp->status = static_cast<struct base__Status**>(soap_malloc(soap, g_entries * sizeof(void*)));
  for (int i = 0; i < g_entries; i++) {
    auto* s = static_cast<struct base__Status*>(soap_malloc(soap, sizeof(struct base__Status)));
    // The cast only satisfies the char* field. The literal isn't on the context's heap, so
    // soap_end leaves it alone, and nobody may write through it.
    s->jobid = const_cast<char*>("job:0001:ann");
    s->status = const_cast<char*>("Finished");
    s->statusCode = 3;
    s->timeStart = 1700000000 + i;
    s->timeStop = 1700000100 + i;
    resp->status[i] = s;
  }
  // The serializer takes the array's length from this field, so it must equal the number of
  // pointers filled above.
  resp->__sizestatus = g_entries;
  return SOAP_OK;
}
// The URN of the base row must match the one main passes to post for the peer's requests. The row
// of nulls ends the table.
struct Namespace namespaces_base[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", nullptr, nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", nullptr, nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", nullptr, nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", nullptr, nullptr},
    {"base", "urn:velquor:bench:base", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};
}  // namespace vqbase

namespace {

int status_empty(struct soap*, struct tolvxsd__SendJobStatusRequestType*,
                 struct tolvxsd__GetJobStatusResponseType*) {
  return SOAP_OK;
}

// Each entry is two objects, a definition and the job status it points to. Both come from
// soap_new_ calls and go with soap_destroy, while the pointer array goes with soap_end.
int status2_hundred(struct soap* soap, struct tolvxsd__SendJobStatus2RequestType*,
                    struct tolvxsd__GetJobStatus2ResponseType* resp) {
  const int n = 100;
  resp->status = static_cast<struct tolvxsd__JobStatus2Definition**>(soap_malloc(soap, n * sizeof(void*)));
  for (int i = 0; i < n; i++) {
    auto* d = soap_new_tolvxsd__JobStatus2Definition(soap);
    auto* s = soap_new_tolvxsd__JobStatusDefinition(soap);
    s->jobid = const_cast<char*>("job:0001:ann");
    s->status = const_cast<char*>("Finished");
    s->statusCode = 3;
    // Times differ by entry: the last one, i = 99, starts at 1700000099 and stops at 1700000199.
    s->timeStart = 1700000000 + i;
    s->timeStop = 1700000100 + i;
    d->jobStatus = s;
    resp->status[i] = d;
  }
  resp->__sizestatus = n;
  return SOAP_OK;
}

// Binds the prefix q to ns, so the same body text can address either schema. The envelope is built
// first because Content-Length counts its bytes alone, without the headers.
std::string post(const std::string& body, const char* ns) {
  std::string env = std::string("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="
                                "\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:q=\"") +
                    ns + "\"><SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
         std::to_string(env.size()) + "\r\n\r\n" + env;
}

/* One context of each kind, reused request after request. */
struct harness {
  struct soap server;
  soap_memconn conn;
  request_ctx ctx{};
  struct soap peer;
  std::istringstream peer_in;
  std::ostringstream peer_out;

  harness() {
    soap_init(&server);
    ctx.rid = 1;
    zsoap_memconn_attach(&server, &conn, &ctx);
    soap_init(&peer);
    soap_set_imode(&peer, SOAP_XML_TREE);
    soap_set_omode(&peer, SOAP_XML_TREE | SOAP_XML_NOTYPE);
    soap_set_namespaces(&peer, vqbase::namespaces_base);
  }
  ~harness() {
    // soap_destroy comes before soap_end, and soap_done last, once the context holds no more data.
    soap_destroy(&server);
    soap_end(&server);
    soap_done(&server);
    soap_destroy(&peer);
    soap_end(&peer);
    soap_done(&peer);
  }
  bool serve(const std::string& request) {
    int command = 0;
    void* svc = nullptr;
    int rc = zsoap_memconn_serve(&server, &conn, request, &command, &svc);
    // Freeing after every request keeps memory level over thousands of calls, and its cost counts
    // in the measured time, as it does for the peer.
    soap_destroy(&server);
    soap_end(&server);
    return rc == 0;
  }
  bool serve_peer(const std::string& request) {
    // str() doesn't reset the stream's state flags, so an end-of-file left by the previous request
    // would make the next read fail.
    peer_in.clear();
    peer_in.str(request);
    // Drops the previous answer; otherwise the stream would grow by one answer per request.
    peer_out.str(std::string());
    peer.is = &peer_in;
    peer.os = &peer_out;
    int rc = vqbase::soap_serve(&peer);
    soap_destroy(&peer);
    soap_end(&peer);
    return rc == 0;
  }
};

void run_case(const char* operation, const std::string& ours, const std::string& theirs,
              int entries) {
  harness h;
  vqbase::g_entries = entries;
  // One untimed request to each side, because the timed loops ignore the result of serve and
  // serve_peer.
  if (!h.serve(ours) || !h.serve_peer(theirs)) {
    fprintf(stderr, "%s: a request failed\n", operation);
    exit(1);
  }
  const size_t items = 2000;
  vqbench::Comparison c = vqbench::compare_rates(
      [&] {
        for (size_t i = 0; i < items; i++) h.serve(ours);
      },
      [&] {
        for (size_t i = 0; i < items; i++) h.serve_peer(theirs);
      },
      items);
  vqbench::report(operation, c, "one-operation gSOAP serve", 0);
}

}  // namespace

int main() {
  // The whole table is assigned first, since doing it later would overwrite the two handlers set
  // below.
  soap_ops = zsoap_memconn_answer_all();
  soap_ops.get_job_status = status_empty;
  soap_ops.get_job_status2 = status2_hundred;
  run_case("SOAP GetJobStatus, empty answer (req/s)",
           post("<q:SendJobStatusRequest><jobId>job:0001:ann</jobId></q:SendJobStatusRequest>",
                TOLV_SCHEMA_NS),
           post("<q:SendJobStatusRequest><jobId>job:0001:ann</jobId></q:SendJobStatusRequest>",
                "urn:velquor:bench:base"),
           0);
  // The peer has only its one operation, so it gets the GetJobStatus request again; the 100 makes
  // its answer as long as that of status2_hundred, whose count is fixed.
  run_case("SOAP GetJobStatus2, 100 entries (req/s)",
           post("<q:SendJobStatus2Request><userJobId>u1</userJobId></q:SendJobStatus2Request>",
                TOLV_SCHEMA_NS),
           post("<q:SendJobStatusRequest><jobId>job:0001:ann</jobId></q:SendJobStatusRequest>",
                "urn:velquor:bench:base"),
           100);
  vqbench::print_peak_rss("bench_soap_layer");
  return 0;
}
