/*
** The fixture of the wire-protocol tests against the real program: a home
** whose server takes API peers on a free loopback port, started and waited
** for until that listener serves. The server logs its start before it
** accepts API peers and answers those that come in between with 101, so a
** test that went by the log line alone could be refused under load.
*/
#ifndef SERVER_CORE_WLP_TEST_FIXTURE_H
#define SERVER_CORE_WLP_TEST_FIXTURE_H

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "free_port.h"
#include "server_fixture.h"
#include "wlp_server.h"
#include "wlpclient.h"

namespace vqsrv {

class WlpProgramTest : public ServerTest {
 protected:
  /* Writes the configuration (the listener on a free port, then the extra
  ** keys), starts the program and waits, bounded, until the listener
  ** answers. */
  void StartWlp(const key_table& extra = {}) {
    port_ = free_loopback_port();
    ASSERT_GT(port_, 0);
    key_table keys = {{"ZMSERVER/WLP", "yes"}, {"ZMSERVER/WLP/LISTEN_PORT", std::to_string(port_)}};
    keys.insert(keys.end(), extra.begin(), extra.end());
    WriteConfig(keys);
    ASSERT_TRUE(Start()) << Stderr();
    ASSERT_TRUE(AcceptsPeers()) << Log();
  }
  /* True once a hello gets an answer of the started listener (a welcome or
  ** a refused login) rather than 101. */
  bool AcceptsPeers() {
    for (double end = now_ms() + k_start_timeout_ms; now_ms() < end; usleep(2000)) {
      wlpc::client probe;
      if (!probe.connect("127.0.0.1", port_)) return false;
      if (probe.hello("", "", "").code != WLP_ERR_NOT_READY) return true;
    }
    return false;
  }

  int port_ = 0;
};

}  // namespace vqsrv

#endif /* SERVER_CORE_WLP_TEST_FIXTURE_H */
