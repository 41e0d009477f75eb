/* Tests of the facade's expression operations and the validator: the
** function catalogue with getvar and setvar, the symbols of an expression
** and its errors, the engine's set-up failures (480, 481), the historic
** columns of addSymbol over a catalogue double and the real catalogue,
** compile errors with their positions (482), the condition flag, the
** shared symbol table of two validators and the symbols the engine's
** owner keeps for itself. */
#include <string>
#include <vector>

#include "exprengine.h"
#include "mon_admin_fixture_test.h"
#include "mon_memcursor.h"
#include "tempdir_testing.h"

namespace {

/* The rows of a cursor (one column), released. */
std::vector<std::string> rowsOf(DmonCursor* cursor) {
  std::vector<std::string> out;
  // A null cursor gives an empty list, so a failed listing looks the same here as one without
  // rows.
  if (cursor == nullptr) return out;
  while (cursor->next() == 1) out.push_back(cursor->getString(0).str());
  cursor->release();
  return out;
}

// Goes through the validator, so it shows the engine's shared table without the owner's symbols.
std::vector<std::string> symbolsOf(DmonExpressionValidator* validator) { return rowsOf(validator->listSymbols()); }

using Expressions = AdminFile;

TEST_F(Expressions, TheFunctionCatalogue) {
  DmonCursor* cursor = admin_->listExpressionFunctions();
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->getColumnCount(), 6);
  const char* columns[] = {"NAME", "PARMS", "RETURN", "DESC", "MINP", "MAXP"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(cursor->getColumnName(i).str(), columns[i]);
  std::vector<std::string> names;
  while (cursor->next() == 1) {
    names.push_back(cursor->getString(0).str());
    // The type is checked as well as the value, since a count stored as a text could still read
    // back as a number.
    EXPECT_EQ(cursor->getValue(4).type(), VQB_TYPE_INT);
    EXPECT_EQ(cursor->getValue(5).type(), VQB_TYPE_INT);
    if (names.back() == "getvar") {
      EXPECT_EQ(cursor->getString(1).str(), "ss");
      EXPECT_EQ(cursor->getString(2).str(), "s");
      EXPECT_EQ(cursor->getString(3).str(),
                "Return the Tolvern macro variable value of the first parameter. If the variable doesn't exist and "
                "the second parameter is specified, it is returned instead.");
      EXPECT_EQ(cursor->getInt(4), 1);
      EXPECT_EQ(cursor->getInt(5), 2);
    } else if (names.back() == "setvar") {
      EXPECT_EQ(cursor->getString(1).str(), "ss");
      EXPECT_EQ(cursor->getString(2).str(), "b");
      EXPECT_EQ(cursor->getString(3).str(),
                "Set the Tolvern macro variable value specified by the first parameter. Returns true");
      EXPECT_EQ(cursor->getInt(4), 2);
      EXPECT_EQ(cursor->getInt(5), 2);
    }
  }
  cursor->release();
  // Catalogue order is registration order: getvar and setvar come first, then the add-ons. A
  // function registered in between or ahead would break this comparison.
  std::vector<std::string> expected = {"getvar", "setvar", "isnull", "ifnull", "len", "upper", "lower", "trim", "substr",
                                       "contains", "startswith", "endswith", "matches", "isnumeric", "tonumber", "abs",
                                       "round", "now"};
  EXPECT_EQ(names, expected);
}

TEST_F(Expressions, TheSymbolsOfAnExpression) {
  DmonCursor* cursor = admin_->listExpressionSymbols(VqbString("AMOUNT > 3 and SM$CITY$MEAN < amount"));
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->getColumnCount(), 1);
  EXPECT_EQ(cursor->getColumnName(0).str(), "sym_name");
  // AMOUNT and amount are one symbol, listed once in its first spelling, and the dollar signs
  // belong to the name.
  EXPECT_EQ(read(cursor), (std::vector<std::string>{"AMOUNT", "SM$CITY$MEAN"}));
  /* Called names are functions, whether the engine knows them or not. */
  EXPECT_EQ(read(admin_->listExpressionSymbols(VqbString("upper(CITY) = 'X' or getvar('A') = B"))),
            (std::vector<std::string>{"CITY", "B"}));
  // Each text must give a null cursor and leave the engine's code and text in the session, without
  // a component or message number.
  struct Case {
    const char* text;
    const char* error;
  } errors[] = {
      {"AMOUNT > ) 3", "Error 1: unexpected ')'"},
      {"", "Error 1: the expression is empty"},
      {"CITY = 'PARIS", "Error 8: the text that begins here has no closing quote"},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(admin_->listExpressionSymbols(VqbString(c.text)), nullptr) << c.text;
    EXPECT_EQ(session_->getLastError().str(), c.error);
  }
}

TEST_F(Expressions, AnEngineThatCannotBeMadeOrRefusesAFunction) {
  exp_test_refuse(EXP_TEST_REFUSE_INIT);
  EXPECT_EQ(admin_->listExpressionFunctions(), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 480)) << session_->getLastError().c_str();
  // The pointer is still null after the failure, which is what lets a later call make the engine.
  EXPECT_EQ(static_cast<DmonAdminImpl*>(admin_)->expressionEngine(), nullptr);
  /* Made on a later call; its refused registration fails that call, and the
  ** engine stays without the functions that were not registered. */
  exp_test_refuse(EXP_TEST_REFUSE_REGISTER);
  EXPECT_EQ(admin_->listExpressionSymbols(VqbString("A")), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 481)) << session_->getLastError().c_str();
  exp_engine* engine = static_cast<DmonAdminImpl*>(admin_)->expressionEngine();
  ASSERT_NE(engine, nullptr);
  DmonCursor* functions = admin_->listExpressionFunctions();
  ASSERT_NE(functions, nullptr);
  // getvar is registered first, so its refusal also skips setvar and the add-ons, and the
  // catalogue has no rows. The call itself succeeds because the engine exists.
  EXPECT_EQ(read(functions).size(), 0u);
  EXPECT_EQ(static_cast<DmonAdminImpl*>(admin_)->expressionEngine(), engine);
  DmonExpressionValidator* validator = admin_->createExpressionValidator();
  ASSERT_NE(validator, nullptr);
  validator->addSymbol(VqbString("A"), false);
  // Symbols and operators work without any registered function; only the call of upper below
  // fails.
  EXPECT_TRUE(validator->compile(VqbString("A > 1"), true));
  EXPECT_FALSE(validator->compile(VqbString("upper(A) = 'X'"), true));
  EXPECT_NE(validator->getLastError().str().find("unknown function 'upper'"), std::string::npos);
  validator->release();
  // The refusal is a setting of the engine library and not of one engine, so it is cleared here to
  // keep it from reaching later tests.
  exp_test_refuse(0);
}

/* The facade with a catalogue of two standard metrics. */
class TwoMetricFacade : public DmonAdminImpl {
 public:
  // Replaces the repository's catalogue, so the expected symbols follow from two known names. The
  // validator reads the first column only; the description is there to show that it does not
  // become a metric name.
  DmonCursor* listStandardMetrics() override {
    DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
    cursor->setColumnCount(2);
    cursor->addColumn(VqbString("NAME"));
    cursor->addColumn(VqbString("DESCRIPTION"));
    for (const char* name : {"MEAN", "MAX"}) {
      cursor->addValue(VqbDatavar::owning(name));
      cursor->addValue(VqbDatavar::owning("a metric"));
    }
    return cursor;
  }
};

TEST(ExpressionValidator, HistoricColumnsOfTheCatalogueDouble) {
  vqtest::TempDir tmp("vqmonexpr");
  std::string dir = tmp.path();
  DmonSessionImpl* session = static_cast<DmonSessionImpl*>(createDmonSession());
  ASSERT_TRUE(session->createSqliteFile(VqbString((dir + "/r.vqrepo").c_str()), VqbString("")));
  TwoMetricFacade* facade = new TwoMetricFacade();
  facade->init(session);
  DmonExpressionValidator* validator = facade->createExpressionValidator();
  ASSERT_NE(validator, nullptr);
  validator->addSymbol(VqbString("CITY"), true);
  // Two metrics give four symbols, in metric order, with the SM name before the HSM name of each.
  EXPECT_EQ(symbolsOf(validator),
            (std::vector<std::string>{"SM$CITY$MEAN", "HSM$CITY$MEAN", "SM$CITY$MAX", "HSM$CITY$MAX"}));
  // Asking for the historic columns does not add CITY itself, so an expression that uses it is
  // refused.
  EXPECT_FALSE(validator->compile(VqbString("CITY = 'x'"), true));
  // The symbol was added as HSM$CITY$MAX; the lower-case spelling finds it because names are
  // matched without regard to case.
  EXPECT_TRUE(validator->compile(VqbString("SM$CITY$MEAN > hsm$city$max"), true));
  // The order matters: the validator frees its code through the facade's engine, and the facade
  // was set up on the session, so they go in the order validator, facade, session.
  validator->release();
  facade->destroy();
  session->close();
}

TEST_F(Expressions, HistoricColumnsOfTheRealCatalogue) {
  DmonExpressionValidator* validator = admin_->createExpressionValidator();
  ASSERT_NE(validator, nullptr);
  validator->addSymbol(VqbString("CITY"), true);
  std::vector<std::string> symbols = symbolsOf(validator);
  // Each metric gives two symbols, so 48 means that 24 standard metrics are listed. A metric added
  // to the catalogue changes this number by two.
  EXPECT_EQ(symbols.size(), 48u);
  for (const std::string& s : symbols) EXPECT_EQ(s.find("MEDIAN"), std::string::npos) << s;
  // The prefix "SM$CITY$" is eight characters long, so this compares the first symbol with the
  // prefix plus its own remainder: it checks just the beginning and leaves the metric's name open.
  EXPECT_EQ(symbols[0], "SM$CITY$" + std::string(symbols[0].substr(8)));
  validator->release();
}

TEST_F(Expressions, CompileErrorsWithTheirPositions) {
  DmonExpressionValidator* validator = admin_->createExpressionValidator();
  ASSERT_NE(validator, nullptr);
  int line = -1, column = -1;
  // Before any compile has failed, the position is 0, 0, which cannot be mistaken for a real one
  // because lines and columns count from 1.
  validator->getErrorPosition(line, column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 0);
  validator->addSymbol(VqbString("AMOUNT"), false);
  validator->addSymbol(VqbString("CITY"), false);
  EXPECT_TRUE(validator->compile(VqbString("amount > 100 and upper(City) = 'PARIS'"), true));
  EXPECT_FALSE(validator->compile(VqbString("AMOUNT > 100 and\n   TOWN = 'PARIS'"), true));
  EXPECT_EQ(validator->getLastError().str(), "Monitor Admin 482: The expression engine reported error 2: unknown symbol 'TOWN'");
  validator->getErrorPosition(line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 4);
  /* The flag asks for a condition. */
  EXPECT_FALSE(validator->compile(VqbString("AMOUNT + 1"), true));
  // AMOUNT + 1 is a valid expression but not a condition. The same text compiles on the next line,
  // where the flag is false.
  EXPECT_NE(validator->getLastError().str().find("error 5: "), std::string::npos) << validator->getLastError().c_str();
  EXPECT_TRUE(validator->compile(VqbString("AMOUNT + 1"), false));
  /* Deep nesting and long texts. */
  EXPECT_FALSE(validator->compile(VqbString((std::string(10000, '(') + "1" + std::string(10000, ')')).c_str()), false));
  // 10000 nested brackets must end in an ordinary engine error, not in exhausted stack space.
  EXPECT_NE(validator->getLastError().str().find("error 6: "), std::string::npos);
  // 1 << 20 is 1048576 characters: a single 1 followed by blanks. The text would be valid if it
  // were short, so its length alone causes error 7.
  std::string big(1 << 20, ' ');
  big[0] = '1';
  EXPECT_FALSE(validator->compile(VqbString(big.c_str()), false));
  EXPECT_NE(validator->getLastError().str().find("error 7: "), std::string::npos);
  /* A NUL inside the text is a byte the language does not have. */
  EXPECT_FALSE(validator->compile(VqbString(std::string("AMOUNT\0> 1", 10)), true));
  // The string is built with its length of 10, six letters, the NUL and three more characters. Had
  // it been cut at the NUL, the engine would have seen just AMOUNT and not reported this error.
  EXPECT_NE(validator->getLastError().str().find("error 1: "), std::string::npos);
  validator->release();
}

TEST_F(Expressions, ValidatorsShareOneSymbolTable) {
  DmonExpressionValidator* first = admin_->createExpressionValidator();
  DmonExpressionValidator* second = admin_->createExpressionValidator();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->addSymbol(VqbString("A"), false);
  second->addSymbol(VqbString("B"), false);
  // Differs from B only in case, so it adds no second entry and the first spelling stays.
  second->addSymbol(VqbString("b"), false);
  EXPECT_EQ(symbolsOf(first), (std::vector<std::string>{"A", "B"}));
  // B was added through the other validator, yet this one can use it, because both work on the
  // facade's single engine.
  EXPECT_TRUE(first->compile(VqbString("A = B"), true));
  EXPECT_TRUE(second->compile(VqbString("B > 1"), true));
  /* Symbols the engine's owner adds for itself are not listed. */
  exp_engine* engine = static_cast<DmonAdminImpl*>(admin_)->expressionEngine();
  // Added straight to the engine with the owner's flag, the only thing that keeps ACC out of the
  // listing: an unflagged symbol of this type would show up.
  ASSERT_EQ(exp_add_symbol(engine, "ACC", EXP_REAL, 8, 0, EXP_SYMBOL_OWN), EXP_OK);
  EXPECT_EQ(symbolsOf(second), (std::vector<std::string>{"A", "B"}));
  first->release();
  // Releasing the first validator also took away B, which the second had added. The second stays
  // open but has to add its symbols again before its expressions compile.
  EXPECT_EQ(symbolsOf(second), std::vector<std::string>{});
  EXPECT_FALSE(second->compile(VqbString("B > 1"), true));
  EXPECT_NE(second->getLastError().str().find("error 2: unknown symbol 'B'"), std::string::npos);
  // Its earlier successful compile is still held at this point and is freed here, after the
  // symbols it was compiled with have gone.
  second->release();
}

}  // namespace
