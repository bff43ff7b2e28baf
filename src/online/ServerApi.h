#pragma once
// The client side of the server protocol (online/Protocol.h): builds the
// seven requests on an IHttpClient and reads the answers. No state of the
// game: BackendClient keeps that.
//
// Answers that the protocol does not allow count as transport failures: a
// body that is neither "null" nor a record array, and a rank that is not an
// integer. The HTTP status is not examined (every refusal of our server has a
// body that is neither).
#include <functional>
#include <string>
#include <vector>

#include "online/SeverUserData.h"
#include "platform/Http.h"

namespace qv {

enum class FetchStatus {
    Ok,      // a record array (it may be empty)
    Null,    // the body "null": the server has no data
    Failed,  // transport failure, or an answer that is not a record array
};

struct RecordsReply {
    FetchStatus status = FetchStatus::Failed;
    std::vector<SeverUserData> records;
    std::string error;  // for the debug log when Failed
};

struct RankReply {
    bool ok = false;
    int rank = 0;
    std::string error;
};

class ServerApi {
public:
    using RecordsDone = std::function<void(const RecordsReply&)>;
    using RankDone = std::function<void(const RankReply&)>;
    using PostDone = std::function<void(const HttpResponse&)>;

    // baseUrl: the server's origin, such as "https://game.example" (a trailing
    // "/" is dropped). `http` must outlive every request started here.
    // An empty baseUrl names no server: no request is ever sent, and every
    // call answers its callback at once, inside the call, as a transport
    // failure (so play goes on with local values, as when offline).
    ServerApi(IHttpClient& http, std::string baseUrl);

    const std::string& BaseUrl() const { return base_; }
    bool HasServer() const { return !base_.empty(); }

    // mydata_get: one's own record by user id, or an opponent's by alias.
    void GetMyData(const std::string& uid, RecordsDone done);
    // userdata_post with the 14 fields of `record`, in protocol order.
    void PostUserData(const SeverUserData& record, PostDone done = {});
    // taisendata_get?are=are
    void GetTaisenData(int are, RecordsDone done);
    // rankingdata_get
    void GetRankingData(RecordsDone done);
    // myRanking_get?are=are
    void GetMyRanking(int are, RankDone done);
    // taisendata_post
    void PostTaisenResult(const std::string& uid, int battle, int win, int lose, PostDone done = {});

    // The upload form of a record (absent texts are sent empty).
    static FormFields UploadFields(const SeverUserData& record);
    // A response read as records / as a rank, by the rules above.
    static RecordsReply ReadRecords(const HttpResponse& res);
    static RankReply ReadRank(const HttpResponse& res);

private:
    std::string Url(std::string_view path) const;
    // A GET (form null) or a form POST; without a server, done(transport failure) at once.
    void Send(const std::string& url, const FormFields* form, HttpCallback done);
    IHttpClient& http_;
    std::string base_;
};

}  // namespace qv
