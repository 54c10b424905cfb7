// How a deliverable's exports are marked: the library exports these names and nothing else
// (everything else is built with hidden visibility).
#ifndef FRAME_EXPORT_H
#define FRAME_EXPORT_H

#if defined(_WIN32)
#define FRAME_EXPORT extern "C" __declspec(dllexport)
#else
#define FRAME_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#endif
