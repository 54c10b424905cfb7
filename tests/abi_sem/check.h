/* The check of one library (`abi_sem_loader check LIBRARY...`). */
#ifndef SEM_CHECK_H
#define SEM_CHECK_H

/* A fault line for each thing it does not do as the interface says, or "ok PATH". */
void check_library(const char* path);

#endif
