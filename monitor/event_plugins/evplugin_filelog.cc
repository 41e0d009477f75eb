#include "evplugin_filelog.h"

#include "evt_plugin_dom.h"

#define FILELOG_SOURCE "event_plugins/evplugin_filelog"

namespace {

/* Removes every trailing c from text. A '/' that is the whole text (the
** root directory) stays. */
void trimTrailing(VqbString& text, char c) {
  std::string s = text.str();
  while (!s.empty() && s.back() == c && !(c == '/' && s.size() == 1)) s.pop_back();
  if (!text.isNull()) text = s;
}

/* Removes trailing white space. */
void trimTrailingBlanks(VqbString& text) {
  std::string s = text.str();
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  if (!text.isNull()) text = s;
}

/* Expands text in place when it holds a reference. */
void expandInPlace(const EvtPluginMacros& macros, VqbString& text) {
  VqbString out;
  if (macros.expand(text, out)) text = out;
}

}  // namespace

void EvtPluginFileLog::setOption(int kind, void* value) { runContext_ = kind == 0 ? value : nullptr; }

bool EvtPluginFileLog::fail(const VqbString& message) {
  lastError_ = message;
  if (engine_ != nullptr) engine_->logMessage(message);
  return false;
}

bool EvtPluginFileLog::init(DmonEventMonEngine* engine, DmonEventData* data, int, VqbString&, VqbString& eventXml) {
  closeFile();  // a repeated init starts a new file
  data_ = data;
  written_ = false;
  unique_ = false;
  directory_.setNull();
  name_.setNull();
  header_.setNull();
  footer_.setNull();
  message_.setNull();
  macros_.setEventData(data);
  macros_.setEngine(engine);
  VqDom dom;
  VqDomNode root = openEventData(engine, dom, eventXml, "filelog", 366, FILELOG_SOURCE,
                                 "Failed to find FileLog event data XML root");
  if (root.null()) return false;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "path")) {
      directory_ = c.getValue();
    } else if (evtPluginNameIs(c, "name")) {
      unique_ = !c.getAttributeValue("force_unique").isEmpty();
      name_ = c.getValue();
    } else if (evtPluginNameIs(c, "header")) {
      header_ = c.getValue();
    } else if (evtPluginNameIs(c, "footer")) {
      footer_ = c.getValue();
    } else if (evtPluginNameIs(c, "message")) {
      message_ = c.getValue();
    }
  }
  if (!unique_ && name_.isNull()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 367, FILELOG_SOURCE, __LINE__);
    return false;
  }
  if (!openFile()) return false;
  ready_ = true;
  return true;
}

bool EvtPluginFileLog::openFile() {
  expandInPlace(macros_, directory_);
  expandInPlace(macros_, name_);
  for (VqbString* text : {&directory_, &name_}) {
    trimTrailing(*text, '\\');
    trimTrailing(*text, '/');
    trimTrailingBlanks(*text);
  }
  if (directory_.isEmpty()) {
    char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
    if (np_fio_pparse(name_.c_str(), dir, file) != NP_FIO_OK)
      return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 367, FILELOG_SOURCE, __LINE__));
    directory_ = dir;
    trimTrailing(directory_, '\\');
    trimTrailing(directory_, '/');
    if (!name_.isNull()) name_ = file;
  }
  if (!directory_.isEmpty() && directory_.str().back() != '/') directory_.append("/");
  if (!unique_) {
    VqbString path = directory_;
    path.append(name_);
    int rc = np_fio_open(path.c_str(), NP_FIO_MODE_WRITE | NP_FIO_MODE_EXCL, &file_);
    if (rc != NP_FIO_OK)
      return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 370, FILELOG_SOURCE, __LINE__, path, np_fio_code_text(rc)));
    path_ = path.str();
    return true;
  }
  std::string buffer(np_dir_pathlen(), '\0');
  int rc = np_fio_open_temp(directory_.c_str(), name_.c_str(), &file_, &buffer[0], buffer.size());
  if (rc != NP_FIO_OK)
    return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 371, FILELOG_SOURCE, __LINE__, directory_, name_,
                                np_fio_code_text(rc)));
  path_ = buffer.c_str();
  directory_ = path_;
  return true;
}

bool EvtPluginFileLog::writeLine(const VqbString& text) {
  std::string line = text.str() + "\r\n";
  return np_fio_write(file_, line.data(), line.size(), nullptr) == NP_FIO_OK;
}

bool EvtPluginFileLog::run(DmonEventData* data) {
  if (!ready_ || runContext_ == nullptr || engine_ == nullptr || data == nullptr) return false;
  data_ = data;
  macros_.setEventData(data);
  engine_->logMessage(VqbString().format("Write to log file %s", path_.c_str()));
  if (!written_) {
    if (!header_.isEmpty()) {
      expandInPlace(macros_, header_);
      if (!header_.isEmpty() && !writeLine(header_))
        return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 372, FILELOG_SOURCE, __LINE__));
    }
    written_ = true;
  }
  VqbString line = message_;
  expandInPlace(macros_, line);
  if (line.isEmpty()) return true;
  if (writeLine(line)) return true;
  return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 369, FILELOG_SOURCE, __LINE__, line));
}

bool EvtPluginFileLog::end(DmonEventData* data) {
  if (!ready_ || runContext_ == nullptr || engine_ == nullptr || data == nullptr) return false;
  data_ = data;
  if (!written_ || footer_.isEmpty()) return true;
  macros_.setEventData(data);
  expandInPlace(macros_, footer_);
  if (footer_.isEmpty() || writeLine(footer_)) return true;
  return fail(vqb_get_message(EVT_PLUGIN_COMPONENT, 368, FILELOG_SOURCE, __LINE__));
}

void EvtPluginFileLog::closeFile() {
  if (file_ != nullptr) np_fio_close(file_);
  file_ = nullptr;
  if (!written_ && !path_.empty()) np_fio_delete(path_.c_str());
  path_.clear();
}

EvtPluginFileLog::~EvtPluginFileLog() { closeFile(); }

DmonEventPlugin* createEvtPluginFileLog() { return new EvtPluginFileLog(); }
