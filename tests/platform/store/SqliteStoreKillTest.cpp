#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFixture.h"

namespace rc::test {
namespace {

using StoreKillTest = StoreFixture;

// The child writes Step<i> = i and Counter = i, then reports i through the pipe. Whatever the
// parent has read was acknowledged, so it must be in the file after a SIGKILL at any point.
[[noreturn]] void writeForever(const fs::path& file, int ackFd) {
  auto store = SqliteStore::open(file, {});
  for (int32_t i = store->getInt("Counter") + 1;; ++i) {
    store->setInt("Step" + std::to_string(i), i);
    store->setInt("Counter", i);
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

TEST_F(StoreKillTest, NoAcknowledgedWriteIsLost) {
  int32_t first = 1;
  for (int killAfter : {1, 5, 30, 80, 200}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeForever(file(), fds[1]);
    }
    close(fds[1]);

    int32_t acked = 0;
    int32_t value = 0;
    for (int seen = 0; seen < killAfter && read(fds[0], &value, sizeof value) == sizeof value;
         ++seen) {
      acked = value;
    }
    kill(child, SIGKILL);
    // Acknowledgements already in the pipe count too.
    while (read(fds[0], &value, sizeof value) == sizeof value) acked = value;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;
    ASSERT_GE(acked, first) << "no write acknowledged before the kill";

    auto store = open();
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_GE(store->getInt("Counter"), acked);
    EXPECT_LE(store->getInt("Counter"), acked + 1);
    for (int32_t i = first; i <= acked; ++i)
      ASSERT_EQ(store->getInt("Step" + std::to_string(i)), i);
    first = store->getInt("Counter") + 1;
  }
}

}  // namespace
}  // namespace rc::test
