#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "StoreFixture.h"

namespace rc::test {
namespace {

using StoreKillTest = StoreFixture;

// The child plays on from the progress it finds: write i marks level i done and sets the coins to
// 5·i, then reports i through the pipe. Whatever the parent has read was acknowledged, so it must
// be in the file after a SIGKILL at any point.
[[noreturn]] void playForever(const fs::path& file, int ackFd) {
  auto store = SqliteStore::open(file, {});
  for (int32_t i = store->getInt("TotalCash") / 5 + 1;; ++i) {
    store->setInt("Level" + std::to_string(i), 1);
    store->setInt("TotalCash", 5 * i);
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

void sleepMicroseconds(long us) {
  const timespec pause{0, us * 1000};
  nanosleep(&pause, nullptr);
}

// 200 kills at random moments: while the file is being created, between writes and inside them.
// The moment is a random number of acknowledged writes (none included) plus a random pause.
TEST_F(StoreKillTest, NoAcknowledgedWriteIsLostAndTheFileAlwaysOpens) {
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> ackCount(0, 5);
  std::uniform_int_distribution<long> pause(0, 4000);
  int32_t first = 1;  // the first level not yet checked
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int killAfter = ackCount(random);
    const long pauseUs = pause(random);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      playForever(file(), fds[1]);
    }
    close(fds[1]);

    int32_t acked = 0;
    int32_t value = 0;
    for (int seen = 0; seen < killAfter && read(fds[0], &value, sizeof value) == sizeof value;
         ++seen) {
      acked = value;
    }
    sleepMicroseconds(pauseUs);
    kill(child, SIGKILL);
    // Acknowledgements already in the pipe count too.
    while (read(fds[0], &value, sizeof value) == sizeof value) acked = value;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;

    auto store = open();
    ASSERT_TRUE(store->persistent());
    ASSERT_TRUE(log.empty()) << log.front();
    const int32_t reached = store->getInt("TotalCash") / 5;
    // Only the write in flight at the kill may be missing, or be there unacknowledged.
    const int32_t known = std::max(acked, first - 1);
    ASSERT_GE(reached, known);
    ASSERT_LE(reached, known + 1);
    for (int32_t i = first; i <= reached; ++i)
      ASSERT_EQ(store->getInt("Level" + std::to_string(i)), 1) << "level " << i;
    EXPECT_FALSE(store->hasKey("Level" + std::to_string(reached + 2)));
    first = reached + 1;
  }
  EXPECT_GT(first, 200) << "too few writes between the kills to show anything";
}

}  // namespace
}  // namespace rc::test
