#pragma once
// Test helpers shared by the server and client suites: a temporary folder,
// a store of either kind, and the game server running in this process on a
// free loopback port.
//
// PostgreSQL runs when QV_TEST_PG_URL is set (scripts/pg-test-cluster.sh
// prints one); each store then lives in a schema of its own, dropped after.
#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "GameServer.h"
#include "Store.h"

namespace qv::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-server-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

enum class StoreKind { Sqlite, Postgres };

inline std::string PgUrl() {
    const char* url = std::getenv("QV_TEST_PG_URL");
    return url ? url : "";
}

inline std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

#define QV_SKIP_WITHOUT_STORE(kind)                                                      \
    do {                                                                                 \
        if ((kind) == ::qv::test::StoreKind::Postgres && ::qv::test::PgUrl().empty()) { \
            GTEST_SKIP() << "QV_TEST_PG_URL is not set: the PostgreSQL store is not "    \
                            "tested (scripts/pg-test-cluster.sh start prints one)";      \
        }                                                                                \
    } while (0)

inline server::AliasKey TestKey() { return server::AliasKey::FromSecret("test-secret-test-secret-test-secret-0123"); }

// A database of one kind that is empty when made and removed after.
class TestDatabase {
public:
    explicit TestDatabase(StoreKind kind) : kind_(kind) {
        if (kind == StoreKind::Sqlite) {
            url_ = "sqlite:" + (dir_.path() / "game.db").string();
            return;
        }
        std::mt19937_64 gen{std::random_device{}()};
        schema_ = "qvtest_" + std::to_string(gen() % 1000000000000ULL);
        pqxx::connection c(PgUrl());
        pqxx::work w(c);
        w.exec("CREATE SCHEMA " + schema_);
        w.commit();
        const std::string base = PgUrl();
        url_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
    ~TestDatabase() {
        if (schema_.empty()) return;
        try {
            pqxx::connection c(PgUrl());
            pqxx::work w(c);
            w.exec("DROP SCHEMA " + schema_ + " CASCADE");
            w.commit();
        } catch (...) {
        }
    }
    const std::string& url() const { return url_; }
    StoreKind kind() const { return kind_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    std::unique_ptr<server::IStore> Open() const {
        std::string why;
        auto store = server::OpenStore(url_, TestKey(), &why);
        EXPECT_TRUE(store) << why;
        return store;
    }

private:
    StoreKind kind_;
    TempDir dir_;
    std::string url_;
    std::string schema_;
};

// A test run against each store: a fresh database and its store.
class StoreParamTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        QV_SKIP_WITHOUT_STORE(GetParam());
        db_ = std::make_unique<TestDatabase>(GetParam());
        store_ = db_->Open();
        ASSERT_TRUE(store_);
    }
    server::IStore& store() { return *store_; }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<server::IStore> store_;
};

// The game server on a free loopback port, in this process.
class InProcessServer {
public:
    explicit InProcessServer(server::IStore& store, server::ServerConfig config = Defaults(),
                             server::GameServer::Clock clock = {})
        : server_(store, config, std::move(clock)) {
        ::signal(SIGPIPE, SIG_IGN);
        std::string why;
        if (!server_.Bind(&why)) {
            ADD_FAILURE() << why;
            return;
        }
        thread_ = std::thread([this] { server_.Run(); });
        for (int i = 0; i < 400 && !server_.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~InProcessServer() {
        server_.Stop();
        if (thread_.joinable()) thread_.join();
    }
    static server::ServerConfig Defaults() {
        server::ServerConfig c;
        c.port = 0;
        c.rateLimit = 0;
        c.loops = 2;
        c.maxConnsPerSource = 0;  // every test client is 127.0.0.1
        return c;
    }
    int port() const { return server_.Port(); }
    std::string base() const {
        return std::string(server_.Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
    }

private:
    server::GameServer server_;
    std::thread thread_;
};

}  // namespace qv::test
