// A render whose audio file cannot fit on its disk is refused before it starts, instead of
// running until the disk is full: the file's size is known from the length and the outputs.
#ifndef HOST_OFFLINE_DISK_ROOM_H
#define HOST_OFFLINE_DISK_ROOM_H

#include <cstdint>
#include <string>

namespace offline {

// "" when `neededBytes` fit in `freeBytes`, else the one line that refuses `path`, naming
// both sizes.
std::string roomRefusal(const std::string& path, uint64_t neededBytes, uint64_t freeBytes);

// Before the file at `path` is opened: throws host::Error with roomRefusal's line when the
// disk it goes to has less free space than `neededBytes` (nothing for a file written in
// place: a device has no such figure); where the free space cannot be read, nothing.
void requireRoom(const std::string& path, uint64_t neededBytes);

// "512 B", "4.00 KiB", "5.53 GiB": three figures of a size.
std::string sizeText(uint64_t bytes);

}  // namespace offline

#endif
