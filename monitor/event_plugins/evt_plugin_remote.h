/* What the two actions that reach a remote server read alike from their
** event data: the server's host and port, the time-out and the login, and
** the login itself, whose password is decrypted only for the credentials
** call and wiped at once. Tested by evplugin_tolvjob_test.cc and
** evplugin_tolvsvc_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_REMOTE_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_REMOTE_H

#include <functional>

#include "baseclass.h"
#include "domxml.h"

struct EvtPluginRemote {
  /* The texts of the elements "znshost", "znsport", "znstimeout", "uname"
  ** and "passwd"; null while absent, a later element overriding. */
  VqbString host, port, timeout, user, password;

  /* Takes the child when it is one of the five; false otherwise. */
  bool read(const VqDomNode& child);
  /* Whether both the host and the port are given (not empty). */
  bool namesServer() const { return !host.isEmpty() && !port.isEmpty(); }
  /* The port number as the decimal text reads (0 when it is no number). */
  int portNumber() const { return port.asInt(); }
  /* The configured time-out, -1 when "znstimeout" is absent. */
  int timeoutSeconds() const { return timeout.isNull() ? -1 : timeout.asInt(); }

  /* Sends the credentials when a user is named: setCredentials(user,
  ** password) gets the decrypted password, which is wiped when it returns.
  ** true when no user is named or setCredentials answers 0. Otherwise the
  ** error becomes "The password of the <code> event cannot be decrypted"
  ** (nothing is sent) or message 29 of component "Event Plugin" from source. */
  bool login(const VqbString& eventCode, const char* source, VqbString& error,
             const std::function<int(const char*, const char*)>& setCredentials) const;
};

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_REMOTE_H */
