/* A library the loader tests load: one function and one datum. */
int vq_dso_answer(void) { return 42; }
int vq_dso_datum = 7;
