// Clients that try to hold the server or its memory, against the binary on
// loopback: slow trickles, oversized bodies and headers, many connections
// from one address, and SIGTERM while they last.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kRanking(protocol::kRankingDataGet);

// A blocking loopback connection, closed when it goes.
class Conn {
public:
    // A failed connect leaves fd_ at -1, which ok() reports; nothing is thrown.
    explicit Conn(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // The source gives up its descriptor, so a vector of connections can grow without the old
    // element's destructor closing the socket.
    Conn(Conn&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    ~Conn() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Repeats until partial writes add up to the whole text. With wait false a full socket buffer
    // gives false at once, and part of the text may already be sent. MSG_NOSIGNAL turns a write to
    // a closed connection into an error instead of a signal that would end the test.
    bool Send(std::string_view s, bool wait = true) {
        while (!s.empty()) {
            const ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
            if (n <= 0) return false;
            s.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Ends only the sending half, so the server sees the end of input while its answer can still
    // be read.
    void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }
    // True when the server closed its side within `seconds` (any bytes it
    // sent before are read and dropped).
    bool ClosedWithin(double seconds) {
        const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            // A negative timeout would make poll wait forever, hence the lower bound of 0.
            // ClosedWithin(0) is thus a look at the present state.
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed.
            if (n <= 0) return true;
        }
    }
    // The status of the answer that arrives within `seconds` (reading to
    // the end of its header), or -1.
    int Status(double seconds = 3) {
        std::string text;
        const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
        char buf[4096];
        while (text.find("\r\n\r\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return -1;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Leaves the loop instead of returning, so a status line that came before the close or
            // reset still counts.
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        // The prefix is 9 characters long, so the number starts at offset 9: HTTP/1.1 431 gives
        // 431, and atoi stops at the blank.
        return text.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(text.c_str() + 9) : -1;
    }

private:
    int fd_;
};

// An HTTP/1.1 request without a Connection header, so the connection may stay open after the
// answer. The tests of idle connections rely on that.
std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: t\r\n\r\n"; }

// Resident memory of the process in kB, from the VmRSS line of its status file, or -1 when the
// file or the line is not there.
long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class HostileClientTest : public ::testing::Test {
protected:
    // Starts the binary on a port the system picks, with the test's own options after the common
    // ones. Two loops are the default unless extra names a number. A failed start is only noted
    // here, as ASSERT cannot be used in a function that returns a value, so callers check the port
    // again.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", db_.url(), "--alias-key-file",
                                         (db_.dir() / "alias.key").string(), "--rate-limit", "0", "--no-abuse-limits"};
        if (std::find(extra.begin(), extra.end(), "--loops") == extra.end()) extra.insert(extra.end(), {"--loops", "2"});
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args);
        EXPECT_GT(server->port(), 0);
        return server;
    }
    TestDatabase db_{StoreKind::Sqlite};
};

// 300 connections trickle a header line or a body byte every 0.4 s: a normal
// request meanwhile is answered at once, and the trickles are cut at the
// deadline counted from their start, which the trickle does not move.
TEST_F(HostileClientTest, SlowClientsAreCutAtTheirDeadlineAndBlockNobody) {
    struct Case {
        const char* name;
        std::string start, drip;
    };
    // The first case never sends the blank line that ends a header. The second announces 4000 body
    // bytes and gets them one at a time, far too slowly to finish.
    const std::vector<Case> cases = {
        {"header", "GET " + kRanking + " HTTP/1.1\r\nHost: t\r\n", "X-Slow: 1\r\n"},
        {"body", "POST " + std::string(protocol::kUserDataPost) + " HTTP/1.1\r\nHost: t\r\nContent-Length: 4000\r\n\r\n", "a"},
    };
    // All 300 connections come from one address, so the cap per source is lifted with 0.
    auto server = Start({"--header-timeout", "1.5", "--body-timeout", "1.5", "--max-conns-per-source", "0"});
    ASSERT_GT(server->port(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Conn> slow;
        for (int i = 0; i < 300; ++i) {
            slow.emplace_back(server->port());
            ASSERT_TRUE(slow.back().ok());
            ASSERT_TRUE(slow.back().Send(c.start));
        }
        const auto start = SteadyClock::now();
        const auto drip = [&] {
            // Does not wait and ignores failure: once the server has cut a connection, sending on
            // it is expected to fail.
            for (auto& s : slow) s.Send(c.drip, false);
        };
        bool askedNormal = false;
        // Drips fall at about 0.4, 0.8, 1.2 s and so on, past the 1.5 s deadline. If each byte
        // restarted the clock, gaps of 0.4 s would keep the connections alive.
        while (SteadyClock::now() - start < 2600ms) {
            std::this_thread::sleep_for(400ms);
            drip();
            // True first at the drip near 0.8 s, when the connections have shown they are slow but
            // their deadline is still ahead.
            if (!askedNormal && SteadyClock::now() - start > 700ms) {
                askedNormal = true;
                Conn normal(server->port());
                const auto asked = SteadyClock::now();
                ASSERT_TRUE(normal.Send(Get(kRanking)));
                EXPECT_EQ(normal.Status(), 200);
                EXPECT_LT(SteadyClock::now() - asked, 500ms) << "a normal client waited";
                int open = 0;
                for (auto& s : slow) open += s.ClosedWithin(0) ? 0 : 1;
                EXPECT_EQ(open, 300) << "cut before the deadline";
            }
        }
        int cut = 0;
        for (auto& s : slow) cut += s.ClosedWithin(0.2) ? 1 : 0;
        EXPECT_EQ(cut, 300) << "the trickle kept connections past the deadline";
    }
}

// Bodies and headers far past the limits, several at once: refused, and the
// server's memory does not grow with what was sent.
TEST_F(HostileClientTest, OversizedRequestsAreRefusedWithoutBeingKept) {
    auto server = Start({"--max-body", "4096", "--max-conns-per-source", "0"});
    ASSERT_GT(server->port(), 0);
    const std::string post = "POST " + std::string(protocol::kUserDataPost) + " HTTP/1.1\r\nHost: t\r\n";
    std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    // The chunk size is hexadecimal: 10000 is 65536 bytes. Eighty chunks make 5242880, the same
    // body size as the sized request.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    for (int i = 0; i < 80; ++i) chunked += chunk;  // 5 MB
    chunked += "0\r\n\r\n";
    std::string sized = post + "Content-Length: 5242880\r\n\r\n" + std::string(5242880, 'a');
    std::string flood = "GET " + kRanking + " HTTP/1.1\r\nHost: t\r\n";
    // Each line is 8 bytes, so the header comes to about 800 kB.
    for (int i = 0; i < 100000; ++i) flood += "X-F: " + std::to_string(i % 10) + "\r\n";
    flood += "\r\n";
    struct Case {
        const char* name;
        // A reference, to avoid copying the 5 MB texts, so the strings above must outlive the
        // cases.
        const std::string& request;
        int status;
    };
    const std::vector<Case> cases = {{"chunked body", chunked, 413}, {"sized body", sized, 413}, {"header flood", flood, 431}};

    {
        // One ordinary request first, so that memory taken on first use is already in the figure
        // the growth is measured from.
        Conn warm(server->port());
        ASSERT_TRUE(warm.Send(Get(kRanking)));
        ASSERT_EQ(warm.Status(), 200);
    }
    const long before = RssKb(server->pid());
    ASSERT_GT(before, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One slot for each thread, sized before they start, so they can write without a lock.
        std::vector<int> status(8, 0);
        std::vector<std::thread> senders;
        for (std::size_t i = 0; i < status.size(); ++i) {
            senders.emplace_back([&, i] {
                Conn conn(server->port());
                conn.Send(c.request);  // may fail once the server has closed
                conn.ShutdownWrite();
                status[i] = conn.Status();
                // -2 sets this apart from -1, which means that no status arrived at all.
                if (status[i] > 0 && !conn.ClosedWithin(3)) status[i] = -2;  // refused but kept open
            });
        }
        for (auto& t : senders) t.join();
        for (int s : status) EXPECT_EQ(s, c.status);
    }
    const long after = RssKb(server->pid());
    // The limit is 16 MB: holding on to just four of the sixteen 5 MB bodies would pass it.
    EXPECT_LT(after - before, 16 * 1024) << "kB grown over 3 x 8 x 5 MB sent";
    Conn still(server->port());
    ASSERT_TRUE(still.Send(Get(kRanking)));
    EXPECT_EQ(still.Status(), 200);
}

// One address holds at most its cap (across loops); the trusted balancer is
// exempt. When all connections are taken, idle ones go first, oldest first,
// and a connection in the middle of a request stays.
TEST_F(HostileClientTest, ConnectionCapsCloseIdleConnectionsFirst) {
    {
        // Runs on the two loops that Start adds, so the four places must be counted over both
        // together.
        auto server = Start({"--max-conns-per-source", "4"});
        ASSERT_GT(server->port(), 0);
        std::vector<Conn> held;
        for (int i = 0; i < 4; ++i) held.emplace_back(server->port());
        Conn over(server->port());
        EXPECT_TRUE(over.ClosedWithin(1)) << "over the per-source cap";
        for (auto& h : held) EXPECT_FALSE(h.ClosedWithin(0.05));
        held.pop_back();
        // Gives the server time to notice the close; until then the place still counts as taken.
        std::this_thread::sleep_for(100ms);
        Conn again(server->port());
        ASSERT_TRUE(again.Send(Get(kRanking)));
        EXPECT_EQ(again.Status(), 200) << "a closed connection frees its place";
    }
    {
        auto server = Start({"--max-conns-per-source", "4", "--trusted-proxy", "127.0.0.1"});
        ASSERT_GT(server->port(), 0);
        std::vector<Conn> held;
        for (int i = 0; i < 10; ++i) held.emplace_back(server->port());
        for (auto& h : held) {
            ASSERT_TRUE(h.Send(Get(kRanking)));
            EXPECT_EQ(h.Status(), 200) << "the balancer is not capped";
        }
    }
    // A single loop holds all six places, so there is one order of age to check.
    auto server = Start({"--loops", "1", "--max-conns", "6", "--max-conns-per-source", "0"});
    ASSERT_GT(server->port(), 0);
    // The request line without the blank line that ends the header: a connection that sent this is
    // in the middle of a request.
    const std::string opening = "GET " + kRanking + " HTTP/1.1\r\n";
    std::vector<Conn> c;  // 0, 1 idle; 2, 3 in a request; 4, 5 idle
    for (int i = 0; i < 6; ++i) {
        c.emplace_back(server->port());
        if (i == 2 || i == 3) {
            ASSERT_TRUE(c.back().Send(opening));
        }
        // Spaces the arrivals, so the server takes them in order and their ages differ.
        std::this_thread::sleep_for(50ms);
    }
    // Newcomers 6, 7 and 8 push out 0, 1 and 4. Connections 2 and 3 are older than 4 but are
    // passed over because their requests are unfinished.
    for (int expectClosed : {0, 1, 4}) {
        c.emplace_back(server->port());
        EXPECT_TRUE(c[expectClosed].ClosedWithin(1)) << "connection " << expectClosed;
    }
    for (int busy : {2, 3}) {
        ASSERT_TRUE(c[busy].Send("Host: t\r\n\r\n"));
        EXPECT_EQ(c[busy].Status(), 200) << "connection " << busy;
    }
    // Idle now, oldest first: 5, then 2 and 3 (answered after 6, 7 and 8
    // came, which go into a request).
    for (int i : {6, 7, 8}) ASSERT_TRUE(c[i].Send(opening));
    std::this_thread::sleep_for(50ms);
    for (int expectClosed : {5, 2, 3}) {
        c.emplace_back(server->port());
        EXPECT_TRUE(c[expectClosed].ClosedWithin(1)) << "connection " << expectClosed;
        // Makes each newcomer busy at once. After three rounds connections 6 to 11 fill all six
        // places and none is idle, which the last part needs.
        ASSERT_TRUE(c.back().Send(opening));
        std::this_thread::sleep_for(50ms);
    }
    Conn refused(server->port());
    EXPECT_TRUE(refused.ClosedWithin(1)) << "full, none idle: the new one is closed";
    EXPECT_FALSE(c[6].ClosedWithin(0.05));
    // Completing the request shows that 6 kept its place and its half-read header while the server
    // was full.
    ASSERT_TRUE(c[6].Send("Host: t\r\n\r\n"));
    EXPECT_EQ(c[6].Status(), 200);
}

// SIGTERM ends the process within 5 seconds whatever 500 clients hold open.
TEST_F(HostileClientTest, SigtermExitsPromptlyWithConnectionsOpen) {
    auto server = Start({"--max-conns-per-source", "0"});
    ASSERT_GT(server->port(), 0);
    std::vector<Conn> held;
    for (int i = 0; i < 500; ++i) {
        held.emplace_back(server->port());
        // Odd connections stop in the middle of a header and even ones send nothing, so the exit
        // has to deal with 250 of each.
        if (i % 2) held.back().Send("GET " + kRanking + " HTTP/1.1\r\n");
    }
    // An answer here shows that the server is up and serving with the 500 connections open before
    // it gets the signal.
    Conn normal(server->port());
    ASSERT_TRUE(normal.Send(Get(kRanking)));
    ASSERT_EQ(normal.Status(), 200);
    const pid_t pid = server->pid();
    const auto start = SteadyClock::now();
    std::atomic<bool> exited{false};
    // Kill runs on a thread of its own so that the loop below can keep time; exited turns true
    // once Kill has returned.
    std::thread waiter([&] {
        server->Kill(SIGTERM);
        exited = true;
    });
    while (!exited && SteadyClock::now() - start < 6s) std::this_thread::sleep_for(10ms);
    const auto took = SteadyClock::now() - start;
    // Ends a process that ignored SIGTERM for 6 s, so the join does not hang. The time was taken
    // before, so the test still fails on it.
    if (!exited) ::kill(pid, SIGKILL);
    waiter.join();
    EXPECT_LT(took, 5s);
}

// Neither file exists in the test's folder. Bind must return false and name the certificate in its
// message, and a Run after that must return false too instead of serving without TLS.
TEST(HttpTls, AnUnreadableCertificateFailsBind) {
    TestDatabase db(StoreKind::Sqlite);
    auto store = db.Open();
    auto config = InProcessServer::Defaults();
    config.tlsCert = (db.dir() / "missing-cert.pem").string();
    config.tlsKey = (db.dir() / "missing-key.pem").string();
    server::GameServer server(*store, config);
    std::string why;
    EXPECT_FALSE(server.Bind(&why));
    EXPECT_NE(why.find("TLS certificate"), std::string::npos) << why;
    EXPECT_FALSE(server.Run());
}

}  // namespace
}  // namespace qv::test
