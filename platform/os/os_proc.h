/*
** The process calls of the operating system that the folders above the
** platform make: who this process is, the machine's name, a terminal
** test, a nap that a signal may cut short, and the one signal setting the
** runners make. Each does what the call under it does and leaves errno as
** it left it. Threads, clocks, the working folder and ending at once come
** from the C++ standard library (std::thread, std::chrono,
** std::filesystem::current_path, std::_Exit). Tested by os_test.cc.
*/
#ifndef VQ_PLATFORM_OS_PROC_H
#define VQ_PLATFORM_OS_PROC_H

#include <cstddef>
#include <cstdint>

/* This process's id (getpid). */
long vqos_pid();
/* This process's effective user (geteuid). */
unsigned vqos_euid();
/* The machine's name into buffer (gethostname): 0, or -1 with errno; the
** text may lack its terminator when it fills the buffer. */
int vqos_hostname(char* buffer, size_t size);
/* Whether fd is a terminal (isatty). */
bool vqos_isatty(int fd);
/* Sleeps us microseconds, less when a signal arrives (as usleep and
** sleep): 0, or -1 with errno EINTR. Where a signal must not cut the
** wait short, use std::this_thread::sleep_for. */
int vqos_nap_us(uint64_t us);
/* Writes to a closed pipe or socket fail with EPIPE instead of ending the
** process (SIGPIPE ignored). */
void vqos_ignore_broken_pipe();

#endif
