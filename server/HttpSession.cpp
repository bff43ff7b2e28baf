#include "HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <iterator>
#include <vector>

#include "online/Protocol.h"

namespace qv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

bool SourceCounts::TryAdd(const std::string& source, bool exempt) {
    if (exempt || cap_ <= 0) return true;
    std::lock_guard lock(mutex_);
    int& n = open_[source];
    if (n >= cap_) return false;
    ++n;
    return true;
}

void SourceCounts::Remove(const std::string& source, bool exempt) {
    if (exempt || cap_ <= 0) return;
    std::lock_guard lock(mutex_);
    auto it = open_.find(source);
    if (it != open_.end() && --it->second <= 0) open_.erase(it);
}

namespace {

// A client that reads its answer this slowly is dropped.
constexpr double kWriteTimeout = 10;
// After a refusal that ends the connection, the rest of what the client is
// still sending is read and dropped for this long, so that the answer is not
// lost to a reset.
constexpr double kLingerTime = 2;

Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

// Who sent the request: the peer, or behind the trusted balancer the last
// address it appended to X-Forwarded-For (earlier entries are the client's
// own claims). A header without a usable entry counts as the balancer itself.
std::string SourceAddress(const http::request<http::string_body>& req, const std::string& peer,
                          const std::string& trustedProxy) {
    if (trustedProxy.empty() || peer != trustedProxy) return peer;
    std::string list;
    bool any = false;
    for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) {
        if (any) list += ',';
        list.append(it->value().data(), it->value().size());
        any = true;
    }
    if (!any) return peer;
    const std::size_t comma = list.rfind(',');
    std::string last = list.substr(comma == std::string::npos ? 0 : comma + 1);
    const auto first = last.find_first_not_of(" \t"), end = last.find_last_not_of(" \t");
    if (first == std::string::npos) return peer;
    last = last.substr(first, end - first + 1);
    if (last.size() > 45 || last.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) return peer;
    return last;
}

template <class Stream> class Connection final : public Session {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

    Connection(Loop& loop, tcp::socket socket, std::string peer, bool exempt)
        : Session(std::move(peer), exempt), loop_(loop), shared_(loop.shared()), config_(shared_.config),
          stream_(MakeStream(std::move(socket), shared_.tls)), timer_(loop.Context()) {}

    void Start() override {
        if constexpr (kTls) {
            // The handshake is the start of the header: the same deadline.
            Arm(config_.headerTimeout);
            stream_.async_handshake(asio::ssl::stream_base::server, [self = Self()](beast::error_code ec) {
                if (ec) return self->Close();
                self->WaitRequest();
            });
        } else {
            WaitRequest();
        }
    }

    void Close() override {
        if (closed_) return;
        closed_ = true;
        timer_.cancel();
        beast::error_code ignored;
        Socket().close(ignored);
        loop_.Remove(this);  // may drop the last reference but the caller's
    }

private:
    static Stream MakeStream(tcp::socket socket, asio::ssl::context* tls) {
        if constexpr (kTls) return Stream(std::move(socket), *tls);
        else return socket;
    }
    tcp::socket& Socket() {
        if constexpr (kTls) return stream_.next_layer();
        else return stream_;
    }
    std::shared_ptr<Connection> Self() { return std::static_pointer_cast<Connection>(shared_from_this()); }

    // One timer per connection; a phase sets the deadline once. Most phases
    // move the deadline later, which costs no timer operation: the wait
    // that fires early starts again for the rest.
    void Arm(double seconds) {
        deadline_ = Clock::now() + Seconds(seconds);
        if (waiting_ && timer_.expiry() <= deadline_) return;
        timer_.expires_at(deadline_);  // a pending wait ends as aborted
        Wait();
    }
    void Disarm() { deadline_ = Clock::time_point::max(); }
    void Wait() {
        waiting_ = true;
        timer_.async_wait([self = Self()](beast::error_code ec) {
            if (ec == asio::error::operation_aborted) return;
            self->waiting_ = false;
            if (self->closed_ || self->deadline_ == Clock::time_point::max()) return;
            if (Clock::now() >= self->deadline_) return self->Close();
            self->timer_.expires_at(self->deadline_);
            self->Wait();
        });
    }

    // Between requests: the idle timeout runs until the first byte of the
    // next one, which starts the header's deadline.
    void WaitRequest() {
        if (closed_) return;
        parser_.reset();
        if (buffer_.size() > 0) return ReadHeader();
        loop_.MarkIdle(this);
        Arm(config_.idleTimeout);
        stream_.async_read_some(buffer_.prepare(1024), [self = Self()](beast::error_code ec, std::size_t n) {
            self->buffer_.commit(n);
            if (self->closed_) return;
            if (ec && n == 0) return self->Close();
            self->loop_.MarkBusy(self.get());
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(config_.maxHeaderBytes, UINT32_MAX)));
        parser_->body_limit(config_.maxBody);
        Arm(config_.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_, [self = Self()](beast::error_code ec, std::size_t) {
            if (self->closed_) return;
            if (ec) return self->Failed(ec);
            self->OnHeader();
        });
    }

    void OnHeader() {
        const auto& req = parser_->get();
        if (std::distance(req.begin(), req.end()) > config_.maxHeaders) return Refuse(431, "header too large");
        source_ = SourceAddress(req, peer(), config_.trustedProxy);
        if (!shared_.endpoints.Allow(source_)) return Respond(Answer{429, kText, "rate limit", nullptr}, !parser_->is_done());
        if (parser_->is_done()) return Dispatch();
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            Arm(kWriteTimeout);
            asio::async_write(stream_, asio::buffer(kContinue), [self = Self()](beast::error_code ec, std::size_t) {
                if (self->closed_) return;
                if (ec) return self->Close();
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    // The body's deadline counts from the end of the header.
    void ReadBody() {
        Arm(config_.bodyTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = Self()](beast::error_code ec, std::size_t) {
            if (self->closed_) return;
            if (ec) return self->Failed(ec);
            self->Dispatch();
        });
    }

    void Failed(beast::error_code ec) {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431, "header too large");
        if (ec == http::error::body_limit) return Refuse(413, "body too large");
        // A peer that closes or drops mid-request gets nothing; bytes that
        // are not HTTP get a 400.
        if (ec.category() == http::make_error_code(http::error::bad_method).category() && ec != http::error::end_of_stream &&
            ec != http::error::partial_message)
            return Refuse(400, "bad request");
        Close();
    }

    void Refuse(int status, const char* reason) { Respond(Answer{status, kText, reason, nullptr}, true); }

    void Dispatch() {
        Disarm();  // the store's own time is not the client's
        auto& req = parser_->get();
        if (req.method() == http::verb::unknown) return Refuse(400, "bad request");
        Call call;
        call.get = req.method() == http::verb::get;
        call.post = req.method() == http::verb::post;
        // The protocol's bodies say their length; a chunked one was read
        // (and counted against the limit) only to be refused here.
        if (!call.get && req.count(http::field::transfer_encoding))
            return Respond(Answer{411, kText, "length required", nullptr}, false);
        call.target = std::string_view(req.target().data(), req.target().size());
        call.body = std::move(req.body());
        call.source = source_;
        shared_.endpoints.Handle(std::move(call), [self = Self()](Answer a) {
            // On this loop's thread it is answered at once; from a worker or
            // the store's thread it is queued to the loop.
            auto& context = self->loop_.Context();
            asio::dispatch(context, [self = std::move(self), a = std::move(a)]() mutable { self->Respond(std::move(a), false); });
        });
    }

    // Writes the answer; `end` closes the connection after it (politely,
    // see kLingerTime).
    void Respond(Answer a, bool end) {
        if (closed_) return;
        const bool keepAlive = !end && parser_ && parser_->get().keep_alive();
        answer_ = std::move(a);
        const std::string_view body = answer_.Body();
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(answer_.status);
        head_ += ' ';
        const auto reason = http::obsolete_reason(static_cast<http::status>(answer_.status));
        head_.append(reason.data(), reason.size());
        head_ += "\r\nContent-Type: ";
        head_ += answer_.type;
        head_ += "\r\nContent-Length: ";
        head_ += std::to_string(body.size());
        head_ += "\r\n";
        head_ += protocol::kVersionHeader;
        head_ += ": ";
        head_ += std::to_string(protocol::kVersion);
        if (!keepAlive) head_ += "\r\nConnection: close";
        else if (parser_->get().version() < 11) head_ += "\r\nConnection: keep-alive";
        head_ += "\r\n\r\n";
        Arm(kWriteTimeout);
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(head_), asio::buffer(body.data(), body.size())};
        asio::async_write(stream_, buffers, [self = Self(), keepAlive](beast::error_code ec, std::size_t) {
            if (self->closed_) return;
            if (ec) return self->Close();
            self->answer_ = Answer{};
            if (keepAlive) return self->WaitRequest();
            self->Linger();
        });
    }

    // Our side is done: what the client still sends is dropped until it
    // closes too, or for kLingerTime at most.
    void Linger() {
        beast::error_code ignored;
        Socket().shutdown(tcp::socket::shutdown_send, ignored);
        Arm(kLingerTime);
        Drain();
    }
    void Drain() {
        Socket().async_read_some(loop_.Discard(), [self = Self()](beast::error_code ec, std::size_t) {
            if (self->closed_) return;
            if (ec) return self->Close();
            self->Drain();
        });
    }

    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

    Loop& loop_;
    Shared& shared_;
    const ServerConfig& config_;
    Stream stream_;
    asio::steady_timer timer_;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool waiting_ = false;
    bool closed_ = false;
    std::string source_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Answer answer_;
    std::string head_;
};

}  // namespace

Loop::Loop(Shared& shared, int cap)
    : shared_(shared), work_(asio::make_work_guard(context_)), cap_(static_cast<std::size_t>(std::max(cap, 1))) {}

void Loop::Adopt(tcp::socket socket, std::string peer, bool exempt) {
    if (!work_) {  // shutting down
        shared_.sources.Remove(peer, exempt);
        return;
    }
    if (all_.size() >= cap_) {
        if (idle_.empty()) {
            shared_.sources.Remove(peer, exempt);
            return;  // the socket closes as it goes
        }
        const auto oldest = idle_.front()->shared_from_this();
        oldest->Close();
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<Session> s;
    if (shared_.tls)
        s = std::make_shared<Connection<asio::ssl::stream<tcp::socket>>>(*this, std::move(socket), std::move(peer), exempt);
    else
        s = std::make_shared<Connection<tcp::socket>>(*this, std::move(socket), std::move(peer), exempt);
    s->at_ = all_.insert(all_.end(), s);
    s->Start();
}

void Loop::Shutdown() {
    work_.reset();
    const std::vector<std::shared_ptr<Session>> open(all_.begin(), all_.end());
    for (const auto& s : open) s->Close();
    context_.stop();
}

void Loop::Clear() {
    idle_.clear();
    for (auto& s : all_) s->idle_ = false;
    all_.clear();
}

void Loop::MarkIdle(Session* s) {
    if (s->idle_) return;
    s->idleAt_ = idle_.insert(idle_.end(), s);
    s->idle_ = true;
}

void Loop::MarkBusy(Session* s) {
    if (!s->idle_) return;
    idle_.erase(s->idleAt_);
    s->idle_ = false;
}

void Loop::Remove(Session* s) {
    MarkBusy(s);
    shared_.sources.Remove(s->peer_, s->exempt_);
    all_.erase(s->at_);
}

}  // namespace qv::server
