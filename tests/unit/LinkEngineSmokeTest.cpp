/*
 * Runs one complete read against a simulated radio on port 1, expecting success with prompts 9004
 * and 9009.
 */
#include <gtest/gtest.h>

#include "unit/LinkTestSupport.h"

TEST(LinkSmoke, FullRead)
{
    kvtest::LinkBench bench;
    kv::SimulatedRadio radio;
    bench.port.lines[1].radio = &radio;
    bench.engine->ReadFromRadio();
    bench.Run();
    EXPECT_EQ(bench.ui.results, std::vector<bool>{true});
    EXPECT_EQ(bench.prompt.ids, (std::vector<int>{9004, 9009}));
    EXPECT_EQ(bench.ui.readSucceeded, 1);
}
