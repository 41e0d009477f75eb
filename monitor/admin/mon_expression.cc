/*
** The facade's expression operations: the engine set-up with getvar,
** setvar and the "MONENG" add-ons, the symbols of an expression, the
** function catalogue, and the validators. The facade's engine only
** checks and compiles; the rule engine evaluates with an engine of its
** own.
*/
#include "mon_expression.h"

#include "mon_admin.h"
#include "mon_memcursor.h"
#include "mon_object.h"
#include "mon_session.h"

namespace {

/* Compile arguments fixed by the facade: the text's first line is line 1
** and its columns are not shifted; the last is the text's own length. */
const int k_line_base = 1;
const int k_column_shift = 0;

/* The engine's text of its last failure. */
VqbString engineText(exp_engine* engine) {
  // Starts as the empty text, so the string below is built from a valid pointer even if the engine
  // sets none.
  const char* text = "";
  exp_error_info(engine, nullptr, &text, nullptr, nullptr);
  return VqbString(text);
}

// The one-column cursor behind both symbol listings, that of an expression and that of a
// validator. The caller fills it and hands it on or releases it.
DmonMemCursorImpl* symbolCursor() {
  DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
  cursor->setColumnCount(1);
  cursor->addColumn(VqbString("sym_name"));
  return cursor;
}

}  // namespace

bool DmonAdminImpl::initExpressionEngine() {
  // The set-up is tried once per engine: one that exists is used as it is, even when a
  // registration on it failed earlier. A failed exp_init leaves the pointer null, so the next call
  // tries again.
  if (expressionEngine_ != nullptr) return true;
  expressionEngine_ = exp_init();
  if (expressionEngine_ == nullptr) {
    session()->setLastError(vqb_get_message(MON_ADMIN_COMPONENT, 480, __FILE__, __LINE__));
    return false;
  }
  // Takes one or two text parameters and returns a text. The registrations are chained through ok,
  // so the first refusal skips the rest and ends in message 481. Their order is also the order of
  // the function catalogue.
  bool ok = exp_register_function(expressionEngine_, "getvar", 1, 2, "ss", 's', 255,
                                  "Return the Tolvern macro variable value of the first parameter. If the variable "
                                  "doesn't exist and the second parameter is specified, it is returned instead.",
                                  nullptr, nullptr) == EXP_OK;
  ok = ok && exp_register_function(expressionEngine_, "setvar", 2, 2, "ss", 'b', 0,
                                   "Set the Tolvern macro variable value specified by the first parameter. Returns true",
                                   nullptr, nullptr) == EXP_OK;
  ok = ok && register_expression_addons(expressionEngine_, "MONENG") == EXP_OK;
  if (!ok) session()->setLastError(vqb_get_message(MON_ADMIN_COMPONENT, 481, __FILE__, __LINE__));
  return ok;
}

// Needs no symbols added beforehand: the engine collects the names the expression itself uses.
// Null means failure, with the reason in the session's last error.
DmonCursor* DmonAdminImpl::listExpressionSymbols(const VqbString& expression) {
  if (!initExpressionEngine()) return nullptr;
  int rc = exp_determine_symbols(expressionEngine_, expression.c_str(), expression.length());
  if (rc != EXP_OK) {
    VqbString text;
    // Builds a plain text instead of a catalogue message, for example "Error 1: the expression is
    // empty".
    text.format("Error %d: %s", rc, engineText(expressionEngine_).c_str());
    session()->setLastError(text);
    return nullptr;
  }
  DmonMemCursorImpl* cursor = symbolCursor();
  // The engine hands out the names it has just collected one at a time; any result other than
  // EXP_OK ends the list.
  const char* name = nullptr;
  while (exp_get_next_req_symbol(expressionEngine_, &name) == EXP_OK) cursor->addValue(VqbDatavar::owning(name));
  return cursor;
}

DmonCursor* DmonAdminImpl::listExpressionFunctions() {
  if (!initExpressionEngine()) return nullptr;
  DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
  // Values are added cell by cell, six to a row, so the addValue calls below must keep the order
  // of these column names.
  cursor->setColumnCount(6);
  for (const char* column : {"NAME", "PARMS", "RETURN", "DESC", "MINP", "MAXP"}) cursor->addColumn(VqbString(column));
  int count = exp_get_function_count(expressionEngine_);
  for (int i = 0; i < count; i++) {
    exp_function_info info;
    // Skipped before the first addValue, so a function without information leaves no partial row
    // that would shift the later ones.
    if (exp_get_function_info(expressionEngine_, i, &info) != EXP_OK) continue;
    // The return type is a single character, such as 's' for getvar; it needs the closing NUL to
    // be passed as a text.
    const char ret[2] = {info.ret, '\0'};
    VqbDatavar minp, maxp;
    // The parameter counts are stored as integers, unlike the other four columns, which are texts.
    minp.setInt(info.minp);
    maxp.setInt(info.maxp);
    cursor->addValue(VqbDatavar::owning(info.name));
    cursor->addValue(VqbDatavar::owning(info.parms));
    cursor->addValue(VqbDatavar::owning(ret));
    cursor->addValue(VqbDatavar::owning(info.description));
    cursor->addValue(minp);
    cursor->addValue(maxp);
  }
  return cursor;
}

DmonExpressionValidator* DmonAdminImpl::createExpressionValidator() {
  if (!initExpressionEngine()) return nullptr;
  DmonExpressionValidatorImpl* validator = new DmonExpressionValidatorImpl(this, expressionEngine_);
  // Has to run before the validator is handed out, because addSymbol builds its historic columns
  // from the names loaded here.
  validator->loadStandardMetricNames();
  return validator;
}

/* ---- the validator ---- */

void DmonExpressionValidatorImpl::loadStandardMetricNames() {
  // Without a metric list the names stay empty, and addSymbol with historicColumns then adds
  // nothing.
  DmonCursor* metrics = facade_->listStandardMetrics();
  if (metrics == nullptr) return;
  while (metrics->next() == 1) standardMetricNames_.push_back(metrics->getString(0));
  metrics->release();
}

void DmonExpressionValidatorImpl::setEngineError(int code) {
  lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 482, __FILE__, __LINE__, code, engineText(engine_));
}

void DmonExpressionValidatorImpl::addSymbol(const VqbString& name, bool historicColumns) {
  // The plain name is added only without the flag. With it, each metric gives two symbols instead:
  // CITY and MEAN give SM$CITY$MEAN and HSM$CITY$MEAN, and CITY itself stays unknown.
  if (!historicColumns) {
    exp_add_symbol(engine_, name.c_str(), EXP_TEXT, 1, 0, 0);
    return;
  }
  for (const VqbString& metric : standardMetricNames_) {
    VqbString standard, historic;
    facade_->makeHistoricMetricColumnNames(name, metric, standard, historic);
    exp_add_symbol(engine_, standard.c_str(), EXP_TEXT, 1, 0, 0);
    exp_add_symbol(engine_, historic.c_str(), EXP_TEXT, 1, 0, 0);
  }
}

bool DmonExpressionValidatorImpl::compile(const VqbString& expression, bool flag) {
  exp_pcode* code = nullptr;
  // The length is passed along with the text, so a NUL inside the expression reaches the engine as
  // a character and does not end the text early.
  int rc = exp_make_pcode(engine_, expression.c_str(), k_line_base, k_column_shift, flag ? 1 : 0,
                          expression.length(), &code);
  if (rc != EXP_OK) {
    // Only a failed compile writes the position; a later success leaves the old one in place.
    exp_error_info(engine_, nullptr, nullptr, &errorPosition_[0], &errorPosition_[1]);
    setEngineError(rc);
    return false;
  }
  // The code is kept only so that release can free it; callers learn no more than whether the
  // expression compiled.
  compiled_.push_back(code);
  return true;
}

DmonCursor* DmonExpressionValidatorImpl::listSymbols() {
  // Lists the engine's whole table, so symbols added through other open validators appear too. An
  // engine error releases the partly filled cursor and returns null.
  DmonMemCursorImpl* cursor = symbolCursor();
  int count = exp_symbol_count(engine_);
  for (int i = 0; i < count; i++) {
    exp_symbol symbol;
    int rc = exp_symbol_get(engine_, i, &symbol);
    if (rc != EXP_OK) {
      setEngineError(rc);
      cursor->release();
      return nullptr;
    }
    // The low four bits of the word hold the symbol's type. Only types 1 to 5 are listed, and a
    // symbol flagged EXP_SYMBOL_OWN is left out whatever its type.
    unsigned type = symbol.word & 0xF;
    if (type < 1 || type > 5 || (symbol.word & EXP_SYMBOL_OWN) != 0) continue;
    const char* name = nullptr;
    rc = exp_symbol_name_get(engine_, i, &name);
    if (rc != EXP_OK) {
      setEngineError(rc);
      cursor->release();
      return nullptr;
    }
    cursor->addValue(VqbDatavar::owning(name));
  }
  return cursor;
}

void DmonExpressionValidatorImpl::release() {
  // The code goes back to the engine that made it, which must therefore still exist: a validator
  // has to be released before its facade is destroyed.
  for (exp_pcode* code : compiled_) exp_free_pcode(engine_, code);
  compiled_.clear();
  exp_erase_symbols(engine_);
  delete this;
}
