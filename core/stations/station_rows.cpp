/*
 * Turns rows of the stations table into a StoredStation or into JSON. The two differ on damaged
 * data: load_station() refuses a row it cannot fully interpret, while station_json() still shows
 * it, with an empty scope list if that text is no array.
 */
#include "stations/station_rows.hpp"

#include <sodium.h>

namespace kestrune {

namespace {

// Text that is not JSON parses to a discarded value, which is no array. One wrong element refuses
// the whole list: ["g1", 2] gives nothing, [] an empty list.
std::optional<std::vector<std::string>> scope_ids_of(const std::string& text) {
  const RequestJson ids = RequestJson::parse(text, nullptr, false);
  if (!ids.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& id : ids) {
    if (!id.is_string()) return std::nullopt;
    out.push_back(id.get<std::string>());
  }
  return out;
}

Json text_or_null(const SQLite::Column& c) {
  return c.isNull() ? Json(nullptr) : Json(c.getString());
}

}  // namespace

// Nothing means either no such station or a damaged row. A revoked station is still returned, so
// the caller must check row.revoked.
std::optional<StoredStation> load_station(Db& db, const std::string& tournament_id,
                                          const std::string& station_id) {
  auto q = db.kept(
      "SELECT id, match_date, scope_kind, scope_ids, course, revoked_at IS NOT NULL, "
      "last_sequence, key_nonce, name FROM stations WHERE id = ?1 AND tournament_id = ?2");
  q->bind(1, station_id);
  q->bind(2, tournament_id);
  if (!q->executeStep()) return std::nullopt;
  StoredStation out;
  out.row.id = q->getColumn(0).getString();
  out.row.match_date = q->getColumn(1).getString();
  const std::string kind = q->getColumn(2).getString();
  // Without this check, any unknown kind would be taken for athletes below.
  if (kind != "groups" && kind != "athletes") return std::nullopt;
  out.row.scope_kind = kind == "groups" ? ScopeKind::groups : ScopeKind::athletes;
  auto ids = scope_ids_of(q->getColumn(3).getString());
  if (!ids) return std::nullopt;
  out.row.scope_ids = std::move(*ids);
  if (!q->getColumn(4).isNull()) out.row.course = q->getColumn(4).getString();
  out.row.revoked = q->getColumn(5).getInt() != 0;
  out.row.last_sequence = q->getColumn(6).getInt64();
  out.row.name = q->getColumn(8).getString();
  const std::string nonce = q->getColumn(7).getString();
  std::size_t got = 0;
  // The nonce goes into the station's key, so it must decode to its exact size.
  if (sodium_hex2bin(out.nonce.data(), out.nonce.size(), nonce.data(), nonce.size(), nullptr, &got,
                     nullptr) != 0 ||
      got != out.nonce.size())
    return std::nullopt;
  return out;
}

// Reads by position: the caller's query must select these ten columns in this order and stand on a
// row.
Json station_json(SQLite::Statement& q) {
  Json out = Json::object();
  out["id"] = q.getColumn(0).getString();
  out["name"] = q.getColumn(1).getString();
  out["matchDate"] = q.getColumn(2).getString();
  out["scopeKind"] = q.getColumn(3).getString();
  const RequestJson ids = RequestJson::parse(q.getColumn(4).getString(), nullptr, false);
  out["scopeIds"] = ids.is_array() ? Json::parse(ids.dump()) : Json::array();
  out["course"] = text_or_null(q.getColumn(5));
  out["createdAt"] = q.getColumn(6).getString();
  out["revokedAt"] = text_or_null(q.getColumn(7));
  out["lastContactAt"] = text_or_null(q.getColumn(8));
  out["gatesEntered"] = q.getColumn(9).getInt64();
  return out;
}

}  // namespace kestrune
