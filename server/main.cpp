// quorvane-server: the game server. Parses the command line, opens the store,
// serves until SIGINT or SIGTERM, then closes every connection and lets every
// write already handed to the store finish.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <thread>

#include "GameServer.h"
#include "Store.h"
#include "online/Protocol.h"
#include "platform/Log.h"

namespace {

// Values given on the command line pass their range checks during the parse, so the code after it
// can rely on the bounds stated with the options.
struct Options {
    std::string listen = "127.0.0.1:8787";
    std::string db = "sqlite:quorvane-server.db";
    std::string tlsCert, tlsKey, keyFile;
    std::size_t maxBody = 4096;
    double rateLimit = 100;
    std::string trustedProxy;
    int loops = 0, readWorkers = 16, pgWriters = qv::server::StoreOptions{}.pgWriters;
    // The store counts in bytes and the option in mebibytes: the shift right by 20 divides by
    // 1048576, and RunMain shifts back by the same 20 bits.
    std::int64_t walLimitMb = qv::server::StoreOptions{}.walLimitBytes >> 20;
    std::size_t maxHeaderBytes = 8192;
    int maxHeaders = 64;
    double headerTimeout = 10, bodyTimeout = 10, idleTimeout = 5;
    int maxConnsPerSource = 256, maxConns = 20000;
    int fightsPerAliasHour = 3, newIdsPerHour = 100;
    bool noServedCheck = false, noAbuseLimits = false;
    bool check = false;
};

// Every connection holds a descriptor: the soft limit (often 1024) is raised
// to the hard one.
void RaiseDescriptorLimit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// The alias key lives beside a SQLite file; a PostgreSQL server keeps it in
// the working folder unless told otherwise.
std::string DefaultKeyFile(const std::string& db) {
    // rfind with position 0 is a prefix test. The seven characters of the scheme are dropped, so
    // sqlite:quorvane-server.db gives quorvane-server.db.key.
    if (db.rfind("sqlite:", 0) == 0) return db.substr(7) + ".key";
    return "quorvane-server.key";
}

// Returns the exit code of the process: 0 after help, a passed check or a normal stop, 2 for a bad
// command line, 1 when the key, the store, the bind, the check or the serving fails. Blocking the
// signals has to come before anything that may start a thread.
int RunMain(int argc, char** argv) {
    Options o;
    CLI::App app{"quorvane-server: the game server"};
    app.add_option("--listen", o.listen, "HOST:PORT to listen on (port 0: any free port)")->capture_default_str();
    app.add_option("--db", o.db, "sqlite:PATH or postgresql://...")->capture_default_str();
    app.add_option("--tls-cert", o.tlsCert, "PEM certificate: serve HTTPS");
    app.add_option("--tls-key", o.tlsKey, "PEM private key of the certificate");
    app.add_option("--alias-key-file", o.keyFile,
                   "secret key of the public aliases (created when missing; default: DB path + .key)");
    app.add_option("--max-body", o.maxBody, "largest request body in bytes")->capture_default_str()->check(CLI::Range(64, 1 << 20));
    app.add_option("--trusted-proxy", o.trustedProxy,
                   "address of a load balancer: the source of its requests is the last X-Forwarded-For entry");
    app.add_option("--rate-limit", o.rateLimit, "requests per second per source address (0: off)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--loops", o.loops, "event-loop threads (0: one per core)")->capture_default_str()->check(CLI::Range(0, 1024));
    app.add_option("--pg-workers", o.readWorkers, "threads for PostgreSQL reads, each with a connection (the loops never wait on the database)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--pg-writers", o.pgWriters, "PostgreSQL connections that apply uploads and fight results")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--wal-limit-mb", o.walLimitMb,
                   "SQLite: bound of the log file; it starts over at half of this (larger: fewer short pauses)")
        ->capture_default_str()
        ->check(CLI::Range(16, 1 << 20));
    app.add_option("--max-header-bytes", o.maxHeaderBytes, "largest request line and header in bytes (else 431)")
        ->capture_default_str()
        ->check(CLI::Range(1024, 1 << 20));
    app.add_option("--max-headers", o.maxHeaders, "most header lines in a request (else 431)")
        ->capture_default_str()
        ->check(CLI::Range(8, 10000));
    app.add_option("--header-timeout", o.headerTimeout, "seconds for a whole request header, from its first byte")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--body-timeout", o.bodyTimeout, "seconds for a whole request body, from the end of its header")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--idle-timeout", o.idleTimeout, "seconds a kept-alive connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--max-conns-per-source", o.maxConnsPerSource,
                   "open connections per source address (0: no cap; the trusted proxy is exempt)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1 << 20));
    app.add_option("--max-conns", o.maxConns, "open connections in all (when full, the longest idle one is closed)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1 << 22));
    app.add_option("--fights-per-alias-hour", o.fightsPerAliasHour,
                   "fight results per source address and opponent alias an hour (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1 << 30));
    app.add_option("--new-ids-per-hour", o.newIdsPerHour, "new user ids per source address an hour (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1 << 30));
    app.add_flag("--no-served-check", o.noServedCheck,
                 "accept fight results against aliases that were not served to the sender");
    // This flag wins over the separate limits: their values are still parsed, but
    // AbuseLimits::Off() is handed to the store in their place.
    app.add_flag("--no-abuse-limits", o.noAbuseLimits,
                 "turn off the three rules above (benchmarks and tests from one address)");
    app.add_flag("--check", o.check, "check the database's integrity, print ok or the problem, exit");
    std::string host;
    int port = 0;
    try {
        // Help arrives as an exception too, and CallForHelp derives from ParseError: it has to be
        // caught first, or --help would end with the error text and code 2.
        app.parse(argc, argv);
        // The two tests differ exactly when one of the pair was given without the other. Throwing
        // the parser's own error type sends the message through the same handler as any parse
        // error.
        if (o.tlsCert.empty() != o.tlsKey.empty()) throw CLI::ValidationError("--tls-cert and --tls-key go together");
        if (!qv::server::ParseListen(o.listen, &host, &port)) throw CLI::ValidationError("--listen needs HOST:PORT");
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "quorvane-server: " << e.what() << " (see --help)\n";
        return 2;
    }
    // This waits for the parse because the default depends on the final --db value.
    if (o.keyFile.empty()) o.keyFile = DefaultKeyFile(o.db);

    // Signals go to the waiting thread below, never to a worker; a peer that
    // closes early must not kill the process.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A thread inherits the mask of the one that creates it, so blocking here covers the threads
    // started later. The waiter's sigwait also needs the signals blocked, or their default action
    // would end the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string why;
    auto key = qv::server::AliasKey::LoadOrCreate(o.keyFile, &why);
    if (!key) {
        qv::Log::Error("quorvane-server: {}", why);
        return 1;
    }
    qv::server::StoreOptions storeOptions;
    // Mebibytes back to bytes, in 64 bits: the largest accepted value, 1048576, becomes 2^40,
    // which 32 bits could not hold.
    storeOptions.walLimitBytes = o.walLimitMb << 20;
    storeOptions.pgWriters = o.pgWriters;
    // The same count goes to the server's read workers in the config below, so 16 workers are
    // matched by 16 readers in the store.
    storeOptions.pgReaders = o.readWorkers;
    // The key is moved into this call and must not be used after it.
    auto store = qv::server::OpenStore(o.db, std::move(*key), &why, storeOptions);
    if (!store) {
        qv::Log::Error("quorvane-server: cannot open {}: {}", qv::server::RedactUrl(o.db), why);
        return 1;
    }
    // The check ends the process before a port is bound. An empty problem text means the database
    // passed; an exception from Check counts as a problem, cut to its first line.
    if (o.check) {
        std::string problem;
        try {
            problem = store->Check();
        } catch (const std::exception& e) {
            problem = qv::server::FirstLine(e.what());
        }
        std::cout << (problem.empty() ? "ok" : problem) << std::endl;
        return problem.empty() ? 0 : 1;
    }

    qv::server::ServerConfig config;
    config.host = host;
    config.port = port;
    config.tlsCert = o.tlsCert;
    config.tlsKey = o.tlsKey;
    config.maxBody = o.maxBody;
    config.rateLimit = o.rateLimit;
    config.trustedProxy = o.trustedProxy;
    config.loops = o.loops;
    config.readWorkers = o.readWorkers;
    config.maxHeaderBytes = o.maxHeaderBytes;
    config.maxHeaders = o.maxHeaders;
    config.headerTimeout = o.headerTimeout;
    config.bodyTimeout = o.bodyTimeout;
    config.idleTimeout = o.idleTimeout;
    config.maxConnsPerSource = o.maxConnsPerSource;
    config.maxConns = o.maxConns;
    qv::server::AbuseLimits limits;
    limits.requireServed = !o.noServedCheck;
    limits.fightsPerAliasHour = o.fightsPerAliasHour;
    limits.newIdsPerHour = o.newIdsPerHour;
    // The limits are set before Run starts serving, so no request is judged by the store's
    // defaults.
    store->SetLimits(o.noAbuseLimits ? qv::server::AbuseLimits::Off() : limits);
    RaiseDescriptorLimit();
    qv::server::GameServer server(*store, config);
    // Binding comes before the waiter thread exists, so a failure can simply return; leaving with
    // a joinable std::thread would call std::terminate.
    if (!server.Bind(&why)) {
        qv::Log::Error("quorvane-server: {}", why);
        return 1;
    }
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.Stop();
        // Whatever holds up the rest of the shutdown (a store that cannot
        // reach its database), the process ends soon after the signal: every
        // acknowledged write is committed already.
        std::thread([] {
            // This thread is detached and captures nothing, since it may outlive the locals of
            // RunMain. _Exit skips destructors and exit handlers, which could themselves be what
            // is stuck. A shutdown that finishes within 4.5 seconds ends the process first.
            std::this_thread::sleep_for(std::chrono::milliseconds(4500));
            qv::Log::Error("quorvane-server: shutdown took too long, exiting");
            std::_Exit(1);
        }).detach();
    });
    // A host with a colon in it is an IPv6 address and gets brackets in the log line, so ::1 with
    // port 8787 prints as [::1]:8787.
    const bool v6 = host.find(':') != std::string::npos;
    qv::Log::Info("quorvane-server: protocol {}, listening on {}://{}{}{}:{}, store {}, {} loops, max body {}, "
                  "rate limit {}, abuse limits {}",
                  qv::protocol::kVersion, server.Tls() ? "https" : "http", v6 ? "[" : "", host, v6 ? "]" : "",
                  server.Port(), qv::server::RedactUrl(o.db),
                  o.loops > 0 ? o.loops : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
                  o.maxBody, o.rateLimit > 0 ? fmt::format("{}/s", o.rateLimit) : std::string("off"),
                  o.noAbuseLimits ? "off" : "on");
    const bool ok = server.Run();
    if (!ok) qv::Log::Error("quorvane-server: serving stopped with an error");
    // Wake the waiter if serving ended by itself.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter is not joined before the kill, so its handle is still valid even if it has
    // already taken a signal; the extra SIGTERM then stays pending, as it is blocked. The join
    // keeps server and signals alive while the waiter uses them.
    waiter.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return RunMain(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-server: fatal: " << e.what() << "\n";
        return 1;
    }
}
