// Input rules that need no server: form decoding, names, aliases, options.
#include <gtest/gtest.h>

#include <set>

#include "GameServer.h"
#include "Identity.h"
#include "RateLimiter.h"
#include "Wire.h"
#include "online/Protocol.h"

namespace qv::server {
namespace {

TEST(Wire, FormDecoding) {
    auto f = ParseForm("uid=abc&name=Tar%C5%8D+X&empty=&flag");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["uid"], "abc");
    EXPECT_EQ((*f)["name"], "Tar\xC5\x8D X");
    EXPECT_EQ((*f)["empty"], "");
    EXPECT_EQ((*f)["flag"], "");
    EXPECT_FALSE(ParseForm("a=%4"));
    EXPECT_FALSE(ParseForm("a=%G0"));
    EXPECT_FALSE(ParseForm("a=1&a=2"));
    EXPECT_TRUE(ParseForm("")->empty());
}

TEST(Wire, NamesAreUtf8OfAtMost32Characters) {
    struct Case {
        std::string name;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"HERO", true},
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"\xED\xA0\x80", false},          // a surrogate
        {"\xC0\xAF", false},              // an overlong '/'
        {"\xF4\x90\x80\x80", false},      // beyond U+10FFFF
        {"\xE5\x8B", false},              // cut short
        {std::string("a\0b", 3), false},  // NUL
        {"\xC2\x85", false},              // a C1 control
        {"\xF0\x9F\x98\x80", true},       // one character of four bytes
        {"Practice 3", false},           // a practice opponent's name
        {"Practice 3a", true},
        {"Practice_3", true},
    };
    for (const auto& c : cases) EXPECT_EQ(protocol::IsValidName(c.name), c.ok) << c.name;
}

TEST(Identity, AliasesHaveTheIdShapeAndDependOnTheKey) {
    const auto a = AliasKey::FromSecret(std::string(40, 'a'));
    const auto b = AliasKey::FromSecret(std::string(40, 'b'));
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string uid = "player" + std::to_string(100000 + i);
        const std::string alias = a.Alias(uid, 0);
        EXPECT_TRUE(protocol::IsIdShape(alias)) << alias;
        EXPECT_EQ(alias, a.Alias(uid, 0));
        EXPECT_NE(alias, a.Alias(uid, 1));
        EXPECT_NE(alias, b.Alias(uid, 0));
        seen.insert(alias);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(UidHash("abcdefghijkl").size(), 32u);
    EXPECT_EQ(UidHash("abcdefghijkl").find("abcdefghijkl"), std::string::npos);
}

TEST(Identity, KeyFileIsCreatedPrivateAndReadBack) {
    const std::string path = ::testing::TempDir() + "/qv-alias-" + std::to_string(::getpid()) + ".key";
    std::remove(path.c_str());
    std::string why;
    auto first = AliasKey::LoadOrCreate(path, &why);
    ASSERT_TRUE(first) << why;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto second = AliasKey::LoadOrCreate(path, &why);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->Alias("abcdefghijkl", 0), second->Alias("abcdefghijkl", 0));
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("short", f);
    std::fclose(f);
    EXPECT_FALSE(AliasKey::LoadOrCreate(path, &why));
    EXPECT_EQ(why.find("short"), std::string::npos) << "the key is never in a message";
    std::remove(path.c_str());
}

TEST(Options, ListenAndUrls) {
    std::string host;
    int port = 0;
    ASSERT_TRUE(ParseListen("127.0.0.1:8787", &host, &port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8787);
    ASSERT_TRUE(ParseListen("[::1]:0", &host, &port));
    EXPECT_EQ(host, "::1");
    EXPECT_FALSE(ParseListen("localhost", &host, &port));
    EXPECT_FALSE(ParseListen("localhost:70000", &host, &port));
    EXPECT_EQ(RedactUrl("postgresql://qv:secret@db.local:5432/game?sslmode=require"), "postgresql://db.local:5432/game");
    EXPECT_EQ(RedactUrl("sqlite:/var/lib/qv.db"), "sqlite:/var/lib/qv.db");
}

TEST(RateLimit, BurstThenSteadyRatePerAddress) {
    RateLimiter limiter(10);
    int passed = 0;
    for (int i = 0; i < 50; ++i) passed += limiter.Allow("10.0.0.1", 100.0);
    EXPECT_EQ(passed, 20) << "a burst of twice the rate";
    EXPECT_TRUE(limiter.Allow("10.0.0.2", 100.0)) << "addresses are apart";
    EXPECT_FALSE(limiter.Allow("10.0.0.1", 100.05));
    EXPECT_TRUE(limiter.Allow("10.0.0.1", 100.2));
    RateLimiter off(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.Allow("x", 0));
}

}  // namespace
}  // namespace qv::server
