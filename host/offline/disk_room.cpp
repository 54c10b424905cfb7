/*
 * Compares the size a file will take with the free space on its disk and words the refusal.
 * requireRoom finds the folder and its space, and roomRefusal decides and builds the message
 * without touching the disk.
 */
#include "host/offline/disk_room.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/error.h"
#include "host/offline/staged_path.h"

namespace offline {

std::string sizeText(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double v = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    // 5242880 bytes become 5120 KiB, then 5.00 MiB. The second test stops at the last unit, so the
    // index stays inside the table.
    while (v >= 1024.0 && unit + 1 < sizeof units / sizeof units[0]) {
        v /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, v >= 100 ? "%.0f %s" : v >= 10 ? "%.1f %s" : "%.2f %s", v, units[unit]);
    return text;
}

std::string roomRefusal(const std::string& path, uint64_t neededBytes, uint64_t freeBytes) {
    // An exact fit is accepted.
    if (neededBytes <= freeBytes) return "";
    return "cannot write '" + path + "': it would take " + sizeText(neededBytes) + " (" + std::to_string(neededBytes) +
           " bytes), but its disk has " + sizeText(freeBytes) + " free";
}

void requireRoom(const std::string& path, uint64_t neededBytes) {
    const StagedPath file(path);  // where it would be written; nothing is made yet
    if (file.inPlace()) return;
    std::filesystem::path folder = std::filesystem::path(file.writing()).parent_path();
    // A bare file name has no parent path; it goes to the current folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    // Uses available, the space an unprivileged process may take, which can be less than free.
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec) return;  // a missing folder is refused when the file is opened, with its reason
    const std::string refusal = roomRefusal(file.path(), neededBytes, space.available);
    if (!refusal.empty()) throw host::Error(refusal);
}

}  // namespace offline
