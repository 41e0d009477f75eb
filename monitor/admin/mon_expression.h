/*
** DmonExpressionValidatorImpl: checks expressions against symbols in the
** facade's one expression engine, which it shares with every other
** validator of the facade and does not own. It keeps its compiled code
** until it is released, and the standard metric names the facade listed
** when it was made, for the historic columns of addSymbol. Release frees
** its code and erases every symbol of the engine, those of other open
** validators too. Tested by mon_expression_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_EXPRESSION_H
#define MONITOR_ADMIN_MON_EXPRESSION_H

#include <vector>

#include "exprengine.h"
#include "vqmon.h"

class DmonAdminImpl;

class DmonExpressionValidatorImpl final : public DmonExpressionValidator {
 public:
  DmonExpressionValidatorImpl(DmonAdminImpl* facade, exp_engine* engine) : facade_(facade), engine_(engine) {}

  /* Takes the standard metric names: the first column of the facade's
  ** listStandardMetrics, in cursor order. */
  void loadStandardMetricNames();

  void addSymbol(const VqbString& name, bool historicColumns) override;
  bool compile(const VqbString& expression, bool flag) override;
  DmonCursor* listSymbols() override;
  VqbString getLastError() override { return lastError_; }
  void getErrorPosition(int& first, int& second) override {
    first = errorPosition_[0];
    second = errorPosition_[1];
  }
  void release() override;

 private:
  ~DmonExpressionValidatorImpl() override = default;
  /* Message 482 with the engine's code and text as the last error. */
  void setEngineError(int code);

  VqbString lastError_ = "";
  std::vector<exp_pcode*> compiled_;  /* one per successful compile */
  int errorPosition_[2] = {0, 0};     /* line and column of the last compile error */
  DmonAdminImpl* facade_;
  std::vector<VqbString> standardMetricNames_;
  exp_engine* engine_;                /* the facade's, shared */
};

#endif /* MONITOR_ADMIN_MON_EXPRESSION_H */
