/*
** vqwapi: the API process of the APISVC puddle, a stand-in for the outside
** API service. The process pool starts it with its control channel on
** descriptor 3 ("-channel 3"); every peer that the server lends it arrives
** as a socket over that channel. It answers the class wlp_api, method
** ping, with its process id, and writes "done" on the channel when the
** peer has gone. It ends when the channel closes.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "wlpclient.h"

int main(int argc, char** argv) {
  int channel = -1;
  for (int i = 1; i + 1 < argc; i++)
    if (strcmp(argv[i], "-channel") == 0) channel = atoi(argv[i + 1]);
  if (channel < 0) return 2;
  for (;;) {
    int fd = wlpw::recv_fd(channel, nullptr);
    if (fd < 0) return 0;
    wlpc::serve_peer(fd, [](const std::string& cls, const std::string& method,
                            const std::vector<wlpc::value>&) {
      wlpc::answer a;
      if (cls == "wlp_api" && method == "ping") {
        a.ok = true;
        a.values.push_back(wlpc::int32((int32_t)getpid()));
      } else {
        a.code = 3;
        a.text = "Class '" + cls + "' unknown.";
      }
      return a;
    });
    if (send(channel, "done\n", 5, MSG_NOSIGNAL) != 5) return 0;
  }
}
