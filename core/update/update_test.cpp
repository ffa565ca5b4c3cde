/*
 * Tests the update path from manifest text to the point where installing begins, plus version
 * comparison, download checks and key decoding on their own. The UpdateCheck fixture holds a key
 * pair made for each test and puts its public half into the state, so manifest() can sign payloads
 * that the check_update command accepts. What that command remembers is observed indirectly,
 * through the message install_update_package returns: kDownloadDamaged means a package is
 * expected, kNotChecked means none is.
 */
#include "update/update.hpp"

#include <sodium.h>

#include <string>

#include "commands/commands.hpp"
#include "platform/platform.hpp"
#include "product.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::CoreTest;

struct KeyPair {
  UpdatePublicKey public_key{};
  std::string secret = std::string(crypto_sign_SECRETKEYBYTES, '\0');
  // libsodium must be started before keys are made, and a test may build a KeyPair before any
  // other call has done so.
  KeyPair() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key.data(), reinterpret_cast<unsigned char*>(secret.data()));
  }
  std::string sign(std::string_view payload) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                         reinterpret_cast<const unsigned char*>(secret.data()));
    return sig;
  }
};

const std::string kPackage = "PK\x03\x04 not really a package, but bytes all the same";

// Size and digest are those of kPackage and the entry is filed under the running platform, so
// install(kPackage) passes verification after such a payload was accepted.
Json payload(const std::string& version, int v = 1) {
  Json asset = {{"url", "download/Kestrune-" + version + ".zip"},
                {"size", kPackage.size()},
                {"sha256", sha256_hex(kPackage)}};
  return {{"v", v},
          {"version", version},
          {"date", "2025-03-01"},
          {"notes", "แก้การพิมพ์ใบคะแนน"},
          {"platforms", {{std::string(platform::update_platform()), asset}}}};
}

// Takes bytes rather than Json so that a test can sign text that is no payload; the same bytes are
// signed and encoded, since the signature covers the exact text.
std::string manifest(const KeyPair& keys, const std::string& payload_bytes) {
  return Json{{"payload", encode_base64(payload_bytes)},
              {"signature", encode_base64(keys.sign(payload_bytes))}}
      .dump();
}

class UpdateCheck : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    state_.update.public_key = keys_.public_key;
  }
  Result<Json> check_manifest(const std::string& text) {
    return call("check_update", {{"manifest", text}});
  }
  Result<Json> install(std::string_view body) {
    return commands::install_update_package(state_, body);
  }
  KeyPair keys_;
};

TEST_F(UpdateCheck, OffersANewerVersionAndRemembersItsPackage) {
  Json info = ok("check_update", {{"manifest", manifest(keys_, payload("99.0.0").dump())}});
  EXPECT_EQ(info.dump(), Json({{"version", "99.0.0"},
                               {"date", "2025-03-01"},
                               {"notes", "แก้การพิมพ์ใบคะแนน"},
                               {"url", "download/Kestrune-99.0.0.zip"},
                               {"size", kPackage.size()}})
                             .dump());
  // The package is now expected: other bytes are refused as damaged, not as unchecked.
  auto r = install("PK other bytes");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), kDownloadDamaged);
  // A download cut off before its first byte is incomplete too.
  r = install("");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), kDownloadDamaged);
}

TEST_F(UpdateCheck, NotesMayBeNullOrAbsent) {
  Json p = payload("99.0.0");
  p["notes"] = nullptr;
  // An absent note and a null one give the same answer, since to_json writes null when notes is
  // unset.
  EXPECT_TRUE(ok("check_update", {{"manifest", manifest(keys_, p.dump())}})["notes"].is_null());
  p.erase("notes");
  EXPECT_TRUE(ok("check_update", {{"manifest", manifest(keys_, p.dump())}})["notes"].is_null());
}

TEST_F(UpdateCheck, APayloadChangedAfterSigningIsNotOurs) {
  std::string signed_payload = payload("99.0.0").dump();
  std::string changed = signed_payload;
  // The changed text is still valid JSON offering a newer version, so the signature is the one
  // thing wrong with it.
  changed.replace(changed.find("99.0.0"), 6, "99.0.1");
  std::string text = Json{{"payload", encode_base64(changed)},
                          {"signature", encode_base64(keys_.sign(signed_payload))}}
                         .dump();
  EXPECT_EQ(err("check_update", {{"manifest", text}}), kManifestNotOurs);
}

TEST_F(UpdateCheck, ASignatureByAnotherKeyOrNoKeyAtAllIsRefused) {
  KeyPair stranger;
  std::string text = manifest(stranger, payload("99.0.0").dump());
  EXPECT_EQ(err("check_update", {{"manifest", text}}), kManifestNotOurs);
  state_.update.public_key.reset();
  EXPECT_EQ(err("check_update", {{"manifest", manifest(keys_, payload("99.0.0").dump())}}),
            kManifestNotOurs);
}

TEST_F(UpdateCheck, MalformedManifestsAreInvalid) {
  std::string p = payload("99.0.0").dump();
  // These are 88 characters for 64 bytes. Cutting the last four, which hold one byte and padding,
  // leaves valid Base64 of 63 bytes, so that case reaches the length check and not the decoder's
  // refusal.
  std::string sig = encode_base64(keys_.sign(p));
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      Json{{"payload", encode_base64(p)}}.dump(),
      Json{{"payload", encode_base64(p)}, {"signature", 5}}.dump(),
      Json{{"payload", "%%%"}, {"signature", sig}}.dump(),
      Json{{"payload", encode_base64(p)}, {"signature", sig.substr(0, sig.size() - 4)}}.dump(),
      Json{{"payload", encode_base64(p)}, {"signature", encode_base64(std::string(63, 'x'))}}
          .dump(),
      // Signed, but the payload itself is not a payload.
      manifest(keys_, "not json"),
      manifest(keys_, "[1]"),
      manifest(keys_, Json{{"v", "1"}}.dump()),
      manifest(keys_, Json{{"v", 1}, {"version", "99.0.0"}}.dump()),
      manifest(keys_,
               [&] {
                 // The entry for this platform stays good; the negative size under another name
                 // must be enough to make the manifest invalid.
                 Json bad = payload("99.0.0");
                 bad["platforms"]["other-system"] = {{"url", "x"}, {"size", -1}, {"sha256", ""}};
                 return bad.dump();
               }()),
  };
  for (const auto& text : cases) {
    EXPECT_EQ(err("check_update", {{"manifest", text}}), kManifestInvalid) << text;
  }
}

TEST_F(UpdateCheck, NothingNewerClearsThePendingUpdate) {
  Json other_platform = payload("99.0.0");
  // front() is the single asset payload() made; filed under another name, it leaves this platform
  // without one.
  other_platform["platforms"] = {{"some-other-system", other_platform["platforms"].front()}};
  // In order: the running version, a very low one, payload format 2, and a high version for
  // another system. Each is a valid manifest with nothing to offer.
  const std::string cases[] = {
      payload(std::string(kVersion)).dump(),
      payload("0.0.1").dump(),
      payload("99.0.0", 2).dump(),
      other_platform.dump(),
  };
  for (const auto& p : cases) {
    // A pending update is set up anew in each round, as otherwise kNotChecked would come back
    // whether or not the second check cleared anything.
    ok("check_update", {{"manifest", manifest(keys_, payload("99.0.0").dump())}});
    EXPECT_TRUE(ok("check_update", {{"manifest", manifest(keys_, p)}}).is_null()) << p;
    auto r = install(kPackage);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), kNotChecked) << p;
  }
}

TEST_F(UpdateCheck, AFailedCheckKeepsThePendingUpdate) {
  ok("check_update", {{"manifest", manifest(keys_, payload("99.0.0").dump())}});
  err("check_update", {{"manifest", "not json"}});
  auto r = install("PK other bytes");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), kDownloadDamaged);
}

TEST_F(UpdateCheck, InstallRefusesBodiesThatAreNotAPackage) {
  // These bodies are JSON text; no update is pending here, so kNotRawBytes also shows that the
  // body's form is looked at before the pending update.
  for (std::string_view body :
       {std::string_view("{}"), std::string_view(R"({"bytes": [1, 2]})"), std::string_view("[]")}) {
    auto r = install(body);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), kNotRawBytes) << body;
  }
  // Called as a JSON command it never has a package.
  EXPECT_EQ(err("install_update", Json::object()), kNotRawBytes);
}

TEST_F(UpdateCheck, InstallBeforeAnyCheckAsksForOne) {
  auto r = install(kPackage);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), kNotChecked);
}

TEST_F(UpdateCheck, AVerifiedPackageClosesEveryTournamentBeforeInstalling) {
  std::string id = make_tournament();
  ok("get_athletes", {{"tournamentId", id}});
  // Takes the cache afresh on each call, so it can be asked before and after the install; a
  // missing cache counts as 0.
  auto open_connections = [&] {
    auto cache = state_.connection_cache.lock();
    return cache ? (*cache)->size() : 0;
  };
  // Without an open connection at this point, the 0 at the end would prove nothing.
  ASSERT_GT(open_connections(), 0u);
  ok("check_update", {{"manifest", manifest(keys_, payload("99.0.0").dump())}});
  // The test program sits in no bundle, so the install itself stops there.
  auto r = install(kPackage);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "หาโฟลเดอร์โปรแกรมไม่เจอ");
  EXPECT_EQ(open_connections(), 0u);
}

TEST(UpdateVersions, IsNewerReadsDottedNumbers) {
  struct Case {
    const char* offered;
    const char* current;
    bool newer;
  };
  // Pairs with swapped sides or trailing zeros check that equal versions are not newer in either
  // direction. Only one plus sign is dropped, so ++1 reads as 0, and v1.0 reads as 0.0, which is
  // below 0.1.
  const Case cases[] = {
      {"0.7.10", "0.7.9", true},
      {"0.7.9", "0.7.10", false},
      {"0.7.6", "0.7.6", false},
      {"1.0", "1.0.0", false},
      {"1.0.0", "1.0", false},
      {"1.0.1", "1.0", true},
      {"0.8.0-beta", "0.8.0", false},
      {"0.8.1-beta", "0.8.0", false},  // the whole last piece reads as 0
      {"+1", "0", true},
      {"+1.0", "1", false},
      {"++1", "0", false},
      {"1..1", "1.0.1", false},
      {"1..2", "1.0.1", true},
      {"", "0", false},
      {".", "0.0", false},
      {"  0.7.7 \n", "0.7.6", true},
      {"0.7.7", " 0.7.7 ", false},
      {"18446744073709551615", "18446744073709551614", true},
      {"18446744073709551616", "1", false},  // overflows: reads as 0
      {"1.18446744073709551616", "1.0", false},
      {"2", "1.99.99", true},
      {"0.7.6.1", "0.7.6", true},
      {"v1.0", "0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_newer(c.offered, c.current), c.newer) << c.offered << " vs " << c.current;
  }
}

TEST(UpdateDownload, MustMatchSizeAndHashExactly) {
  UpdateAsset asset;
  asset.size = static_cast<int64_t>(kPackage.size());
  asset.sha256 = sha256_hex(kPackage);
  EXPECT_TRUE(verify_download(asset, kPackage));

  std::string upper = asset.sha256;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  asset.sha256 = upper;
  EXPECT_TRUE(verify_download(asset, kPackage));

  std::string short_one = kPackage.substr(0, kPackage.size() - 1);
  std::string changed = kPackage;
  // Flipping the lowest bit keeps the size, so this case is caught by the digest alone; the others
  // already differ in length.
  changed.back() ^= 1;
  for (const std::string& bytes : {short_one, changed, kPackage + "x", std::string()}) {
    auto r = verify_download(asset, bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), kDownloadDamaged);
  }
}

TEST(UpdateSettingsTest, PublicKeysAreBase64Of32Bytes) {
  KeyPair keys;
  std::string text = encode_base64(std::string(keys.public_key.begin(), keys.public_key.end()));
  auto key = decode_public_key(text);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, keys.public_key);
  // AAAA is valid Base64 of three zero bytes, so it fails on length, unlike %%%%, which does not
  // decode.
  for (std::string_view bad : {"", "abc", "%%%%", "AAAA"}) EXPECT_FALSE(decode_public_key(bad));
  EXPECT_FALSE(decode_public_key(encode_base64(std::string(31, 'k'))));
}

}  // namespace
}  // namespace kestrune
