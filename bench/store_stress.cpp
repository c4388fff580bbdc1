// store_stress - several writer processes and a reader on one settings store
// (see tests/reliability/store_stress.h), run on the store and on its earlier
// flush side by side.
//
//   store_stress [--writers N] [--rounds R] [--dir DIR] [--no-baseline]
// Exit code 0 when the store had no fault, 1 otherwise, 2 on bad usage.
#include "tests/reliability/store_stress.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    tovimo::test::StressOptions o;
    bool baseline = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--writers" && hasValue) {
            o.writers = std::atoi(argv[++i]);
        } else if (a == "--rounds" && hasValue) {
            o.rounds = std::atol(argv[++i]);
        } else if (a == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (a == "--no-baseline") {
            baseline = false;
        } else {
            std::fprintf(stderr,
                         "usage: store_stress [--writers N] [--rounds R] [--dir DIR] "
                         "[--no-baseline]\n");
            return 2;
        }
    }
    if (o.writers < 1 || o.rounds < 1) return 2;
    const bool ownDir = o.dir.empty();
    if (ownDir) {
        std::string tmpl = (fs::temp_directory_path() / "tovimo-stress-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return 2;
        o.dir = tmpl;
    }
    std::printf("store-stress: %d writers and a reader, %ld rounds each, folder %s\n", o.writers,
                o.rounds, o.dir.c_str());
    std::fflush(stdout);
    if (baseline) {
        o.baseline = true;
        const auto before = tovimo::test::runStoreStress(o);
        std::printf("  earlier flush: %s\n", tovimo::test::describe(before).c_str());
        std::fflush(stdout);
        o.baseline = false;
    }
    const auto r = tovimo::test::runStoreStress(o);
    std::printf("  store:         %s\n", tovimo::test::describe(r).c_str());
    if (ownDir) fs::remove_all(o.dir);
    return r.faultless() ? 0 : 1;
}
