// zr_sem_describe OUT.xml LIBRARY: a module's version-3 description, written at build time from
// the pin table and traits its library declares through version 2, and beside it the help page
// the description names (OUT's folder, zr_NAME.htm). The Linux build keeps both beside the
// library (NAME.xml); the 64-bit Windows build links the description into NAME.sem as the
// resource GMPXML 1, and the installer puts the page into the help folder beside the modules.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/error.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/sem_xml.h"
#include "tools/sem_describe/help_page.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zr_sem_describe OUT.xml LIBRARY\n");
        return 2;
    }
    try {
        const auto library = host::Library::load(argv[2], host::Interface::Version2);
        host::Host h;
        const host::Instance instance(h, library, library->name(), 48000.0f, 64);
        const std::string page = semdescribe::helpPageName(library->name());
        const std::string xml = host::writeSemXml(library->identity(), instance.pins(), page);
        // Read back as our version-3 host reads it: the description must give the same pins.
        const host::SemDescription back = host::readSemXml(xml, argv[1]);
        if (back.pins.size() != instance.pins().size()) throw host::Error("the description does not read back");
        auto write = [](const std::filesystem::path& path, const std::string& text) {
            std::ofstream out(path, std::ios::binary);
            out << text;
            if (!out.flush()) throw host::Error("cannot write " + path.string());
        };
        write(argv[1], xml);
        write(std::filesystem::path(argv[1]).parent_path() / page, semdescribe::helpPage(library->identity(), instance.pins()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zr_sem_describe: %s\n", e.what());
        return 1;
    }
    return 0;
}
