/* A library without a version entry point. */
extern "C" __attribute__((visibility("default"))) int vq_unrelated(void) { return 0; }
