/* `abi_loader selftest`: the loader's own checks against planted faults. */
#ifndef ABI_SELFTEST_H
#define ABI_SELFTEST_H

/* A fault line for each planted fault the checks miss, and for a clean routine they flag or
 * a calling condition the thunk does not set up. */
void selftest(void);

#endif
