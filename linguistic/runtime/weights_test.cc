// Weight protocols: reading and printing weights, the (min, +) operations,
// epsilon checks, the stored form and the reference rule.
#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "alph_o.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using Weights = Runtime;

// The string starts at size 1, so longer results need it to grow.
std::string str_of(alph_o* a, uint32_t label) {
  dstr* d = init_dstr(1);
  EXPECT_EQ(a->ops.getStr(a, d, label), 1u);
  std::string s(d->text);
  rm_dstr(d);
  return s;
}

TEST_F(Weights, IntegerWeights) {
  alph_o* a = init_alph_o_from_type(ALP_INT);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(((weight_kind*)a->data)->kind, 1u);
  // Labels are the 32 bits of a signed integer read as unsigned, so "-3" is 4294967296 - 3 =
  // 4294967293. Text without leading digits gives 0, and reading stops at the first character that
  // does not fit.
  struct {
    const char* text;
    uint32_t label;
  } cases[] = {
      {"12", 12},
      {"-3", 4294967293u},
      {"abc", 0},
      {"", 0},
      {" \t+7x", 7},
      {"-0", 0},
      {"2147483647", 2147483647u},
      {"-2147483648", 0x80000000u},
      {"99999999999", 2147483647u},   // clamped to the int32 limits
      {"-99999999999", 0x80000000u},
      {"4294967295", 2147483647u},
  };
  for (const auto& c : cases) EXPECT_EQ(a->ops.getNum(a, c.text), c.label) << c.text;
  EXPECT_EQ(a->ops.findNum(a, "12", nullptr), P_NONE);
  EXPECT_EQ(a->ops.nbSymbols(a), P_NONE);

  EXPECT_EQ(a->ops.plus(a, 5, 4294967293u), 4294967293u);  // signed: -3 is cheaper
  EXPECT_EQ(a->ops.plus(a, 5, 7), 5u);
  // times adds, as the path operation of a (min, +) weight; plus above takes the smaller value.
  EXPECT_EQ(a->ops.times(a, 5, 3), 8u);
  EXPECT_EQ(a->ops.times(a, 0xFFFFFFFFu, 2), 1u);  // wraps
  // The first operand is subtracted from the second: 8 - 3 = 5, and the swapped call gives -5.
  EXPECT_EQ(a->ops.minus(a, 3, 8), 5u);
  EXPECT_EQ(a->ops.minus(a, 8, 3), (uint32_t)-5);

  EXPECT_EQ(str_of(a, 4294967293u), "-3");
  EXPECT_EQ(str_of(a, 0x80000000u), "-2147483648");
  char buf[4];
  // Four bytes hold three digits and the closing zero. The call still returns 1 although 12345 was
  // cut short.
  EXPECT_EQ(a->ops.getStrBuf(a, buf, sizeof buf, 12345), 1u);
  EXPECT_STREQ(buf, "123");  // never past the buffer
  EXPECT_EQ(a->ops.getSelf(a), nullptr);
  EXPECT_EQ(a->ops.dicView(a), a);
  a->ops.release(a, 0);
}

TEST_F(Weights, FloatWeightsReadTheSameUnderAnyLocale) {
  alph_o* a = init_alph_o_float(init_weight_kind(0));
  // The label is the bit pattern of the 32-bit float: 1069547520 is 0x3FC00000, which is 1.5.
  EXPECT_EQ(a->ops.getNum(a, "1.5"), 1069547520u);
  EXPECT_EQ(a->ops.getNum(a, "abc"), 0u);
  EXPECT_EQ(a->ops.getNum(a, "-2"), 0xC0000000u);
  EXPECT_EQ(str_of(a, 1069547520u), "1.500000");
  EXPECT_EQ(a->ops.getSelf(a), a);
  EXPECT_EQ(a->ops.times, nullptr);
  EXPECT_EQ(a->ops.dicView, nullptr);
  // Copied into a string, because later setlocale calls may overwrite the text the pointer refers
  // to.
  std::string saved = setlocale(LC_NUMERIC, nullptr);
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
    // Locales that are not installed are skipped. The German and French ones use a decimal comma,
    // under which a locale-aware reader would stop after the 1 of "1.5".
    if (setlocale(LC_NUMERIC, name) == nullptr) continue;
    EXPECT_EQ(a->ops.getNum(a, "1.5"), 1069547520u) << name;
    EXPECT_EQ(a->ops.getNum(a, "0.25"), 0x3E800000u) << name;
  }
  setlocale(LC_NUMERIC, saved.c_str());
  a->ops.release(a, 0);
}

TEST_F(Weights, EpsilonFitsTheKind) {
  ReportCapture reports;
  struct {
    bool integer;
    uint32_t kind;
    uint32_t epsilon;  // what getEpsilon gives
    uint32_t label;    // set
    std::string warning;
  } cases[] = {
      {true, 1, 0, 1,
       "[..\\..\\src\\alp_int_protocol,138] error setEpsilon_alp_int 0.\nEpsilon can only be 0 in the case of additive "
       "weights"},
      {true, 0, 0, 0, ""},
      {true, 2, 1, 0,
       "[..\\..\\src\\alp_int_protocol,147] error setEpsilon_alp_int 1.\nEpsilon can only be 1 in the case of "
       "multiplicative weights"},
      {true, 2, 1, 1, ""},
      {true, 5, P_NONE, 9, ""},
      {false, 0, 0, 1,
       "[..\\..\\src\\alp_float_protocol,127] error setEpsilon_alp_float 0.\nEpsilon can only be 0 in the case of "
       "additive weights"},
      {false, 2, P_NONE, 0,
       "[..\\..\\src\\alp_float_protocol,136] error setEpsilon_alp_float 1.\nEpsilon can only be 1 in the case of "
       "multiplicative weights"},
      {false, 1, 1, 0, ""},
  };
  for (const auto& c : cases) {
    // The reports are shared by all cases, so they are emptied to make the count below belong to
    // this case alone.
    reports.clear();
    weight_kind* k = init_weight_kind(c.kind);
    alph_o* a = c.integer ? init_alph_o_int(k) : init_alph_o_float(k);
    // Setting only checks the label: getEpsilon afterwards gives the value of the kind, whatever
    // was passed. Integer kind 1 still answers 0 after label 1, and integer kind 5 accepts 9
    // silently and answers P_NONE.
    a->ops.setEpsilon(a, c.label);
    EXPECT_EQ(a->ops.getEpsilon(a), c.epsilon) << c.integer << c.kind;
    if (c.warning.empty()) {
      EXPECT_EQ(reports.count(), 0u) << c.integer << c.kind;
    } else {
      EXPECT_EQ(reports.last(), c.warning);
      EXPECT_EQ(reports.last_kind(), (uint32_t)P_WARNING);
    }
    a->ops.release(a, 0);
  }
}

TEST_F(Weights, StoredProtocolsAreTheirHeaderAlone) {
  alph_o* i = init_alph_o_int(init_weight_kind(2));
  alph_o* f = init_alph_o_float(init_weight_kind(2));
  EXPECT_EQ(written([&](vstream* vs) { i->ops.write(i, vs); }), Bytes().u(106).u(77927).str());
  EXPECT_EQ(written([&](vstream* vs) { f->ops.write(f, vs); }), Bytes().u(106).u(77940).str());
  // Both go into one stream, so the second is read correctly only if the first read stops exactly
  // at the end of its own record.
  std::string both = written([&](vstream* vs) {
    write_alph_o(vs, i);
    write_alph_o(vs, f);
  });
  alph_o* got[2];
  read_back<int>(both, [&](vstream* vs) {
    got[0] = read_alph_o(vs);
    got[1] = read_alph_o(vs);
    return 0;
  });
  ASSERT_NE(got[0], nullptr);
  ASSERT_NE(got[1], nullptr);
  EXPECT_EQ(got[0]->type_id, (uint32_t)ALP_INT);
  // Written with kind 2 but read back as 1, because the kind is not stored and the reader falls
  // back to the default for the type. The float default below is 0.
  EXPECT_EQ(((weight_kind*)got[0]->data)->kind, 1u);
  EXPECT_EQ(got[1]->type_id, (uint32_t)ALP_FLOAT);
  EXPECT_EQ(((weight_kind*)got[1]->data)->kind, 0u);
  for (alph_o* a : {got[0], got[1], i, f}) a->ops.release(a, 0);
}

TEST_F(Weights, SharedKindRecordGoesWithItsLastProtocol) {
  weight_kind* k = init_weight_kind(1);
  alph_o* a = init_alph_o_int(k);
  alph_o* b = init_alph_o_int(k);
  // Each protocol built on the record takes one share of it.
  EXPECT_EQ(k->ref_count, 2u);
  // Set by hand to stand for a second holder of a, so the first matching release only lowers the
  // count.
  a->ref_count = 2;
  a->ops.release(a, 7);  // not the owner: nothing
  EXPECT_EQ(a->ref_count, 2u);
  a->ops.release(a, 0);
  EXPECT_EQ(a->ref_count, 1u);
  a->ops.release(a, 0);  // frees a, keeps the record for b
  EXPECT_EQ(k->ref_count, 1u);
  // b reads its kind through the shared record, which must therefore have outlived a.
  EXPECT_EQ(b->ops.getEpsilon(b), 0u);
  b->ops.release(b, 0);  // and the sanitizer sees no second free
}

}  // namespace
