// The game binary's HTTP client when its module cannot be loaded: the game
// goes on offline, and every request still ends through Poll() as the frame
// loop and the end-of-run wait expect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/net/CurlModule.h"

namespace qv::test {
namespace {

TEST(CurlModuleClient, WithoutItsModuleEveryRequestFailsAtTheNextPollAndTheFailureIsLoggedOnce) {
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    const std::string missing = "/nonexistent/quorvane-curl.so";
    auto http = MakeCurlModuleClient(5, {}, missing);
    http->Poll();  // before any request: nothing to load, nothing to do
    EXPECT_TRUE(errors.empty());

    std::vector<HttpResponse> got;
    http->Get("http://127.0.0.1:1/a", [&](const HttpResponse& r) {
        got.push_back(r);
        // A callback that asks again (a retry, a chained request) is answered by the next Poll.
        http->PostForm("http://127.0.0.1:1/b", {{"k", "v"}}, [&](const HttpResponse& r2) { got.push_back(r2); });
    });
    http->PostForm("http://127.0.0.1:1/c", {}, [&](const HttpResponse& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty()) << "answers come from Poll(), never from the request";
    EXPECT_EQ(http->InFlight(), 2u);

    http->Poll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(http->InFlight(), 1u);
    http->Poll();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(http->InFlight(), 0u);
    for (const HttpResponse& r : got) {
        EXPECT_TRUE(r.transportError);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(missing), std::string::npos) << errors[0];
    Log::SetSink({});
}

}  // namespace
}  // namespace qv::test
