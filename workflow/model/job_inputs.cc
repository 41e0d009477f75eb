/*
** Node XML: a small document that (re)creates one job node and carries the
** job's inputs ("paramset" under "job"), the node's input values
** ("paramset" under "node") and the variables of one of its exec nodes
** ("variableset"):
**   <job reinit="true|..."><paramset><param name="..">value</param></paramset>
**     <node type=".." id=".."><paramset><param name type nullmacro>..</param>
**     </paramset><variableset><variable name type metric public>..</variable>
**     </variableset></node></job>
** The failures are plain texts, not catalogue messages; what was read
** before a failure stays in effect. Tested by job_inputs_test.cc and
** fuzz/fuzz_wf_nodexml.cc.
*/
#include "domxml.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

// Applies a job node document to the job. loadNodeXml takes the change guard, and
// loadNodeXmlNoGuard walks the root's children in document order, handing each set to
// loadJobInputs, loadNodeInputs or loadNodeVariables. These share check_set and check_item for the
// shape of a set, and report refusals through fail_text, whose false travels up and stops the
// load. Children are applied as they are met, so an earlier sibling is already in effect when a
// later one fails.
vq_logger* job_logger() { return vq_log_get_logger("VQ.WorkFlow.Job"); }

// The false result lets callers return the call itself. With a null ctx the text is lost but the
// failure still stands, and a null argument becomes "" so that a %s gets no null pointer.
bool fail_text(WECallCtx* ctx, const char* format, const char* argument = nullptr) {
  if (ctx != nullptr) {
    ctx->failed = 1;
    ctx->message.format(format, argument == nullptr ? "" : argument);
  }
  return false;
}

bool same(const VqbString& text, const char* name, bool exact) { return text.equals(VqbString(name), exact); }

/* The value type of a type text, or -1. */
int value_type_of(const VqbString& text) {
  // These numbers go unchanged to setType and setVariable. Letter case is ignored:
  // "StringNoResolve" matches the second entry and gives 4, while "list" or an empty text gives
  // -1.
  static const struct {
    const char* text;
    int type;
  } k_types[] = {{"string", 0}, {"stringnoresolve", 4}, {"table", 3}, {"tablenoresolve", 5}};
  for (const auto& entry : k_types)
    if (same(text, entry.text, false)) return entry.type;
  return -1;
}

/* Checks a "paramset" (or "variableset") element and one child. */
bool check_set(WECallCtx* ctx, const VqDomNode& element, const char* setName) {
  if (!same(element.getName(), setName, false)) {
    if (same(VqbString(setName), "paramset", true)) return fail_text(ctx, "Expected 'paramset', found '%s'.", element.getName().c_str());
    return fail_text(ctx, "Expected 'variableset', found '%s'.", element.getName().c_str());
  }
  return true;
}

// The element name must match exactly, and an empty name attribute is refused like an absent one.
bool check_item(WECallCtx* ctx, const VqDomNode& item, const char* itemName) {
  if (!same(item.getName(), itemName, true)) {
    // Formatted in two steps: for "param" this gives "Expected 'param', found '%s'.", since %%s
    // shrinks to %s, and fail_text then fills in the name that was found.
    VqbString format;
    format.format("Expected '%s', found '%%s'.", itemName);
    return fail_text(ctx, format.c_str(), item.getName().c_str());
  }
  if (item.getAttributeValue("name").isEmpty()) return fail_text(ctx, "Missing expected name attribute.");
  return true;
}

}  // namespace

bool WEJobImpl::loadNodeXml(WECallCtx* ctx, const char* text, WEJobNode** node) {
  JobChangeScope guard(this, ctx);
  return guard.held() && loadNodeXmlNoGuard(ctx, text, node);
}

// The caller must hold the change guard. node works both ways: with reinit it may name the node to
// refill, and a node made here is written back through it; it may be null.
bool WEJobImpl::loadNodeXmlNoGuard(WECallCtx* ctx, const char* text, WEJobNode** node) {
  vq_logger* logger = job_logger();
  vq_log_write(logger, 2, __FILE__, __LINE__, "Reading node xml");
  VqDom document;
  if (!document.loadXML(text == nullptr ? "" : text)) {
    if (ctx != nullptr) {
      ctx->failed = 1;
      ctx->message = document.getErrorMessage();
    }
    return false;
  }
  VqDomNode root = document.getRoot();
  if (root.null() || !same(root.getName(), "job", true))
    return fail_text(ctx, "Job node XML is not in the correct format.");
  VqbString reinitText = root.getAttributeValue("reinit");
  // Only "true", in any letter case, asks for a refill; an absent attribute or "yes" means an
  // ordinary load.
  bool reinit = same(reinitText, "true", false);
  vq_log_write(logger, 2, __FILE__, __LINE__, "Reinit flag: %s", reinitText.c_str());
  for (VqDomNode child = root.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    VqbString name = child.getName();
    if (same(name, "paramset", true)) {
      // With reinit the job's inputs keep their values, and the set is not even checked.
      if (!reinit && !loadJobInputs(ctx, child)) return false;
    } else if (same(name, "node", true)) {
      // A refilled node is taken as given: the id and type attributes are read only when a node is
      // created.
      WEJobNodeImpl* target = reinit && node != nullptr ? static_cast<WEJobNodeImpl*>(*node) : nullptr;
      if (target == nullptr) {
        if (reinit)
          vq_log_write(logger, 4, __FILE__, __LINE__,
                       "Reinit is true but Job node doesn't exist. Will create new Job node.");
        VqbString id = child.getAttributeValue("id");
        VqbString type = child.getAttributeValue("type");
        vq_log_write(logger, 2, __FILE__, __LINE__, "Creating new job node '%s', type: '%s'", id.c_str(), type.c_str());
        target = createNodeNoGuard(ctx, type.c_str(), id.c_str());
        // Stored before the null test, so the caller sees null after a refused creation and still
        // gets the new node when one of its sets fails later.
        if (node != nullptr) *node = target;
        if (target == nullptr) return false;
        target->workType = 1;
      }
      int count = (int)target->execNodes.size();
      vq_log_write(logger, 2, __FILE__, __LINE__, "Exec node count: %d", count);
      WEExecNode* exec = nullptr;
      for (VqDomNode set = child.getFirstChild(); !set.null(); set = set.getNextSibling()) {
        VqbString kind = set.getName();
        if (same(kind, "paramset", true)) {
          if (!loadNodeInputs(ctx, target, set)) return false;
        } else if (same(kind, "variableset", true)) {
          // Fetched at the first variableset and shared by later ones of this node element;
          // without a variableset no exec node is asked for. A node that has exec nodes gives its
          // first, index 0, otherwise -1 is passed.
          if (exec == nullptr) exec = target->getExecNode(ctx, count > 0 ? 0 : -1);
          if (exec == nullptr || !loadNodeVariables(ctx, exec, set)) return false;
        } else {
          vq_log_write(logger, 4, __FILE__, __LINE__, "Ignoring unknown set type '%s'.", kind.c_str());
        }
      }
    } else {
      vq_log_write(logger, 4, __FILE__, __LINE__, "Ignoring unknown node type '%s'.", name.c_str());
    }
  }
  return true;
}

// Checks and sets in one pass without clearing, so inputs ahead of a bad param stay set and inputs
// the set does not name keep their values.
bool WEJobImpl::loadJobInputs(WECallCtx* ctx, const VqDomNode& element) {
  vq_log_write(job_logger(), 2, __FILE__, __LINE__, "Loading job inputs");
  if (!check_set(ctx, element, "paramset")) return false;
  for (VqDomNode param = element.getFirstChild(); !param.null(); param = param.getNextSibling()) {
    if (!check_item(ctx, param, "param")) return false;
    VqbString value = param.getValue();
    if (!setInputNoGuard(ctx, param.getAttributeValue("name").c_str(), value.c_str())) return false;
  }
  return true;
}

bool WEJobImpl::loadNodeInputs(WECallCtx* ctx, WEJobNodeImpl* node, const VqDomNode& element) {
  vq_log_write(job_logger(), 2, __FILE__, __LINE__, "Loading node variables");
  // Cleared before any check: a malformed set leaves the node without its old values, and a second
  // paramset in one node element replaces the first.
  node->clearDefaultValuesNoGuard();
  if (!check_set(ctx, element, "paramset")) return false;
  // The whole set is checked before the first value is made, so a nameless param anywhere means
  // none is added. Types are not part of this pass.
  for (VqDomNode param = element.getFirstChild(); !param.null(); param = param.getNextSibling())
    if (!check_item(ctx, param, "param")) return false;
  for (VqDomNode param = element.getFirstChild(); !param.null(); param = param.getNextSibling()) {
    VqbString name = param.getAttributeValue("name");
    VqbString typeText = param.getAttributeValue("type");
    VqbString value = param.getValue();
    bool nullMacro = same(param.getAttributeValue("nullmacro"), "TRUE", false);
    vq_log_write(job_logger(), 2, __FILE__, __LINE__, "Node input: %s(%s) = %s", name.c_str(), typeText.c_str(),
                 value.c_str());
    ImplWEJobNodeDefaultValue* made = node->createDefaultValueNoGuard(ctx, name.c_str());
    if (made == nullptr) return false;
    made->table.setValue(ctx, value.c_str(), 0, 0);
    made->nullMacro = nullMacro;
    // The type is judged after the value is stored: a param of type "list" fails the load but
    // leaves its value on the node, and the params after it are not made.
    int type = value_type_of(typeText);
    if (type < 0) return fail_text(ctx, "Parameter with an invalid type '%s' found.", typeText.c_str());
    made->table.setType(type);
  }
  return true;
}

bool WEJobImpl::loadNodeVariables(WECallCtx* ctx, WEExecNode* exec, const VqDomNode& element) {
  vq_log_write(job_logger(), 2, __FILE__, __LINE__, "Loading node variables");
  // As with node inputs, the old variables go before the new set is checked.
  wfExecNodeClearVariables(exec, 0);
  if (!check_set(ctx, element, "variableset")) return false;
  for (VqDomNode item = element.getFirstChild(); !item.null(); item = item.getNextSibling())
    if (!check_item(ctx, item, "variable")) return false;
  for (VqDomNode item = element.getFirstChild(); !item.null(); item = item.getNextSibling()) {
    VqbString name = item.getAttributeValue("name");
    VqbString typeText = item.getAttributeValue("type");
    VqbString value = item.getValue();
    int type = value_type_of(typeText);
    // Here the type is judged before anything is made, so a variable with a bad type is not set,
    // though those before it are. Past this line type is not negative, which keeps the unsigned
    // cast below exact.
    if (type < 0) return fail_text(ctx, "Parameter with an invalid type '%s' found.", typeText.c_str());
    vq_log_write(job_logger(), 2, __FILE__, __LINE__, "Node variable: %s(%s) = %s", name.c_str(), typeText.c_str(),
                 value.c_str());
    exec->setVariable(name.c_str(), value.c_str(), (unsigned)type, same(item.getAttributeValue("public"), "TRUE", false),
                      same(item.getAttributeValue("metric"), "TRUE", false));
  }
  return true;
}
