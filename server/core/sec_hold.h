/*
** A scope that holds one of the security manager's locks (shared or
** exclusive). A manager that was never started has no locks; then nothing
** is held.
*/
#ifndef SERVER_CORE_SEC_HOLD_H
#define SERVER_CORE_SEC_HOLD_H

#include "basecore.h"

class sec_hold {
 public:
  sec_hold(vqLock* lock, int mode) : lock_(lock) {
    if (lock_ != nullptr && vqLockGet(lock_, mode, 1) != 0) lock_ = nullptr;
  }
  ~sec_hold() {
    if (lock_ != nullptr) vqLockRelease(lock_);
  }
  sec_hold(const sec_hold&) = delete;
  sec_hold& operator=(const sec_hold&) = delete;

 private:
  vqLock* lock_;
};

#endif /* SERVER_CORE_SEC_HOLD_H */
