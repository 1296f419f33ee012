// The board's store, the same table of cases on the embedded database and
// on PostgreSQL (at the address in WELLENFLOH_TEST_POSTGRES; the ctest
// board_postgres starts a throw-away server for it).

#include "board/run_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "support/test_machine.h"

namespace wellenfloh {
namespace {

// Runs one set of store tests against two databases, each test on a fresh table. A parameter
// carries a label and a function that opens the database; SetUp calls it, drops the old table and
// builds the store on the connection. The tests then add runs through a helper that insists each
// one is new, and read them back by id, by checksum and in ranked pages.
struct Database {
  const char* Name;
  std::function<std::unique_ptr<SqlDatabase>()> Open;
};

class RunStoreTest : public testing::TestWithParam<Database> {
 protected:
  void SetUp() override {
    // Must match the label in the instantiation below: it keeps a null address from reaching
    // OpenPostgres.
    if (std::string(GetParam().Name) == "PostgreSQL" &&
        std::getenv("WELLENFLOH_TEST_POSTGRES") == nullptr) {
      GTEST_SKIP() << "no PostgreSQL server named in WELLENFLOH_TEST_POSTGRES";
    }
    db_ = GetParam().Open();
    // A server keeps its rows from test to test, and leftovers would upset the places and counts
    // expected here. The drop has to come before the store is built.
    db_->Run("DROP TABLE IF EXISTS runs", {});
    store_.emplace(*db_);
  }

  static BoardRun Run(const std::string& checksum, int64_t score, int64_t gameMs,
                      const std::string& name = "Flöh") {
    BoardRun run;
    run.Name = name;
    // The score is cast to 16 bits, so cases must stay within -32768 to 32767.
    run.Proof = {static_cast<int16_t>(score), 2, 2, true, 1234, gameMs, "both_levels", checksum};
    // The same for each run, so p4 and p5 below, both 100 points in 9000 ms, differ only in which
    // was added first.
    run.UploadedMs = 1767225600000;
    return run;
  }

  BoardRun Add(const BoardRun& run, const std::vector<uint8_t>& recording = {0, 1, 0xFF}) {
    bool created = false;
    BoardRun stored = store_->Add(run, recording, created);
    EXPECT_TRUE(created) << run.Proof.Checksum;
    return stored;
  }

  test::TempDir dir_;
  std::unique_ptr<SqlDatabase> db_;
  // Declared after db_ and so destroyed before the connection it was built on.
  std::optional<RunStore> store_;
};

TEST_P(RunStoreTest, KeepsARunWholeAndItsRecordingByteForByte) {
  std::vector<uint8_t> recording(70000);
  // Goes through all 256 byte values, zero included; i = 37 gives 259, stored as 3.
  for (size_t i = 0; i < recording.size(); ++i) recording[i] = static_cast<uint8_t>(i * 7);
  const BoardRun added = Add(Run("c1", 120, 60000, "<b>Flöh</b> \U0001F41F"), recording);
  EXPECT_GT(added.Id, 0);
  EXPECT_EQ(added.Place, 1);
  const std::optional<BoardRun> found = store_->FindById(added.Id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Name, "<b>Flöh</b> \U0001F41F");
  const ProvenRun& proof = found->Proof;
  EXPECT_EQ(proof.Checksum, "c1");
  EXPECT_EQ(proof.Score, 120);
  EXPECT_EQ(proof.GameMs, 60000);
  EXPECT_EQ(proof.Lives, 2);
  EXPECT_EQ(proof.Level, 2);
  EXPECT_TRUE(proof.DragonBeaten);
  EXPECT_EQ(proof.Frames, 1234);
  EXPECT_EQ(proof.Ended, "both_levels");
  EXPECT_EQ(found->UploadedMs, 1767225600000);
  EXPECT_EQ(store_->RecordingOf(added.Id), recording);
  EXPECT_FALSE(store_->FindById(added.Id + 1));
  EXPECT_FALSE(store_->RecordingOf(added.Id + 1));
  EXPECT_FALSE(store_->FindByChecksum("c2"));
}

TEST_P(RunStoreTest, TheSameRecordingAgainIsTheRunThereWithItsFirstName) {
  const BoardRun first = Add(Run("same", 50, 1000, "first"));
  // Starts as true so that the check below proves Add cleared it.
  bool created = true;
  // Other bytes under the same checksum: the checksum alone decides, and the first recording
  // stays.
  const BoardRun again = store_->Add(Run("same", 50, 1000, "second"), {9}, created);
  EXPECT_FALSE(created);
  EXPECT_EQ(again.Id, first.Id);
  EXPECT_EQ(again.Name, "first");
  EXPECT_EQ(store_->RecordingOf(first.Id), (std::vector<uint8_t>{0, 1, 0xFF}));
  EXPECT_EQ(store_->Best(0, 10).size(), 1u);
}

TEST_P(RunStoreTest, ListsBestFirstByScoreThenShorterGameThenEarlierUpload) {
  // In the order uploaded; the checksum names each run's place.
  const BoardRun kRuns[] = {Run("p4", 100, 9000), Run("p1", 300, 9000), Run("p3", 100, 5000),
                            Run("p5", 100, 9000), Run("p2", 200, 1),    Run("p6", -20, 1)};
  for (const BoardRun& run : kRuns) Add(run);
  const std::vector<BoardRun> best = store_->Best(0, 100);
  ASSERT_EQ(best.size(), 6u);
  for (size_t i = 0; i < best.size(); ++i) {
    EXPECT_EQ(best[i].Proof.Checksum, "p" + std::to_string(i + 1));
    EXPECT_EQ(best[i].Place, static_cast<int64_t>(i + 1));
    // A run looked up alone must report the same place as in the list.
    EXPECT_EQ(store_->FindById(best[i].Id)->Place, best[i].Place);
  }
  // Skips two and takes two; places still count from the top of the whole list.
  const std::vector<BoardRun> page = store_->Best(2, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].Proof.Checksum, "p3");
  EXPECT_EQ(page[0].Place, 3);
  EXPECT_EQ(page[1].Place, 4);
  EXPECT_TRUE(store_->Best(6, 10).empty());
}

TEST_P(RunStoreTest, KeepsItsRunsWhenOpenedAgain) {
  const BoardRun added = Add(Run("kept", 10, 10));
  // The store goes before its connection is replaced. Nothing is dropped this time, so the run
  // must come from the database itself.
  store_.reset();
  db_ = GetParam().Open();
  store_.emplace(*db_);
  EXPECT_EQ(store_->FindById(added.Id)->Proof.Checksum, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Databases, RunStoreTest,
    testing::Values(Database{"SQLite", [] { return OpenSqlite("board.sqlite"); }},
                    Database{"PostgreSQL",
                             [] { return OpenPostgres(std::getenv("WELLENFLOH_TEST_POSTGRES")); }}),
    [](const testing::TestParamInfo<Database>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wellenfloh
