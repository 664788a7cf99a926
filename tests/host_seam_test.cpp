// Putting hosts in place: an installed host is the one in use while it lives,
// the one before comes back after it, and running on none stops the program.
#include <gtest/gtest.h>

#include "platform/host/headless/headless_host.h"

namespace {

TEST(HostSeam, AnInstalledHostGivesBackTheOneBefore)
{
    host::Host& before = host::current();
    host::HeadlessHost outer, inner;
    {
        host::InstalledHost a(outer);
        EXPECT_EQ(&host::current(), &outer);
        {
            host::InstalledHost b(inner);
            EXPECT_EQ(&host::current(), &inner);
        }
        EXPECT_EQ(&host::current(), &outer);
    }
    EXPECT_EQ(&host::current(), &before);
}

TEST(HostSeamDeathTest, RunningOnNoHostStops)
{
    EXPECT_DEATH(
        {
            host::install(nullptr);
            host::current();
        },
        "no host in place");
}

}  // namespace
