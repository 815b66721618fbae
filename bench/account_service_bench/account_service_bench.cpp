// SPDX-License-Identifier: GPL-3.0-or-later
// Account commands against the stand-in on loopback, each beside a bare libcurl GET of the same
// address with a fresh handle (as a command makes one): the ratio is what signing, wrapping,
// the request class and the reply parsing add to the round trip.
#include "VuDOZAD/HTTPInterface.h"

#include "support/TempUserDefaults.h"
#include "support/account/AccountStandIn.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

namespace {

// One stand-in for the whole run.
AccountStandIn& standIn() {
    static TempUserDefaults settings;
    static AccountStandIn service;
    return service;
}

size_t discard(char*, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(size * count, '\0');
    return size * count;
}

void bareGet(benchmark::State& state, const QByteArray& url) {
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        std::string body;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        benchmark::DoNotOptimize(curl_easy_perform(curl));
        curl_easy_cleanup(curl);
    }
}

// The address the command sent last, from the stand-in's request log.
QByteArray lastTarget() {
    return (standIn().baseUrl() + standIn().requestLog().last()).toUtf8();
}

void BM_GetUserInfo(benchmark::State& state) {
    standIn();
    for (auto _ : state) {
        auto info = HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword);
        if (!info || info->resultCode() != 1)
            state.SkipWithError("getUserInfo failed");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_GetUserInfo)->UseRealTime();

void BM_GetUserInfo_Baseline(benchmark::State& state) {
    HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword);
    bareGet(state, lastTarget());
}
BENCHMARK(BM_GetUserInfo_Baseline)->UseRealTime();

void BM_GetPackageInfo(benchmark::State& state) {
    standIn();
    for (auto _ : state) {
        auto plans = HTTPInterface::getPackageInfo(AccountStandIn::kUid);
        if (!plans)
            state.SkipWithError("getPackageInfo failed");
        benchmark::DoNotOptimize(plans);
    }
}
BENCHMARK(BM_GetPackageInfo)->UseRealTime();

void BM_GetPackageInfo_Baseline(benchmark::State& state) {
    HTTPInterface::getPackageInfo(AccountStandIn::kUid);
    bareGet(state, lastTarget());
}
BENCHMARK(BM_GetPackageInfo_Baseline)->UseRealTime();

} // namespace
