/* Faults found, one line each: "FAIL LIBRARY: what". */
#ifndef ABI_REPORT_H
#define ABI_REPORT_H

/* The library the following faults belong to. */
void report_library(const char* library);
/* Prints one fault line (printf format). Past a few dozen lines per library only a count
 * is kept, so that a fault repeated on every call stays readable. */
void report_fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* While on, faults are counted apart (report_silenced) and neither printed nor counted as
 * faults: for the loader's own check of its checks, whose faults are planted. */
void report_silence(int on);
int report_silenced(void);
/* Faults of the current library so far. */
int report_library_faults(void);
/* Ends the last library's lines; -> the faults since the program started. */
int report_finish(void);

#endif
