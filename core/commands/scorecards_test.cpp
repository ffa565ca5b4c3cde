/*
 * Runs the card, match-day and practice-score commands on a tournament database and compares their
 * answers with what is stored. Helpers build the arguments and send them by command name through
 * ok or err, while sql and count reach the same tournament's connection directly, to plant rows
 * and to read columns that the answers do not show. SetUp gives each test one tournament, three
 * athletes and one pair, and the practice tests build on that same ground. An answer is a copy
 * taken when the command ran, so a test has to read again after each write it wants to see.
 */
#include "commands/scorecards.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

// Shared ground for the card tests. Tests write through set_gate and delete_gate, read through
// cards, and use with_db when they need the database itself. The SQL helpers splice their text
// straight into the statement, so ids passed to them must not contain a single quote.
class Scorecards : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // tid has to be set before the athletes and the pair are added, because their INSERT
    // statements splice it in.
    tid = make_tournament();
    for (const char* id : {"a1", "a2", "a3"}) add_athlete(id);
    // The pair is a row in teams without any member rows. What makes an athlete a "member" in
    // these tests is only that the athlete's id is sent along with p1.
    sql("INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('p1', '" + tid +
        "', 'คู่ที่ 1', 'คู่ผสม')");
  }

  // Runs statements on the tournament's own cached connection.
  template <class Body>
  auto with_db(Body&& body) {
    // The guard lives until body has returned, so body works on the connection with the cache
    // still locked. The plain auto return type drops references, so results leave as values and do
    // not point into the locked state.
    auto guard = state_.connection_cache.lock();
    EXPECT_TRUE(guard.ok());
    auto db = conn_for(**guard, tid);
    // EXPECT is used because the ASSERT macros return without a value, which a function that
    // returns body's result cannot do. The message is asked for only when there is an error to
    // describe.
    EXPECT_TRUE(db.ok()) << (db ? "" : db.message());
    return body(**db);
  }
  void sql(const std::string& text) {
    with_db([&](Db& db) { return db.exec(text); });
  }
  // Answers the first column of the first row, so it serves for a plain column as well as for
  // COUNT(*). A query on a plain column is meaningful only while a single row matches, and one
  // that matches no row makes getColumn throw.
  long long count(const std::string& text) {
    return with_db([&](Db& db) {
      SQLite::Statement q(db, text);
      q.executeStep();
      return q.getColumn(0).getInt64();
    });
  }
  void add_athlete(const std::string& id) {
    sql("INSERT INTO athletes (id, name, gender, team, sex, tournament_id) VALUES ('" + id +
        "', 'นักกีฬา " + id + "', 'male', '', 'male', '" + tid + "')");
  }

  // The keys that name a card: an absent event is individual play.
  Json card(const std::string& athlete, const std::string& date = "2024-06-01",
            const Json& event = nullptr, const Json& team = nullptr) {
    Json args{{"tournamentId", tid}, {"athleteId", athlete}, {"matchDate", date}};
    // A null event is left out of the arguments while a null team is sent as null, so a plain
    // card("a1") exercises both the absent key and the null key.
    if (!event.is_null()) args["event"] = event;
    args["teamId"] = team;
    return args;
  }
  // args is taken by value, so adding the gate's keys leaves the caller's identity object as it
  // was and it can be used for further calls.
  void set_gate(Json args, const std::string& course, int gate, int strokes) {
    args["course"] = course;
    args["gateNumber"] = gate;
    args["strokes"] = strokes;
    EXPECT_TRUE(ok("set_gate_score", args).is_null());
  }
  void delete_gate(Json args, const std::string& course, int gate) {
    args["course"] = course;
    args["gateNumber"] = gate;
    EXPECT_TRUE(ok("delete_gate_score", args).is_null());
  }
  Json cards() { return ok("get_match_results", {{"tournamentId", tid}}); }
  Json dates() { return ok("list_match_dates", {{"tournamentId", tid}}); }

  std::string tid;
};

// Three calls with two distinct days must leave two rows. Text order is also date order here
// because the dates are written year first with fixed widths.
TEST_F(Scorecards, MatchDatesAreListedInTextOrderAndAddedOnce) {
  EXPECT_EQ(dates(), Json::array());
  for (const char* d : {"2024-06-12", "2024-06-05", "2024-06-12"})
    EXPECT_TRUE(ok("create_match_date", {{"tournamentId", tid}, {"matchDate", d}}).is_null());
  EXPECT_EQ(dates(), Json({"2024-06-05", "2024-06-12"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_dates"), 2);
}

TEST_F(Scorecards, DeletingADayTakesEveryCardOfThatDayOnly) {
  for (const char* d : {"2024-06-01", "2024-06-02"})
    ok("create_match_date", {{"tournamentId", tid}, {"matchDate", d}});
  // The first day gets three cards of a1, one of each kind, and the second day one card of a2.
  // Deleting the first day must take all three kinds.
  set_gate(card("a1"), "A", 1, 3);
  set_gate(card("a1", "2024-06-01", "ทีม"), "A", 1, 4);
  set_gate(card("a1", "2024-06-01", "คู่ผสม", "p1"), "B", 2, 5);
  set_gate(card("a2", "2024-06-02"), "A", 1, 2);

  EXPECT_TRUE(
      ok("delete_match_date", {{"tournamentId", tid}, {"matchDate", "2024-06-01"}}).is_null());
  EXPECT_EQ(dates(), Json({"2024-06-02"}));
  Json left = cards();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["athleteId"], "a2");
  // Four gates were stored and three belonged to the deleted day's cards, so one is left. A higher
  // count would mean gates outliving their cards.
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 1);
  // A day that is not there is no error.
  EXPECT_TRUE(
      ok("delete_match_date", {{"tournamentId", tid}, {"matchDate", "2030-01-01"}}).is_null());
}

// Individual, team-event and pair cards of one athlete on one day are three
// cards; a pair's card is the same whichever member names it.
TEST_F(Scorecards, CardIdentityKeepsKindsApartAndFindsAPairThroughAnyMember) {
  // Five writes make four cards: the two p1 writes name different athletes but land on one card,
  // giving 5 + 6 = 11 strokes over two gates.
  set_gate(card("a1"), "A", 1, 3);
  set_gate(card("a1", "2024-06-01", "ทีม"), "A", 1, 4);
  set_gate(card("a1", "2024-06-01", "คู่ผสม", "p1"), "A", 1, 5);
  set_gate(card("a2", "2024-06-01", "คู่ผสม", "p1"), "A", 2, 6);  // the other member
  set_gate(card("a1", "2024-06-02"), "A", 1, 2);                // another day

  Json all = cards();
  ASSERT_EQ(all.size(), 4u);
  // Captures all by reference, so after all is read again the same lambda searches the new answer.
  // It returns a copy of the card, or reports a failure and returns a null value when no card
  // fits.
  auto find = [&](const std::string& event, const Json& team, const std::string& date) {
    for (const auto& c : all)
      if (c["event"] == event && c["teamId"] == team && c["matchDate"] == date) return c;
    ADD_FAILURE() << "no card " << event << " " << team << " " << date;
    return Json();
  };
  EXPECT_EQ(find("", nullptr, "2024-06-01")["total"], 3);
  EXPECT_EQ(find("ทีม", nullptr, "2024-06-01")["total"], 4);
  Json pair = find("คู่ผสม", "p1", "2024-06-01");
  EXPECT_EQ(pair["athleteId"], "a1");  // whoever made the card
  EXPECT_EQ(pair["total"], 11);
  EXPECT_EQ(pair["gates"].size(), 2u);

  // Through the other member the pair's gate can be cleared and the card deleted.
  delete_gate(card("a3", "2024-06-01", "คู่ผสม", "p1"), "A", 1);
  EXPECT_EQ(find("คู่ผสม", "p1", "2024-06-01")["total"], 11);  // old copy; read again
  all = cards();
  // The cleared gate held 5 of the 11 strokes, so the pair's other gate leaves 6.
  EXPECT_EQ(find("คู่ผสม", "p1", "2024-06-01")["total"], 6);
  EXPECT_TRUE(ok("delete_match_result", card("a2", "2024-06-01", "คู่ผสม", "p1")).is_null());
  all = cards();
  EXPECT_EQ(all.size(), 3u);
  // Deleting the individual card leaves the team-event card of the same athlete.
  ok("delete_match_result", card("a1"));
  all = cards();
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(find("ทีม", nullptr, "2024-06-01")["total"], 4);
  // Nothing to delete is no error.
  EXPECT_TRUE(ok("delete_match_result", card("a3")).is_null());
}

// Calls find_card, insert_card and delete_card without the command layer. With a team id the
// athlete plays no part in the match, so a2 finds the card made for a1; without one, the same
// athlete and day must not reach the pair's card, either to find it or to delete it.
TEST_F(Scorecards, CoreFunctionsShareTheIdentity) {
  with_db([&](Db& db) {
    CardIdentity pair{tid, "2024-06-01", "คู่ผสม", "a1", "p1"};
    CardIdentity individual{tid, "2024-06-01", "", "a1", std::nullopt};
    EXPECT_FALSE(find_card(db, pair));
    std::string id = insert_card(db, tid, "a1", "2024-06-01", "คู่ผสม", "p1");
    // 36 characters is the length of a UUID in its usual text form with hyphens.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(find_card(db, pair), id);
    EXPECT_EQ(find_card(db, CardIdentity{tid, "2024-06-01", "คู่ผสม", "a2", "p1"}), id);
    EXPECT_FALSE(find_card(db, individual));
    delete_card(db, individual);
    EXPECT_EQ(find_card(db, pair), id);
    delete_card(db, pair);
    EXPECT_FALSE(find_card(db, pair));
    return 0;
  });
}

// Follows one gate through strokes 1, 3 and 1 again. The row count must stay at one and the stored
// gate_in_one must go 1, 0, 1, which shows that an update writes the flag along with the strokes.
TEST_F(Scorecards, SettingAGateMakesOneCardAndReplacesStrokesInPlace) {
  set_gate(card("a1"), "B", 7, 1);
  Json all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(
      all[0]["gates"],
      Json::array({{{"gateNumber", 7}, {"course", "B"}, {"strokes", 1}, {"gateInOne", true}}}));
  EXPECT_EQ(count("SELECT gate_in_one FROM gate_scores"), 1);

  set_gate(card("a1"), "B", 7, 3);
  all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["gates"][0]["strokes"], 3);
  EXPECT_EQ(all[0]["gates"][0]["gateInOne"], false);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 1);
  EXPECT_EQ(count("SELECT gate_in_one FROM gate_scores"), 0);

  // Back to one: the flag follows the strokes on update too.
  set_gate(card("a1"), "B", 7, 1);
  EXPECT_EQ(count("SELECT gate_in_one FROM gate_scores"), 1);
  // The same gate number on the other course is another gate.
  set_gate(card("a1"), "A", 7, 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results"), 1);
}

// Re-entering a gate changes that gate of that card only, whichever kind of
// card it is and whichever pair member names it; on a file holding two cards
// of one identity, it changes the card every other command finds.
TEST_F(Scorecards, ReenteringAGateChangesOnlyThatCardsGate) {
  struct Kind {
    const char* name;
    Json card;
  };
  const std::vector<Kind> kinds = {
      {"individual", card("a1")},
      {"team event", card("a1", "2024-06-01", "ทีม")},
      {"pair, first member", card("a1", "2024-06-01", "คู่ผสม", "p1")},
      {"pair, other member", card("a2", "2024-06-01", "คู่ผสม", "p1")},
  };
  for (const auto& k : kinds) set_gate(k.card, "A", 1, 4);
  // Four writes leave three gates, because the last two kinds name the same pair card and the
  // second of them updates the gate of the first.
  ASSERT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 3);
  // Answers the strokes of the first gate of the first card that fits, or -1 when there is none.
  // That is enough here because each card holds just gate A1.
  auto strokes_of = [&](const char* event, const Json& team) {
    for (const auto& c : cards())
      if (c["event"] == event && c["teamId"] == team) return c["gates"][0]["strokes"].get<int>();
    return -1;
  };
  // Each kind gets its own number: individual 2, team event 3, then the pair 4 through a1 and 5
  // through a2. At the end the cards must hold 2, 3 and 5; a write that reached the wrong card
  // would show up as a wrong number.
  int strokes = 1;
  for (const auto& k : kinds) {
    ++strokes;
    set_gate(k.card, "A", 1, strokes);
    // The individual card's arguments have no event key, so the default gives the empty text under
    // which the card is answered.
    const std::string event = k.card.value("event", "");
    EXPECT_EQ(strokes_of(event.c_str(), k.card["teamId"]), strokes) << k.name;
  }
  EXPECT_EQ(strokes_of("", nullptr), 2);
  EXPECT_EQ(strokes_of("ทีม", nullptr), 3);
  EXPECT_EQ(strokes_of("คู่ผสม", "p1"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results"), 3);

  // A second card of the individual identity, with its own gate A1.
  sql("INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id) "
      "VALUES ('copy', 'a1', '2024-06-01', '" +
      tid + "', '', NULL)");
  sql("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one) "
      "VALUES ('copy-g', 'copy', 1, 'A', 6, 0)");
  // The test does not presume which of the two cards comes first; it asks find_card and then
  // expects set_gate_score to have chosen the same one. The dereference relies on the individual
  // card made in the loop above.
  const std::string found = with_db([&](Db& db) {
    return *find_card(db, CardIdentity{tid, "2024-06-01", "", "a1", std::nullopt});
  });
  set_gate(card("a1"), "A", 1, 9);
  EXPECT_EQ(count("SELECT strokes FROM gate_scores WHERE match_result_id = '" + found + "'"), 9);
  // Exactly one gate may hold 9, so the other card of this identity must have kept its own
  // strokes.
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores WHERE strokes = 9"), 1);
}

// Clearing a gate and deleting a card are separate acts: the card row outlives its last gate and
// is answered with an empty list and totals of zero.
TEST_F(Scorecards, ClearingTheLastGateKeepsAnEmptyCard) {
  set_gate(card("a1"), "A", 1, 4);
  delete_gate(card("a1"), "A", 1);
  Json all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["gates"], Json::array());
  EXPECT_EQ(all[0]["courseATotal"], 0);
  EXPECT_EQ(all[0]["courseBTotal"], 0);
  EXPECT_EQ(all[0]["total"], 0);
  // No card at all: nothing happens, and no card is made.
  delete_gate(card("a2"), "A", 1);
  EXPECT_EQ(cards().size(), 1u);
}

TEST_F(Scorecards, ReadingOrdersCardsByDateAndGatesByCourseThenNumber) {
  // The writes are deliberately out of the expected order. The later date is stored first, and
  // a3's gates arrive as B-12, B-2, A-10, so an answer in plain stored order would fail.
  set_gate(card("a2", "2024-06-02"), "A", 1, 5);
  set_gate(card("a3", "2024-06-01"), "B", 12, 4);
  set_gate(card("a3", "2024-06-01"), "B", 2, 3);
  set_gate(card("a3", "2024-06-01"), "A", 10, 1);
  set_gate(card("a1", "2024-06-01"), "A", 1, 6);
  // The subquery supplies the id of a1's card, which is the single card that athlete has, so one
  // gate is added.
  sql("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one) "
      "SELECT 'odd', id, 3, 'C', 9, 0 FROM match_results WHERE athlete_id = 'a1'");

  Json all = cards();
  ASSERT_EQ(all.size(), 3u);
  // One date's cards in the order they were made.
  EXPECT_EQ(all[0]["athleteId"], "a3");
  EXPECT_EQ(all[1]["athleteId"], "a1");
  EXPECT_EQ(all[2]["athleteId"], "a2");
  Json a3 = all[0];
  std::vector<std::string> order;
  for (const auto& g : a3["gates"])
    order.push_back(g["course"].get<std::string>() + "-" +
                    std::to_string(g["gateNumber"].get<int>()));
  // Course comes before number, which puts A-10 first, and numbers compare as numbers: as text, 12
  // would come before 2.
  EXPECT_EQ(order, (std::vector<std::string>{"A-10", "B-2", "B-12"}));
  EXPECT_EQ(a3["courseATotal"], 1);
  // Course B holds 4 + 3 = 7, and with the single stroke on A the total is 8.
  EXPECT_EQ(a3["courseBTotal"], 7);
  EXPECT_EQ(a3["total"], 8);
  EXPECT_EQ(a3["tournamentId"], tid);
  EXPECT_EQ(a3["event"], "");
  EXPECT_EQ(a3["teamId"], nullptr);
  // A course that is neither A nor B is read back but counts in no total.
  EXPECT_EQ(all[1]["gates"].size(), 2u);
  // The card holds 6 strokes on A and 9 on C; the total of 6 shows that the C gate was left out.
  EXPECT_EQ(all[1]["total"], 6);
}

// The shells send the cards as text written straight from the rows; it must
// be the very text the value answer is written as, on a tournament with
// every odd thing a card can hold: texts to escape or replace, repeated and
// unknown gates, cards without gates, shared cards, sums that wrap.
TEST_F(Scorecards, TheTextAnswerIsTheValueAnswerWrittenOut) {
  // The fixed seed gives the same sequence on each run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  const std::vector<std::string> events = {
      "", "ทีม", "คู่ผสม", "say \"hi\"", "back\\slash", "tab\there", std::string("bad \xC0\xAF byte")};
  const std::vector<std::string> courses = {"A", "B", "C", "ก"};
  sql("INSERT INTO match_dates (id, tournament_id, match_date) VALUES ('d9', '" + tid +
      "', '2024-06-09')");
  // The rows are written by SQL so that they can hold values and repeated identities that a run of
  // set_gate calls would not leave behind. Sixty cards are spread over three athletes and two
  // dates, and every fifth one is shared through p1.
  with_db([&](Db& db) {
    SQLite::Statement card(db,
                           "INSERT INTO match_results (id, athlete_id, match_date, tournament_id, "
                           "event, team_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // The flag is worked out by SQLite from the bound strokes (?5 = 1), so it agrees with them in
    // each row.
    SQLite::Statement gate(db,
                           "INSERT INTO gate_scores (id, match_result_id, gate_number, course, "
                           "strokes, gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?5 = 1)");
    int gates = 0;
    for (int c = 0; c < 60; ++c) {
      const std::string id = "c" + std::to_string(c);
      card.bind(1, id);
      card.bind(2, "a" + std::to_string(1 + c % 3));
      card.bind(3, c % 2 ? "2024-06-01" : "2024-06-09");
      card.bind(4, tid);
      card.bind(5, events[random() % events.size()]);
      // bind with an index alone binds NULL. It has to be done for each unshared card because
      // reset keeps earlier bindings, and the p1 of card 0 would otherwise carry over to card 1.
      if (c % 5 == 0)
        card.bind(6, "p1");
      else
        card.bind(6);
      card.exec();
      // A statement that has run must be reset before SQLite accepts new bindings on it.
      card.reset();
      const int n = static_cast<int>(random() % 8);  // some cards have no gates
      for (int g = 0; g < n; ++g) {
        gate.bind(1, "g" + std::to_string(++gates));
        gate.bind(2, id);
        // Four numbers on four courses for up to seven gates make repeats on one card possible,
        // which tests that both answers keep repeated gates in the same order.
        gate.bind(3, static_cast<int64_t>(random() % 4));  // repeats
        gate.bind(4, courses[random() % courses.size()]);
        // Strokes run from -1 to 7; the cast comes before the subtraction so that a draw of 0
        // becomes -1 and not a huge unsigned number. The first gate of card 3, if it gets any,
        // holds the largest 64-bit value, so that adding to it can pass the range.
        gate.bind(5, g == 0 && c == 3 ? INT64_MAX : static_cast<int64_t>(random() % 9) - 1);
        gate.exec();
        gate.reset();
      }
    }
    return 0;
  });
  const RequestJson args{{"tournamentId", tid}};
  const Command* command = find_command("get_match_results");
  ASSERT_NE(command, nullptr);
  auto text = run_command_text(state_, *command, args);
  ASSERT_TRUE(text.ok()) << text.message();
  auto value = run_command(state_, *command, args);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->size(), 60u);
  // The dump settings are part of the comparison: no indentation, non-ASCII text left unescaped,
  // and invalid UTF-8 replaced. With the default error handler the event holding bad bytes would
  // make dump throw.
  EXPECT_EQ(*text, value->dump(-1, ' ', false, Json::error_handler_t::replace));
  // A tournament that is not there is the same error either way.
  const RequestJson missing{{"tournamentId", "00000000-0000-4000-8000-000000000000"}};
  EXPECT_EQ(run_command_text(state_, *command, missing).message(),
            run_command(state_, *command, missing).message());
}

TEST_F(Scorecards, SavingAWholeCardReplacesTheOldOne) {
  set_gate(card("a1"), "A", 5, 2);
  // Kept to show that saving makes a new card with a new id and does not rewrite the old row.
  std::string old_id = cards()[0]["id"];

  Json args = card("a1");
  // The gates are given out of sorted order, with one on a course that is neither A nor B, so that
  // input order and the totals can be told apart from those of a later read.
  args["gates"] = Json::array({{{"gateNumber", 1}, {"course", "B"}, {"strokes", 1}},
                               {{"gateNumber", 1}, {"course", "A"}, {"strokes", 4}},
                               {{"gateNumber", 2}, {"course", "C"}, {"strokes", 5}}});
  Json saved = ok("save_match_result", args);
  EXPECT_NE(saved["id"], old_id);
  EXPECT_EQ(saved["athleteId"], "a1");
  EXPECT_EQ(saved["event"], "");
  EXPECT_EQ(saved["teamId"], nullptr);
  // On save every gate that is not course A counts for B.
  EXPECT_EQ(saved["courseATotal"], 4);
  // B counts its own 1 and the 5 strokes on C, giving 6, and with 4 on A the total is 10. The read
  // further down leaves C out and answers 1 and 5 for the same card.
  EXPECT_EQ(saved["courseBTotal"], 6);
  EXPECT_EQ(saved["total"], 10);
  // Gates come back in input order, the flag from the strokes.
  EXPECT_EQ(saved["gates"][0],
            Json({{"gateNumber", 1}, {"course", "B"}, {"strokes", 1}, {"gateInOne", true}}));
  EXPECT_EQ(saved["gates"][2]["course"], "C");

  Json all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["id"], saved["id"]);
  EXPECT_EQ(all[0]["gates"].size(), 3u);  // the old A-5 is gone
  // Read back, the C gate counts in neither total.
  EXPECT_EQ(all[0]["courseBTotal"], 1);
  EXPECT_EQ(all[0]["total"], 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores WHERE gate_in_one = 1"), 1);
}

// A replacement that cannot be stored leaves the old card as it was.
TEST_F(Scorecards, ASaveThatFailsChangesNothing) {
  set_gate(card("a1", "2024-06-01", "คู่ผสม", "p1"), "A", 1, 3);
  // The team id makes this the identity of a1's existing card, so the save is a replacement. The
  // unknown athlete then breaks the foreign key on the new card, and the old card with its 3
  // strokes must still be there.
  Json args = card("nobody", "2024-06-01", "คู่ผสม", "p1");
  args["gates"] = Json::array({{{"gateNumber", 1}, {"course", "A"}, {"strokes", 2}}});
  EXPECT_EQ(err("save_match_result", args), "FOREIGN KEY constraint failed");
  Json all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["athleteId"], "a1");
  EXPECT_EQ(all[0]["total"], 3);

  // The same for a single gate of an athlete the file does not know.
  Json gate = card("nobody");
  gate["course"] = "A";
  gate["gateNumber"] = 1;
  gate["strokes"] = 3;
  EXPECT_EQ(err("set_gate_score", gate), "FOREIGN KEY constraint failed");
  // The one row is the pair's card; the refused gate must not leave an empty card behind for the
  // unknown athlete.
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results"), 1);
}

TEST_F(Scorecards, BadArgumentsAreRefusedBeforeAnythingIsTouched) {
  // This card is what a refused save could damage; its total is checked again after the three
  // faulty gate lists.
  set_gate(card("a1"), "A", 1, 3);
  Json args = card("a1");
  args["gates"] = "ไม่ใช่รายการ";
  EXPECT_EQ(err("save_match_result", args),
            R"(ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_match_result ได้รับค่า "gates" ที่ไม่ใช่รายการ)");
  // The faults are one level deeper here: a gate without strokes, then an entry that is not an
  // object. The messages name the place by its index in the list, such as gates[0].strokes.
  args["gates"] = Json::array({{{"gateNumber", 1}, {"course", "A"}}});
  EXPECT_EQ(err("save_match_result", args),
            R"(ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_match_result ไม่ได้รับค่า "gates[0].strokes")");
  args["gates"] = Json::array({3});
  EXPECT_EQ(err("save_match_result", args),
            R"(ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_match_result ได้รับค่า "gates[0]" ที่ไม่ใช่ออบเจกต์)");
  EXPECT_EQ(cards()[0]["total"], 3);

  Json gate = card("a1");
  gate["course"] = "A";
  gate["gateNumber"] = 1;
  gate["strokes"] = 2.5;
  EXPECT_EQ(err("set_gate_score", gate),
            R"(ข้อผิดพลาดภายในโปรแกรม: คำสั่ง set_gate_score ได้รับค่า "strokes" ที่ไม่ใช่จำนวนเต็ม)");
  EXPECT_EQ(err("get_match_results", {{"tournamentId", "00000000-0000-4000-8000-000000000000"}}),
            "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (00000000-0000-4000-8000-000000000000.db)");
}

TEST_F(Scorecards, DeletingAnAthleteTakesTheirCards) {
  set_gate(card("a1"), "A", 1, 3);
  set_gate(card("a2"), "A", 1, 3);
  // Deletes the athlete's row directly, so it is the schema's cascade that removes the card and,
  // through the card, its gate. Of two gates one is left.
  sql("DELETE FROM athletes WHERE id = 'a1'");
  Json all = cards();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["athleteId"], "a2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores"), 1);
}

// Takes over the tournament and athletes of Scorecards. Deriving from the fixture shares its
// helpers and SetUp but does not run the card tests a second time.
class Practice : public Scorecards {
 protected:
  void set_score(const std::string& athlete, int round, int score) {
    EXPECT_TRUE(ok("set_practice_score", {{"tournamentId", tid},
                                          {"athleteId", athlete},
                                          {"roundNumber", round},
                                          {"score", score}})
                    .is_null());
  }
  Json rounds() { return ok("get_practice_rounds", {{"tournamentId", tid}}); }
};

TEST_F(Practice, UpdateThenInsertKeepsOneRowPerGame) {
  EXPECT_EQ(rounds(), Json::array());
  set_score("a1", 2, 55);
  set_score("a2", 1, 50);
  set_score("a1", 1, 60);
  set_score("a1", 2, 52);  // replaces
  // Four writes leave three rows, since the last one names a game a1 already has.
  EXPECT_EQ(count("SELECT COUNT(*) FROM practice_rounds"), 3);
  Json r = rounds();
  // By game number; one game's rows in stored order.
  EXPECT_EQ(r,
            Json::array(
                {{{"athleteId", "a2"}, {"tournamentId", tid}, {"roundNumber", 1}, {"score", 50}},
                 {{"athleteId", "a1"}, {"tournamentId", tid}, {"roundNumber", 1}, {"score", 60}},
                 {{"athleteId", "a1"}, {"tournamentId", tid}, {"roundNumber", 2}, {"score", 52}}}));
}

TEST_F(Practice, DeleteRemovesOneGameAndIsQuietWithoutOne) {
  set_score("a1", 1, 50);
  set_score("a1", 2, 51);
  Json del{{"tournamentId", tid}, {"athleteId", "a1"}, {"roundNumber", 1}};
  EXPECT_TRUE(ok("delete_practice_score", del).is_null());
  // The repeat finds nothing to delete and must answer the same as the first call, while game 2
  // stays.
  EXPECT_TRUE(ok("delete_practice_score", del).is_null());
  Json r = rounds();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["roundNumber"], 2);
}

TEST_F(Practice, ScoresOfAnySizeButOnlyWholeNumbersAndKnownAthletes) {
  // Negative numbers and zero are accepted for both game and score as far as tried here; the
  // refusals below come from a fraction and from an athlete the database does not know.
  set_score("a1", -1, -7);
  set_score("a1", 1000, 0);
  EXPECT_EQ(rounds().size(), 2u);
  EXPECT_EQ(err("set_practice_score",
                {{"tournamentId", tid}, {"athleteId", "a1"}, {"roundNumber", 1}, {"score", 50.5}}),
            R"(ข้อผิดพลาดภายในโปรแกรม: คำสั่ง set_practice_score ได้รับค่า "score" ที่ไม่ใช่จำนวนเต็ม)");
  EXPECT_EQ(err("set_practice_score",
                {{"tournamentId", tid}, {"athleteId", "ghost"}, {"roundNumber", 1}, {"score", 50}}),
            "FOREIGN KEY constraint failed");
  // Practice rows go with their athlete, as cards do, so both of a1's games disappear.
  sql("DELETE FROM athletes WHERE id = 'a1'");
  EXPECT_EQ(rounds(), Json::array());
}

}  // namespace
}  // namespace kestrune
