// Several processes writing one settings store while another reads it: no
// torn file, no failed flush, no lost key, and the unlock is never taken
// back. (tools/store-stress runs the same with more rounds, side by side with
// the store's earlier flush.)
#include <gtest/gtest.h>

#include "tests/reliability/store_stress.h"
#include "tests/support/headless_run.h"

namespace tovimo::test {
namespace {

TEST(StoreConcurrency, WritersAndAReaderOnOneFolderLoseAndTearNothing) {
    for (int writers : {2, 4}) {
        StressOptions o;
        o.dir = makeTempDir() + "/data";
        o.writers = writers;
        o.rounds = 250;
        const StressResult r = runStoreStress(o);
        SCOPED_TRACE(std::to_string(writers) + " writers: " + describe(r));
        EXPECT_EQ(r.flushes, writers * o.rounds);
        EXPECT_GT(r.reads, 0);
        EXPECT_EQ(r.failedFlushes, 0);
        EXPECT_EQ(r.tornReads, 0);
        EXPECT_EQ(r.pairsApart, 0);
        EXPECT_EQ(r.wentBack, 0);
        EXPECT_EQ(r.unlockTakenBack, 0);
        EXPECT_EQ(r.lostKeys, 0);
    }
}

}  // namespace
}  // namespace tovimo::test
