#include "support/ChildHomeCheck.h"
#include "support/FreshHome.h"
#include "support/TestTimeLimit.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

// The test program's check sees the children the framework starts: this test runs in the
// user's HOME on purpose, and its child writes nothing.
TEST (ChildHomeCheckTest, NamesAChildStartedWithTheUsersHomeAndNoneInAHomeOfTheTestsOwn)
{
    const auto startChildAndWait = []
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start ("/bin/sh -c true"));
        EXPECT_TRUE (child.waitForProcessToFinish ((int) (hangGuardSeconds * 1000.0)));
    };

    startChildAndWait();
    const char* usersHome = std::getenv ("HOME");
    EXPECT_EQ (ChildHomeCheck::takeChildrenStartedInTheUsersHome(),
               std::vector<std::string> { usersHome != nullptr ? usersHome : "unset" });

    {
        const FreshHome home ("quorind-home-");
        ASSERT_TRUE (home.confirmInUse ("quorind-tests"));
        startChildAndWait();
    }
    EXPECT_TRUE (ChildHomeCheck::takeChildrenStartedInTheUsersHome().empty());
}
