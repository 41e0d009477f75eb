/*
** Preprocessor helpers behind the export table: VQ_PP_FOR_EACH(m, a, b, ...)
** expands to m(a) m(b) ... for up to 24 arguments, and to nothing for none.
*/
#ifndef VQ_PP_H
#define VQ_PP_H

/* Forces one more macro scan of its argument, so that a forwarded __VA_ARGS__ is split at its
   commas even by preprocessors that would hand it on as a single argument. */
#define VQ_PP_EXPAND(x) x
/* Takes m alone and yields nothing, which gives the empty expansion for an empty list. */
#define VQ_PP_FE_0(m)
#define VQ_PP_FE_1(m, a) m(a)
/* Each step applies m to the first argument and hands the rest to the step one lower, ending at
   VQ_PP_FE_1. The steps need separate names because a macro is not expanded again inside its own
   expansion. */
#define VQ_PP_FE_2(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_1(m, __VA_ARGS__))
#define VQ_PP_FE_3(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_2(m, __VA_ARGS__))
#define VQ_PP_FE_4(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_3(m, __VA_ARGS__))
#define VQ_PP_FE_5(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_4(m, __VA_ARGS__))
#define VQ_PP_FE_6(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_5(m, __VA_ARGS__))
#define VQ_PP_FE_7(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_6(m, __VA_ARGS__))
#define VQ_PP_FE_8(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_7(m, __VA_ARGS__))
#define VQ_PP_FE_9(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_8(m, __VA_ARGS__))
#define VQ_PP_FE_10(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_9(m, __VA_ARGS__))
#define VQ_PP_FE_11(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_10(m, __VA_ARGS__))
#define VQ_PP_FE_12(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_11(m, __VA_ARGS__))
#define VQ_PP_FE_13(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_12(m, __VA_ARGS__))
#define VQ_PP_FE_14(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_13(m, __VA_ARGS__))
#define VQ_PP_FE_15(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_14(m, __VA_ARGS__))
#define VQ_PP_FE_16(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_15(m, __VA_ARGS__))
#define VQ_PP_FE_17(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_16(m, __VA_ARGS__))
#define VQ_PP_FE_18(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_17(m, __VA_ARGS__))
#define VQ_PP_FE_19(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_18(m, __VA_ARGS__))
#define VQ_PP_FE_20(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_19(m, __VA_ARGS__))
#define VQ_PP_FE_21(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_20(m, __VA_ARGS__))
#define VQ_PP_FE_22(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_21(m, __VA_ARGS__))
#define VQ_PP_FE_23(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_22(m, __VA_ARGS__))
#define VQ_PP_FE_24(m, a, ...) m(a) VQ_PP_EXPAND(VQ_PP_FE_23(m, __VA_ARGS__))

/* Yields its 26th argument. Raising the limit of 24 means adding a parameter here, a VQ_PP_FE_
   step and an entry at the head of the list in VQ_PP_FE_N together. */
#define VQ_PP_PICK(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, \
                   _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, n, ...) n
/* The arguments push the descending list to the right, so their number decides which name lands on
   n. With a, b, c, the placeholder _0 and three arguments fill four places, VQ_PP_FE_24 comes
   fifth and VQ_PP_FE_3 26th. */
#define VQ_PP_FE_N(...)                                                              \
  VQ_PP_PICK(_0 __VA_OPT__(, ) __VA_ARGS__, VQ_PP_FE_24, VQ_PP_FE_23, VQ_PP_FE_22,  \
             VQ_PP_FE_21, VQ_PP_FE_20, VQ_PP_FE_19, VQ_PP_FE_18, VQ_PP_FE_17,        \
             VQ_PP_FE_16, VQ_PP_FE_15, VQ_PP_FE_14, VQ_PP_FE_13, VQ_PP_FE_12,        \
             VQ_PP_FE_11, VQ_PP_FE_10, VQ_PP_FE_9, VQ_PP_FE_8, VQ_PP_FE_7,           \
             VQ_PP_FE_6, VQ_PP_FE_5, VQ_PP_FE_4, VQ_PP_FE_3, VQ_PP_FE_2, VQ_PP_FE_1, \
             VQ_PP_FE_0)
/* Nothing is put between the calls, so m must bring its own comma or semicolon. __VA_OPT__ drops
   the comma for an empty list, leaving VQ_PP_FE_0(m) with its single argument. */
#define VQ_PP_FOR_EACH(m, ...) VQ_PP_FE_N(__VA_ARGS__)(m __VA_OPT__(, ) __VA_ARGS__)

#endif /* VQ_PP_H */
