/* A library of the text kind: its entry point returns the version text. */
extern "C" __attribute__((visibility("default"))) const char* vqav_version(void) {
  return "Address Verification version 9.4 (build 12)";
}
