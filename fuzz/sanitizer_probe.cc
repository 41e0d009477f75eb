// A program with one signed overflow, built with the fuzz build's flags:
// it must stop on the sanitizer's report (a nonzero exit), as every fuzz
// target must when it runs into undefined behaviour. `make fuzz` runs it
// before the targets and fails when it exits 0.
#include <limits.h>
#include <stdio.h>

int main(int argc, char** argv) {
  (void)argv;
  int value = INT_MAX - 1 + argc;  // INT_MAX with no arguments
  value += argc;                   // overflows
  printf("the overflow was not caught: %d\n", value);
  return 0;
}
