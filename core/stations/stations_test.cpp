// The checks every station request passes (pure, table-driven), and the
// station path end to end through the tournament file: compare-and-set, the
// record of changes, revisions, and where the key is not.
#include "stations/stations.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "stations/station_keys.hpp"
#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

// A key with the same value in all bytes. Different fills give different keys, which is all these
// tests need.
StationKey key_of(unsigned char fill) {
  StationKey k{};
  k.fill(fill);
  return k;
}

// The starting row of the table-driven cases. Its last sequence is 5, so 6 is the lowest number
// that still counts as new, and it names no course, so both are open to it.
StationRow station_row() {
  StationRow row;
  row.id = "s1";
  row.match_date = "2024-06-01";
  row.scope_kind = ScopeKind::groups;
  row.scope_ids = {"g1", "g2"};
  row.last_sequence = 5;
  return row;
}

// One row of the table. The refusal is matched as a fragment, so a case fixes which check answered
// and not the full wording.
struct RequestCase {
  const char* what;
  std::optional<StationRow> row;
  SignedRequest request;
  const char* refusal;  // part of the message; nullptr when it must pass
};

// Signs exactly the fields it puts into the request. The cases with a broken signature start from
// a good one and alter a field afterwards, or pass another key or station here.
SignedRequest signed_by(const StationKey& key, const std::string& station, int64_t seq,
                        const std::string& body) {
  return SignedRequest{station, seq, body, sign_station_request(key, station, seq, body)};
}

// Runs check_request against the same key throughout. Most refused cases differ from a good
// request in one respect, so the message shows which check caught it.
TEST(StationChecks, RequestsAreKnownSignedLiveAndNew) {
  const StationKey key = key_of(7);
  const StationKey other = key_of(8);
  StationRow revoked = station_row();
  revoked.revoked = true;
  SignedRequest tampered = signed_by(key, "s1", 6, R"({"op":"read"})");
  tampered.body = R"({"op":"delete"})";
  // The same hex digits in upper case must fail: the signature is accepted in one spelling only.
  SignedRequest upper = signed_by(key, "s1", 6, "{}");
  for (char& c : upper.signature) c = static_cast<char>(std::toupper(c));
  SignedRequest resequenced = signed_by(key, "s1", 6, "{}");
  // The sequence moves from 6 to 7 after signing. Both numbers are new to the row, so only the
  // signature can refuse this request.
  resequenced.sequence = 7;
  SignedRequest short_sig = signed_by(key, "s1", 6, "{}");
  short_sig.signature.pop_back();
  // Signed over the same station, sequence and body, but in the role of an answer. Its refusal
  // shows that an answer cannot be sent back as a request.
  SignedRequest answer_as_request{"s1", 6, "{}", sign_station_answer(key, "s1", 6, "{}")};

  // The row's last sequence is 5: 6 and 900 pass, while 5, 1 and -1 count as replays. The case
  // that is both revoked and signed with the wrong key expects the signature message, which pins
  // the order of those two checks.
  const std::vector<RequestCase> cases = {
      {"a fresh signed request", station_row(), signed_by(key, "s1", 6, "{}"), nullptr},
      {"a sequence far ahead", station_row(), signed_by(key, "s1", 900, "{}"), nullptr},
      {"no such station", std::nullopt, signed_by(key, "s1", 6, "{}"), "ไม่พบสถานี"},
      {"another station's id", station_row(), signed_by(key, "s2", 6, "{}"), "ไม่พบสถานี"},
      {"signed with another key", station_row(), signed_by(other, "s1", 6, "{}"), "ลายเซ็น"},
      {"body changed after signing", station_row(), tampered, "ลายเซ็น"},
      {"sequence changed after signing", station_row(), resequenced, "ลายเซ็น"},
      {"signature in upper case", station_row(), upper, "ลายเซ็น"},
      {"signature cut short", station_row(), short_sig, "ลายเซ็น"},
      {"no signature", station_row(), SignedRequest{"s1", 6, "{}", ""}, "ลายเซ็น"},
      {"an answer's signature", station_row(), answer_as_request, "ลายเซ็น"},
      {"revoked", revoked, signed_by(key, "s1", 6, "{}"), "ยกเลิก"},
      {"revoked and forged: the forgery is named", revoked, signed_by(other, "s1", 6, "{}"),
       "ลายเซ็น"},
      {"the last sequence again (replay)", station_row(), signed_by(key, "s1", 5, "{}"), "ส่งซ้ำ"},
      {"an older sequence", station_row(), signed_by(key, "s1", 1, "{}"), "ส่งซ้ำ"},
      {"a negative sequence", station_row(), signed_by(key, "s1", -1, "{}"), "ส่งซ้ำ"},
  };
  for (const auto& c : cases) {
    const Status st = check_request(c.row, key, c.request);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(st.ok()) << c.what << ": " << (st ? "" : st.message());
    } else {
      ASSERT_FALSE(st.ok()) << c.what;
      EXPECT_NE(st.message().find(c.refusal), std::string::npos) << c.what << ": " << st.message();
    }
  }
}

// Exercises check_scope without a database: the places are written out by hand, with the groups
// that place_of would have looked up.
TEST(StationChecks, CardsOutsideTheScopeAreRefused) {
  StationRow groups = station_row();
  StationRow one_course = station_row();
  one_course.course = "B";
  StationRow athletes = station_row();
  // The kind changes along with the ids, so "a1" is now compared with the athlete and no longer
  // with the groups.
  athletes.scope_kind = ScopeKind::athletes;
  athletes.scope_ids = {"a1"};
  struct Case {
    const char* what;
    StationRow row;
    CardPlace place;
    const char* refusal;
  };
  // A place reads as day, course, athlete, groups. In the first case g2 alone is enough, although
  // g0 is not in the scope. The last case has a group whose id is "a1": it must not let athlete a2
  // through, because an athletes scope ignores groups.
  const std::vector<Case> cases = {
      {"a member of a group in scope", groups, {"2024-06-01", "A", "a9", {"g0", "g2"}}, nullptr},
      {"another day", groups, {"2024-06-02", "A", "a9", {"g1"}}, "วันแข่งขัน"},
      {"a group out of scope", groups, {"2024-06-01", "A", "a9", {"g3"}}, "กลุ่ม"},
      {"in no group at all", groups, {"2024-06-01", "A", "a9", {}}, "กลุ่ม"},
      {"the station's course", one_course, {"2024-06-01", "B", "a9", {"g1"}}, nullptr},
      {"the other course", one_course, {"2024-06-01", "A", "a9", {"g1"}}, "คอร์ส B"},
      {"an athlete in scope", athletes, {"2024-06-01", "A", "a1", {}}, nullptr},
      {"an athlete out of scope, in a listed group's id",
       athletes,
       {"2024-06-01", "A", "a2", {"a1"}},
       "รายชื่อ"},
  };
  for (const auto& c : cases) {
    const Status st = check_scope(c.row, c.place);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(st.ok()) << c.what << ": " << (st ? "" : st.message());
    } else {
      ASSERT_FALSE(st.ok()) << c.what;
      EXPECT_NE(st.message().find(c.refusal), std::string::npos) << c.what << ": " << st.message();
    }
  }
}

// Changes one input of the derivation at a time and expects another key each time; equal inputs
// must give an equal key, since the key is derived again for every request.
TEST(StationKeys, KeysDependOnEveryInputAndSignaturesOnTheirRole) {
  const StationKey secret = key_of(1);
  StationNonce nonce{};
  nonce.fill(2);
  StationNonce other_nonce = nonce;
  // Only the last byte differs, so the test would notice a derivation that used just the front of
  // the nonce.
  other_nonce[31] = 3;
  const StationKey k = derive_station_key(secret, "t1", "s1", nonce);
  EXPECT_EQ(k, derive_station_key(secret, "t1", "s1", nonce));
  EXPECT_NE(k, derive_station_key(key_of(9), "t1", "s1", nonce));
  EXPECT_NE(k, derive_station_key(secret, "t2", "s1", nonce));
  EXPECT_NE(k, derive_station_key(secret, "t1", "s2", nonce));
  EXPECT_NE(k, derive_station_key(secret, "t1", "s1", other_nonce));
  // The separators keep "t1\ns" + "1" from meaning "t1" + "s1".
  EXPECT_NE(derive_station_key(secret, "t", "1s1", nonce),
            derive_station_key(secret, "t1", "s1", nonce));
  EXPECT_NE(sign_station_request(k, "s1", 1, "{}"), sign_station_answer(k, "s1", 1, "{}"));
  // 64 hex digits stand for a signature of 32 bytes.
  EXPECT_EQ(sign_station_request(k, "s1", 1, "{}").size(), 64U);
  EXPECT_NE(new_station_nonce(), new_station_nonce());
}

// The station path through a tournament file.
class StationFlow : public testing::CoreTest {
 protected:
  // Builds a tournament with one match day and three athletes. The first two are in group 1 and
  // the third in group 2, and the station is given group 1 alone, so athletes[2] serves as the
  // athlete outside its scope.
  void SetUp() override {
    CoreTest::SetUp();
    tid = make_tournament();
    ok("create_match_date", {{"tournamentId", tid}, {"matchDate", day}});
    for (const char* name : {"สมชาย", "สมหญิง", "สมศักดิ์"})
      athletes.push_back(ok("add_athlete", {{"tournamentId", tid},
                                            {"name", name},
                                            {"age", 30},
                                            {"sex", "male"},
                                            {"province", "เชียงใหม่"},
                                            {"matchType", "บุคคล"},
                                            {"medicalCondition", ""}})["id"]);
    ok("save_groups", {{"tournamentId", tid},
                       {"matchType", "บุคคล"},
                       {"groups", Json::array({Json{{"groupNumber", 1},
                                                    {"startCourse", "A"},
                                                    {"startGate", 1},
                                                    {"athleteIds", {athletes[0], athletes[1]}}},
                                               Json{{"groupNumber", 2},
                                                    {"startCourse", "B"},
                                                    {"startGate", 1},
                                                    {"athleteIds", {athletes[2]}}}})}});
    {
      // The id of group 1 is read straight from the file. The block ends the hold on the
      // connection cache before the next command runs.
      auto guard = state_.connection_cache.lock();
      ASSERT_TRUE(guard.ok());
      auto db = conn_for(**guard, tid);
      ASSERT_TRUE(db.ok());
      SQLite::Statement q(**db, "SELECT id FROM play_groups WHERE group_number = 1");
      ASSERT_TRUE(q.executeStep());
      group1 = q.getColumn(0).getString();
    }
    Json added = ok("add_station", {{"tournamentId", tid},
                                    {"name", "กลุ่มชาย 1"},
                                    {"matchDate", day},
                                    {"scopeKind", "groups"},
                                    {"scopeIds", {group1}}});
    station = added["id"];
    key_hex = added["key"];
    ASSERT_EQ(key_hex.size(), 64U);
    // Turns the hex key into bytes, two digits at a time: for i = 1 it reads the digits at 2 and
    // 3, and "0a" becomes 10.
    for (std::size_t i = 0; i < key.size(); ++i)
      key[i] = static_cast<unsigned char>(std::stoi(key_hex.substr(i * 2, 2), nullptr, 16));
  }

  // Sends a body signed with the station's key under the next sequence.
  Json send(const Json& body, std::optional<StationKey> with = std::nullopt,
            std::optional<int64_t> seq = std::nullopt) {
    // The argument of value_or is evaluated even when seq is given, so the counter moves on with
    // each call. A caller that passes sequence itself still sends the old value, which was copied
    // before the step.
    last_sequence = seq.value_or(++sequence);
    last = station_call(state_, tid,
                        signed_by(with.value_or(key), station, last_sequence, body.dump()));
    return Json::parse(last.body);
  }
  // Builds the body of a set, or of a delete when no strokes are given. A null expected says that
  // the station saw the gate empty.
  Json gate(const std::string& athlete, const Json& expected, std::optional<int> strokes,
            const std::string& course = "A", int number = 1) {
    Json b = {{"op", strokes ? "set" : "delete"},
              {"athleteId", athlete},
              {"course", course},
              {"gateNumber", number},
              {"expected", expected}};
    if (strokes) b["strokes"] = *strokes;
    return b;
  }
  // Enters or clears a gate through the organiser's commands, on course A, to play the part of the
  // other writer that a station may collide with.
  Json board(const std::string& athlete, std::optional<int> strokes, int number = 1) {
    Json a = {{"tournamentId", tid},
              {"athleteId", athlete},
              {"matchDate", day},
              {"course", "A"},
              {"gateNumber", number}};
    if (!strokes) return ok("delete_gate_score", a);
    a["strokes"] = *strokes;
    return ok("set_gate_score", a);
  }
  // Reads the gate back through the organiser's results and not through the station's answer. A
  // missing card and a missing gate both give null, so null means empty in either case.
  Json stored(const std::string& athlete, int number = 1) {
    for (const auto& c : ok("get_match_results", {{"tournamentId", tid}}))
      if (c["athleteId"] == athlete)
        for (const auto& g : c["gates"])
          if (g["course"] == "A" && g["gateNumber"] == number) return g["strokes"];
    return nullptr;
  }
  // The recorded changes of one gate on course A, in the order the command returns them.
  Json history(const std::string& athlete, int number = 1) {
    return ok("get_gate_history", {{"tournamentId", tid},
                                   {"athleteId", athlete},
                                   {"matchDate", day},
                                   {"course", "A"},
                                   {"gateNumber", number}});
  }
  int64_t revision() { return ok("get_revision", {{"tournamentId", tid}})["revision"]; }
  // The first entry is enough, as the fixture adds a single station.
  Json listed() { return ok("list_stations", {{"tournamentId", tid}})[0]; }
  // Computes the signature again over the answer last received, so it holds only for that one. A
  // test that calls station_call directly has to set last and last_sequence itself before asking.
  bool answer_signed() {
    return last.signature == sign_station_answer(key, station, last_sequence, last.body);
  }

  const std::string day = "2024-06-01";
  std::string tid, group1, station, key_hex;
  std::vector<std::string> athletes;
  StationKey key{};
  // Grows with each send, refused ones included, so it can run ahead of the number the station's
  // row holds. The checks allow such gaps.
  int64_t sequence = 0;
  int64_t last_sequence = 0;  // the sequence of the request last sent
  StationReply last;
};

// Follows a single entry through all it should touch: the answer, the card, the revision, the
// station's counters and the change log.
TEST_F(StationFlow, ASignedEntryIsStoredLoggedCountedAndAnsweredSigned) {
  const int64_t before = revision();
  Json answer = send(gate(athletes[0], nullptr, 3));
  EXPECT_EQ(answer, (Json{{"ok", true}, {"stored", 3}}));
  EXPECT_TRUE(answer_signed());
  EXPECT_EQ(stored(athletes[0]), 3);
  EXPECT_GT(revision(), before);
  Json changes =
      ok("get_changes_since", {{"tournamentId", tid},
                               {"epoch", ok("get_revision", {{"tournamentId", tid}})["epoch"]},
                               {"revision", before}});
  // Asking for changes since the revision noted before the entry must give that one card and no
  // other.
  ASSERT_EQ(changes["cards"].size(), 1U);
  EXPECT_EQ(changes["cards"][0]["athleteId"], athletes[0]);

  Json s = listed();
  EXPECT_EQ(s["gatesEntered"], 1);
  EXPECT_FALSE(s["lastContactAt"].is_null());
  EXPECT_FALSE(s.contains("key"));
  ASSERT_EQ(history(athletes[0]).size(), 1U);
  EXPECT_EQ(history(athletes[0])[0]["source"], station);

  Json read = send({{"op", "read"}});
  ASSERT_TRUE(read["ok"]);
  // Two athletes come back because the scope is group 1; the third is in group 2. There is one
  // card, since only the first athlete has a gate so far.
  EXPECT_EQ(read["athletes"].size(), 2U);
  ASSERT_EQ(read["cards"].size(), 1U);
  EXPECT_EQ(read["cards"][0]["gates"][0]["strokes"], 3);
  EXPECT_EQ(read["gates"], 12);  // the page draws the board's gates a course
}

// Lets the board write between the station's view and its request, then checks that a conflict
// reports both values and leaves card, log and counter as they were.
TEST_F(StationFlow, CompareAndSetRefusesAStaleValueAndLogsNothing) {
  board(athletes[0], 4);
  // Noted after the board's entry, so the list of changed cards asked for further down must be
  // empty unless the conflicts wrote something.
  const int64_t before = revision();
  // The station still thinks the gate is empty; the board entered 4 meanwhile.
  Json answer = send(gate(athletes[0], nullptr, 2));
  EXPECT_EQ(answer, (Json{{"ok", true}, {"conflict", true}, {"stored", 4}, {"expected", nullptr}}));
  EXPECT_TRUE(answer_signed());
  EXPECT_EQ(stored(athletes[0]), 4);
  ASSERT_EQ(history(athletes[0]).size(), 1U);  // the board's entry only
  EXPECT_EQ(listed()["gatesEntered"], 0);
  // A stale delete is refused the same way.
  EXPECT_TRUE(send(gate(athletes[0], 5, std::nullopt))["conflict"]);
  EXPECT_EQ(stored(athletes[0]), 4);
  EXPECT_EQ(history(athletes[0]).size(), 1U);
  // Nothing of the card changed, so no client reads it again.
  Json changes =
      ok("get_changes_since", {{"tournamentId", tid},
                               {"epoch", ok("get_revision", {{"tournamentId", tid}})["epoch"]},
                               {"revision", before}});
  EXPECT_TRUE(changes["cards"].empty());
  // With the value it saw, the official's choice goes through.
  EXPECT_EQ(send(gate(athletes[0], 4, 2))["stored"], 2);
  EXPECT_EQ(stored(athletes[0]), 2);
  // The same entry again (its answer lost on the way) is no conflict and no change.
  EXPECT_EQ(send(gate(athletes[0], 4, 2)), (Json{{"ok", true}, {"stored", 2}}));
  // The board's entry and the station's change from 4 to 2. Neither the two conflicts nor the
  // repeated request added a row.
  EXPECT_EQ(history(athletes[0]).size(), 2U);
}

// Alternates between board and station on one gate. Each station call names the value the previous
// step left, so that it goes through and is not answered as a conflict.
TEST_F(StationFlow, TheLogRecordsEverySourceInOrder) {
  board(athletes[0], 4);                     // board: empty -> 4
  board(athletes[0], 4);                     // the same value again: no change
  send(gate(athletes[0], 4, 5));             // station: 4 -> 5
  board(athletes[0], std::nullopt);          // board: 5 -> empty
  board(athletes[0], std::nullopt);          // nothing to clear
  send(gate(athletes[0], nullptr, 1));       // station: empty -> 1
  send(gate(athletes[0], 1, std::nullopt));  // station: 1 -> empty
  Json h = history(athletes[0]);
  // Seven calls leave five rows: entering 4 again and clearing an empty gate change nothing and
  // are not logged.
  ASSERT_EQ(h.size(), 5U);
  // Source, old value, new value. The source is the word "board" or the id of the station, and
  // null stands for an empty gate on either side.
  const std::vector<std::tuple<std::string, Json, Json>> expected = {{"board", nullptr, 4},
                                                                     {station, 4, 5},
                                                                     {"board", 5, nullptr},
                                                                     {station, nullptr, 1},
                                                                     {station, 1, nullptr}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h[i]["source"], std::get<0>(expected[i])) << i;
    EXPECT_EQ(h[i]["oldStrokes"], std::get<1>(expected[i])) << i;
    EXPECT_EQ(h[i]["newStrokes"], std::get<2>(expected[i])) << i;
    EXPECT_EQ(h[i]["course"], "A");
    EXPECT_EQ(h[i]["matchDate"], day);
  }
  // Another gate and another athlete keep histories of their own; the export has all.
  board(athletes[1], 3, 2);
  // The entry went to gate 2, so gate 1 of the same athlete keeps an empty history.
  EXPECT_TRUE(history(athletes[1]).empty());
  EXPECT_EQ(history(athletes[1], 2).size(), 1U);
  // Five changes of the first athlete and one of the second.
  EXPECT_EQ(ok("list_gate_changes", {{"tournamentId", tid}}).size(), 6U);
}

// Sends one refused request after another to the same station and compares the state only at the
// end, so a trace left by any of them would show.
TEST_F(StationFlow, RefusedRequestsChangeNothing) {
  send(gate(athletes[0], nullptr, 3));
  // This is 1, the number of the entry just accepted. The replay case sends it again and is told
  // to go on at 2.
  const int64_t seq_used = sequence;
  const Json before_list = listed();
  const int64_t before = revision();
  // The request is a function because it must be sent inside the loop: the results it is judged
  // by, last and last_sequence, are overwritten by the next send.
  struct Case {
    const char* what;
    std::function<Json()> request;
    const char* refusal;
    bool signed_answer;
    bool tells_next_sequence = false;
  };
  StationKey wrong = key;
  // Flipping a single bit is enough to make it another key.
  wrong[0] ^= 1;
  // The answer is signed wherever the request's own signature held, also for refusals over scope,
  // range or format. The older sequence signed with the wrong key expects the signature message
  // and no next sequence, because the signature is tested first.
  const std::vector<Case> cases = {
      {"replayed sequence", [&] { return send(gate(athletes[0], 3, 7), std::nullopt, seq_used); },
       "ส่งซ้ำ", true, true},
      {"an older sequence, forged",
       [&] { return send(gate(athletes[0], 3, 7), wrong, seq_used - 1); }, "ลายเซ็น", false},
      {"re-signed with a wrong key", [&] { return send(gate(athletes[0], 3, 7), wrong); }, "ลายเซ็น",
       false},
      {"an athlete of another group", [&] { return send(gate(athletes[2], nullptr, 7)); }, "กลุ่ม",
       true},
      {"an athlete of no tournament", [&] { return send(gate("x", nullptr, 7)); }, "ไม่พบนักกีฬา",
       true},
      {"a team the athlete is not in",
       [&] {
         // The athlete and the gate are fine here; the team alone causes the refusal, in place_of
         // and before the scope is checked.
         Json b = gate(athletes[0], nullptr, 7);
         b["teamId"] = "p9";
         return send(b);
       },
       "ทีม", true},
      {"strokes out of range", [&] { return send(gate(athletes[0], 3, 0)); }, "ไม่ถูกต้อง", true},
      {"a course that is not there", [&] { return send(gate(athletes[0], 3, 4, "C")); }, "คอร์ส C",
       true},
      {"a catalogue command",
       [&] {
         return send({{"op", "set_gate_score"}});
       },
       "ไม่มีคำสั่ง", true},
      {"a body that is not JSON",
       [&] {
         // send can only produce valid JSON, so the broken text goes to station_call directly.
         // Both members are set by hand because answer_signed relies on them.
         last_sequence = ++sequence;
         last = station_call(state_, tid, signed_by(key, station, last_sequence, "{op"));
         return Json::parse(last.body);
       },
       "อ่าน", true},
      {"an unknown station",
       [&] {
         last = station_call(state_, tid, signed_by(key, "nope", ++sequence, "{}"));
         return Json::parse(last.body);
       },
       "ไม่พบสถานี", false},
  };
  for (const auto& c : cases) {
    Json answer = c.request();
    EXPECT_FALSE(answer["ok"]) << c.what;
    EXPECT_NE(answer.value("error", "").find(c.refusal), std::string::npos)
        << c.what << ": " << answer.dump();
    // Tests that a signature is there at all; whether it is the right one is checked next, for the
    // cases that should have one.
    EXPECT_EQ(!last.signature.empty(), c.signed_answer) << c.what;
    if (c.signed_answer) {
      EXPECT_TRUE(answer_signed()) << c.what;
    }
    // Only a page that signed right but fell behind is told where to go on.
    EXPECT_EQ(answer.contains("nextSequence"), c.tells_next_sequence) << c.what;
    if (c.tells_next_sequence) {
      EXPECT_EQ(answer["nextSequence"], seq_used + 1) << c.what;
    }
  }
  EXPECT_EQ(stored(athletes[0]), 3);
  EXPECT_EQ(stored(athletes[2]), nullptr);
  EXPECT_EQ(history(athletes[0]).size(), 1U);
  EXPECT_EQ(revision(), before);
  // The list entry holds the last contact and the gate count, so equality shows that the sequence
  // and contact update was rolled back along with each refusal.
  EXPECT_EQ(listed(), before_list);
  // A refused request used up no sequence number: the next one above the last accepted is taken.
  EXPECT_TRUE(send(gate(athletes[0], 3, 6), std::nullopt, seq_used + 1)["ok"]);
}

// Revoking stops writes and reads alike and keeps what the station entered before.
TEST_F(StationFlow, ARevokedStationIsRefused) {
  EXPECT_TRUE(send(gate(athletes[0], nullptr, 3))["ok"]);
  ok("revoke_station", {{"tournamentId", tid}, {"stationId", station}});
  // Kept for comparison with the value after the second revocation.
  const Json revoked_at = listed()["revokedAt"];
  EXPECT_FALSE(revoked_at.is_null());
  Json answer = send(gate(athletes[0], 3, 4));
  EXPECT_FALSE(answer["ok"]);
  EXPECT_NE(answer["error"].get<std::string>().find("ยกเลิก"), std::string::npos);
  EXPECT_FALSE(send({{"op", "read"}})["ok"]);
  EXPECT_EQ(stored(athletes[0]), 3);
  // Revoking again keeps the first time.
  ok("revoke_station", {{"tournamentId", tid}, {"stationId", station}});
  EXPECT_EQ(listed()["revokedAt"], revoked_at);
  EXPECT_NE(err("revoke_station", {{"tournamentId", tid}, {"stationId", "nope"}}).find("ไม่พบสถานี"),
            std::string::npos);
}

// Looks for the key in the stored bytes themselves, so it would be found in any table or leftover
// page, and then at the file that holds the secret.
TEST_F(StationFlow, TheKeyIsNeitherInTheFileNorReadableByOthers) {
  send(gate(athletes[0], nullptr, 3));
  // Every byte the tournament keeps on disk: the file and its log.
  {
    auto guard = state_.connection_cache.lock();
    ASSERT_TRUE(guard.ok());
    // Closes the connection first, so that SQLite can finish its writes before the bytes are read.
    drop_connection(**guard, tid);
  }
  std::string bytes;
  for (const char* suffix : {".db", ".db-wal"}) {
    // The log may be gone once the connection is closed. A stream that fails to open simply adds
    // no bytes.
    std::ifstream in(tournaments() / (tid + suffix), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  // Without this, a wrong path would read nothing and the searches below would pass for the wrong
  // reason.
  ASSERT_FALSE(bytes.empty());
  // Searched in both forms it could be stored in: the hex text given to the organiser, and the raw
  // bytes.
  EXPECT_EQ(bytes.find(key_hex), std::string::npos);
  EXPECT_EQ(bytes.find(std::string(key.begin(), key.end())), std::string::npos);
  // The secret it is made from is the owner's alone.
  struct stat st {};
  ASSERT_EQ(::stat((data() / "station-secret.key").c_str(), &st), 0);
  // Read and write for the owner, nothing for group or others; the file holds 32 raw bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_EQ(st.st_size, 32);
}

// Covers the three ways to ask for a read, then a conflict and a repeated value, and expects the
// same revision after all of them.
TEST_F(StationFlow, ReadsTellTheRevisionAndNeverAdvanceIt) {
  send(gate(athletes[0], nullptr, 3));
  const Json revision = ok("get_revision", {{"tournamentId", tid}});
  const Json before_list = listed();
  // No "since", one from the beginning, and the current revision: the answer must be the same
  // whole one for each.
  for (const Json& body : {Json{{"op", "read"}}, Json{{"op", "read"}, {"since", 0}},
                           Json{{"op", "read"}, {"since", revision["revision"]}}}) {
    Json read = send(body);
    ASSERT_TRUE(read["ok"]) << body.dump() << ": " << read.dump();
    EXPECT_TRUE(answer_signed());
    EXPECT_EQ(
        read["station"],
        (Json{{"id", station}, {"name", "กลุ่มชาย 1"}, {"matchDate", day}, {"course", nullptr}}));
    EXPECT_EQ(read["revision"],
              (Json{{"epoch", revision["epoch"]}, {"counter", revision["revision"]}}));
    EXPECT_EQ(read["cards"].size(), 1U) << "the answer is whole, whatever it was since";
  }
  EXPECT_EQ(ok("get_revision", {{"tournamentId", tid}}), revision);
  Json changes =
      ok("get_changes_since",
         {{"tournamentId", tid}, {"epoch", revision["epoch"]}, {"revision", revision["revision"]}});
  EXPECT_TRUE(changes["cards"].empty());
  // A read changes the station's row, yet the station list must not be reported as changed. The
  // field may be missing or empty.
  EXPECT_FALSE(changes.contains("lists") && !changes["lists"].empty()) << changes.dump();
  // The reads still count as contact and used up their sequence numbers.
  EXPECT_NE(listed()["lastContactAt"], before_list["lastContactAt"]);
  // Sends the number of the last read again. That it is refused as used shows that reads are
  // recorded too.
  EXPECT_FALSE(send({{"op", "read"}}, std::nullopt, sequence)["ok"]);
  // Neither does a conflict or the same value sent again.
  send(gate(athletes[0], nullptr, 5));
  // The gate holds 3. The line above asks for 5 and expects it empty, which is a conflict; this
  // one asks for 3, so it counts as a repeat although its expected value 1 is wrong.
  send(gate(athletes[0], 1, 3));
  EXPECT_EQ(ok("get_revision", {{"tournamentId", tid}}), revision);
  // A "since" that is not an integer is refused, although its value would not change the answer.
  EXPECT_FALSE(send({{"op", "read"}, {"since", "x"}})["ok"]);
}

// The key is not stored, so being told the same hex again depends on deriving it from the same
// secret and nonce. After revocation the command refuses.
TEST_F(StationFlow, TheKeyIsToldAgainToTheOrganiserUntilRevoked) {
  const Json args = {{"tournamentId", tid}, {"stationId", station}};
  EXPECT_EQ(ok("get_station_key", args), (Json{{"key", key_hex}}));
  EXPECT_NE(err("get_station_key", {{"tournamentId", tid}, {"stationId", "nope"}}).find("ไม่พบสถานี"),
            std::string::npos);
  ok("revoke_station", args);
  EXPECT_NE(err("get_station_key", args).find("ยกเลิก"), std::string::npos);
}

// A restored file brings back an older sequence number, which alone would make requests sent since
// the backup look new again.
TEST_F(StationFlow, ARestoredFileTakesNoRequestSignedBeforeIt) {
  EXPECT_TRUE(send(gate(athletes[0], nullptr, 3))["ok"]);
  const fs::path copy = data() / "backup.db";
  // The copy is made when the station has used sequence 1, so the captured request with 2 would be
  // new to it.
  ok("backup_database", {{"tournamentId", tid}, {"destPath", copy.string()}});
  // A request captured on the network after the backup, while its sequence
  // was still new to the copy.
  const int64_t captured_sequence = ++sequence;
  // It changes 3 to 8, and 3 is also the value in the copy. After the restore the comparison would
  // let it through, which leaves the sequence check as the only thing that can refuse it.
  const SignedRequest captured =
      signed_by(key, station, captured_sequence, gate(athletes[0], 3, 8).dump());
  EXPECT_TRUE(Json::parse(station_call(state_, tid, captured).body)["ok"]);
  // Milliseconds since the epoch, taken before the restore, as a lower bound for the sequence the
  // station is told afterwards.
  const int64_t before_restore = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
  ok("restore_database", {{"srcPath", copy.string()}});
  EXPECT_EQ(stored(athletes[0]), 3);

  Json replayed = Json::parse(station_call(state_, tid, captured).body);
  EXPECT_FALSE(replayed["ok"]);
  EXPECT_NE(replayed["error"].get<std::string>().find("ส่งซ้ำ"), std::string::npos);
  ASSERT_TRUE(replayed["nextSequence"].is_number_integer()) << replayed.dump();
  // The next sequence lies beyond the clock reading, far above the small numbers used so far, so
  // requests numbered like those are all behind it.
  EXPECT_GT(replayed["nextSequence"].get<int64_t>(), before_restore);
  EXPECT_EQ(stored(athletes[0]), 3);
  // The station stays paired: the sequence it is told is taken.
  Json next = send(gate(athletes[0], 3, 8), std::nullopt, replayed["nextSequence"].get<int64_t>());
  EXPECT_EQ(next, (Json{{"ok", true}, {"stored", 8}}));
}

// Each call starts from complete arguments and overrides one or two of them, so the refusal
// belongs to what was changed.
TEST_F(StationFlow, AddingChecksItsScope) {
  auto add = [&](const Json& changes) {
    Json a = {{"tournamentId", tid},
              {"name", "ประตู A1–A6"},
              {"matchDate", day},
              {"scopeKind", "groups"},
              {"scopeIds", {group1}}};
    // Replaces the fields of the same name and keeps the rest.
    a.update(changes);
    return err("add_station", a);
  };
  EXPECT_NE(add({{"name", "  "}}).find("ชื่อ"), std::string::npos);
  EXPECT_NE(add({{"matchDate", "2030-01-01"}}).find("วันแข่งขัน"), std::string::npos);
  EXPECT_NE(add({{"scopeIds", Json::array()}}).find("อย่างน้อย"), std::string::npos);
  EXPECT_NE(add({{"scopeIds", {"g-none"}}}).find("ไม่พบกลุ่ม"), std::string::npos);
  // The id exists, but as a group: under the athletes kind it must be looked up among the athletes
  // and not be found.
  EXPECT_NE(add({{"scopeKind", "athletes"}, {"scopeIds", {group1}}}).find("ไม่พบนักกีฬา"),
            std::string::npos);
  EXPECT_NE(add({{"scopeKind", "gates"}}).find("ขอบเขต"), std::string::npos);
  EXPECT_NE(add({{"course", "C"}}).find("คอร์ส C"), std::string::npos);
  // Just the fixture's station is listed, so none of the refused calls left a row behind.
  EXPECT_EQ(ok("list_stations", {{"tournamentId", tid}}).size(), 1U);
}

}  // namespace
}  // namespace kestrune
