#include "evt_plugin_remote.h"

#include <string.h>

#include "evt_plugin_dom.h"
#include "vqmon.h"

bool EvtPluginRemote::read(const VqDomNode& c) {
  if (evtPluginNameIs(c, "znshost")) host = c.getValue();
  else if (evtPluginNameIs(c, "znsport")) port = c.getValue();
  else if (evtPluginNameIs(c, "znstimeout")) timeout = c.getValue();
  else if (evtPluginNameIs(c, "uname")) user = c.getValue();
  else if (evtPluginNameIs(c, "passwd")) password = c.getValue();
  else return false;
  return true;
}

bool EvtPluginRemote::login(const VqbString& eventCode, const char* source, VqbString& error,
                            const std::function<int(const char*, const char*)>& setCredentials) const {
  if (user.isEmpty()) return true;
  VqbString clear("");
  if (!password.isEmpty()) {
    clear = vqmon_decryptString(password);
    if (clear.isNull()) {
      error.format("The password of the %s event cannot be decrypted", eventCode.c_str());
      return false;
    }
  }
  int rc = setCredentials(user.c_str(), clear.c_str());
  explicit_bzero(const_cast<char*>(clear.c_str()), clear.length());
  clear.setNull();
  if (rc == 0) return true;
  error = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, source, __LINE__, "");
  return false;
}
