// The keys of scoring stations and the signatures of their requests and
// answers. A station's key is never stored: it is worked out again, whenever
// it is needed, from a secret of this installation (a file in the data
// folder, readable by its owner only) and what the tournament file keeps of
// the station (its id and a random nonce drawn when it was added). A copy of
// the tournament file therefore lets no one sign as a station.
//
// What is signed, with HMAC-SHA-256, as bytes:
//   request: "kestrune-station-request\n" station id "\n" sequence "\n" body
//   answer:  "kestrune-station-answer\n"  station id "\n" sequence "\n" body
// the sequence in decimal without leading zeros, the body as sent. The two
// prefixes keep an answer from ever passing as a request. Signatures travel
// as 64 lower-case hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kestrune {

inline constexpr std::size_t kStationKeyBytes = 32;
using StationKey = std::array<unsigned char, kStationKeyBytes>;

// The nonce a station is added with: fresh random bytes, kept in the
// tournament file; not secret without the installation's secret.
inline constexpr std::size_t kStationNonceBytes = 32;
using StationNonce = std::array<unsigned char, kStationNonceBytes>;
StationNonce new_station_nonce();

// The installation's secret: data_dir()/station-secret.key, made on first
// use (mode 0600) and read once per data folder, then answered from memory;
// a file of the wrong size is refused rather than replaced, since replacing
// it would unpair every station.
Result<StationKey> installation_secret();

// The installation's secret held by a caller that serves stations for a
// while (a station port while it is open), so no request reads it again:
// in memory locked out of swap where the system allows, wiped when it is
// let go or the holder ends. Never written anywhere.
class HeldSecret {
 public:
  HeldSecret();
  ~HeldSecret();
  HeldSecret(const HeldSecret&) = delete;
  HeldSecret& operator=(const HeldSecret&) = delete;

  // Takes installation_secret(); when that fails, holds nothing.
  Status take();
  void let_go();
  // Null while nothing is held.
  const StationKey* get() const { return held_ ? &secret_ : nullptr; }

 private:
  StationKey secret_{};
  bool held_ = false;
};

// The key of one station of one tournament.
StationKey derive_station_key(const StationKey& secret, std::string_view tournament_id,
                              std::string_view station_id, const StationNonce& nonce);

// The signature, in hex, of a request or an answer.
std::string sign_station_request(const StationKey& key, std::string_view station_id,
                                 int64_t sequence, std::string_view body);
std::string sign_station_answer(const StationKey& key, std::string_view station_id,
                                int64_t sequence, std::string_view body);

// Whether a hex signature is the request's own (compared in constant time;
// text that is not 64 hex digits never is).
bool request_signature_holds(const StationKey& key, std::string_view station_id, int64_t sequence,
                             std::string_view body, std::string_view signature_hex);

std::string to_hex(const unsigned char* bytes, std::size_t size);
template <std::size_t N>
std::string to_hex(const std::array<unsigned char, N>& bytes) {
  return to_hex(bytes.data(), N);
}

}  // namespace kestrune
