/* `abi_sem_loader selftest`: the loader's own checks against planted faults. */
#ifndef SEM_SELFTEST_H
#define SEM_SELFTEST_H

/* A fault line for each planted fault the checks miss, and for a clean call they report. */
void selftest(void);

#endif
