/*
 * Builds the server requests and turns the HTTP answers into reply structs. The request methods
 * make an address with Url and hand it to Send, which passes it to the HTTP client or, with no
 * base address, answers at once. The fetches wrap the caller's callback so that it receives what
 * ReadRecords or ReadRank made of the response; the posts hand over the response itself.
 */
#include "online/ServerApi.h"

#include "online/Protocol.h"

namespace qv {

ServerApi::ServerApi(IHttpClient& http, std::string baseUrl) : http_(http), base_(std::move(baseUrl)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

std::string ServerApi::Url(std::string_view path) const { return base_ + std::string(path); }

namespace {
HttpResponse NoServer() {
    HttpResponse res;
    res.transportError = true;
    res.error = "no server configured";
    return res;
}
}  // namespace

void ServerApi::Send(const std::string& url, const FormFields* form, HttpCallback done) {
    if (!HasServer()) {
        if (done) done(NoServer());
        return;
    }
    if (form) http_.PostForm(url, *form, std::move(done));
    else http_.Get(url, std::move(done));
}

RecordsReply ServerApi::ReadRecords(const HttpResponse& res) {
    // The status starts as Failed, so the early error returns set only the text.
    RecordsReply r;
    if (res.transportError) {
        r.error = res.error.empty() ? "transport failure" : res.error;
        return r;
    }
    // Must come before the parser, which would refuse null as not being an array and so report a
    // failure. The whole body has to match: null followed by a newline ends as Failed.
    if (res.body == protocol::kNullBody) {
        r.status = FetchStatus::Null;
        return r;
    }
    auto records = ParseRecordArray(res.body);
    if (!records) {
        r.error = "not a record array (HTTP " + std::to_string(res.status) + ")";
        return r;
    }
    r.status = FetchStatus::Ok;
    r.records = std::move(*records);
    return r;
}

RankReply ServerApi::ReadRank(const HttpResponse& res) {
    RankReply r;
    if (res.transportError) {
        r.error = res.error.empty() ? "transport failure" : res.error;
        return r;
    }
    // The body must be the bare number: "12" gives rank 12, but "12" with a newline behind it is
    // refused and rank stays 0.
    const auto v = ParseInt32(res.body);
    if (!v) {
        r.error = "rank is not an integer (HTTP " + std::to_string(res.status) + ")";
        return r;
    }
    r.ok = true;
    r.rank = *v;
    return r;
}

FormFields ServerApi::UploadFields(const SeverUserData& d) {
    const SeverUserData::Text* values[] = {&d.uid,  &d.name,   &d.heroimage, &d.tenseicount, &d.mugenstage,
                                           &d.kakin, &d.tap,   &d.boss,      &d.kakera,      &d.crystal,
                                           &d.battle, &d.win,  &d.lose,      &d.localnum};
    // Names and values are paired by index. This checks only that the counts agree, so a change of
    // order in one list must be made in the other too.
    static_assert(std::size(values) == protocol::kUploadFields.size());
    FormFields fields;
    fields.reserve(std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i)
        fields.emplace_back(std::string(protocol::kUploadFields[i]), SeverUserData::Show(*values[i]));
    return fields;
}

// Callbacks capture no `this`: an answer may arrive after the ServerApi is gone.
void ServerApi::GetMyData(const std::string& uid, RecordsDone done) {
    // The id is escaped so that a character such as & cannot end the parameter. The fetches call
    // done untested, so it must hold a function; the posts accept an empty one.
    Send(Url(protocol::kMyDataGet) + "?uid=" + UrlEncode(uid), nullptr,
         [done = std::move(done)](const HttpResponse& res) { done(ReadRecords(res)); });
}

void ServerApi::PostUserData(const SeverUserData& record, PostDone done) {
    const FormFields fields = UploadFields(record);
    Send(Url(protocol::kUserDataPost), &fields, [done = std::move(done)](const HttpResponse& res) {
        if (done) done(res);
    });
}

void ServerApi::GetTaisenData(int are, RecordsDone done) {
    Send(Url(protocol::kTaisenDataGet) + "?are=" + std::to_string(are), nullptr,
         [done = std::move(done)](const HttpResponse& res) { done(ReadRecords(res)); });
}

void ServerApi::GetRankingData(RecordsDone done) {
    Send(Url(protocol::kRankingDataGet), nullptr,
         [done = std::move(done)](const HttpResponse& res) { done(ReadRecords(res)); });
}

void ServerApi::GetMyRanking(int are, RankDone done) {
    Send(Url(protocol::kMyRankingGet) + "?are=" + std::to_string(are), nullptr,
         [done = std::move(done)](const HttpResponse& res) { done(ReadRank(res)); });
}

void ServerApi::PostTaisenResult(const std::string& uid, int battle, int win, int lose, PostDone done) {
    const FormFields fields = {{"uid", uid},
                               {"battle", std::to_string(battle)},
                               {"win", std::to_string(win)},
                               {"lose", std::to_string(lose)}};
    Send(Url(protocol::kTaisenDataPost), &fields, [done = std::move(done)](const HttpResponse& res) {
        if (done) done(res);
    });
}

}  // namespace qv
