/*
** Variable definitions and their text forms. The bean text is one line of
** single-quoted attributes without white space between elements; values
** and names inside attributes and <value> elements are escaped by one rule
** (beanEscape of bean_text.h).
*/
#include "impl_we_variable_definition.h"

#include <new>
#include <string>

#include "bean_text.h"
#include "domxml.h"
#include "flowbase.h"
#include "job_locks.h"
#include "wfcall.h"


// A null name is stored as empty text. The owner is the job whose change guard the setters take.
WEJobVariableDefinitionImpl::WEJobVariableDefinitionImpl(WEJobImpl* owner, const char* name)
    : owner_(owner), name_(name == nullptr ? "" : name) {}

bool WEJobVariableDefinitionImpl::setType(WECallCtx* ctx, int type) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  // Going to type 0 discards the columns, as only type 1 has any; setting type 1 again keeps them.
  // Any other number leaves the definition as it is, and the answer is still true.
  if (type == 0) {
    columns_.clear();
    type_ = 0;
  } else if (type == 1) {
    type_ = 1;
  }
  return true;
}

bool WEJobVariableDefinitionImpl::setDescription(WECallCtx* ctx, const char* text) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  description_ = VqbString(text == nullptr ? "" : text);
  return true;
}

bool WEJobVariableDefinitionImpl::setScope(WECallCtx* ctx, int scope) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  // The number is stored without a range check.
  scope_ = scope;
  return true;
}

void WEJobVariableDefinitionImpl::getColumnName(int index, VqbString& text) {
  // Reading takes no guard, and an index out of range gives empty text. The negative case must be
  // tested before the cast to size_t.
  text = (index < 0 || (size_t)index >= columns_.size()) ? VqbString("") : columns_[(size_t)index];
}

int WEJobVariableDefinitionImpl::addColumn(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(owner_, ctx);
  // The answer is the new column's index, so -1 stands for both a guard not obtained and a type
  // without columns. Equal names are not looked for.
  if (!guard.held() || type_ != 1) return -1;
  columns_.emplace_back(name == nullptr ? "" : name);
  return (int)columns_.size() - 1;
}

bool WEJobVariableDefinitionImpl::deleteColumn(WECallCtx* ctx, int index) {
  JobChangeScope guard(owner_, ctx);
  // A negative index is refused, but one past the end is accepted without effect: with three
  // columns, 3 answers true and -1 false.
  if (!guard.held() || type_ != 1 || index < 0) return false;
  if ((size_t)index < columns_.size()) columns_.erase(columns_.begin() + index);
  return true;
}

bool WEJobVariableDefinitionImpl::clearColumns(WECallCtx* ctx) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held() || type_ != 1) return false;
  columns_.clear();
  return true;
}

bool WEJobVariableDefinitionImpl::toXml(WECallCtx* ctx, VqbString& text) {
  // Cleared first, so that after a failure the caller does not find an older text.
  text.setNull();
  // Only type 1 becomes XML; otherwise the text form is the bare name.
  if (type_ != 1) {
    text = name_;
    return true;
  }
  VqDom dom;
  if (!dom.startNewDocument("table")) {
    if (ctx) ctx->failed = 1, ctx->message = dom.getErrorMessage();
    return false;
  }
  VqDomNode root = dom.getRoot();
  root.setAttributeValue("name", name_.c_str());
  // One "col" element is written per column, in list order; a table without columns is an element
  // with its name alone.
  for (const VqbString& column : columns_) {
    VqDomNode col = root.addChild("col");
    col.setAttributeValue("name", column.c_str());
    col.setAttributeValue("type", "4");
  }
  if (!dom.serialize(text, true)) {
    if (ctx) ctx->failed = 1, ctx->message = dom.getErrorMessage();
    return false;
  }
  return true;
}

// The owner stays, and no guard is taken here.
void WEJobVariableDefinitionImpl::copyFrom(const WEJobVariableDefinitionImpl& other) {
  name_ = other.name_;
  type_ = other.type_;
  scope_ = other.scope_;
  columns_ = other.columns_;
  description_ = other.description_;
}

bool WEJobVariableDefinitionImpl::appendBean(WECallCtx* ctx, std::string& text) const {
  (void)ctx;
  // The bean is appended to what text already holds, which lets the list writer below chain
  // several. The type goes in as the constructor argument, the other fields as properties.
  text += "<bean factory-bean='JobVariableFactoryBean' factory-method='createInstance'>"
          "<constructor-arg index='0'><value>";
  text += variableTypeToString(type_);
  text += "</value></constructor-arg>";
  appendBeanProperty(text, "name", name_.c_str());
  appendBeanProperty(text, "description", description_.c_str());
  appendBeanProperty(text, "scope", variableScopeToString(scope_));
  // A type 1 definition without columns gets no columns property at all, not an empty list.
  if (type_ == 1 && !columns_.empty()) {
    text += "<property name='columns'><list>";
    for (const VqbString& column : columns_) {
      text += "<value>";
      // Column names may contain characters such as "<" or "&", which would break the XML if
      // written as they are.
      beanEscape(text, column.c_str());
      text += "</value>";
    }
    text += "</list></property>";
  }
  text += "</bean>";
  return true;
}

bool writeBeanProperty(WECallCtx* ctx, const char* name, const char* value, VqbString& text) {
  try {
    // The text grows in a copy and is assigned once complete, so running out of memory while
    // appending leaves the caller's text as it was.
    std::string out = text.str();
    appendBeanProperty(out, name, value);
    text = out;
    return true;
  } catch (const std::bad_alloc&) {
    wf_message(ctx, __FILE__, __LINE__, 29, "(property discovery)");
    return false;
  }
}

bool writeVariableDefinitionBeanList(WECallCtx* ctx, const std::vector<const WEJobVariableDefinitionImpl*>& defs,
                                     VqbString& text) {
  try {
    std::string out = text.str();
    out += WF_BEANS_PROLOG
           "<bean id='VarDefs' class='java.util.ArrayList'><constructor-arg><list>";
    // Null entries are skipped. With no definitions the result is still a whole document with an
    // empty list.
    for (const WEJobVariableDefinitionImpl* def : defs)
      if (def != nullptr) def->appendBean(ctx, out);
    // Closes the elements from the inside out; the outermost one was opened by the prolog.
    out += "</list></constructor-arg></bean></beans>";
    text = out;
    return true;
  } catch (const std::bad_alloc&) {
    wf_message(ctx, __FILE__, __LINE__, 29, "(variable definitions)");
    return false;
  }
}
