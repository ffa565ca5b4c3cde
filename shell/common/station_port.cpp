/*
 * Answers scoring stations over HTTP, with the listener's loop checking requests and one worker
 * running the calls that need the tournament file. A request goes through answer and, for "/api",
 * through call, which puts a Task into a fixed ring; run_worker takes it out, runs station_call
 * and replies through the Task's later. life_ makes start and stop take turns, work_ guards the
 * ring and stopping_, and data_ guards what status and port report. start and stop take life_
 * before either of the others. Opening must clear stopping_ before the listener can queue a call;
 * closing ends the listener, then the worker, then lets the secret go.
 */
#include "station_port.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <utility>

#include "commands/handler.hpp"
#include "live_page.hpp"
#include "port_reply.hpp"
#include "request_head.hpp"

namespace kestrune::live {

namespace {

constexpr const char* kPagePath = "/station.html";
// Enough for a station id (a UUID) with room to spare; longer is not ours.
constexpr std::size_t kMaxStationId = 100;

// The page's own script and styles are written inside it; it may ask its own
// origin and nothing else, and no other page may frame it.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// A call's answer: the station's answer body and its signature, as JSON,
// written as one piece (the signature is hex, the body a JSON string).
Reply api(int status, const StationReply& answer, std::string_view headers = {}) {
  // The body, already JSON text, is encoded once more as a JSON string, so {"ok":true} travels as
  // "{\"ok\":true}" and the page can check the signature over the text itself rather than over an
  // object written out again. Bytes that are not UTF-8 are replaced, where the default handler
  // would throw.
  const std::string body = Json(answer.body).dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr std::string_view kOpen = "{\"body\":";
  constexpr std::string_view kSignature = ",\"signature\":\"";
  constexpr std::string_view kClose = "\"}";
  // Summed from the same five pieces that are appended after the blank line; a piece added in one
  // place and not the other would make Content-Length wrong.
  const std::size_t length =
      kOpen.size() + body.size() + kSignature.size() + answer.signature.size() + kClose.size();
  std::string text = "HTTP/1.1 " + std::to_string(status) + " ";
  text.reserve(256 + headers.size() + length);
  text += reason_of(status);
  text += "\r\nContent-Type: ";
  text += kJsonText;
  text += "\r\nContent-Length: ";
  text += std::to_string(length);
  text += "\r\n";
  text += kPortHeaders;
  text += "Cache-Control: no-store\r\n";
  text += headers;
  text += "\r\n";
  text += kOpen;
  text += body;
  text += kSignature;
  text += answer.signature;
  text += kClose;
  Reply out;
  out.push_back(Piece::of(std::move(text)));
  return out;
}

// An answer the port gives before any station is known: never signed.
Reply unsigned_refusal(int status, std::string_view message, std::string_view headers = {}) {
  // Dumped to text here and encoded as a string in api, so a refusal has the same outer form as a
  // station's answer, only with "signature":"".
  Json body = {{"ok", false}, {"error", message}};
  return api(status, StationReply{body.dump(), {}}, headers);
}

// Compares the type without its parameters and without regard to ASCII case: "Application/JSON ;
// charset=utf-8" is cut at the semicolon, loses the trailing space and matches. A missing field is
// an empty view and fails on length.
bool is_json_type(std::string_view content_type) {
  std::string_view type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  constexpr std::string_view kWanted = "application/json";
  if (type.size() != kWanted.size()) return false;
  for (std::size_t i = 0; i < type.size(); ++i) {
    char c = type[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != kWanted[i]) return false;
  }
  return true;
}

// The envelope of a call, or the Thai reason it is not one.
Result<SignedRequest> envelope_of(std::string_view body) {
  // With exceptions off, text that does not parse gives a discarded value, which is not an object,
  // so bad JSON and an empty body both end at the first refusal.
  const RequestJson json = RequestJson::parse(body, nullptr, false);
  constexpr const char* kNotEnvelope = "คำขอของสถานีไม่อยู่ในรูปแบบที่อ่านได้ โปรดเปิดหน้าสถานีใหม่จากลิงก์ที่ได้รับ";
  if (!json.is_object()) return Error{kNotEnvelope};
  auto station = json.find("station");
  auto sequence = json.find("sequence");
  auto inner = json.find("body");
  auto signature = json.find("signature");
  if (station == json.end() || !station->is_string() || sequence == json.end() ||
      !is_int64(*sequence) || inner == json.end() || !inner->is_string() ||
      signature == json.end() || !signature->is_string())
    return Error{kNotEnvelope};
  // Only the form has been checked up to here. The signature and sequence are carried on as sent
  // for station_call to judge.
  SignedRequest out;
  out.station_id = station->get<std::string>();
  out.sequence = sequence->get<int64_t>();
  out.body = inner->get<std::string>();
  out.signature = signature->get<std::string>();
  if (out.station_id.empty() || out.station_id.size() > kMaxStationId)
    return Error{"ไม่พบสถานีบันทึกคะแนนนี้ในทัวร์นาเมนต์"};
  return out;
}

// One whole line per write, so lines of two threads never mix.
void write_line(int fd, std::string_view method, std::string_view target, int status) {
  // The line is built in full first because two separate writes could let another thread's line in
  // between. The result of the write is ignored: a log that cannot be written does not stop an
  // answer.
  std::string line = "station-port: ";
  line += method;
  line += ' ';
  line += target;
  line += ' ';
  line += std::to_string(status);
  line += '\n';
  (void)!::write(fd, line.data(), line.size());
}

}  // namespace

ConnectionLimits station_limits() {
  // The body gets the same time as the head, so a sender that stalls halfway through its body is
  // cut off at a deadline too.
  ConnectionLimits limits;
  limits.body_bytes = kMaxStationEnvelope;
  limits.body = limits.head;
  return limits;
}

StationRequestLog station_log_from_environment() {
  int fd = STDERR_FILENO;
  if (const char* path = std::getenv("KESTRUNE_STATION_LOG"); path && *path) {
    // Append mode puts each write at the file's current end, and the mode 0600 lets only the owner
    // read a newly created file. An unset or empty variable, or a failed open, leaves stderr in
    // fd.
    const int opened = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (opened >= 0) fd = opened;
  }
  // The descriptor stays open for the life of the process, like stderr.
  return [fd](std::string_view method, std::string_view target, int status) {
    write_line(fd, method, target, status);
  };
}

// Loads the page once and opens nothing; the port stays off until start.
StationPort::StationPort(AppState& state, StationPortOptions options, StationRequestLog log)
    : state_(state),
      options_(std::move(options)),
      log_(std::move(log)),
      page_(EmbeddedPage::load(kPagePath, "station")) {}

// The worker must be joined before the members it uses are destroyed, and destroying a std::thread
// that is still joinable would end the process.
StationPort::~StationPort() { stop(); }

int StationPort::port() {
  std::lock_guard lock(data_);
  return port_;
}

Json StationPort::status() {
  int port = 0;
  std::string tournament;
  {
    // Copied under data_ alone, so the network addresses are looked up without a lock and a status
    // request does not wait for a start or stop that holds life_.
    std::lock_guard lock(data_);
    port = port_;
    tournament = tournament_id_;
  }
  Json urls = Json::array();
  if (port > 0)
    for (const auto& host : phone_hosts(network_addresses())) urls.push_back(url_for(host, port));
  return Json{{"on", port > 0},
              {"tournamentId", port > 0 ? Json(tournament) : Json(nullptr)},
              {"urls", std::move(urls)}};
}

Result<Json> StationPort::start(const std::string& tournament_id) {
  {
    std::lock_guard life(life_);
    // Already open for it: the status only.
    bool same = false;
    {
      std::lock_guard lock(data_);
      same = listener_ && tournament_id_ == tournament_id;
    }
    if (!same) {
      // The tournament is known before anything opens for it.
      auto known =
          with_tournament(state_, tournament_id, [](Db&) -> Result<Json> { return Json(nullptr); });
      // Returning here, before anything is closed, leaves a port open for another tournament as it
      // was.
      if (!known) return known.error();
      listener_.reset();
      stop_worker();
      // The id is shared rather than copied for each call, and every Task holds a reference, so it
      // lives as long as a queued call needs it. The responder is copied into each attempt to
      // open, since the first may fail.
      auto respond = [this, tid = std::make_shared<const std::string>(tournament_id)](
                         const RequestHead& head, const Later& later) {
        return answer(head, later, tid);
      };
      {
        // stop_worker leaves stopping_ true, and call refuses to queue while it is. This must
        // therefore come before the listener opens.
        std::lock_guard lock(work_);
        stopping_ = false;
        queue_.assign(options_.queue, std::nullopt);
        first_ = 0;
        waiting_ = 0;
      }
      // Held while the port is open; without it, each call asks for it
      // itself and answers why it cannot be had.
      (void)secret_.take();
      // Kept local until the port is ready to be reported. Requests may arrive before the worker
      // starts; they wait in the ring.
      std::unique_ptr<EventListener> listener;
      if (options_.preferred_port > 0)
        listener = EventListener::open(options_.bind_address, options_.preferred_port,
                                       options_.limits, EventListener::LateResponder(respond));
      if (!listener)
        listener = EventListener::open(options_.bind_address, 0, options_.limits,
                                       EventListener::LateResponder(respond));
      if (!listener) {
        std::lock_guard lock(data_);
        port_ = 0;
        tournament_id_.clear();
        return Error{"เปิดพอร์ตสำหรับสถานีบันทึกคะแนนไม่ได้ (เครือข่ายของเครื่องนี้ไม่ยอมให้เปิด)"};
      }
      worker_ = std::thread([this] { run_worker(); });
      std::lock_guard lock(data_);
      port_ = listener->port();
      tournament_id_ = tournament_id;
      listener_ = std::move(listener);
    }
  }
  // Called after life_ and data_ are released: status locks data_ itself, and std::mutex cannot be
  // locked twice by one thread.
  return status();
}

// Reports the port as off first, then closes it. On a port that is already off each step does
// nothing, so the destructor and a second stop may both call it.
Json StationPort::stop() {
  {
    std::lock_guard life(life_);
    {
      std::lock_guard lock(data_);
      port_ = 0;
      tournament_id_.clear();
    }
    // The loop first, so nothing more is queued; then the worker.
    listener_.reset();
    stop_worker();
  }
  return status();
}

// Empties the ring, wakes the worker and waits for the call it may be running. The caller must not
// hold work_, which the worker needs to see stopping_. The secret is let go only after the join,
// because the worker reads it through a pointer.
void StationPort::stop_worker() {
  {
    std::lock_guard lock(work_);
    stopping_ = true;
    for (auto& t : queue_) t.reset();
    waiting_ = 0;
  }
  work_ready_.notify_all();
  if (worker_.joinable()) worker_.join();
  secret_.let_go();
}

void StationPort::run_worker() {
  for (;;) {
    std::optional<Task> task;
    {
      std::unique_lock lock(work_);
      // The condition is tested before sleeping, so a task queued before this thread first waits
      // is not missed.
      work_ready_.wait(lock, [&] { return stopping_ || waiting_ > 0; });
      if (stopping_) return;
      // The swap leaves the place empty for call to fill again. The index then wraps: with 32
      // places, 31 is followed by 0. The lock ends with this block, so the loop can go on queueing
      // while the task runs.
      task.swap(queue_[first_]);
      first_ = (first_ + 1) % queue_.size();
      --waiting_;
    }
    try {
      const StationKey* secret = secret_.get();
      StationReply answer = secret
                                ? station_call(state_, *task->tournament_id, task->request, *secret)
                                : station_call(state_, *task->tournament_id, task->request);
      // Logged before the answer is sent, so whoever has read the answer finds the line already
      // there. A refusal by station_call is also logged as 200, since it is told inside the body.
      log(task->method, task->target, 200);
      task->later(api(200, answer));
    } catch (const std::exception&) {
      // Out of memory, most likely: nothing was stored, the page asks again.
      try {
        log(task->method, task->target, 500);
        task->later(unsigned_refusal(500, "เครื่องผู้จัดการบันทึกคำขอนี้ไม่สำเร็จ โปรดลองอีกครั้ง"));
      } catch (const std::exception&) {
        // The connection closes at its deadline without an answer.
      }
    }
  }
}

void StationPort::log(std::string_view method, std::string_view target, int status) const {
  // Calling an empty std::function would throw, and the log is optional.
  if (log_) log_(method, target, status);
}

std::optional<Reply> StationPort::answer(const RequestHead& head, const Later& later,
                                         const std::shared_ptr<const std::string>& tournament_id) {
  auto done = [&](int status, Reply r) -> std::optional<Reply> {
    log(head.method, head.target, status);
    return r;
  };
  if (head.state == HeadState::too_large) return done(431, port_text(431, "คำขอยาวเกินไป (431)"));
  if (head.state != HeadState::complete) return done(400, port_text(400, "คำขอไม่ถูกต้อง (400)"));
  const bool head_only = head.method == "HEAD";
  // Routes by path, not target, so "/api?x=1" is a call as well, while the log keeps the target
  // with its query.
  if (head.path == "/api") {
    if (head.method != "POST")
      return done(405, port_text(405, "ส่งคำขอของสถานีด้วย POST เท่านั้น", "Allow: POST\r\n", head_only));
    return call(head, later, tournament_id);
  }
  // Nothing else is here, whatever it is asked with: no command, no
  // platform route, no file of the organiser's interface.
  if (head.path != "/")
    return done(404, port_text(404, "ไม่พบหน้านี้ — หน้าสถานีบันทึกคะแนนอยู่ที่ /", {}, head_only));
  if (head.method != "GET" && !head_only)
    return done(405, port_text(405, "หน้านี้ดูได้อย่างเดียว (ใช้ " + std::string(head.method) + " ไม่ได้)",
                               "Allow: GET, HEAD\r\n"));
  if (page_.empty()) return done(503, port_text(503, "โปรแกรมนี้ไม่มีหน้าสถานีบันทึกคะแนน", {}, head_only));
  PageAnswer page = page_answer(page_, head, kPagePolicy, TagIn304::with_fields, head_only);
  return done(page.status, std::move(page.reply));
}

// Returns a reply for what can be refused at once, or nothing after queueing. A queued call is not
// logged here but by the worker, so it is not logged twice.
std::optional<Reply> StationPort::call(const RequestHead& head, const Later& later,
                                       const std::shared_ptr<const std::string>& tournament_id) {
  auto done = [&](int status, Reply r) -> std::optional<Reply> {
    log(head.method, head.target, status);
    return r;
  };
  // The body is read only when its length is stated and within the limit.
  if (head.transfer_encoding || !head.content_length)
    return done(411, port_text(411, "ต้องบอกขนาดข้อมูลที่ส่งมา (Content-Length)"));
  // A length too large for a size reads as the largest size and is refused here as well. With the
  // default limit, 6144 bytes pass and 6145 do not.
  if (*head.content_length > options_.limits.body_bytes)
    return done(413, port_text(413, "คำขอของสถานียาวเกินกำหนด"));
  if (!is_json_type(head.content_type))
    return done(415, port_text(415, "ข้อมูลที่ส่งมาต้องเป็น application/json"));
  auto request = envelope_of(head.body);
  if (!request) return done(200, unsigned_refusal(200, request.message()));
  bool queued = false;
  {
    std::lock_guard lock(work_);
    if (!stopping_ && waiting_ < queue_.size()) {
      // The next free place lies after the waiting tasks: with 32 places, first_ 30 and 5 waiting
      // it is 35 % 32 = 3. The method and target are copied because the head holds only views into
      // the bytes read. A ring of no places fails the test above, so the modulo by zero is not
      // reached.
      queue_[(first_ + waiting_) % queue_.size()].emplace(Task{tournament_id, std::move(*request),
                                                               std::string(head.method),
                                                               std::string(head.target), later});
      ++waiting_;
      queued = true;
    }
  }
  // Told once the lock is let go, so the worker does not wake to wait for it.
  if (queued) {
    work_ready_.notify_one();
    return std::nullopt;
  }
  return done(503, unsigned_refusal(503, "เครื่องผู้จัดการกำลังบันทึกคำขออื่นอยู่มาก โปรดลองอีกครั้งในอีกสักครู่",
                                    "Retry-After: 2\r\n"));
}

bool is_station_route(std::string_view action) {
  return action == "status" || action == "start" || action == "stop";
}

// The action is checked before the body, and the body must be a JSON object even for "status" and
// "stop", which take nothing from it. Past those two only "start" is left.
InvokeAnswer station_route(StationPort& port, std::string_view action, std::string_view body) {
  auto json = [](const Json& v) {
    return InvokeAnswer{200, v.dump(-1, ' ', false, Json::error_handler_t::replace)};
  };
  if (!is_station_route(action)) return error_answer(404, "ไม่พบสิ่งที่ขอ");
  if (body.size() > kMaxJsonBody) return body_too_large();
  auto args = parse_body_object(body);
  if (!args) return error_answer(400, args.message());
  if (action == "status") return json(port.status());
  if (action == "stop") return json(port.stop());
  auto id = args->find("tournamentId");
  if (id == args->end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    return error_answer(400, "ไม่ได้ระบุทัวร์นาเมนต์ของสถานีบันทึกคะแนน (tournamentId)");
  auto started = port.start(id->get<std::string>());
  if (!started) return error_answer(500, started.message());
  return json(*started);
}

}  // namespace kestrune::live
